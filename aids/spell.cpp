/*
 * Checks the words of a document against word lists and lets the user replace, add or ignore the
 * unknown ones. The lists go into a WordTable, which keeps the words back to back in one text and
 * finds them through a hash table of their places. Each load ends with index_words, which groups
 * the words by sound and marks their beginnings and endings. spell_check walks the document with
 * next_word and hands unknown words to ask_about, which leaves the document's cursor where the
 * walk goes on. The suggestions come from trying every text one edit away against the table.
 */
#include "aids/spell.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "aids/deep_slips.h"
#include "aids/slips.h"
#include "config/settings.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "platform/file.h"
#include "term/prompts.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kEsc = 27;
constexpr int kEnter = 13;
// One less than a power of two, since find uses the mask to wrap a hash into the slots; grow keeps
// it so by doubling and adding one (65535, 131071, ...).
constexpr uint32_t kFirstMask = 65535;
// Limits on the search two edits deep, which is costly: it runs only for words up to this length.
constexpr size_t kSecondLevelWordMax = 10;
// No further first edit is followed once the list holds more than this.
constexpr size_t kSecondLevelWhileAtMost = 5;
// The second round is tried only when the first found this many words or fewer.
constexpr size_t kSecondLevelIfAtMost = 2;
constexpr unsigned char kColourMarker = 3;

constexpr bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

const char* text(const SpellContext& ctx, int number) { return numbered_string(ctx.prompts->strings, number); }

// Going on from the hash of a prefix gives the same value as hashing the whole text at once, which
// is what edits1_hashed relies on.
uint32_t hash_on(uint32_t h, std::string_view more) {
    for (char c : more) h = word_hash_on(h, c);
    return h;
}

uint32_t hash_on(uint32_t h, char c) { return word_hash_on(h, c); }

// Calls visit(text, hash, edit) with every text one edit away from the word,
// in this order: transpositions of neighbours (1..n-1), deletions (0..n-1),
// substitutions by "a".."z" and "'" at each place (the unchanged word among
// them), insertions of the same 27 characters before each place and at the
// end.  Nothing happens for a word longer than kCheckedWordMax.  A
// candidate's hash goes on from the hash of the prefix it shares with the
// word, so that only the changed tail is hashed again.
template <typename Visit>
void edits1_hashed(std::string_view word, Visit&& visit) {
    // sizeof counts the ending zero, so the loops below stop at a + 1 and try 27 characters. A
    // word of n letters makes 56n + 26 visits in all: 306 for five letters.
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz'";
    const size_t n = word.size();
    if (n > static_cast<size_t>(kCheckedWordMax)) return;
    // prefix[i] is the hash of the first i characters, so prefix[0] is that of the empty text.
    uint32_t prefix[kCheckedWordMax + 1];
    prefix[0] = kWordHashStart;
    for (size_t i = 0; i < n; ++i) prefix[i + 1] = hash_on(prefix[i], word[i]);

    // The working copy of the word. Each change to it is undone before the next, because the later
    // loops take it to be the unchanged word.
    char buffer[kCheckedWordMax + 2];
    for (size_t i = 0; i < n; ++i) buffer[i] = word[i];
    for (size_t i = 1; i < n; ++i) {
        std::swap(buffer[i - 1], buffer[i]);
        // The hash starts before the first of the two swapped letters. For "teh" and i = 2 the
        // text is "the", and "he" is hashed on from prefix[1], the hash of "t". The edit's letter
        // is read after the swap, so it is the one that stood at i - 1.
        visit(std::string_view(buffer, n), hash_on(prefix[i - 1], std::string_view(buffer + i - 1, n - i + 1)),
              Edit{EditKind::transpose, static_cast<uint8_t>(i), buffer[i]});
        std::swap(buffer[i - 1], buffer[i]);
    }
    char deleted[kCheckedWordMax + 1];
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < i; ++j) deleted[j] = buffer[j];
        for (size_t j = i + 1; j < n; ++j) deleted[j - 1] = buffer[j];
        // A word of one letter gives an empty text here; the table never knows it, since
        // word_table_add refuses empty words.
        visit(std::string_view(deleted, n - 1), hash_on(prefix[i], word.substr(i + 1)),
              Edit{EditKind::remove, static_cast<uint8_t>(i), word[i]});
    }
    for (size_t i = 0; i < n; ++i) {
        const char kept = buffer[i];
        const std::string_view tail = word.substr(i + 1);
        for (size_t a = 0; a + 1 < sizeof kAlphabet; ++a) {
            buffer[i] = kAlphabet[a];
            visit(std::string_view(buffer, n), hash_on(hash_on(prefix[i], kAlphabet[a]), tail),
                  Edit{EditKind::replace, static_cast<uint8_t>(i), kAlphabet[a]});
        }
        buffer[i] = kept;
    }
    char inserted[kCheckedWordMax + 2];
    // i runs up to n itself, for the insertion at the end, where the tail is empty.
    for (size_t i = 0; i <= n; ++i) {
        for (size_t j = 0; j < i; ++j) inserted[j] = buffer[j];
        for (size_t j = i; j < n; ++j) inserted[j + 1] = buffer[j];
        const std::string_view tail = word.substr(i);
        for (size_t a = 0; a + 1 < sizeof kAlphabet; ++a) {
            inserted[i] = kAlphabet[a];
            visit(std::string_view(inserted, n + 1), hash_on(hash_on(prefix[i], kAlphabet[a]), tail),
                  Edit{EditKind::insert, static_cast<uint8_t>(i), kAlphabet[a]});
        }
    }
}

// The suggestion list: candidates that the table knows, each once, at most 12.
struct Suggestions {
    const WordTable& table;
    std::vector<std::string> entries;

    // The hash must be that of the candidate, as find does not work it out again. The same word
    // can be reached by several edits (leaving out either "l" of "tell"), so an entry already
    // listed is dropped, whatever its letter case.
    void add(std::string_view candidate, uint32_t hash) {
        if (entries.size() >= static_cast<size_t>(kSuggestionsMax)) return;
        if (!table.word_table_has(candidate, hash)) return;
        for (const std::string& e : entries) {
            if (same_nocase(e, candidate)) return;
        }
        // The candidate points into a buffer that the next edit overwrites, so the entry has to be
        // a copy.
        entries.emplace_back(candidate.substr(0, static_cast<size_t>(kSuggestionLengthMax)));
    }
};

// The message is cleared only after the screen has been drawn and sent, so it is set just for this
// one drawing.
void show_working(const SpellContext& ctx) {
    set_status_message(*ctx.prompts, text(ctx, kStringWorking));
    draw_editor_screen(*ctx.prompts);
    if (ctx.prompts->screen != nullptr) screen_update(*ctx.prompts->screen);
    clear_status_message(*ctx.prompts);
}

// What becomes of the walk after a question: next means the word is dealt with and the cursor
// stands where to go on, again means nothing changed and the same word is asked about once more,
// quit ends the check.
enum class Step { next, again, quit };

// The suggestion dialogue for the word at (line, span); moves the cursor
// where the walk goes on.
Step suggest(SpellWords& words, const SpellContext& ctx, int line, const WordSpan& span, const std::string& word) {
    PromptContext& prompts = *ctx.prompts;
    Document& doc = *ctx.doc;
    show_working(ctx);
    std::vector<std::string> found = words.suggestions(word);
    // SpellWords is an interface, so the limit is kept here too and does not rest on how the list
    // was made.
    if (found.size() > static_cast<size_t>(kSuggestionsMax)) found.resize(static_cast<size_t>(kSuggestionsMax));
    std::vector<std::string> shown;
    for (const std::string& s : found) shown.push_back(suggestion_in_case(s, word));

    // The page mode is put back as it was found, not just switched off, once the answer is in.
    const bool was_page_mode = prompts.page_mode;
    prompts.page_mode = true;
    page_clear(prompts);
    page_line(prompts, text(ctx, kStringSuggestions));
    for (size_t i = 0; i < shown.size(); ++i) {
        char entry[80];
        format_text(entry, sizeof entry, "  " CC "1%2d" CC "0) %s", static_cast<int>(i + 1), shown[i].c_str());
        page_line(prompts, entry);
    }
    if (shown.empty()) page_line(prompts, kTextNoSuggestions);
    page_line(prompts, "");
    page_line(prompts, text(ctx, kStringChooseHelp));
    page_line(prompts, text(ctx, kStringOwnSpelling));
    char answer[kNewSpellingMax + 1] = "";
    const int typed = ask_line(prompts, text(ctx, kStringWhichSpelling), answer, static_cast<int>(sizeof answer), false);
    prompts.page_mode = was_page_mode;
    if (prompts.screen != nullptr) screen_fill(*prompts.screen, 0x07);

    // No answer leaves the word as it is, and the walk goes on behind it.
    if (typed <= 0) {
        doc.set_cursor(line, span.column + span.length);
        return Step::next;
    }
    std::string replacement = answer;
    // A number picks from the list as it was shown, already in the letter case of the typed word:
    // "3" takes shown[2]. Anything that is no number in the list is itself the new spelling.
    if (is_digit(static_cast<unsigned char>(answer[0]))) {
        const int32_t v = parse_int(answer);
        if (v >= 1 && v <= static_cast<int32_t>(shown.size())) replacement = shown[static_cast<size_t>(v - 1)];
    }
    return replace_or_beep(ctx, line, span.column, span.length, replacement) ? Step::next : Step::again;
}

// Asks about one unknown word until the caller has dealt with it.
Step ask_about(SpellWords& words, const SpellContext& ctx, std::vector<std::string>& ignored, int line,
               const WordSpan& span) {
    PromptContext& prompts = *ctx.prompts;
    Document& doc = *ctx.doc;
    const Line& l = doc.line(line);
    const std::string word(l.text.data() + span.column, static_cast<size_t>(span.length));
    char prompt[kStatusMessageMax + 1];
    format_text(prompt, sizeof prompt, "%s " CC "2[" CC "1%s" CC "2] > " CC "1", text(ctx, kStringSpellChoices), word.c_str());
    for (;;) {
        // Set on every pass, so that the cursor is at the start of the word whenever the question
        // is put.
        doc.set_cursor(line, span.column);
        const int k = ask_choice(prompts, prompt, "ASEIQ\r");
        switch (k) {
        case kEnter:
            doc.set_cursor(line, span.column + span.length);
            return Step::next;
        case 'Q':
        case kEsc:
            return Step::quit;
        case 'A':
            if (!may_add_words(ctx)) {
                // Shown until a key, since the question asked again would
                // cover a status message at once.
                if (show_and_wait(prompts, kTextMayNotAddWords) == -1) {
                    return Step::quit;  // the link is gone
                }
                continue;
            }
            // The word is passed only when it was really added. gone starts as false because
            // add_or_tell writes it only on failure.
            if (bool gone = false; !add_or_tell(words, ctx, word, &gone)) {
                // Not in the list, so not known either: asked about again.
                if (gone) return Step::quit;
                continue;
            }
            doc.set_cursor(line, span.column + span.length);
            return Step::next;
        case 'E': {
            std::string answer;
            const int n = ask_new_spelling(prompts, text(ctx, kStringNewSpelling), word, kNewSpellingMax, answer);
            // An empty or unchanged answer passes the word without touching the line. The
            // comparison minds letter case, so a change from "paris" to "Paris" counts as a new
            // spelling.
            if (n > 0 && word != answer) {
                // After a success the cursor must not be set here: replace_word has already put it
                // behind the new text, and a re-flow may have moved that to another line.
                if (!replace_or_beep(ctx, line, span.column, span.length, answer)) continue;
                return Step::next;
            }
            doc.set_cursor(line, span.column + span.length);
            return Step::next;
        }
        case 'I':
            // This occurrence is passed whatever the answer; a non-zero one also keeps the word
            // from being asked about again in this check, in either letter case.
            if (ask_yes_no(prompts, text(ctx, kStringSpellIgnore), 1) != 0) ignored.push_back(word);
            doc.set_cursor(line, span.column + span.length);
            return Step::next;
        case 'S': {
            Step step = suggest(words, ctx, line, span, word);
            if (step == Step::again) continue;
            return step;
        }
        default:
            continue;
        }
    }
}

// A possessive counts as known when the word before it is: "dog's" is looked up whole first, then
// as "dog". The length test makes sure that at least one character stands before the apostrophe.
bool table_knows(const WordTable& table, std::string_view word) {
    if (table.word_table_has(word)) return true;
    const size_t n = word.size();
    return n >= 3 && word[n - 2] == '\'' && lower_ascii(word[n - 1]) == 's' &&
           table.word_table_has(word.substr(0, n - 2));
}

bool was_ignored(const std::vector<std::string>& ignored, std::string_view word) {
    for (const std::string& w : ignored) {
        if (same_nocase(w, word)) return true;
    }
    return false;
}

// The editor's own dictionaries: the word table, read at the first check.
class TableWords final : public SpellWords {
public:
    // ranked: SPELLRANK, the nearest suggestions first.
    TableWords(WordTable& table, bool ranked) : table_(table), ranked_(ranked) {}
    // Only the first check on a table reads the files; load_dictionaries answers later ones from
    // what the table holds.
    bool open(const SpellContext& ctx) override { return load_dictionaries(table_, ctx); }
    bool known(std::string_view word) override { return table_knows(table_, word); }
    std::vector<std::string> suggestions(std::string_view word) override {
        return ranked_ ? spell_suggestions_ranked(table_, word) : spell_suggestions(table_, word);
    }
    bool add(const SpellContext& ctx, std::string_view word) override { return add_word(table_, ctx, word); }

private:
    // Held by reference: the table must outlive this object, and the words added through it stay
    // in the table for the next check.
    WordTable& table_;
    bool ranked_;
};

} // namespace

bool spell_word_known(const WordTable& table, const std::vector<std::string>& ignored, std::string_view word) {
    return table_knows(table, word) || was_ignored(ignored, word);
}

// The result is a view into the line, so it lives no longer than the line's bytes. It is empty for
// a blank line and for a comment, which starts with ";" after any blanks. The length limit applies
// before the trimming, so leading blanks count towards it.
std::string_view dictionary_word(std::string_view line) {
    // find gives npos when there is no zero byte, and the min turns that into the whole line.
    line = line.substr(0, std::min(line.find('\0'), line.size()));
    line = line.substr(0, std::min(line.size(), static_cast<size_t>(kDictionaryLineMax)));
    size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    size_t last = line.size();
    while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t' || line[last - 1] == '\r' ||
                            line[last - 1] == '\n')) {
        --last;
    }
    std::string_view word = line.substr(first, last - first);
    if (!word.empty() && word[0] == ';') return {};
    return word;
}

uint32_t word_hash(std::string_view word) { return hash_on(kWordHashStart, word); }

// Gives the word's place, or 0 when the table lacks it. The filter turns away most unknown hashes
// without touching the slots. The walk over the slots ends at an empty one, and there always is
// one because word_table_add grows the table before it is more than half full.
uint32_t WordTable::find(std::string_view word, uint32_t hash) const {
    if (slots_.empty() || !might_have(hash)) return 0;
    for (uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
        const uint32_t place = slots_[i];
        if (place == 0) return 0;
        // Different words can share a slot chain, so the words themselves are compared, without
        // regard to letter case.
        if (same_nocase(word_at(place), word)) return place;
    }
}

// Expects a word that is not in the slots yet and at least one free slot; it checks neither. The
// filter has to be marked together with the slot, as find gives up at once on a hash that
// might_have denies.
void WordTable::place_in_slots(uint32_t place, uint32_t hash) {
    uint32_t i = hash & mask_;
    while (slots_[i] != 0) i = (i + 1) & mask_;
    slots_[i] = place;
    mark(hash);
}

// The slots are made again from the words themselves, after the old ones are
// gone, so that growing never holds two slot arrays at once.
void WordTable::grow() {
    const uint32_t new_mask = slots_.empty() ? kFirstMask : mask_ * 2 + 1;
    std::vector<uint32_t>().swap(slots_);
    slots_.assign(static_cast<size_t>(new_mask) + 1, 0);
    mask_ = new_mask;
    // Eight filter bits for each slot: a mask of 65535 gives 524287, which is 524288 bits in 8192
    // words of 64 bits.
    filter_mask_ = new_mask * 8 + 7;
    std::vector<uint64_t>().swap(filter_);
    filter_.assign((static_cast<size_t>(filter_mask_) + 1) / 64, 0);
    // Steps from length byte to length byte. A place is the offset plus 1, which leaves 0 free to
    // mean an empty slot: "at" stored first has place 1, and the word after it has its length byte
    // at offset 3 and so place 4.
    for (size_t at = 0; at < text_.size(); at += 1 + static_cast<unsigned char>(text_[at])) {
        const uint32_t place = static_cast<uint32_t>(at) + 1;
        place_in_slots(place, word_hash(word_at(place)));
    }
}

// Returns true only for a word that was really added: empty words and words already there in
// either letter case are refused. A word that comes again under a later tier therefore keeps its
// first one.
bool WordTable::word_table_add(std::string_view word) {
    if (word.empty()) return false;
    // Words come from lines of at most 63 characters; anything longer is cut
    // to what one length byte can say rather than stored wrong.
    word = word.substr(0, std::min(word.size(), static_cast<size_t>(255)));
    const uint32_t hash = word_hash(word);
    if (find(word, hash) != 0) return false;
    // The places are 32-bit; a table that large is not a word list.
    if (text_.size() + word.size() + 1 >= UINT32_MAX) return false;
    // With a mask of 65535 this grows at 32768 words, when half of the slots are taken. It must
    // come before the word is appended: grow places every word of the text, so the new one would
    // get two slots.
    if (slots_.empty() || static_cast<uint32_t>(count_) * 2u >= mask_) grow();
    const uint32_t place = static_cast<uint32_t>(text_.size()) + 1;
    text_.push_back(static_cast<char>(word.size()));
    text_.append(word);
    place_in_slots(place, hash);
    // Before the first index_words there are no marks to extend. After it, a single added word is
    // marked here, while the sound groups stay as they are until the next build.
    if (!beginnings_.empty()) mark_ends(word);
    ++count_;
    return true;
}

bool WordTable::word_table_has(std::string_view word) const { return find(word, word_hash(word)) != 0; }

bool WordTable::word_table_has(std::string_view word, uint32_t hash) const { return find(word, hash) != 0; }

WordTable::Entry WordTable::word_table_entry(std::string_view word, uint32_t hash) const {
    const uint32_t place = find(word, hash);
    if (place == 0) return {};
    return Entry{word_at(place), tier_at(place), place};
}

// The bits of the beginnings and endings: about ten for each word, so that
// a text that begins or ends no word is mostly told so.
void WordTable::index_words() {
    // Everything is made anew from the whole text, so a second list loaded into the same table is
    // covered together with the first.
    sounds_.build(text_);
    // bits is a power of two and shift is 32 less its exponent, so that a 32-bit product shifted
    // down by it is always a valid bit number. For 100000 words the loop stops at 1048576 bits (2
    // to the 20th) with a shift of 12. The arrays are never empty afterwards, which word_table_add
    // takes as the sign that marks are kept.
    size_t bits = 64;
    int shift = 26;
    while (bits < static_cast<size_t>(count_) * 10 && shift > 0) {
        bits *= 2;
        --shift;
    }
    std::vector<uint64_t>().swap(beginnings_);
    std::vector<uint64_t>().swap(endings_);
    beginnings_.assign(bits / 64, 0);
    endings_.assign(bits / 64, 0);
    // mark_ends below reads this, so it has to be set before the first word is marked.
    ends_shift_ = shift;
    for (size_t at = 0; at < text_.size(); at += 1 + static_cast<unsigned char>(text_[at])) {
        mark_ends(word_at(static_cast<uint32_t>(at) + 1));
    }
}

// Marks every beginning and every ending, the whole word among both. Endings are hashed from the
// last letter backwards: "cat" marks "c", "ca", "cat" and then "t", "ta", "tac". A lookup of an
// ending has to hash in that same order.
void WordTable::mark_ends(std::string_view word) {
    auto mark = [&](std::vector<uint64_t>& bits, uint32_t hash) {
        // The multiplication spreads the hash into the high bits, which are the ones the shift
        // keeps.
        const uint32_t bit = (hash * 0x9E3779B1u) >> ends_shift_;
        bits[bit >> 6] |= uint64_t{1} << (bit & 63);
    };
    uint32_t forward = kWordHashStart;
    uint32_t backward = kWordHashStart;
    for (size_t k = 0; k < word.size(); ++k) {
        forward = word_hash_on(forward, word[k]);
        backward = word_hash_on(backward, word[word.size() - 1 - k]);
        mark(beginnings_, forward);
        mark(endings_, backward);
    }
}

// Relies on tiers_ being in the order of places, which holds because the text only grows and
// begin_tier appends. With tier 2 from place 1 and tier 3 from place 501, place 500 is in tier 2
// and place 501 in tier 3. A word before the first start is in tier 0.
int WordTable::tier_at(uint32_t place) const {
    // The tier whose first word is the last one at or before this word.
    auto after = std::upper_bound(tiers_.begin(), tiers_.end(), place,
                                  [](uint32_t p, const TierStart& t) { return p < t.place; });
    return after == tiers_.begin() ? 0 : std::prev(after)->tier;
}

void WordTable::begin_tier(int tier) {
    // The place the next added word will get.
    const uint32_t next = static_cast<uint32_t>(text_.size()) + 1;
    if (!tiers_.empty() && tiers_.back().place == next) {
        tiers_.back().tier = tier; // no word came in the tier before
    } else if (tiers_.empty() ? tier != 0 : tiers_.back().tier != tier) {
        tiers_.push_back(TierStart{next, tier});
    }
}

void WordTable::reserve_text(size_t bytes) {
    if (text_.capacity() - text_.size() < bytes) text_.reserve(text_.size() + bytes);
}

namespace {

// "; tier N" with N from 1 to 9: the tier of the words that follow.
int tier_mark(std::string_view line) {
    // The mark must start the line, and only blanks may follow the digit: "; tier 3" gives 3,
    // while "; tier 12" gives -1 because of the second digit.
    constexpr std::string_view kMark = "; tier ";
    if (line.size() < kMark.size() + 1 || line.substr(0, kMark.size()) != kMark) return -1;
    const char digit = line[kMark.size()];
    if (digit < '1' || digit > '9') return -1;
    for (char c : line.substr(kMark.size() + 1)) {
        if (c != ' ' && c != '\t' && c != '\r') return -1;
    }
    return digit - '0';
}

// Takes the lines of `bytes` that end in LF (all of them when `last`) as
// dictionary lines; returns how many bytes it used.
size_t load_lines(WordTable& table, std::string_view bytes, bool last, int& words) {
    size_t used = 0;
    while (used < bytes.size()) {
        const size_t end = bytes.find('\n', used);
        // The rest of an unfinished line is left unused, so that the caller can offer it again
        // with the next bytes behind it.
        if (end == std::string_view::npos && !last) break;
        const std::string_view line = bytes.substr(used, end == std::string_view::npos ? end : end - used);
        used = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view word = dictionary_word(line);
        // A tier mark is also a comment to dictionary_word, so marks are looked for only in lines
        // that gave no word.
        if (word.empty()) {
            const int tier = tier_mark(line);
            if (tier > 0) table.begin_tier(tier);
            continue;
        }
        table.word_table_add(word);
        // Counts the lines that hold a word, also when the table had the word already.
        ++words;
    }
    return used;
}

} // namespace

int load_dictionary_text(WordTable& table, std::string_view bytes) {
    int words = 0;
    // Without this, words before the first mark would take the tier that an earlier list ended
    // with. The same call after the loading puts words added later into tier 0.
    table.begin_tier(0);
    table.reserve_text(bytes.size());
    load_lines(table, bytes, true, words);
    table.begin_tier(0);
    table.index_words();
    return words;
}

// The file is read a piece at a time straight into the table, so that the
// whole list is never held twice.
int load_dictionary_file(WordTable& table, const char* path) {
    File file = File::open_read(path);
    if (!file) return -1;
    // The size only saves the text from growing step by step; when it cannot be told, the loading
    // goes on without it.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        if (size > 0) table.reserve_text(static_cast<size_t>(size));
    }
    std::rewind(file.get());
    int words = 0;
    table.begin_tier(0);
    char buffer[65536];
    // The bytes of an unfinished line kept at the start of the buffer. It is always less than the
    // buffer's size, because a line that fills the buffer is dropped below; so a read of 0 bytes
    // means that no more input comes, not that there was no room.
    size_t held = 0;
    bool skipping = false; // in the rest of a line longer than the buffer
    for (;;) {
        const size_t n = std::fread(buffer + held, 1, sizeof buffer - held, file.get());
        held += n;
        std::string_view bytes(buffer, held);
        if (skipping) {
            const size_t end = bytes.find('\n');
            skipping = end == std::string_view::npos;
            bytes.remove_prefix(skipping ? bytes.size() : end + 1);
        }
        // When nothing more was read, the last line is taken even without a line end.
        const size_t used = load_lines(table, bytes, n == 0, words);
        if (used == 0 && bytes.size() == sizeof buffer) {
            // One line fills the buffer: its word is in its first characters.
            load_lines(table, bytes.substr(0, kDictionaryLineMax), true, words);
            skipping = true;
            bytes = {};
        } else {
            bytes.remove_prefix(used);
        }
        // The rest can overlap the place it moves to, hence memmove.
        if (!bytes.empty()) std::memmove(buffer, bytes.data(), bytes.size());
        held = bytes.size();
        if (n == 0) break;
    }
    table.begin_tier(0);
    table.index_words();
    return words;
}

std::vector<std::string> spell_suggestions(const WordTable& table, std::string_view word) {
    const std::string w = lower_ascii_copy(word);
    Suggestions list{table, {}};
    // Both rounds feed the same list, which stops at kSuggestionsMax and drops what it already
    // has, so finding a word again in the second round does no harm.
    auto add = [&](std::string_view c, uint32_t hash, Edit) { list.add(c, hash); };
    edits1_hashed(w, add);
    if (list.entries.size() <= kSecondLevelIfAtMost && w.size() <= kSecondLevelWordMax) {
        // Applies a second edit to every text of the first round. For ten letters that can be
        // about 359000 lookups, which is why the round is limited to short words with few finds.
        edits1_hashed(w, [&](std::string_view c, uint32_t, Edit) {
            // The count is tested once for each first edit, so the list can still pass this limit
            // while one text is being worked through.
            if (c.size() < 2 || list.entries.size() > kSecondLevelWhileAtMost) return;
            edits1_hashed(c, add);
        });
    }
    // A member is not moved out by a plain return, so the move is asked for to save copying the
    // list.
    return std::move(list.entries);
}

std::vector<std::string> spell_suggestions_ranked(const WordTable& table, std::string_view word) {
    const std::string w = lower_ascii_copy(word);
    // edits1_hashed does nothing for such a word, but the deep search would still be started.
    if (w.size() > static_cast<size_t>(kCheckedWordMax)) return {};
    // Asked of the word as typed, since w has lost its capitals.
    SuggestionFinds finds(std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    // Every word one edit away, at what the edit costs, in the order of the
    // search; then the words that sound alike, however deep the slip.
    uint32_t order = 0;
    edits1_hashed(w, [&](std::string_view c, uint32_t hash, Edit e) {
        // Counts the texts the table does not know as well, so the number is the position in the
        // search, from 1.
        ++order;
        // Replacing a letter by itself or swapping two equal letters gives the typed word again,
        // which is no suggestion.
        if (c == w) return;
        const WordTable::Entry entry = table.word_table_entry(c, hash);
        if (entry.text.empty()) return;
        finds.add(entry.text, edit_cost(w, e) + finds.word_cost(entry.text, entry.tier), order);
    });
    add_deep_slips(table, w, finds);
    return finds.best();
}

// Typed "TEH" turns "the" into "THE", and "Teh" turns it into "The". A single capital such as "I"
// says nothing about the whole word, so all capitals need at least two letters; with one, only the
// first letter is raised.
std::string suggestion_in_case(std::string_view suggestion, std::string_view typed) {
    int letters = 0;
    bool all_upper = true;
    for (char c : typed) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!is_letter(u)) continue;
        ++letters;
        if (u >= 'a' && u <= 'z') all_upper = false;
    }
    std::string out(suggestion);
    if (all_upper && letters >= 2) {
        for (char& c : out) c = upper_ascii(c);
    } else if (!typed.empty() && typed[0] >= 'A' && typed[0] <= 'Z' && !out.empty()) {
        out[0] = upper_ascii(out[0]);
    }
    return out;
}

int walk_start(const Line& line) {
    const int n = line_length(line);
    if (n >= 3 && line.text[0] == '/' && (line.text[1] == 'C' || line.text[1] == 'c') && line.text[2] == ':') return 3;
    return 0;
}

// Finds the next run of word characters at or after p; false means the line has no more letters.
// Runs that should not be looked up are returned too, with checked false, so that the caller can
// step over them.
bool next_word(const Line& line, int p, WordSpan& span) {
    const int n = line_length(line);
    // Made unsigned so that bytes above 127 do not become negative numbers.
    auto at = [&](int i) { return static_cast<unsigned char>(line.text[static_cast<size_t>(i)]); };
    while (p < n && !is_letter(at(p))) ++p;
    if (p >= n) return false;
    int end = p;
    bool digit = false;
    while (end < n) {
        const unsigned char c = at(end);
        if (is_letter(c)) {
            ++end;
        } else if (is_digit(c)) {
            digit = true;
            // Apostrophes belong to the word only between characters of it: "don't" is one word,
            // and "dogs'" ends before the apostrophe.
            ++end;
        } else if (c == '\'' && end + 1 < n && is_letter(at(end + 1))) {
            end += 2;
        } else {
            break;
        }
    }
    span.column = p;
    span.length = end - p;
    // A run right behind a colour marker, a digit or a letter is not a word of its own: in "2nd"
    // the run is "nd" and is passed over.
    const bool glued = p > 0 && (at(p - 1) == kColourMarker || is_digit(at(p - 1)) || is_letter(at(p - 1)));
    span.checked = !glued && span.length >= 2 && span.length <= kCheckedWordMax && !digit;
    return true;
}

// Returns false and leaves the document alone when the line does not exist or would grow past the
// line limit. A column or length outside the line is pulled back into it, and text beyond
// kReplacementMax is cut.
bool replace_word(Document& doc, int line_index, int column, int length, std::string_view text) {
    if (line_index < 0 || line_index >= doc.line_count()) return false;
    Line& line = doc.line(line_index);
    const int n = line_length(line);
    column = std::clamp(column, 0, n);
    length = std::clamp(length, 0, n - column);
    const int k = static_cast<int>(std::min(text.size(), static_cast<size_t>(kReplacementMax)));
    if (n + k - length > doc.line_limit()) return false;

    // The new text takes the colour of the first character it replaces; a pure insertion has none
    // to take and uses the current colour.
    const char colour = length > 0 ? line.colour[static_cast<size_t>(column)] : doc.current_colour;
    // Built in a copy: with a longer replacement, moving the tail within the line would overwrite
    // characters that are still to be read.
    Line changed = line;
    for (int i = 0; i < k; ++i) {
        changed.text[static_cast<size_t>(column + i)] = text[static_cast<size_t>(i)];
        changed.colour[static_cast<size_t>(column + i)] = colour;
    }
    for (int i = column + length; i < n; ++i) {
        changed.text[static_cast<size_t>(i - length + k)] = line.text[static_cast<size_t>(i)];
        changed.colour[static_cast<size_t>(i - length + k)] = line.colour[static_cast<size_t>(i)];
    }
    const int new_length = n + k - length;
    changed.length = static_cast<int16_t>(new_length);
    changed.text[static_cast<size_t>(new_length)] = '\0';
    changed.colour[static_cast<size_t>(new_length)] = '\0';
    line = changed;
    // Set before the re-flow, so that the cursor is already behind the new text when the lines are
    // laid out again; spell_check goes on from wherever it then stands.
    doc.set_cursor(line_index, column + k);
    if (new_length > doc.line_width || line.hard_end == 0) doc.reflow(line_index);
    return true;
}

// With personal lists everyone may add words to their own; the shared list asks for a security
// level of at least ADDSL.
bool may_add_words(const SpellContext& ctx) {
    return ctx.settings->PERSONALDICT != 0 || ctx.security_level >= ctx.settings->ADDSL;
}

std::string added_words_path(const SpellContext& ctx) {
    char name[32];
    if (ctx.settings->PERSONALDICT != 0) {
        // User 7 gets "U7.DIC"; numbers below 2 all use "U1.DIC".
        format_text(name, sizeof name, "U%ld.DIC", static_cast<long>(ctx.user_number < 2 ? 1 : ctx.user_number));
    } else {
        copy_text(name, "COMMON.DIC", static_cast<int>(sizeof name));
    }
    return join_path(ctx.dict_dir.c_str(), name);
}

// Whether a list's last line lacks its line end (a list edited by hand): an
// added word must not be glued onto the word before it.
static bool ends_inside_line(const char* path) {
    File file = File::open_read(path);
    // On an empty file there is no byte to step back to and the seek fails, which rightly counts
    // as no open line.
    if (!file || std::fseek(file.get(), -1, SEEK_END) != 0) return false;
    const int last = std::fgetc(file.get());
    return last != EOF && last != '\n';
}

bool add_word(WordTable& table, const SpellContext& ctx, std::string_view word) {
    const std::string path = added_words_path(ctx);
    // Has to be found out before the file is opened for appending; the missing line end is then
    // written in front of the word.
    std::string line = ends_inside_line(path.c_str()) ? "\r\n" : "";
    File file = File::open_append(path.c_str());
    if (!file) return false;
    line += std::string(word) + "\r\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), file.get()) == line.size();
    // The file is closed whether or not the write went well, and a failed close counts as a
    // failure too, since buffered bytes may be written only then.
    if (!file.close() || !written) return false;
    // Known only once it is kept: a word lost at the end of the run must
    // not pass the check now.
    table.word_table_add(word);
    return true;
}

bool load_dictionaries(WordTable& table, const SpellContext& ctx) {
    if (table.loaded) return !table.empty();
    // Set before the reading, so that a missing main list is not looked for again at every check;
    // later calls then return false because the table is empty.
    table.loaded = true;
    load_dictionary_file(table, join_path(ctx.dict_dir.c_str(), "SCRIVLET.DIC").c_str());
    // The main list is required, the others may be missing. It is read first, so its words keep
    // their tiers when another list repeats them.
    if (table.empty()) return false;
    load_dictionary_file(table, join_path(ctx.dict_dir.c_str(), "COMMON.DIC").c_str());
    // Without personal lists the added words go to COMMON.DIC, which has just been read.
    if (ctx.settings->PERSONALDICT != 0) {
        load_dictionary_file(table, added_words_path(ctx).c_str());
    }
    return true;
}

int ask_new_spelling(PromptContext& prompts, const char* prompt, std::string_view word, int room, std::string& answer) {
    // Large enough for the old word even when it is longer than room, so that it is offered for
    // editing uncut. A negative room counts as 0.
    std::vector<char> buffer(std::max(static_cast<size_t>(std::max(room, 0)), word.size()) + 1);
    copy_text(buffer.data(), word, static_cast<int>(buffer.size()));
    const int n = ask_line(prompts, prompt, buffer.data(), static_cast<int>(buffer.size()), false);
    // Filled in even when the question was given up, so the caller must look at the returned
    // number first.
    answer = buffer.data();
    return n;
}

bool replace_or_beep(const SpellContext& ctx, int line, int column, int length, std::string_view text) {
    // The length is tested first because replace_word would cut a longer text and report success.
    if (text.size() <= static_cast<size_t>(kReplacementMax) && replace_word(*ctx.doc, line, column, length, text)) {
        return true;
    }
    if (ctx.beep != nullptr) ctx.beep(ctx.beep_context);
    return false;
}

// gone is written only when adding failed, and only if the caller passed it; true means the wait
// for a key ended with -1.
bool add_or_tell(SpellWords& words, const SpellContext& ctx, std::string_view word, bool* gone) {
    if (words.add(ctx, word)) return true;
    const int key = show_and_wait(*ctx.prompts, kTextWordNotAdded);
    if (gone != nullptr) *gone = key == -1;
    return false;
}

void spell_check(WordTable& table, const SpellContext& ctx) {
    // The settings are tested here as well, because they are read before the other spell_check
    // gets to test them.
    TableWords words(table, ctx.settings != nullptr && ctx.settings->SPELLRANK != 0);
    spell_check(words, ctx);
}

void spell_check(SpellWords& words, const SpellContext& ctx) {
    if (ctx.prompts == nullptr || ctx.doc == nullptr || ctx.settings == nullptr) return;
    PromptContext& prompts = *ctx.prompts;
    Document& doc = *ctx.doc;
    // Kept to put the cursor back at the end, as the walk uses the document's own cursor.
    const int start_line = doc.cursor_line;
    const int start_column = doc.cursor_column;
    const int start_count = doc.line_count();

    set_status_message(prompts, text(ctx, kStringWorking));
    draw_editor_screen(prompts);
    if (prompts.screen != nullptr) screen_update(*prompts.screen);
    const bool usable = words.open(ctx);
    clear_status_message(prompts);
    if (!usable) {
        char message[kStatusMessageMax + 1];
        format_text(message, sizeof message, kFormatNoDictionary, text(ctx, kStringCouldNotOpen),
                    text(ctx, kStringNotifySysop));
        show_and_wait(prompts, message);
        return;
    }

    std::vector<std::string> ignored;
    int checked = 0;
    bool finished = true;
    int line = 0;
    int p = 0;
    while (line < doc.line_count()) {
        // Also reached when a re-flow has left the cursor at column 0, so the start of the line is
        // handled the same way there.
        if (p == 0) p = walk_start(doc.line(line));
        WordSpan span;
        if (!next_word(doc.line(line), p, span)) {
            ++line;
            p = 0;
            continue;
        }
        // Moved on before anything else is decided, so every way round the loop makes progress.
        p = span.column + span.length;
        if (!span.checked) continue;
        ++checked;
        const Line& l = doc.line(line);
        // A view into the line, good only until ask_about changes the document; it is not used
        // after that.
        const std::string_view word(l.text.data() + span.column, static_cast<size_t>(span.length));
        if (words.known(word) || was_ignored(ignored, word)) continue;
        const Step step = ask_about(words, ctx, ignored, line, span);
        if (step == Step::quit) {
            finished = false;
            break;
        }
        // Go on from where the cursor stands: after the word, or after its
        // replacement wherever the re-flow put it.
        line = doc.cursor_line;
        p = doc.cursor_column;
    }

    doc.set_cursor(start_line + (doc.line_count() - start_count), start_column);
    // The count of checked words is shown only after a full walk.
    if (finished) {
        char message[kStatusMessageMax + 1];
        format_text(message, sizeof message, kFormatSpellDone, checked);
        set_status_message(prompts, message);
    }
}
