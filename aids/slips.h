// What a slip costs: how likely it is that a writer who meant one word
// typed another, for the ranked spelling suggestions.  Costs are in tenths
// of a plain slip, and say how people mistype: two letters swapped, a
// letter doubled or not, a neighbouring key, a vowel for a vowel, and
// letters that spell the same sound ("ph" for "f", "c" for "k") are common;
// a wrong first letter is rare; every slip after the first costs more.
#pragma once

#include <cstdint>
#include <string_view>

// What one edit did to the typed word: the kind, the place (for a
// transposition the second of the two), the character it brought in.
enum class EditKind : uint8_t { transpose, remove, replace, insert };
struct Edit {
    EditKind kind;
    uint8_t at;
    char ch;
};

constexpr int kCostSecondEdit = 3;     // added for every slip after the first
constexpr int kCostName = 6;           // a stored capital the caller did not type
// How rare a word is: by its tier, 1 the most common, 0 unknown.
constexpr int kCostTier[10] = {5, 0, 2, 4, 6, 8, 9, 9, 9, 10};
// The cheapest a slip can be ("dont" for "don't").
constexpr int kCostCheapest = 5;

// The cost of one edit made to `typed` (the word as it stood before it).
int edit_cost(std::string_view typed, Edit e);

// The cost of the cheapest way to get from a meant word to the typed one
// through slips: letters swapped, left out, added or changed, and groups of
// letters that spell the same sound.  A single slip costs what edit_cost
// says.  Letter case does not count.  Made once for a typed word and asked
// about many meant ones.
class SlipCost {
public:
    explicit SlipCost(std::string_view typed);
    // The cost, or limit + 1 when it is more than `limit`.
    int from(std::string_view meant, int limit) const;

    static constexpr size_t kLettersMax = 64; // longer words are cut

private:
    size_t n_;
    char t_[kLettersMax];
    int remove_[kLettersMax];
    uint64_t ends_[kLettersMax];
    uint64_t partners_;
};
