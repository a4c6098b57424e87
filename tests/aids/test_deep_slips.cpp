// The search for the word meant where a slip is deeper than a letter: how
// words sound (their keys), the words grouped by key, and what slips cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "aids/slips.h"
#include "aids/sound_key.h"
#include "aids/spell.h"

namespace {

TEST(SoundKey, WordsThatSoundAlikeShareAKey) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"phone", "fone", true},            // ph and f
        {"city", "sity", true},             // a soft c
        {"cat", "kat", true},               // a hard c
        {"cat", "sat", false},
        {"cite", "kite", false},
        {"knee", "nee", true},              // silent first letters
        {"write", "rite", true},
        {"climb", "clim", true},            // a silent b after a final m
        {"night", "nite", true},            // gh before a consonant
        {"nation", "nashun", true},         // ti before a vowel
        {"mission", "mishun", true},
        {"school", "skool", true},
        {"edge", "ej", true},
        {"accept", "acept", true},          // doubled letters, cc too
        {"success", "sucess", true},
        {"summer", "sumer", true},          // doubled letters
        {"about", "bout", false},           // a vowel first counts
        {"about", "ebout", true},           // whichever vowel
        {"bat", "pat", false},
        {"correspondence", "corospondance", true},
        {"protagonist", "protoganist", true},
        {"incompatible", "incompatatible", true},
        {"membranes", "mebrans", true},
        {"PHONE", "phone", true},           // letter case does not count
        {"don't", "dont", true},            // nor an apostrophe
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sound_key(c.a) == sound_key(c.b), c.same) << c.a << " " << c.b;
    }
    EXPECT_EQ(sound_key_length(sound_key("")), 0);
    EXPECT_EQ(sound_key_length(sound_key("aeiou")), 1);
    EXPECT_EQ(sound_key_length(sound_key("internationalization")), 11);
    // A longer key keeps its first symbols.
    EXPECT_EQ(sound_key_length(sound_key("bdfgjklmnprstvbdfgjklmnprstv")), kSoundKeyMax);
    EXPECT_EQ(sound_key("bdfgjklmnprstvbdfg"), sound_key("bdfgjklmnprstvbdfgjklm"));
}

TEST(SoundKey, DistanceCountsEditsOfSymbols) {
    struct Case {
        const char* a;
        const char* b;
        int limit;
        int distance;
    } cases[] = {
        {"mat", "mat", 2, 0},
        {"mat", "map", 2, 1},              // changed
        {"mat", "mast", 2, 1},             // put in
        {"mast", "mat", 2, 1},             // left out
        {"mast", "mats", 2, 1},            // swapped
        {"mast", "stam", 3, 2},
        {"blank", "mud", 2, 3},            // past the limit: limit + 1
        {"blank", "mud", 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sound_key_distance(sound_key(c.a), sound_key(c.b), c.limit), c.distance) << c.a << " " << c.b;
        EXPECT_EQ(sound_key_distance(sound_key(c.b), sound_key(c.a), c.limit), c.distance) << c.b << " " << c.a;
    }
}

// Words of a few letters drawn from a fixed sequence, so that many share
// keys or lie an edit or two apart.
std::vector<std::string> random_words(int count, uint32_t seed) {
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        std::string w;
        const int n = 2 + static_cast<int>(next() % 9);
        for (int j = 0; j < n; ++j) w.push_back("abcdefghiklmnoprstuvwy'"[next() % 23]);
        words.push_back(w);
    }
    return words;
}

using Visit = std::tuple<std::string, int, int>; // word, tier, distance

std::vector<Visit> sounding_like(const WordTable& table, SoundKey key, int limit) {
    std::vector<Visit> out;
    table.words_sounding_like(key, limit, [&](uint32_t, std::string_view word, int tier, int distance) {
        out.emplace_back(std::string(word), tier, distance);
    });
    return out;
}

TEST(SoundIndex, FindsWhatALookAtEveryWordFinds) {
    const std::vector<std::string> words = random_words(1600, 99);
    std::string list = "; tier 2\n";
    for (size_t i = 0; i < words.size(); ++i) {
        if (i == 800) list += "; tier 6\n";
        list += words[i] + "\n";
    }
    WordTable indexed; // grouped by the loader
    load_dictionary_text(indexed, list);
    WordTable unindexed; // every word looked at in turn
    unindexed.begin_tier(2);
    for (size_t i = 0; i < words.size(); ++i) {
        if (i == 800) unindexed.begin_tier(6);
        unindexed.word_table_add(words[i]);
    }
    WordTable later; // half grouped, half added since
    load_dictionary_text(later, list.substr(0, list.find("; tier 6")));
    later.begin_tier(6);
    for (size_t i = 800; i < words.size(); ++i) later.word_table_add(words[i]);

    // Each word once, with the tier it came in.
    struct Word {
        std::string text;
        int tier;
        SoundKey key;
    };
    std::vector<Word> distinct;
    for (size_t i = 0; i < words.size(); ++i) {
        if (std::none_of(distinct.begin(), distinct.end(), [&](const Word& w) { return w.text == words[i]; })) {
            distinct.push_back(Word{words[i], i < 800 ? 2 : 6, sound_key(words[i])});
        }
    }
    int found = 0;
    for (const std::string& typed : random_words(100, 7)) {
        const SoundKey key = sound_key(typed);
        for (int limit : {1, 2}) {
            // Every word within the limit when it starts with the same
            // symbol, within one edit when not.
            std::vector<Visit> expected;
            for (const Word& w : distinct) {
                const int distance = sound_key_distance(w.key, key, limit);
                const bool same_start = sound_key_length(w.key) > 0 && sound_key_symbol(key, 0) == sound_key_symbol(w.key, 0);
                if (distance <= (same_start ? limit : 1)) expected.emplace_back(w.text, w.tier, distance);
            }
            if (sound_key_length(key) == 0) expected.clear();
            std::sort(expected.begin(), expected.end());
            found += static_cast<int>(expected.size());
            for (const WordTable* table : {&indexed, &unindexed, &later}) {
                std::vector<Visit> got = sounding_like(*table, key, limit);
                if (table == &indexed) {
                    // The nearest first.
                    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const Visit& a, const Visit& b) {
                        return std::get<2>(a) < std::get<2>(b);
                    })) << typed;
                }
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, expected) << typed << " " << limit;
            }
        }
    }
    EXPECT_GT(found, 1000);
}

TEST(SoundIndex, AKeyOfManyWords) {
    // "b" and four vowels: one key for all of them, more than one group holds.
    WordTable table;
    std::string list;
    const std::string vowels = "aeiou";
    for (char a : vowels) {
        for (char b : vowels) {
            for (char c : vowels) {
                for (char d : vowels) list += std::string{'b', a, b, c, d, '\n'};
            }
        }
    }
    list += "bad\nbed\n";
    EXPECT_EQ(load_dictionary_text(table, list), 627);
    const std::vector<Visit> got = sounding_like(table, sound_key("bo"), 1);
    ASSERT_EQ(got.size(), 627u);
    EXPECT_EQ(got[0], Visit("baaaa", 0, 0));
    EXPECT_EQ(got[624], Visit("buuuu", 0, 0));
    EXPECT_EQ(got[625], Visit("bad", 0, 1));
    EXPECT_EQ(got[626], Visit("bed", 0, 1));
}

TEST(SlipCost, WhatSlipsCost) {
    struct Case {
        const char* typed;
        const char* meant;
        int cost;
    } cases[] = {
        {"the", "the", 0},
        {"THE", "the", 0},                    // letter case does not count
        {"teh", "the", 9},                    // two letters swapped
        {"hte", "the", 16},                   // the first two
        {"speling", "spelling", 6},           // a doubled letter typed once
        {"dont", "don't", 5},
        {"jist", "just", 10},                 // a neighbouring key
        {"fone", "phone", 8},                 // letters that spell the same sound
        {"nashun", "nation", 22},             // sh for ti, a vowel for a vowel
        {"sucesssfull", "successful", 24},    // three doubling slips, each after the first dearer
        {"mebrans", "membranes", 22},         // two letters left out
        {"protoganist", "protagonist", 25},   // two vowels for vowels
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlipCost(c.typed).from(c.meant, 100), c.cost) << c.typed;
        // Past the limit: limit + 1.
        if (c.cost > 0) {
            EXPECT_EQ(SlipCost(c.typed).from(c.meant, c.cost - 1), c.cost) << c.typed;
        }
    }
}

TEST(SlipCost, NeverMoreThanTheOneEditThatMakesTheWord) {
    static const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz'";
    for (const std::string& typed : random_words(60, 3)) {
        const SlipCost cost(typed);
        auto check = [&](const std::string& meant, Edit e) {
            if (meant == typed) return;
            EXPECT_LE(cost.from(meant, 1000), edit_cost(typed, e)) << typed << " " << meant;
        };
        const size_t n = typed.size();
        for (size_t i = 1; i < n; ++i) {
            std::string c = typed;
            std::swap(c[i - 1], c[i]);
            check(c, Edit{EditKind::transpose, static_cast<uint8_t>(i), c[i]});
        }
        for (size_t i = 0; i < n; ++i) {
            check(typed.substr(0, i) + typed.substr(i + 1), Edit{EditKind::remove, static_cast<uint8_t>(i), typed[i]});
            for (char a : kAlphabet) {
                check(typed.substr(0, i) + a + typed.substr(i + 1), Edit{EditKind::replace, static_cast<uint8_t>(i), a});
            }
        }
        for (size_t i = 0; i <= n; ++i) {
            for (char a : kAlphabet) {
                check(typed.substr(0, i) + a + typed.substr(i), Edit{EditKind::insert, static_cast<uint8_t>(i), a});
            }
        }
    }
}

TEST(DeepSlips, SameListWithTheWordsGroupedOrNot) {
    const std::vector<std::string> words = random_words(2000, 5);
    std::string list;
    for (const std::string& w : words) list += w + "\n";
    WordTable indexed;
    load_dictionary_text(indexed, list);
    WordTable unindexed;
    for (const std::string& w : words) unindexed.word_table_add(w);
    int deep = 0;
    for (size_t i = 0; i < 40; ++i) {
        // Two slips: a letter left out and one doubled.
        std::string typo = words[i * 7];
        if (typo.size() < 4) continue;
        typo.erase(1, 1);
        typo.insert(typo.size() - 1, 1, typo[typo.size() - 1]);
        const std::vector<std::string> got = spell_suggestions_ranked(indexed, typo);
        EXPECT_LE(got.size(), 12u);
        EXPECT_EQ(got, spell_suggestions_ranked(unindexed, typo)) << typo;
        deep += std::find(got.begin(), got.end(), words[i * 7]) != got.end();
    }
    EXPECT_GT(deep, 20);
}

} // namespace
