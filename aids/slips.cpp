#include "aids/slips.h"

#include <algorithm>
#include <array>
#include <bit>

#include "util/text.h"

namespace {

constexpr int kCostSwap = 9;
constexpr int kCostDoubling = 6;       // a doubled letter typed once, or a single one twice
constexpr int kCostExtraNearKey = 8;   // an extra letter next to its neighbour's key
constexpr int kCostExtra = 10;
constexpr int kCostMissingVowel = 9;
constexpr int kCostMissing = 10;
constexpr int kCostApostrophe = 5;     // "dont" for "don't"
constexpr int kCostNearKey = 10;
constexpr int kCostVowelForVowel = 11;
constexpr int kCostSoundAlike = 11;    // "c" for "k" or "s", "z" for "s", "j" for "g"
constexpr int kCostWrongLetter = 16;
constexpr int kCostFirstLetter = 7;    // added when the edit touches the first letter

// Row and column of a letter on the usual keyboard; -1: not a letter.
struct KeyPlace {
    int row = -1;
    int column = 0;
};
constexpr KeyPlace key_place(char c) {
    constexpr const char* kRows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; kRows[r][k] != '\0'; ++k) {
            if (kRows[r][k] == c) return KeyPlace{r, k};
        }
    }
    return {};
}

// Whether two letters are neighbouring keys: side by side in a row, or
// touching in the row above or below (each row starts a little to the right
// of the one above it).
constexpr bool keys_touch(char a, char b) {
    const KeyPlace p = key_place(a);
    const KeyPlace q = key_place(b);
    if (p.row < 0 || q.row < 0 || a == b) return false;
    if (p.row == q.row) return q.column == p.column - 1 || q.column == p.column + 1;
    if (q.row == p.row + 1) return q.column == p.column || q.column == p.column - 1;
    if (q.row == p.row - 1) return q.column == p.column || q.column == p.column + 1;
    return false;
}

constexpr bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

// Consonants that spell the same sound in some words.
constexpr bool sound_alike(char a, char b) {
    auto pair = [&](char x, char y) { return (a == x && b == y) || (a == y && b == x); };
    return pair('c', 'k') || pair('c', 's') || pair('s', 'z') || pair('k', 'q') || pair('g', 'j');
}

constexpr int replace_cost_of(char typed, char meant) {
    if (typed == meant) return 0;
    if (keys_touch(typed, meant)) return kCostNearKey;
    if (is_vowel(typed) && is_vowel(meant)) return kCostVowelForVowel;
    if (sound_alike(typed, meant)) return kCostSoundAlike;
    return kCostWrongLetter;
}

// The characters of the costs: "a".."z", the apostrophe, anything else.
constexpr int kClasses = 28;
constexpr int class_of(char c) { return c >= 'a' && c <= 'z' ? c - 'a' : c == '\'' ? 26 : 27; }
constexpr char char_of(int k) { return k < 26 ? static_cast<char>('a' + k) : k == 26 ? '\'' : '\x01'; }

struct Tables {
    int replace[kClasses][kClasses] = {};
    bool touch[kClasses][kClasses] = {};
};
constexpr Tables kTables = [] {
    Tables t;
    for (int a = 0; a < kClasses; ++a) {
        for (int b = 0; b < kClasses; ++b) {
            t.replace[a][b] = a == 27 || b == 27 ? kCostWrongLetter : replace_cost_of(char_of(a), char_of(b));
            t.touch[a][b] = keys_touch(char_of(a), char_of(b));
        }
    }
    return t;
}();

int replace_cost(char typed, char meant) {
    return typed == meant ? 0 : kTables.replace[class_of(typed)][class_of(meant)];
}
bool touching(char a, char b) { return kTables.touch[class_of(a)][class_of(b)]; }

int remove_cost(char c, char before, char after) {
    if (c == before || c == after) return kCostDoubling;
    if (c == '\'') return kCostApostrophe;
    return touching(c, before) || touching(c, after) ? kCostExtraNearKey : kCostExtra;
}

int insert_cost(char c, char before, char after) {
    if (c == before || c == after) return kCostDoubling;
    if (c == '\'') return kCostApostrophe;
    return is_vowel(c) ? kCostMissingVowel : kCostMissing;
}

// Letter groups that spell the same sound, and what writing one for the
// other costs.  Each pair counts both ways.
struct Group {
    std::string_view a;
    std::string_view b;
    int cost;
};
constexpr Group kGroups[] = {
    {"f", "ph", 8},   {"f", "gh", 10},  {"k", "ck", 6},   {"c", "ck", 6},   {"x", "ks", 8},  {"x", "cs", 8},
    {"kw", "qu", 8},  {"sh", "ti", 8},  {"sh", "ci", 8},  {"sh", "si", 8},  {"ti", "si", 8}, {"ti", "ci", 8},
    {"si", "ci", 8},  {"ti", "ssi", 8}, {"s", "sc", 6},   {"w", "wh", 6},   {"r", "wr", 6},  {"n", "kn", 6},
    {"n", "gn", 6},   {"m", "mb", 6},   {"j", "dg", 8},   {"g", "dg", 6},
};
constexpr size_t kGroupCount = sizeof kGroups / sizeof kGroups[0];
static_assert(2 * kGroupCount <= 64);
constexpr uint64_t kEvenBits = 0x5555555555555555ull;
constexpr uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAull;
// The least a letter more or less costs, a slip after the first: a
// missing apostrophe, a group of one letter for one of two.
constexpr int kCostLengthStep = kCostApostrophe + kCostSecondEdit;

// The group texts by their last character: bit 2g stands for kGroups[g].a,
// bit 2g + 1 for kGroups[g].b.
constexpr std::array<uint64_t, kClasses> kGroupsEndingIn = [] {
    std::array<uint64_t, kClasses> ends{};
    for (size_t g = 0; g < kGroupCount; ++g) {
        ends[static_cast<size_t>(class_of(kGroups[g].a.back()))] |= uint64_t{1} << (2 * g);
        ends[static_cast<size_t>(class_of(kGroups[g].b.back()))] |= uint64_t{1} << (2 * g + 1);
    }
    return ends;
}();

// Which group texts end at each place of a word (ends[i]: those that end
// before its character i), of those in `wanted`.
void group_ends(const char* w, size_t n, uint64_t* ends, uint64_t wanted) {
    ends[0] = 0;
    for (size_t i = 1; i <= n; ++i) {
        uint64_t found = 0;
        for (uint64_t maybe = kGroupsEndingIn[static_cast<size_t>(class_of(w[i - 1]))] & wanted; maybe != 0;
             maybe &= maybe - 1) {
            const int bit = std::countr_zero(maybe);
            const Group& g = kGroups[bit / 2];
            const std::string_view text = bit % 2 == 0 ? g.a : g.b;
            if (text.size() <= i && std::string_view(w + i - text.size(), text.size()) == text) found |= uint64_t{1} << bit;
        }
        ends[i] = found;
    }
}

} // namespace

int edit_cost(std::string_view w, Edit e) {
    const size_t n = w.size();
    const size_t i = e.at;
    auto at = [&](size_t k) { return k < n ? w[k] : '\0'; };
    int cost = 0;
    switch (e.kind) {
    case EditKind::transpose:
        cost = kCostSwap;
        if (i == 1) cost += kCostFirstLetter;
        break;
    case EditKind::remove:
        cost = remove_cost(w[i], i > 0 ? w[i - 1] : '\0', at(i + 1));
        if (i == 0) cost += kCostFirstLetter;
        break;
    case EditKind::replace:
        cost = replace_cost(w[i], e.ch);
        if (i == 0) cost += kCostFirstLetter;
        break;
    case EditKind::insert:
        cost = insert_cost(e.ch, i > 0 ? w[i - 1] : '\0', at(i));
        if (i == 0) cost += kCostFirstLetter;
        break;
    }
    return cost;
}

SlipCost::SlipCost(std::string_view typed) : n_(std::min(typed.size(), kLettersMax - 1)) {
    for (size_t i = 0; i < n_; ++i) t_[i] = lower_ascii(typed[i]);
    t_[n_] = '\0';
    for (size_t i = 1; i <= n_; ++i) {
        remove_[i] = remove_cost(t_[i - 1], i >= 2 ? t_[i - 2] : '\0', t_[i]) + (i == 1 ? kCostFirstLetter : 0) +
                     kCostSecondEdit;
    }
    group_ends(t_, n_, ends_, ~uint64_t{0});
    // The groups of a meant word that matter: those whose partner ends
    // somewhere in the typed word.
    uint64_t typed_groups = 0;
    for (size_t i = 0; i <= n_; ++i) typed_groups |= ends_[i];
    partners_ = ((typed_groups & kEvenBits) << 1) | ((typed_groups & kOddBits) >> 1);
}

// A weighted Damerau-Levenshtein distance (each pair of letters swapped at
// most once) with the letter groups as edits of their own.  Every edit
// costs kCostSecondEdit more than edit_cost says, and that is taken off
// once at the end, so that each slip after the first costs it.
int SlipCost::from(std::string_view meant, int limit) const {
    const size_t n = n_;
    const size_t m = meant.size();
    if (m >= kLettersMax) return limit + 1;
    char w[kLettersMax + 1];
    int w_class[kLettersMax + 1];
    for (size_t j = 0; j < m; ++j) {
        w[j] = lower_ascii(meant[j]);
        w_class[j] = class_of(w[j]);
    }
    w[m] = '\0';
    const char* t = t_;
    const int bound = limit + kCostSecondEdit;

    int insert[kLettersMax + 1];
    for (size_t j = 1; j <= m; ++j) insert[j] = insert_cost(w[j - 1], j >= 2 ? w[j - 2] : '\0', w[j]) + kCostSecondEdit;
    uint64_t w_ends[kLettersMax + 1];
    group_ends(w, m, w_ends, partners_);

    // What is left of the two words after cell (i, j) differs in length by
    // |(n - i) - (m - j)|, and each letter of that difference costs at
    // least kCostLengthStep: a row whose every cell, with that added, is
    // past the bound can't lead to a cost within it.
    auto rest = [&](size_t i, size_t j) {
        const long gap = static_cast<long>(n - i) - static_cast<long>(m - j);
        return static_cast<int>(gap < 0 ? -gap : gap) * kCostLengthStep;
    };
    int d[kLettersMax + 1][kLettersMax + 1];
    d[0][0] = 0;
    for (size_t j = 1; j <= m; ++j) d[0][j] = d[0][j - 1] + insert[j] + kCostFirstLetter;
    for (size_t i = 1; i <= n; ++i) {
        d[i][0] = d[i - 1][0] + remove_[i];
        int lowest = d[i][0] + rest(i, 0);
        const int first = i == 1 ? kCostFirstLetter : 0;
        const int* replace = kTables.replace[class_of(t[i - 1])];
        const uint64_t t_group = ends_[i];
        for (size_t j = 1; j <= m; ++j) {
            int v = std::min(d[i - 1][j] + remove_[i], d[i][j - 1] + insert[j]);
            const int change = t[i - 1] == w[j - 1] ? 0 : replace[w_class[j - 1]] + first + kCostSecondEdit;
            v = std::min(v, d[i - 1][j - 1] + change);
            if (i >= 2 && j >= 2 && t[i - 1] == w[j - 2] && t[i - 2] == w[j - 1] && t[i - 1] != t[i - 2]) {
                v = std::min(v, d[i - 2][j - 2] + kCostSwap + kCostSecondEdit + (i == 2 ? kCostFirstLetter : 0));
            }
            // A group typed for another that ends here: bit 2g of one side
            // meets bit 2g + 1 of the other.
            const uint64_t w_group = w_ends[j];
            if (t_group != 0 && w_group != 0) {
                uint64_t pairs = (t_group & (w_group >> 1) & kEvenBits) | (t_group & (w_group << 1) & kOddBits);
                for (; pairs != 0; pairs &= pairs - 1) {
                    const int bit = std::countr_zero(pairs);
                    const Group& g = kGroups[bit / 2];
                    const size_t tl = (bit % 2 == 0 ? g.a : g.b).size();
                    const size_t wl = (bit % 2 == 0 ? g.b : g.a).size();
                    v = std::min(v, d[i - tl][j - wl] + g.cost + kCostSecondEdit);
                }
            }
            d[i][j] = v;
            lowest = std::min(lowest, v + rest(i, j));
        }
        if (lowest > bound) return limit + 1;
    }
    const int cost = d[n][m] == 0 ? 0 : d[n][m] - kCostSecondEdit;
    return cost > limit ? limit + 1 : cost;
}
