// The words of a word list grouped by how they sound (sound_key), for the
// suggestions where a slip is too deep for the search letter by letter:
// every word whose key lies within an edit or two of the typed word's key.
//
// It holds no words, only their places in the word list's text (each word
// a length byte and its characters; a word's place is 1 + the offset of
// its length byte), so it costs a few bytes a word: the distinct keys in
// their order, how many words each has, and the places, key after key.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "aids/sound_key.h"

class SoundIndex {
public:
    // Groups every word of the text (freeing the groups it held first);
    // text of 16 MB or more is left to be looked at word by word.
    void build(std::string_view text);
    // The bytes of text the groups cover: words after them came later.
    size_t covered() const { return covered_; }

    // The words of one key near the one asked for: `count` places of three
    // bytes each (place(k)).
    struct Match {
        const uint8_t* places;
        size_t count;
        int distance;
        uint32_t place(size_t k) const {
            const uint8_t* p = places + 3 * k;
            return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
        }
    };
    // The keys within `limit` edits of `key` that start with the same
    // symbol, and those one edit away that start with another (a wrong
    // first sound is rare), in a fixed order (`out` is emptied first).  The
    // keys of the same start are walked as a tree of their symbols, so that
    // a start that is already too far off is passed over with all the keys
    // it begins.
    void near(SoundKey key, int limit, std::vector<Match>& out) const;

    size_t memory_bytes() const {
        return keys_.capacity() * sizeof(SoundKey) + sizes_.capacity() + firsts_.capacity() * sizeof(uint32_t) +
               places_.capacity();
    }

private:
    // The first word of key g, from the nearest checkpoint on.
    size_t first_word(size_t g) const;
    // The first key after g (before `end`) that is past `last`.
    size_t after(size_t g, SoundKey last, size_t end) const;
    // The groups of one key, if the list has it.
    void add_key(SoundKey key, int distance, std::vector<Match>& out) const;

    std::vector<SoundKey> keys_; // in numeric order, one entry a group
    // Words of each group: a key of more than 255 words has several groups.
    std::vector<uint8_t> sizes_;
    // The first word of every kCheckpoint-th group.
    std::vector<uint32_t> firsts_;
    // The places, three bytes each: a word list's text is far shorter than
    // the 16 MB they can tell apart (a longer one is not grouped).
    std::vector<uint8_t> places_;
    size_t covered_ = 0;
};
