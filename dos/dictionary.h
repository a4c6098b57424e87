// The DOS build's spelling dictionary: a packed, hashed word list read from
// disk one bucket at a time (HASH and SCRIVLET.DIC), a fixed table of suffix
// rules that reach inflected words from their roots, the plain-text lists of
// words that callers add, and suggestions made by keyboard-neighbour
// substitutions and the usual one-letter edits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

constexpr int kDictBuckets = 4096;
constexpr size_t kHashFileSize = 16384;  // 4096 offsets of 4 bytes
constexpr size_t kBucketBytes = 385;     // a bucket's entries lie within this many bytes
constexpr size_t kMaxSuggestions = 100;
constexpr uint16_t kLastEntryFlag = 0x8000;

// The text that a packed byte stands for: 1 to 4 characters.
std::string_view fragment_text(uint8_t byte);

// The bucket of a word: pairs of characters folded into 16 bits, then bits 2
// to 13.
int dictionary_bucket(std::string_view word);

// The word that packed bytes stand for.
std::string unpack_word(std::string_view packed);

// The roots that the suffix rules give for a word (already in lower case),
// in rule order; a word may match several rules.
std::vector<std::string> root_forms(std::string_view word);

// The system dictionary, open for one check.
class DosDictionary {
public:
    // Reads HASH and opens SCRIVLET.DIC.  False when either can't be opened,
    // with `failed` naming the file.  A HASH shorter than 16,384 bytes leaves
    // the buckets it does not reach empty.
    bool open(const std::string& hash_path, const std::string& dic_path, std::string& failed);

    // Whether the word, exactly as given, is an entry of the dictionary.
    bool dict_lookup(std::string_view word);
    // The acceptance rule: words of one or two characters; the word as given
    // or in lower case; or one of its suffix-rule roots.
    bool word_known(std::string_view word);
    // Known words one edit away: neighbour substitutions, deletions,
    // insertions between two characters, transpositions; no repeats, at most
    // 100.
    std::vector<std::string> suggestions(std::string_view word);

private:
    bool load_bucket(int bucket);

    std::array<uint32_t, kDictBuckets> offsets_{};
    std::array<bool, kDictBuckets> present_{};
    File dic_;
    std::array<uint8_t, kBucketBytes> buffer_{};
    size_t buffer_length_ = 0;
    int buffer_bucket_ = -1;
};

// The added-word lists: name + ".DIC", one word per line ended by CR LF.
// A list that can't be opened holds nothing.
bool list_has(std::string_view word, const std::string& list_name);
// Appends the word; false when the list can be neither appended to nor
// created.
bool list_add(std::string_view word, const std::string& list_name);
