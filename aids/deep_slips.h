// The ranked suggestions' finds, and the search for the word meant where
// the slip is two or more letters deep ("sucesssfull", "corospondance",
// "protoganist"): the words that sound like the typed word, each weighed by
// what its slips cost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "aids/spell.h"

// The dictionary words found for one typed word, each once with its lowest
// cost; the first 12 by cost, then by the order they are given, make the
// list.
class SuggestionFinds {
public:
    // typed_capital: the typed word has a capital, so a name is no surprise.
    explicit SuggestionFinds(bool typed_capital) : typed_capital_(typed_capital) {}

    // What a word adds to the cost of its slips: how rare it is (its tier),
    // and a stored capital the caller did not type.
    int word_cost(std::string_view stored, int tier) const;
    // A word as the table stores it (the same text for the same word), at a
    // cost that includes word_cost.  `order` breaks ties: lower first.
    void add(std::string_view stored, int cost, uint32_t order);
    size_t count() const { return finds_.size(); }
    // Whether the word (as the table stores it) is among the finds.
    bool has(std::string_view stored) const;
    // The highest cost that can still be among the first 12.
    int cost_limit() const { return lowest_.size() < kKept ? kUnlimited : lowest_.back(); }
    // At most 12, cheapest first, in lower case.
    std::vector<std::string> best() const;

    static constexpr int kUnlimited = 1 << 20;

private:
    static constexpr size_t kKept = 12; // kSuggestionsMax
    struct Find {
        std::string_view stored;
        int cost;
        uint32_t order;
    };
    void count_lowest();

    bool typed_capital_;
    std::vector<Find> finds_;
    std::vector<int> lowest_; // the lowest costs found, at most 12, in order
};

// Adds the words that sound like `typed` (lower case) and whose slips cost
// little enough to be among the first 12, ordered after everything found
// before at the same cost.  The work is bounded by the word list, not by
// what earlier finds left open, so the same typed word always gets the same
// words.
void add_deep_slips(const WordTable& table, std::string_view typed, SuggestionFinds& finds);

// Calls visit for every word two slips away from `typed` (lower case) letter
// by letter (two letters swapped, one left out, added or changed, twice),
// and some one slip away; a word may come more than once.  A slip leaves
// what comes before and after it as it was: only where these begin and
// end a word is a slip tried, so that the search costs far less than every
// text two slips away.
void words_two_slips_away(const WordTable& table, std::string_view typed,
                          const std::function<void(const WordTable::Entry&)>& visit);
