// Making the DOS build's system dictionary (HASH and SCRIVLET.DIC) from a
// plain word list: each word packed into the fewest fragments, words that
// the suffix rules already reach from a root in the list left out, and every
// bucket kept within the bytes the editor reads for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The fewest fragment bytes that spell the word; empty when a character of
// it has no fragment (or the word is empty or longer than 255 fragments).
std::string pack_word(std::string_view word);

struct PackReport {
    size_t words = 0;                     // distinct words of the list
    size_t stored = 0;                    // entries written
    size_t left_out = 0;                  // known without an entry of their own
    std::vector<std::string> unpackable;  // characters the fragments can't spell
    std::vector<std::string> not_fitting; // lost for want of room in their bucket
};

struct PackedDictionary {
    std::string hash; // the 16,384 bytes of HASH
    std::string dic;  // SCRIVLET.DIC
    PackReport report;
};

// Packs the words (in any order, repeats allowed).  Every word of the list
// that is neither unpackable nor reported as not fitting is known to the
// editor's acceptance rule afterwards.
PackedDictionary pack_dictionary(const std::vector<std::string>& words);
