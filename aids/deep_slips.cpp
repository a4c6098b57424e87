#include "aids/deep_slips.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

#include "aids/slips.h"
#include "aids/sound_key.h"
#include "aids/spell.h"

namespace {

// Keys of this many symbols and more are searched two edits wide; shorter
// ones one edit wide, as two edits of a short key reach a good part of the
// word list.
constexpr int kTwoEditsFrom = 6;
// The dearest slips a word that sounds alike may have: beyond that it is
// no longer what the caller meant but merely a word that sounds a little
// like it.  (Words two slips away have no such bound: they are what the
// plain search lists too.)
constexpr int kSoundCostMax = 50;
// Deep finds come after those of the first round at the same cost.
constexpr uint32_t kDeepOrder = 1u << 24;

bool has_capital(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

int SuggestionFinds::word_cost(std::string_view stored, int tier) const {
    return kCostTier[std::clamp(tier, 0, 9)] + (!typed_capital_ && has_capital(stored) ? kCostName : 0);
}

void SuggestionFinds::add(std::string_view stored, int cost, uint32_t order) {
    for (Find& f : finds_) {
        if (f.stored.data() != stored.data()) continue;
        if (cost < f.cost) {
            f.cost = cost;
            count_lowest();
        }
        return;
    }
    finds_.push_back(Find{stored, cost, order});
    if (lowest_.size() == kKept && cost >= lowest_.back()) return;
    lowest_.insert(std::upper_bound(lowest_.begin(), lowest_.end(), cost), cost);
    if (lowest_.size() > kKept) lowest_.pop_back();
}

bool SuggestionFinds::has(std::string_view stored) const {
    return std::any_of(finds_.begin(), finds_.end(), [&](const Find& f) { return f.stored.data() == stored.data(); });
}

void SuggestionFinds::count_lowest() {
    lowest_.clear();
    for (const Find& f : finds_) lowest_.push_back(f.cost);
    std::sort(lowest_.begin(), lowest_.end());
    if (lowest_.size() > kKept) lowest_.resize(kKept);
}

std::vector<std::string> SuggestionFinds::best() const {
    std::vector<Find> sorted = finds_;
    std::sort(sorted.begin(), sorted.end(), [](const Find& a, const Find& b) {
        return a.cost != b.cost ? a.cost < b.cost : a.order < b.order;
    });
    std::vector<std::string> out;
    for (const Find& f : sorted) {
        if (out.size() == kKept) break;
        std::string word(f.stored.substr(0, static_cast<size_t>(kSuggestionLengthMax)));
        for (char& c : word) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        out.push_back(std::move(word));
    }
    return out;
}

void words_two_slips_away(const WordTable& table, std::string_view typed,
                          const std::function<void(const WordTable::Entry&)>& visit) {
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz'";
    constexpr size_t kMax = static_cast<size_t>(kCheckedWordMax);
    const size_t n = typed.size();
    if (n == 0 || n > kMax) return;
    // The typed word's hashes from the start and from the end, how far it
    // begins a word and from where it ends one.
    uint32_t ht[kMax + 1];
    uint32_t et[kMax + 1];
    ht[0] = kWordHashStart;
    for (size_t k = 0; k < n; ++k) ht[k + 1] = word_hash_on(ht[k], typed[k]);
    et[n] = kWordHashStart;
    for (size_t k = n; k > 0; --k) et[k - 1] = word_hash_on(et[k], typed[k - 1]);
    size_t typed_begins = 0;
    while (typed_begins < n && table.might_begin(ht[typed_begins + 1])) ++typed_begins;
    size_t typed_ends = n;
    while (typed_ends > 0 && table.might_end(et[typed_ends - 1])) --typed_ends;
    // The letters that may follow each beginning of the typed word, and
    // precede each ending, one bit each: most texts the slips make share
    // one side with it.
    uint32_t follows[kMax + 1];
    uint32_t precedes[kMax + 1];
    for (size_t k = 0; k <= n; ++k) {
        follows[k] = 0;
        precedes[k] = 0;
        for (size_t a = 0; a < kAlphabet.size(); ++a) {
            if (table.might_begin(word_hash_on(ht[k], kAlphabet[a]))) follows[k] |= 1u << a;
            if (table.might_end(word_hash_on(et[k], kAlphabet[a]))) precedes[k] |= 1u << a;
        }
    }

    char s[kMax + 2];      // the text after the first slip
    uint32_t hs[kMax + 3]; // hs[k]: the hash of s[0..k)
    uint32_t es[kMax + 3]; // es[k]: the hash of s[k..), from its end
    char c[kMax + 3];      // the text after the second
    // Looks up c[0..at) followed by `tail`, h being the hash of c[0..at),
    // unless a beginning on the way begins no word.
    auto follow = [&](uint32_t h, size_t at, std::string_view tail) {
        for (char ch : tail) {
            h = word_hash_on(h, ch);
            if (!table.might_begin(h)) return;
            c[at++] = ch;
        }
        const std::string_view candidate(c, at);
        if (candidate == typed) return;
        const WordTable::Entry entry = table.word_table_entry(candidate, h);
        if (!entry.text.empty()) visit(entry);
    };
    // After the first slip, s (ls characters) is typed[0..shared) and from
    // s[same] on the typed word from typed[same_typed] on; the second slip
    // comes at `low` or later.  A slip at i leaves s[0..i) and what follows
    // the slip as they are, so they must begin and end a word: that leaves
    // one place or two for it, mostly none.
    auto second = [&](size_t ls, size_t shared, size_t same, size_t same_typed, size_t low) {
        // The hashes as far as s is the typed word come from it.
        hs[shared] = ht[shared];
        es[same] = et[same_typed];
        auto hash_before = [&](size_t k) { return k <= shared ? ht[k] : hs[k]; };
        auto hash_after = [&](size_t k) { return k >= same ? et[k - same + same_typed] : es[k]; };
        size_t begins = 0;
        if (typed_begins < shared) {
            begins = typed_begins;
        } else {
            begins = shared;
            while (begins < ls) {
                hs[begins + 1] = word_hash_on(hs[begins], s[begins]);
                if (!table.might_begin(hs[begins + 1])) break;
                ++begins;
            }
        }
        size_t ends = 0;
        if (typed_ends > same_typed) {
            ends = typed_ends - same_typed + same;
        } else {
            ends = same;
            while (ends > 0) {
                es[ends - 1] = word_hash_on(es[ends], s[ends - 1]);
                if (!table.might_end(es[ends - 1])) break;
                --ends;
            }
        }
        const size_t from = std::max(low, ends > 0 ? ends - 1 : 0);
        const size_t to = std::min(begins + 1, ls);
        if (from > to) return;
        const std::string_view text(s, ls);
        // The letters that may stand at i between s[0..i) and s[after..).
        auto letters = [&](size_t i, size_t after, auto&& take) {
            uint32_t maybe = (1u << kAlphabet.size()) - 1;
            if (i <= shared) maybe &= follows[i];
            if (after >= same) maybe &= precedes[after - same + same_typed];
            for (; maybe != 0; maybe &= maybe - 1) {
                const char a = kAlphabet[static_cast<size_t>(std::countr_zero(maybe))];
                const uint32_t h = word_hash_on(hash_before(i), a);
                if (i > shared && !table.might_begin(h)) continue;
                if (after < same && !table.might_end(word_hash_on(hash_after(after), a))) continue;
                take(a, h);
            }
        };
        for (size_t k = 0; k < from; ++k) c[k] = s[k];
        for (size_t i = from; i <= to; ++i) {
            if (i > 0) c[i - 1] = s[i - 1];
            if (i < ls && i <= begins && i + 1 >= ends) {
                follow(hash_before(i), i, text.substr(i + 1)); // left out
                letters(i, i + 1, [&](char a, uint32_t h) {    // changed
                    if (a == s[i]) return;
                    c[i] = a;
                    follow(h, i + 1, text.substr(i + 1));
                });
            }
            if (i >= 1 && i < ls && i - 1 <= begins && i + 1 >= ends && s[i - 1] != s[i]) { // swapped
                const uint32_t h = word_hash_on(word_hash_on(hash_before(i - 1), s[i]), s[i - 1]);
                if (table.might_begin(h) &&
                    table.might_end(word_hash_on(word_hash_on(hash_after(i + 1), s[i - 1]), s[i]))) {
                    c[i - 1] = s[i];
                    c[i] = s[i - 1];
                    follow(h, i + 1, text.substr(i + 1));
                    c[i - 1] = s[i - 1];
                }
            }
            if (i <= begins && i >= ends) { // put in
                letters(i, i, [&](char a, uint32_t h) {
                    c[i] = a;
                    follow(h, i + 1, text.substr(i));
                });
            }
        }
    };
    // The first slip at each place j; the second at j - 2 or later (two
    // slips further apart are found the other way round).  Some slip must
    // come where the typed word stops beginning a word.
    for (size_t j = 0; j <= n && j <= typed_begins + 3; ++j) {
        for (size_t k = 0; k < j; ++k) s[k] = typed[k];
        const size_t low = j >= 2 ? j - 2 : 0;
        if (j < n) {
            for (size_t k = j + 1; k < n; ++k) s[k - 1] = typed[k];
            second(n - 1, j, j, j + 1, low); // left out
            if (j + 1 < n && typed[j] != typed[j + 1]) {
                for (size_t k = j; k < n; ++k) s[k] = typed[k];
                std::swap(s[j], s[j + 1]);
                second(n, j, j + 2, j + 2, j >= 1 ? j - 1 : 0); // swapped with the next
            }
            for (size_t k = j + 1; k < n; ++k) s[k] = typed[k];
            for (char a : kAlphabet) { // changed
                if (a == typed[j]) continue;
                s[j] = a;
                second(n, j, j + 1, j + 1, low);
            }
        }
        for (size_t k = j; k < n; ++k) s[k + 1] = typed[k];
        for (char a : kAlphabet) { // put in
            s[j] = a;
            second(n + 1, j, j + 1, j, low);
        }
    }
}

void add_deep_slips(const WordTable& table, std::string_view typed, SuggestionFinds& finds) {
    const int n = static_cast<int>(typed.size());
    const SlipCost slips(typed);
    auto weigh = [&](uint32_t place, std::string_view word, int tier, int most) {
        // A word found before keeps the cost it was found at: what one slip
        // costs is what the first round says.
        if (finds.has(word)) return;
        const int extra = finds.word_cost(word, tier);
        const int limit = std::min(finds.cost_limit(), most) - extra;
        // Each letter more or less is a slip of its own.
        const int gap = std::abs(static_cast<int>(word.size()) - n);
        if (gap > 0 && gap * kCostCheapest + (gap - 1) * kCostSecondEdit > limit) return;
        const int cost = slips.from(word, limit);
        if (cost == 0 || cost > limit) return;
        finds.add(word, cost + extra, kDeepOrder + place);
    };
    // The words two slips away first: they are few, and what they cost
    // bounds the longer search among the words that sound alike.
    words_two_slips_away(table, typed, [&](const WordTable::Entry& e) {
        weigh(e.place, e.text, e.tier, SuggestionFinds::kUnlimited);
    });
    const SoundKey key = sound_key(typed);
    if (sound_key_length(key) == 0) return;
    const int reach = sound_key_length(key) >= kTwoEditsFrom ? 2 : 1;
    table.words_sounding_like(key, reach, [&](uint32_t place, std::string_view word, int tier, int) {
        weigh(place, word, tier, kSoundCostMax);
    });
}
