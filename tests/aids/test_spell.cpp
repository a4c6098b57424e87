// The spell checker: its dictionaries, the walk's word rules, the
// suggestion search and the dialogue, with keys typed through the real key
// decoder from a scripted link.
#include "aids/spell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aids/spell_dos.h"
#include "config/keys.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "dos/packer.h"
#include "term/decoder.h"
#include "term/prompts.h"
#include "term/screen.h"

#include "support/doc_lines.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace {

WordTable table_of(std::initializer_list<const char*> words) {
    WordTable table;
    for (const char* w : words) table.word_table_add(w);
    return table;
}

// ------------------------------------------------------------- dictionaries

TEST(SpellDictionary, LinesBecomeWords) {
    const std::string long_line = std::string(70, 'x');
    struct Case {
        std::string line;
        std::string word;
    } cases[] = {
        {"hello", "hello"},
        {"  \tHello \t\r", "Hello"},
        {"; a comment", ""},
        {"   ;also a comment", ""},
        {"", ""},
        {" \t ", ""},
        {long_line, std::string(63, 'x')},
        {std::string("ab\0cd", 5), "ab"},
        {"rock'n'roll", "rock'n'roll"},
    };
    for (const Case& c : cases) EXPECT_EQ(dictionary_word(c.line), c.word) << c.line;
}

TEST(SpellDictionary, FileIsMergedCaseInsensitively) {
    TempDir dir;
    const std::string path = dir.write("SCRIVLET.DIC", "; words\r\nApple\r\napple\r\nBANANA\n\n  cherry  \r\nDate");
    WordTable table;
    EXPECT_EQ(load_dictionary_file(table, path.c_str()), 5); // lines taken as words
    EXPECT_EQ(table.count(), 4);                              // Apple and apple are one word
    for (const char* w : {"apple", "APPLE", "banana", "Cherry", "date"}) EXPECT_TRUE(table.word_table_has(w)) << w;
    EXPECT_FALSE(table.word_table_has("; words"));
    EXPECT_FALSE(table.word_table_has("dat"));
    EXPECT_EQ(load_dictionary_file(table, dir.file("MISSING.DIC").c_str()), -1);
    EXPECT_EQ(table.count(), 4);
}

TEST(SpellDictionary, FileIsReadInPiecesLikeTheSameText) {
    // Words across the reader's piece boundaries, and a line longer than a
    // piece, whose word is its first 63 characters.
    std::string text = "; tier 2\r\n";
    for (int i = 0; i < 30000; ++i) text += "word" + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
    text += std::string(100000, 'q') + "\r\nafter\r\n";
    for (int i = 0; i < 5000; ++i) text += "tail" + std::to_string(i) + "\n";
    text += "last";
    TempDir dir;
    const std::string path = dir.write("SCRIVLET.DIC", text);
    WordTable from_file;
    WordTable from_text;
    EXPECT_EQ(load_dictionary_file(from_file, path.c_str()), load_dictionary_text(from_text, text));
    EXPECT_EQ(from_file.count(), 30000 + 1 + 1 + 5000 + 1);
    EXPECT_EQ(from_file.count(), from_text.count());
    for (const std::string& w : {std::string("word0"), std::string("WORD29999"), std::string(63, 'q'),
                                 std::string("after"), std::string("tail4999"), std::string("last")}) {
        EXPECT_TRUE(from_file.word_table_has(w)) << w;
        EXPECT_EQ(from_file.word_table_entry(w, word_hash(w)).tier, 2) << w;
    }
    EXPECT_FALSE(from_file.word_table_has(std::string(64, 'q')));
}

TEST(SpellDictionary, TierMarksAndStoredCase) {
    WordTable table;
    load_dictionary_text(table, "; tier 1\r\nthe\r\n; tier 3\r\nZebra\r\n;  tier 5\r\n; tier x\r\nfoo\r\n");
    load_dictionary_text(table, "Bar\r\nthe\r\n");  // a list without marks; "the" is there already
    struct Case {
        const char* asked;
        const char* stored;
        int tier;
    } cases[] = {{"THE", "the", 1}, {"zebra", "Zebra", 3}, {"foo", "foo", 3}, {"bar", "Bar", 0}, {"baz", "", 0}};
    for (const Case& c : cases) {
        const WordTable::Entry e = table.word_table_entry(c.asked, word_hash(c.asked));
        EXPECT_EQ(e.text, c.stored) << c.asked;
        EXPECT_EQ(e.tier, c.tier) << c.asked;
    }
}

TEST(SpellDictionary, TableGrowsBeforeItIsHalfFull) {
    WordTable table;
    EXPECT_FALSE(table.word_table_add(""));
    EXPECT_EQ(table.mask(), 0u);
    table.word_table_add("first");
    EXPECT_EQ(table.mask(), 65535u);
    for (int i = 1; i < 40000; ++i) table.word_table_add("w" + std::to_string(i));
    EXPECT_EQ(table.count(), 40000);
    EXPECT_EQ(table.mask(), 131071u);
    for (int i = 1; i < 40000; i += 997) EXPECT_TRUE(table.word_table_has("W" + std::to_string(i))) << i;
    EXPECT_TRUE(table.word_table_has("FIRST"));
    EXPECT_FALSE(table.word_table_has("w40000"));
}

TEST(SpellDictionary, HashIsFnv1aOverLowerCase) {
    EXPECT_EQ(word_hash(""), 2166136261u);
    EXPECT_EQ(word_hash("a"), 0xe40c292cu);
    EXPECT_EQ(word_hash("A"), word_hash("a"));
    EXPECT_EQ(word_hash("Don't"), word_hash("don't"));
}

// ---------------------------------------------------------------- the walk

// The words of a line as the walk meets them; a skipped word is in brackets.
std::string walk(const std::string& text) {
    Line line = make_line(text);
    std::string out;
    WordSpan span;
    int p = walk_start(line);
    while (next_word(line, p, span)) {
        std::string word = text.substr(static_cast<size_t>(span.column), static_cast<size_t>(span.length));
        out += span.checked ? word : "[" + word + "]";
        out += " ";
        p = span.column + span.length;
    }
    return out;
}

TEST(SpellWalk, WordRules) {
    const std::string forty(40, 'a');
    struct Case {
        std::string line;
        std::string words;
    } cases[] = {
        {"don't stop at o'clock, rock'n'roll!", "don't stop at o'clock rock'n'roll "},
        {"the dogs' bones", "the dogs bones "},           // a lone apostrophe ends the word
        {"I saw a cat", "[I] saw [a] cat "},                // one letter is never checked
        {"the 2nd mp3 of x86 A4", "the [nd] [mp3] of [x86] [A4] "},
        {"red \x03" "Agreen blue", "red [Agreen] blue "},     // glued to a colour code marker
        {"/C:Centred title", "Centred title "},            // checked from the fourth character
        {"/c:ab", "ab "},
        {"/C", "[C] "},
        {"x/C:no", "[x] [C] no "},                         // the prefix counts only at the start
        {forty + " " + forty + "b", forty + " [" + forty + "b] "},
        {"'quoted' -- words_", "quoted words "},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.line), c.words) << c.line;
}

TEST(SpellWalk, AcceptanceRules) {
    WordTable table = table_of({"bob", "dog", "s"});
    const std::vector<std::string> ignored = {"Scrivlet"};
    struct Case {
        const char* word;
        bool known;
    } cases[] = {
        {"Bob", true},       {"BOB", true},  {"Bob's", true}, {"bob'S", true}, {"dogs", false},
        {"'s", false},       {"s's", true},
        {"scrivlet", true},  {"bob's's", false},
    };
    for (const Case& c : cases) EXPECT_EQ(spell_word_known(table, ignored, c.word), c.known) << c.word;
}

// ------------------------------------------------------------- suggestions

TEST(SpellSuggestions, OrderOfTheSearch) {
    WordTable table = table_of({"the", "ten", "tea", "eh", "tech", "zzz"});
    // Transpositions, deletions, substitutions, insertions.
    EXPECT_EQ(spell_suggestions(table, "teh"), (std::vector<std::string>{"the", "eh", "tea", "ten", "tech"}));
    // The search runs on the lower-case word.
    EXPECT_EQ(spell_suggestions(table, "TEH"), spell_suggestions(table, "teh"));
}

TEST(SpellSuggestions, ShownInTheCaseOfTheTypedWord) {
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"teh", "the"}, {"Teh", "The"}, {"TEH", "THE"}, {"tEH", "the"}, {"TeH", "The"}, {"T'h", "The"},
        {"DON'T", "THE"},
    };
    for (const Case& c : cases) EXPECT_EQ(suggestion_in_case("the", c.typed), c.shown) << c.typed;
}

TEST(SpellSuggestions, SecondLevelOnlyForShortWordsWithFewFinds) {
    WordTable table = table_of({"abcdefgh", "abcdefghijk"});
    // Two edits away: found by the second level for a word of 10 letters at most.
    EXPECT_EQ(spell_suggestions(table, "bacdefhg"), (std::vector<std::string>{"abcdefgh"}));
    EXPECT_TRUE(spell_suggestions(table, "bacdefghikj").empty()); // 11 letters
    // One edit finds it at the first level whatever the length.
    EXPECT_EQ(spell_suggestions(table, "abcdefghikj"), (std::vector<std::string>{"abcdefghijk"}));
    EXPECT_TRUE(spell_suggestions(table, "qqqqqqqqqq").empty());
}

TEST(SpellSuggestions, AtMostTwelveDistinct) {
    WordTable table;
    for (char c = 'a'; c <= 'z'; ++c) table.word_table_add(std::string("b") + c);
    table.word_table_add("qb");
    // The transposition first, then the substitution "bq" (the unchanged
    // word), then those at the second place, "ba".."bz" in order, of which
    // only ten more fit: "bq" comes once.
    std::vector<std::string> found = spell_suggestions(table, "bq");
    ASSERT_EQ(found.size(), 12u);
    EXPECT_EQ(found[0], "qb");
    EXPECT_EQ(found[1], "bq");
    EXPECT_EQ(found[2], "ba");
    EXPECT_EQ(found.back(), "bj");
}

// Every text one edit away from the word, plainly: transpositions,
// deletions, substitutions (the word itself among them), insertions, in the
// order the search tries them; nothing for a word too long to check.
template <typename Visit>
void edits1(const std::string& word, Visit&& visit) {
    static const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz'";
    const size_t n = word.size();
    if (n > static_cast<size_t>(kCheckedWordMax)) return;
    // One buffer edited in place and put back: the reference runs over
    // hundreds of thousands of candidates, and a string made for each
    // would cost minutes under the sanitizers.
    std::string c = word;
    for (size_t i = 1; i < n; ++i) {
        std::swap(c[i - 1], c[i]);
        visit(std::string_view(c));
        std::swap(c[i - 1], c[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        c.erase(i, 1);
        visit(std::string_view(c));
        c.insert(i, 1, word[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        for (char a : kAlphabet) {
            c[i] = a;
            visit(std::string_view(c));
        }
        c[i] = word[i];
    }
    for (size_t i = 0; i <= n; ++i) {
        c.insert(i, 1, kAlphabet[0]);
        for (char a : kAlphabet) {
            c[i] = a;
            visit(std::string_view(c));
        }
        c.erase(i, 1);
    }
}

// The search as the rules tell it, with plain edits1 and lookups, to hold
// the fast search to the same results in the same order.
std::vector<std::string> reference_suggestions(const WordTable& table, const std::string& word) {
    std::string w = word;
    for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> list;
    auto add = [&](std::string_view c) {
        if (list.size() >= 12 || !table.word_table_has(c)) return;
        for (const std::string& e : list) {
            if (e.size() == c.size() && std::equal(e.begin(), e.end(), c.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                })) {
                return;
            }
        }
        list.emplace_back(c.substr(0, 39));
    };
    edits1(w, add);
    if (list.size() <= 2 && w.size() <= 10) {
        edits1(w, [&](std::string_view c) {
            if (c.size() >= 2 && list.size() <= 5) edits1(std::string(c), add);
        });
    }
    return list;
}

TEST(SpellSuggestions, SameAsTheSearchRules) {
    // Short words over a few letters, in mixed case, so that candidates hit often.
    WordTable table;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        const int n = 2 + static_cast<int>(next() % 7);
        for (int j = 0; j < n; ++j) w.push_back("aeiRSTn'"[next() % 8]);
        table.word_table_add(w);
        words.push_back(w);
    }
    int with_second_level = 0;
    for (int i = 0; i < 300; ++i) {
        std::string typo = words[static_cast<size_t>(i)] + "x";
        if (i % 3 == 0) typo = "q" + words[static_cast<size_t>(i)] + "z";
        const std::vector<std::string> expected = reference_suggestions(table, typo);
        EXPECT_EQ(spell_suggestions(table, typo), expected) << typo;
        with_second_level += i % 3 == 0 && !expected.empty();
    }
    EXPECT_GT(with_second_level, 10);
}

// The ranked order on a small graded list: tier 1 the common words, tier 3
// and 5 rarer ones, and a name.
TEST(SpellSuggestions, RankedPutsTheLikelyWordFirst) {
    WordTable table;
    load_dictionary_text(table,
                         "; tier 1\nthe\nsmall\njust\nword\nreceive\naddress\nhello\nhelp\nheld\nbrown\n"
                         "don't\nthen\nsuccess\nsuccessful\ncompatible\n; tier 3\nspelling\nassigned\nsigned\n"
                         "aligned\nrod\nhalo\ngist\naccommodation\nlord\ncorrespondence\ncorrespondent\n"
                         "correspond\nprotagonist\nantagonist\nincompatible\nincompatibility\nsuccessfully\n"
                         "membrane\nmembranes\n; tier 5\nspewing\nspieling\nsal\nseal\ntea\nten\neh\n"
                         "dons\nBrow\nLoud\nbrans\nembrace\nmember\n");
    struct Case {
        const char* typed;
        const char* first;
        const char* plain_first; // what the plain search puts first
    } cases[] = {
        {"speling", "spelling", "spewing"},            // a doubled letter typed once
        {"smal", "small", "sal"},
        {"asigned", "assigned", "signed"},
        {"teh", "the", "the"},                          // two letters swapped
        {"recieve", "receive", "receive"},
        {"adress", "address", "address"},
        {"helo", "hello", "halo"},                      // doubling before a vowel for a vowel
        {"dont", "don't", "dons"},                      // the apostrophe left out
        {"jist", "just", "gist"},                       // a neighbouring key, and not the first letter
        {"brwon", "brown", "brown"},
        {"wrod", "word", "word"},
        {"lourd", "lord", "lord"},                      // the name Loud (r beside d) comes later
        {"acomodation", "accommodation", nullptr},      // two edits, 11 letters: the plain search finds none
        {"thn", "then", "ten"},                         // a letter left out before a wrong one
        // Slips two and more letters deep: doubled and dropped letters in
        // runs, vowels that sound alike, letters swapped across a vowel,
        // a syllable typed twice, letters left out.
        {"sucesssfull", "successful", nullptr},
        {"corospondance", "correspondence", nullptr},
        {"protoganist", "protagonist", nullptr},
        {"incompatatible", "incompatible", nullptr},
        {"mebrans", "membranes", "brans"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> ranked = spell_suggestions_ranked(table, c.typed);
        ASSERT_FALSE(ranked.empty()) << c.typed;
        EXPECT_EQ(ranked[0], c.first) << c.typed;
        const std::vector<std::string> plain = spell_suggestions(table, c.typed);
        if (c.plain_first == nullptr) {
            EXPECT_TRUE(plain.empty()) << c.typed;
        } else {
            ASSERT_FALSE(plain.empty()) << c.typed;
            EXPECT_EQ(plain[0], c.plain_first) << c.typed;
        }
        // Each word once, and every word the plain search finds among them
        // (the list is small enough for all of them to fit).
        std::vector<std::string> sorted = ranked;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << c.typed;
        for (const std::string& p : plain) {
            EXPECT_NE(std::find(ranked.begin(), ranked.end(), p), ranked.end()) << c.typed << " " << p;
        }
    }
}

TEST(SpellSuggestions, RankedSearchStaysWithinItsLimits) {
    // Many words one and two edits away: at most 12, each a dictionary word,
    // cheapest first, and a long word still gets its second round.
    WordTable table;
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b) table.word_table_add(std::string("ca") + a + b);
    }
    table.word_table_add("internationalization");
    const std::vector<std::string> many = spell_suggestions_ranked(table, "caxx");
    ASSERT_EQ(many.size(), 12u);
    for (const std::string& w : many) EXPECT_TRUE(table.word_table_has(w)) << w;
    EXPECT_EQ(spell_suggestions_ranked(table, "CAXX"), many);
    EXPECT_EQ(spell_suggestions_ranked(table, "intrenationalizaton"),
              (std::vector<std::string>{"internationalization"}));
    EXPECT_TRUE(spell_suggestions_ranked(table, std::string(41, 'a')).empty());
    EXPECT_TRUE(spell_suggestions_ranked(WordTable{}, "word").empty());
}

// ------------------------------------------------------------ replacing

TEST(SpellReplace, SplicesInTheWordsColourAndReflows) {
    Document doc;
    fill(doc, {make_line("a teh cat", 1, 0, '0')});
    doc.line(0).colour[2] = '4';
    ASSERT_TRUE(replace_word(doc, 0, 2, 3, "these"));
    EXPECT_EQ(text_of(doc.line(0)), "a these cat");
    EXPECT_EQ(colours_of(doc.line(0)), "00444440000");
    EXPECT_EQ(doc.cursor_column, 7);

    // Past the line width the paragraph is re-flowed.
    doc.line_width = 12;
    ASSERT_TRUE(replace_word(doc, 0, 2, 5, "several"));
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"a several", "cat"}));

    // A line that would pass 160 characters stays as it was.
    fill(doc, {make_line(std::string(150, 'x') + " teh")});
    doc.line_width = 160;
    EXPECT_FALSE(replace_word(doc, 0, 151, 3, "abcdefghijklmn"));
    EXPECT_EQ(text_of(doc.line(0)), std::string(150, 'x') + " teh");
}

// ---------------------------------------------------------- adding words

TEST(SpellAdding, WhoMayAddAndWhere) {
    struct Case {
        int personal;
        int32_t level;
        int32_t user;
        bool may;
        const char* file;
    } cases[] = {
        {0, 29, 7, false, "COMMON.DIC"}, {0, 30, 7, true, "COMMON.DIC"}, {1, 5, 7, true, "U7.DIC"},
        {1, 5, 0, true, "U1.DIC"},       {1, 5, 1, true, "U1.DIC"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Settings settings{};
        settings_reset(settings);
        settings.PERSONALDICT = c.personal;
        SpellContext ctx;
        ctx.settings = &settings;
        ctx.dict_dir = dir.file("");
        ctx.security_level = c.level;
        ctx.user_number = c.user;
        EXPECT_EQ(may_add_words(ctx), c.may) << c.file;
        EXPECT_EQ(added_words_path(ctx), dir.file(c.file));
        WordTable table;
        EXPECT_TRUE(add_word(table, ctx, "Scrivlet"));
        EXPECT_TRUE(add_word(table, ctx, "fooz"));
        EXPECT_TRUE(table.word_table_has("scrivlet"));
        EXPECT_EQ(dir.read(c.file), "Scrivlet\r\nfooz\r\n");
    }
}

TEST(SpellAdding, WordIsNotGluedToALastLineWithoutItsEnd) {
    TempDir dir;
    dir.write("COMMON.DIC", "hand\r\nmade");
    Settings settings{};
    settings_reset(settings);
    SpellContext ctx;
    ctx.settings = &settings;
    ctx.dict_dir = dir.path() + "/";
    ctx.security_level = 100;
    WordTable table;
    EXPECT_TRUE(add_word(table, ctx, "added"));
    EXPECT_EQ(dir.read("COMMON.DIC"), "hand\r\nmade\r\nadded\r\n");
    WordTable reread;
    load_dictionary_file(reread, dir.file("COMMON.DIC").c_str());
    EXPECT_TRUE(reread.word_table_has("made") && reread.word_table_has("added"));
}

TEST(SpellAdding, DictionariesOfTheRun) {
    TempDir dir;
    dir.write("SCRIVLET.DIC", "alpha\r\n");
    dir.write("COMMON.DIC", "beta\r\n");
    dir.write("U7.DIC", "gamma\r\n");
    Settings settings{};
    settings_reset(settings);
    SpellContext ctx;
    ctx.settings = &settings;
    ctx.dict_dir = dir.path() + "/";
    ctx.user_number = 7;
    for (int personal : {0, 1}) {
        settings.PERSONALDICT = personal;
        WordTable table;
        EXPECT_TRUE(load_dictionaries(table, ctx));
        EXPECT_TRUE(table.word_table_has("alpha") && table.word_table_has("beta"));
        EXPECT_EQ(table.word_table_has("gamma"), personal == 1);
    }
    // Without words in SCRIVLET.DIC nothing else is read, now or later.
    dir.write("SCRIVLET.DIC", "; nothing\r\n");
    WordTable table;
    EXPECT_FALSE(load_dictionaries(table, ctx));
    EXPECT_FALSE(load_dictionaries(table, ctx));
    EXPECT_FALSE(table.word_table_has("beta"));
}

// ------------------------------------------------------------ the dialogue

LocalTime fixed_time() { return LocalTime{2026, 3, 4, 9, 5, 0, 3}; }

struct Dialogue {
    explicit Dialogue(const std::vector<std::string>& lines, std::initializer_list<std::string> keys_typed)
        : link(clock), decoder(link, clock, (keys_builtin(keys), keys), settings, user) {
        settings_reset(settings);
        user_defaults_reset(user);
        for (const std::string& k : keys_typed) link.chunks.push_back(k);
        screen_alloc(screen, 80, 24);
        std::vector<Line> made;
        for (const std::string& l : lines) made.push_back(make_line(l));
        fill(doc, made);
        doc.set_cursor(0, 0);
        prompts.screen = &screen;
        prompts.decoder = &decoder;
        prompts.settings = &settings;
        prompts.doc = &doc;
        prompts.title = "";
        prompts.destination = "";
        prompts.clock = fixed_time;
        dict.write("SCRIVLET.DIC", "the\r\nthen\r\nbob\r\ncat\r\nsat\r\non\r\nmat\r\n");
        ctx.prompts = &prompts;
        ctx.doc = &doc;
        ctx.settings = &settings;
        ctx.dict_dir = dict.path() + "/";
        ctx.user_number = 7;
        ctx.security_level = 10;
    }
    std::string bottom_row() const {
        std::string text;
        for (int c = 0; c < screen.width; ++c) text.push_back(static_cast<char>(screen.at(c, screen.height - 1).ch));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    void run() { spell_check(table, ctx); }

    ScriptClock clock;
    ScriptedLink link;
    Settings settings{};
    KeyBindings keys;
    UserDefaults user{};
    KeyDecoder decoder;
    Screen screen;
    Document doc;
    PromptContext prompts;
    TempDir dict;
    SpellContext ctx;
    WordTable table;
};

TEST(SpellDialogue, SuggestionNumberOrOwnText) {
    struct Case {
        std::vector<std::string> keys;
        const char* result;
    } cases[] = {
        {{"S", "1\r"}, "The cat sat"},
        {{"S", "2\r"}, "Then cat sat"},
        {{"S", "3\r"}, "3 cat sat"},  // only two listed: the answer itself
        {{"S", "0\r"}, "0 cat sat"},
        {{"S", "\r"}, "Teh cat sat"}, // nothing typed leaves the word
        {{"S", "Tea\r"}, "Tea cat sat"},
        {{"E", "\x08\x08x\r"}, "Tx cat sat"},
        {{"\r"}, "Teh cat sat"},
    };
    for (const Case& c : cases) {
        Dialogue d({"Teh cat sat"}, {});
        for (const std::string& k : c.keys) d.link.chunks.push_back(k);
        d.run();
        EXPECT_EQ(text_of(d.doc.line(0)), c.result) << c.keys[0] << c.keys.back();
        EXPECT_STREQ(d.prompts.status_message, "\x03" "5Spell check complete (3 words checked).\x03" "0") << c.keys.back();
    }
}

TEST(SpellDialogue, RankedSuggestionsWithSpellrank) {
    // "Thn": the plain order lists "The" (a changed letter) before "Then" (a
    // letter left out); ranked, "Then" comes first.
    for (int ranked : {0, 1}) {
        Dialogue d({"Thn cat sat"}, {"S", "1\r"});
        d.settings.SPELLRANK = ranked;
        d.run();
        EXPECT_EQ(text_of(d.doc.line(0)), ranked ? "Then cat sat" : "The cat sat");
    }
}

TEST(SpellDialogue, QuitEndsWithoutMessageAndCursorComesBack) {
    Dialogue d({"zzq cat", "more teh"}, {"Q"});
    d.doc.set_cursor(1, 3);
    d.run();
    EXPECT_STREQ(d.prompts.status_message, "");
    EXPECT_EQ(d.doc.cursor_line, 1);
    EXPECT_EQ(d.doc.cursor_column, 3);
}

TEST(SpellDialogue, AWordTheListCannotTakeIsToldAndStaysUnknown) {
    // A directory where COMMON.DIC should be: the word can't be appended.
    {
        Dialogue d({"Scrivlet on the mat"}, {"A"});
        d.ctx.security_level = 30;
        std::filesystem::create_directory(d.dict.file("COMMON.DIC"));
        d.run(); // the script ends while the message waits for its key
        EXPECT_EQ(d.bottom_row(), "The word could not be added to the dictionary. Press any key to continue.");
        EXPECT_FALSE(d.table.word_table_has("scrivlet"));
    }
    {
        // After a key the same word is asked about again, and so is its
        // second use: it is not known.
        Dialogue d({"Scrivlet on the mat, Scrivlet"}, {"A", " ", "\r", "\r"});
        d.ctx.security_level = 30;
        std::filesystem::create_directory(d.dict.file("COMMON.DIC"));
        d.run();
        EXPECT_FALSE(d.table.word_table_has("scrivlet"));
        EXPECT_TRUE(d.link.chunks.empty());
        EXPECT_STREQ(d.prompts.status_message, "\x03" "5Spell check complete (5 words checked).\x03" "0");
    }
}

TEST(SpellDialogue, AddingIsRefusedBelowAddslAndAllowedWithPersonalDictionary) {
    {
        // Refused, shown until a key: the same word is asked again.
        Dialogue d({"Scrivlet on the mat"}, {"A"});
        d.run();  // the script ends while the refusal waits for its key
        EXPECT_EQ(d.bottom_row(), "Your security level does not allow adding words. Press any key to continue.");
    }
    {
        // Enter at the question asked again leaves the word.
        Dialogue d({"Scrivlet on the mat"}, {"A", " ", "\r"});
        d.run();
        EXPECT_FALSE(d.table.word_table_has("scrivlet"));
        EXPECT_FALSE(std::filesystem::exists(d.dict.file("COMMON.DIC")));
        EXPECT_STREQ(d.prompts.status_message, "\x03" "5Spell check complete (4 words checked).\x03" "0");
        EXPECT_TRUE(d.link.chunks.empty());
    }
    {
        Dialogue d({"Scrivlet on the mat, Scrivlet"}, {"A"});
        d.settings.PERSONALDICT = 1;
        d.run();
        EXPECT_EQ(d.dict.read("U7.DIC"), "Scrivlet\r\n");
        // The second Scrivlet is known now: only one answer was needed.
        EXPECT_STREQ(d.prompts.status_message, "\x03" "5Spell check complete (5 words checked).\x03" "0");
    }
    {
        Dialogue d({"Scrivlet"}, {"A"});
        d.ctx.security_level = 30;
        d.run();
        EXPECT_EQ(d.dict.read("COMMON.DIC"), "Scrivlet\r\n");
    }
}

TEST(SpellDialogue, IgnoreHoldsForTheRestOfTheCheck) {
    Dialogue d({"zzq zzq ZZQ"}, {"I", "\r"});
    d.run();
    EXPECT_STREQ(d.prompts.status_message, "\x03" "5Spell check complete (3 words checked).\x03" "0");
    EXPECT_TRUE(d.link.chunks.empty());
}

// The steps both faces of the check take alike, on the editor's check and
// on the DOS build's (with its packed dictionary, and a key first that its
// walk takes as "go on" before the line).
TEST(SpellDialogue, BothFacesTakeTheSameStepsAboutAWord) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        const char* line;
        int beeps;
        int max_length; // of the message's lines
    };
    const Case cases[] = {
        // Past the line's limit: a beep, nothing changed, asked again.
        {"a replacement that does not fit", {"E", "\x08\x08\x08" + std::string(30, 'x') + "\r", "Q"},
         "Teh cat sat", 1, 30},
        {"a replacement that fits", {"E", "\x08\x08\x08The\r", "Q"}, "The cat sat", 0, 30},
    };
    for (const bool dos : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(dos ? "DOS: " : "editor: ") + c.what);
            Dialogue d({"Teh cat sat"}, {});
            if (dos) d.link.chunks.push_back("x");
            for (const std::string& k : c.keys) d.link.chunks.push_back(k);
            d.doc.max_length = c.max_length;
            int beeps = 0;
            d.ctx.beep = [](void* count) { ++*static_cast<int*>(count); };
            d.ctx.beep_context = &beeps;
            if (dos) {
                const PackedDictionary packed = pack_dictionary({"the", "cat", "sat"});
                d.dict.write("HASH", packed.hash);
                d.dict.write("SCRIVLET.DIC", packed.dic);
                dos_spell_check(d.ctx, d.dict.file("TEMP"));
            } else {
                d.run();
            }
            EXPECT_EQ(text_of(d.doc.line(0)), c.line);
            EXPECT_EQ(beeps, c.beeps);
        }
    }
}

// E and Enter leave a word as it was, however long (the editor checks no
// word longer than 40, the DOS build checks every word, up to a line's
// width).
// A retyped spelling longer than a replacement may be (60) is refused whole
// with a beep, never cut.
TEST(SpellDialogue, EditAndEnterLeaveALongWordWhole) {
    const std::string word(70, 'q');
    struct Case {
        const char* what;
        std::string edit;
        int beeps;
    };
    const Case cases[] = {
        {"Enter alone", "\r", 0},
        {"one letter changed", "\x08r\r", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogue d({word + " cat"}, {"x", "E", c.edit, "Q"});
        int beeps = 0;
        d.ctx.beep = [](void* count) { ++*static_cast<int*>(count); };
        d.ctx.beep_context = &beeps;
        const PackedDictionary packed = pack_dictionary({"cat"});
        d.dict.write("HASH", packed.hash);
        d.dict.write("SCRIVLET.DIC", packed.dic);
        dos_spell_check(d.ctx, d.dict.file("TEMP"));
        EXPECT_EQ(text_of(d.doc.line(0)), word + " cat");
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST(SpellDialogue, RetypingStartsFromTheWholeWord) {
    for (const size_t length : {3u, 40u, 46u}) {
        Dialogue d({}, {"\r"});
        std::string answer;
        EXPECT_EQ(ask_new_spelling(d.prompts, "Edit spelling: ", std::string(length, 'w'), 35, answer),
                  static_cast<int>(length));
        EXPECT_EQ(answer, std::string(length, 'w'));
    }
}

TEST(SpellDialogue, MissingSystemDictionaryIsReported) {
    Dialogue d({"teh"}, {"x"});
    std::filesystem::remove(d.dict.file("SCRIVLET.DIC"));
    d.run();
    EXPECT_EQ(d.bottom_row().rfind("Could not open SCRIVLET.DIC. 'Please notify your sysop.' Press any key", 0), 0u)
        << d.bottom_row();
    EXPECT_EQ(text_of(d.doc.line(0)), "teh");
}

} // namespace
