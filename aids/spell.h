// The spell checker: the system, common and personal word lists merged into
// one case-insensitive table that is loaded once per run, a walk over the
// message that stops at every unknown word, and a dialogue that leaves,
// adds, retypes, ignores or replaces it with a suggestion.
//
// Suggestions come from a two-level edit-distance search over the letters
// and the apostrophe, first 12 distinct dictionary words in a fixed order,
// so the same typo always gets the same list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aids/sound_index.h"
#include "core/line_store.h"

struct PromptContext;
struct Settings;

constexpr int kDictionaryLineMax = 63;  // characters kept of a dictionary line
constexpr int kCheckedWordMax = 40;     // longer words are never checked
constexpr int kSuggestionsMax = 12;
constexpr int kSuggestionLengthMax = 39;
constexpr int kReplacementMax = 60;     // characters a replacement may bring in
constexpr int kNewSpellingMax = 40;     // characters the caller may type as a spelling

// The word of a dictionary line: at most its first 63 characters (up to a
// NUL), blanks and tabs trimmed at both ends, CR and LF at the end; empty
// for an empty line or a comment (";" first).
std::string_view dictionary_word(std::string_view line);

// 32-bit FNV-1a over the word with "A".."Z" taken as "a".."z".
uint32_t word_hash(std::string_view word);
constexpr uint32_t kWordHashStart = 2166136261u; // the hash of no text
// The hash of a text with one more character, from the hash of the text.
constexpr uint32_t word_hash_on(uint32_t hash, char c) {
    return (hash ^ static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c)) * 16777619u;
}

// The in-memory dictionary: an open-addressing hash table that stays at
// most half full.  The words live in one block of text, each as a length
// byte and its characters in the order they were added; a slot holds only
// a word's place in that block, so a table of the whole system list costs
// little more than the list itself.  Words are stored as written; letter
// case never matters.
//
// A word list may say how common its words are: a comment line "; tier N"
// (N from 1, the most common, to 9) puts the words after it, up to the next
// such line or the end of that list, in tier N.  Words of a list without
// these lines are in tier 0, which says nothing.
class WordTable {
public:
    // Adds a word unless it is empty or already there (in any case).  True
    // when it was stored.
    bool word_table_add(std::string_view word);
    bool word_table_has(std::string_view word) const;
    // The same with the word's hash (word_hash) already at hand.
    bool word_table_has(std::string_view word, uint32_t hash) const;

    // A word as the table holds it: as it was written, and its tier.
    struct Entry {
        std::string_view text; // empty: not in the table
        int tier = 0;
        uint32_t place = 0;    // 1 + the word's offset in the table's text
    };
    Entry word_table_entry(std::string_view word, uint32_t hash) const;

    // The words added from now on are in this tier (0: none known).
    void begin_tier(int tier);
    // Room for `bytes` more of word list text, so that a list read at once
    // does not move the block while it grows.
    void reserve_text(size_t bytes);

    // Groups the words by how they sound and marks how they begin, for the
    // ranked suggestions; the loaders do it once a list is read.  Words
    // added after it are found all the same, only more slowly.
    void index_words();
    // Whether some word may begin with the text of this hash (word_hash):
    // false only when none does.  Always true before index_words.
    bool might_begin(uint32_t hash) const { return marked(beginnings_, hash); }
    // The same for the end of a word, the hash taken over its characters
    // from the last to the first.
    bool might_end(uint32_t reversed_hash) const { return marked(endings_, reversed_hash); }
    // Calls visit(place, word, tier, distance) for every word whose sound
    // key lies within `limit` edits of `key` and starts with the same
    // symbol, or one edit away and starts with another (distance: how many
    // edits), nearest first, the grouped words before those added since, in
    // a fixed order.  The place (1 + the word's offset in the table's text)
    // tells words apart and says which came first in the lists.
    template <typename Visit>
    void words_sounding_like(SoundKey key, int limit, Visit&& visit) const {
        if (sound_key_length(key) == 0) return;
        std::vector<SoundIndex::Match> near;
        sounds_.near(key, limit, near);
        // The nearest keys first: their words are likeliest, and what they
        // cost bounds the search for the others.
        for (int distance = 0; distance <= limit; ++distance) {
            for (const SoundIndex::Match& m : near) {
                if (m.distance != distance) continue;
                for (size_t w = 0; w < m.count; ++w) {
                    const uint32_t place = m.place(w);
                    visit(place, word_at(place), tier_at(place), distance);
                }
            }
        }
        for (size_t at = sounds_.covered(); at < text_.size(); at += 1 + static_cast<unsigned char>(text_[at])) {
            const uint32_t place = static_cast<uint32_t>(at) + 1;
            const SoundKey other = sound_key(word_at(place));
            const int distance = sound_key_distance(other, key, limit);
            const bool same_start = sound_key_length(other) > 0 && sound_key_symbol(key, 0) == sound_key_symbol(other, 0);
            if (distance <= (same_start ? limit : 1)) visit(place, word_at(place), tier_at(place), distance);
        }
    }

    int32_t count() const { return count_; }
    uint32_t mask() const { return mask_; }
    bool empty() const { return count_ == 0; }
    // The bytes the table holds (slots and words), for the curious sysop
    // and the benchmarks.
    size_t memory_bytes() const {
        return slots_.capacity() * sizeof(uint32_t) + text_.capacity() + filter_.capacity() * sizeof(uint64_t) +
               tiers_.capacity() * sizeof(TierStart) + sounds_.memory_bytes() +
               (beginnings_.capacity() + endings_.capacity()) * sizeof(uint64_t);
    }

    // The dictionary files have been read (or tried) in this run.
    bool loaded = false;

private:
    struct TierStart {
        uint32_t place; // the first word of the tier
        int tier;
    };
    // 1 + offset of the word's length byte in the text; 0: not there.
    uint32_t find(std::string_view word, uint32_t hash) const;
    void grow();
    void place_in_slots(uint32_t place, uint32_t hash);
    std::string_view word_at(uint32_t place) const {
        const size_t at = place - 1;
        return std::string_view(text_.data() + at + 1, static_cast<unsigned char>(text_[at]));
    }
    int tier_at(uint32_t place) const;

    // One bit per hash value modulo eight times the slots: a lookup of a word
    // that is not there (nearly every candidate of the suggestion search)
    // mostly ends in this small array and never touches the words.
    bool might_have(uint32_t hash) const {
        const uint32_t bit = hash & filter_mask_;
        return (filter_[bit >> 6] >> (bit & 63)) & 1u;
    }
    void mark(uint32_t hash) {
        const uint32_t bit = hash & filter_mask_;
        filter_[bit >> 6] |= uint64_t{1} << (bit & 63);
    }

    std::vector<uint32_t> slots_;
    std::vector<uint64_t> filter_;
    uint32_t filter_mask_ = 0;
    std::string text_; // each word as one length byte and its characters
    std::vector<TierStart> tiers_;
    SoundIndex sounds_;
    // One bit per hash of every beginning and of every ending of every
    // word (might_begin, might_end).
    void mark_ends(std::string_view word);
    bool marked(const std::vector<uint64_t>& bits, uint32_t hash) const {
        if (bits.empty()) return true;
        const uint32_t bit = (hash * 0x9E3779B1u) >> ends_shift_;
        return (bits[bit >> 6] >> (bit & 63)) & 1u;
    }
    std::vector<uint64_t> beginnings_;
    std::vector<uint64_t> endings_;
    int ends_shift_ = 32;
    uint32_t mask_ = 0;
    int32_t count_ = 0;
};

// Reads dictionary text (one word per line, see dictionary_word) into the
// table; returns the number of lines taken as words.
int load_dictionary_text(WordTable& table, std::string_view bytes);
// The same from a file; -1 when it can't be opened (which adds nothing and
// is no error).
int load_dictionary_file(WordTable& table, const char* path);

// The suggestions for a word, at most 12 of at most 39 characters, in the
// search order, in lower case.
std::vector<std::string> spell_suggestions(const WordTable& table, std::string_view word);
// The same, likeliest first (SPELLRANK): every dictionary word one edit
// away, then the words two slips away and those that sound alike
// (deep_slips.h), ordered by what the slips cost (two letters swapped, a
// doubled letter, a neighbouring key, a vowel for a vowel are likely; a
// changed first letter is not), how common the word is (its tier), and
// whether it has a capital the caller did not type.  At most 12, in lower
// case; the same word always gets the same list.
std::vector<std::string> spell_suggestions_ranked(const WordTable& table, std::string_view word);

// A suggestion in the case of the typed word: all upper case when every
// letter of it is (and it has at least 2), first letter upper case when its
// first character is, else as it is.
std::string suggestion_in_case(std::string_view suggestion, std::string_view typed);

// One word the walk stops at, within a line: its first column and length.
struct WordSpan {
    int column = 0;
    int length = 0;
    bool checked = false; // false: skipped by the word rules
};
// The next word of the line at or after column p (a letter starts a word;
// letters, digits and apostrophes followed by a letter continue it).
// False when the line has no more words.  A word glued to a colour code
// marker, a digit or a letter before it, shorter than 2, longer than 40 or
// holding a digit comes back with checked false.
bool next_word(const Line& line, int p, WordSpan& span);
// Where the walk starts on a line: 3 after a centring prefix ("/C:" in any
// case), else 0.
int walk_start(const Line& line);

// Whether the walk accepts a checked word: the table has it; or, for a
// word of at least 3 characters ending in "'s" (any case), the table has it
// without those two; or it was ignored in this check (any case).
bool spell_word_known(const WordTable& table, const std::vector<std::string>& ignored, std::string_view word);

// Replaces characters column..column+length-1 of a line with the text (at
// most 60 characters), each in the colour of the word's first character,
// puts the cursor after it and re-flows the paragraph when the line grew
// past the line width or is soft.  False, with nothing changed, when the
// line would pass the document's line length.
bool replace_word(Document& doc, int line, int column, int length, std::string_view text);

// What a check needs from the run around it.
struct SpellContext {
    PromptContext* prompts = nullptr;
    Document* doc = nullptr;
    const Settings* settings = nullptr;
    std::string dict_dir;            // ends in a separator (or is empty: the current directory)
    int32_t user_number = 1;
    int32_t security_level = 0;
    void (*beep)(void*) = nullptr;   // called when a replacement does not fit
    void* beep_context = nullptr;
};

// The dictionaries of the run, read into the table at the first check:
// SCRIVLET.DIC, then (when that gave words) COMMON.DIC and, with
// PERSONALDICT, the caller's own list.  False while the table is empty.
bool load_dictionaries(WordTable& table, const SpellContext& ctx);
// The file an added word goes to: the caller's "U<n>.DIC" with PERSONALDICT
// on, else "COMMON.DIC"; with the directory.
std::string added_words_path(const SpellContext& ctx);
// Whether the caller may add words: PERSONALDICT on, or a security level of
// at least ADDSL.
bool may_add_words(const SpellContext& ctx);
// Appends the word, with CR LF, to the list added_words_path names (after a
// CR LF of its own when the list's last line has no line end), then adds it
// to the table.  False, with the table unchanged, when the file could not
// be written.
bool add_word(WordTable& table, const SpellContext& ctx, std::string_view word);

// Where a check looks words up, finds suggestions and adds words: the
// editor's word table, or another dictionary (the DOS build's packed one).
class SpellWords {
public:
    virtual ~SpellWords() = default;
    // Made ready at the start of a check; false when there is no dictionary.
    virtual bool open(const SpellContext& ctx) = 0;
    virtual bool known(std::string_view word) = 0;
    // At most 12, each once.
    virtual std::vector<std::string> suggestions(std::string_view word) = 0;
    // A word the caller approved; false when its list could not be written
    // (the word then stays unknown).
    virtual bool add(const SpellContext& ctx, std::string_view word) = 0;
};

// The steps of the dialogue about one unknown word that every face of the
// check takes alike.
//
// E: the caller retypes the word, starting from it as it stands; the input
// holds `room` characters, or the whole word when it is longer, so that a
// word is never cut by merely pressing Enter.  Returns what ask_line
// returns, with the answer.
int ask_new_spelling(PromptContext& prompts, const char* prompt, std::string_view word, int room, std::string& answer);
// Puts the replacement in place of the word (replace_word); when it does
// not fit its line, or is longer than a replacement may be, beeps and
// returns false: nothing changed (nothing is cut), and the caller is asked
// about the word again.
bool replace_or_beep(const SpellContext& ctx, int line, int column, int length, std::string_view text);
// A: the word goes to the caller's list; when the list can't be written
// the caller is told so (and the word stays unknown).  False when it was
// not added; *gone is set when the link went while the caller was told.
bool add_or_tell(SpellWords& words, const SpellContext& ctx, std::string_view word, bool* gone = nullptr);

// The whole check of the message, from the first line to the last.
void spell_check(SpellWords& words, const SpellContext& ctx);
// The same with the editor's word table.
void spell_check(WordTable& table, const SpellContext& ctx);
