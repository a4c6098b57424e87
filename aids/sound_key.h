// How a word sounds, as a short key of its consonant sounds, so that the
// spelling suggestions can find the word meant when the slip is deeper than
// a letter or two: "corospondance" and "correspondence" sound alike and
// have the same key, however far apart their letters are.
//
// The letters that spell one sound in English give one symbol ("ph" and
// "f"; "c" before "e", "i" or "y" and "s"; "ti" and "ci" before a vowel and
// "sh"), silent letters give none ("k" in "kn", "b" after a final "m",
// "gh" before a consonant), vowels after the first letter give none, and a
// sound written twice, or twice in a row, gives one symbol.  A vowel first
// gives one symbol for every vowel, so "about" and "bout" stay apart.
#pragma once

#include <cstdint>
#include <string_view>

// A key packed into 64 bits: up to kSoundKeyMax symbols of 5 bits each
// from the highest bits down, and the number of symbols in the lowest 4
// bits, so that keys in numeric order are in the order of their symbols
// (a key before the longer keys it starts).  A longer key keeps its first
// kSoundKeyMax symbols.
using SoundKey = uint64_t;
constexpr int kSoundKeyMax = 12;
// The symbols are 1 to kSoundSymbolMax.
constexpr unsigned kSoundSymbolMax = 20;

// The key of a word (letters in either case; other characters are left out).
SoundKey sound_key(std::string_view word);

constexpr int sound_key_length(SoundKey key) { return static_cast<int>(key & 15); }
// Symbol k (from 0) of a key: 1 to 31.
constexpr unsigned sound_key_symbol(SoundKey key, int k) { return static_cast<unsigned>(key >> (59 - 5 * k)) & 31; }

// Edits between two keys (a symbol put in, left out or changed, or two
// neighbours swapped); limit + 1 when there are more than limit.
int sound_key_distance(SoundKey a, SoundKey b, int limit);
