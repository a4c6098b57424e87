#include "aids/sound_index.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

namespace {

// The words are first dealt into buckets by the first symbols of their
// key, so that the keys come out in order without a second copy of every
// key: a bucket holds a handful of words, sorted on their own.
constexpr int kBucketBits = 12;
constexpr size_t kBuckets = size_t{1} << kBucketBits;
constexpr size_t kGroupMax = 255;
constexpr size_t kCheckpoint = 32;

size_t bucket_of(SoundKey key) { return static_cast<size_t>(key >> (64 - kBucketBits)); }

template <typename Visit>
void each_word(std::string_view text, Visit&& visit) {
    for (size_t at = 0; at < text.size(); at += 1 + static_cast<unsigned char>(text[at])) {
        visit(static_cast<uint32_t>(at + 1), text.substr(at + 1, static_cast<unsigned char>(text[at])));
    }
}

std::string_view word_at(std::string_view text, uint32_t place) {
    return text.substr(place, static_cast<unsigned char>(text[place - 1]));
}

constexpr size_t kPlaceEnd = size_t{1} << 24; // places are three bytes

} // namespace

void SoundIndex::build(std::string_view text) {
    std::vector<SoundKey>().swap(keys_);
    std::vector<uint8_t>().swap(sizes_);
    std::vector<uint32_t>().swap(firsts_);
    std::vector<uint8_t>().swap(places_);
    covered_ = 0;
    if (text.size() >= kPlaceEnd) return;
    covered_ = text.size();
    auto place = [&](size_t w) {
        const uint8_t* p = places_.data() + 3 * w;
        return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    };
    auto set_place = [&](size_t w, uint32_t value) {
        uint8_t* p = places_.data() + 3 * w;
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
    };

    std::vector<uint32_t> starts(kBuckets + 1, 0);
    size_t words = 0;
    each_word(text, [&](uint32_t, std::string_view word) {
        ++starts[bucket_of(sound_key(word)) + 1];
        ++words;
    });
    for (size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
    places_.assign(3 * words, 0);
    {
        std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
        each_word(text, [&](uint32_t at, std::string_view word) { set_place(next[bucket_of(sound_key(word))]++, at); });
    }

    // Each bucket sorted by key, and by place within a key; then the groups.
    std::vector<std::pair<SoundKey, uint32_t>> bucket;
    auto sort_bucket = [&](size_t b) {
        bucket.clear();
        for (size_t w = starts[b]; w < starts[b + 1]; ++w) bucket.emplace_back(sound_key(word_at(text, place(w))), place(w));
        std::sort(bucket.begin(), bucket.end());
    };
    auto each_group = [&](auto&& visit) {
        for (size_t g = 0; g < bucket.size();) {
            size_t end = g + 1;
            while (end < bucket.size() && end - g < kGroupMax && bucket[end].first == bucket[g].first) ++end;
            visit(g, end);
            g = end;
        }
    };
    size_t groups = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
        sort_bucket(b);
        for (size_t w = 0; w < bucket.size(); ++w) set_place(starts[b] + w, bucket[w].second);
        each_group([&](size_t, size_t) { ++groups; });
    }
    keys_.reserve(groups);
    sizes_.reserve(groups);
    firsts_.reserve((groups + kCheckpoint - 1) / kCheckpoint);
    uint32_t first = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
        sort_bucket(b);
        each_group([&](size_t g, size_t end) {
            if (keys_.size() % kCheckpoint == 0) firsts_.push_back(first);
            keys_.push_back(bucket[g].first);
            sizes_.push_back(static_cast<uint8_t>(end - g));
            first += static_cast<uint32_t>(end - g);
        });
    }
}

size_t SoundIndex::first_word(size_t g) const {
    size_t first = firsts_[g / kCheckpoint];
    for (size_t k = g - g % kCheckpoint; k < g; ++k) first += sizes_[k];
    return first;
}

size_t SoundIndex::after(size_t g, SoundKey last, size_t end) const {
    // Galloping: most passes are short.
    size_t step = 1;
    size_t low = g + 1;
    while (low + step < end && keys_[low + step - 1] <= last) {
        low += step;
        step *= 2;
    }
    const size_t high = std::min(end, low + step);
    return static_cast<size_t>(std::upper_bound(keys_.begin() + static_cast<std::ptrdiff_t>(low),
                                                keys_.begin() + static_cast<std::ptrdiff_t>(high), last) -
                               keys_.begin());
}

void SoundIndex::add_key(SoundKey key, int distance, std::vector<Match>& out) const {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
    for (; at != keys_.end() && *at == key; ++at) {
        const size_t g = static_cast<size_t>(at - keys_.begin());
        out.push_back(Match{places_.data() + 3 * first_word(g), sizes_[g], distance});
    }
}

void SoundIndex::near(SoundKey key, int limit, std::vector<Match>& out) const {
    out.clear();
    const int n = sound_key_length(key);
    if (n == 0) return;
    unsigned q[kSoundKeyMax] = {};
    for (int j = 0; j < n; ++j) q[j] = sound_key_symbol(key, j);

    // The keys that start with the same symbol, walked as a tree.
    const SoundKey start_first = SoundKey{q[0]} << 59;
    const SoundKey start_next = SoundKey{q[0] + 1} << 59;
    const size_t begin = static_cast<size_t>(std::lower_bound(keys_.begin(), keys_.end(), start_first) - keys_.begin());
    const size_t end = static_cast<size_t>(std::lower_bound(keys_.begin(), keys_.end(), start_next) - keys_.begin());
    // rows[i][j]: edits between the first i symbols of the key walked and
    // the first j of the key asked for, up to limit + 1; only the cells
    // within `limit` of the diagonal can stay within the limit, and only
    // they are worked out.  Rows 0 to `held` stand for `walked`.
    const int over = limit + 1;
    int rows[kSoundKeyMax + 1][kSoundKeyMax + 1];
    for (int j = 0; j <= n; ++j) rows[0][j] = std::min(j, over);
    int held = 0;
    SoundKey walked = 0;
    // A key longer than this is too far off, and so is every key it starts.
    const int deepest = std::min(kSoundKeyMax, n + limit);
    for (size_t g = begin; g < end;) {
        const SoundKey k = keys_[g];
        const int length = sound_key_length(k);
        const SoundKey differ = (k ^ walked) & ~SoundKey{15};
        int depth = std::min({held, length, differ == 0 ? kSoundKeyMax : std::countl_zero(differ) / 5});
        const int stop = std::min(length, deepest);
        bool too_far = false;
        while (depth < stop) {
            ++depth;
            const unsigned s = sound_key_symbol(k, depth - 1);
            const unsigned before = depth >= 2 ? sound_key_symbol(k, depth - 2) : 0;
            int* row = rows[depth];
            const int* up = rows[depth - 1];
            const int from = std::max(1, depth - limit);
            const int to = std::min(n, depth + limit);
            row[from - 1] = from == 1 ? std::min(depth, over) : over;
            int lowest = row[from - 1];
            for (int j = from; j <= to; ++j) {
                int v = std::min({up[j] + 1, row[j - 1] + 1, up[j - 1] + (s != q[j - 1] ? 1 : 0)});
                if (depth >= 2 && j >= 2 && s == q[j - 2] && before == q[j - 1]) v = std::min(v, rows[depth - 2][j - 2] + 1);
                row[j] = std::min(v, over);
                lowest = std::min(lowest, row[j]);
            }
            if (to < n) row[to + 1] = over;
            if (lowest > limit) {
                too_far = true;
                break;
            }
        }
        held = depth;
        walked = k;
        if (too_far || length > deepest) {
            // Pass over every key that starts with the symbols walked.
            g = after(g, k | (~SoundKey{0} >> (5 * depth)), end);
            continue;
        }
        const int distance = std::abs(length - n) > limit ? over : rows[length][n];
        if (distance <= limit) out.push_back(Match{places_.data() + 3 * first_word(g), sizes_[g], distance});
        ++g;
    }

    // The keys one edit away that start with another symbol: the first
    // symbol left out, changed, swapped with the second, or one put before it.
    std::vector<SoundKey> others;
    auto make = [&](std::initializer_list<unsigned> head, int rest_from) {
        SoundKey k = 0;
        int length = 0;
        for (unsigned s : head) k |= SoundKey{s} << (59 - 5 * length++);
        for (int j = rest_from; j < n && length < kSoundKeyMax; ++j) k |= SoundKey{q[j]} << (59 - 5 * length++);
        others.push_back(k | static_cast<SoundKey>(length));
    };
    make({}, 1);
    if (n >= 2 && q[1] != q[0]) make({q[1], q[0]}, 2);
    for (unsigned s = 1; s <= kSoundSymbolMax; ++s) {
        if (s == q[0]) continue;
        make({s}, 1);
        make({s, q[0]}, 1);
    }
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    for (SoundKey k : others) {
        if (sound_key_length(k) == 0 || sound_key_symbol(k, 0) != q[0]) add_key(k, 1, out);
    }
}
