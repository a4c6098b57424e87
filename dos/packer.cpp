#include "dos/packer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "dos/dictionary.h"

namespace {

// Fragment texts to the first byte that stands for them.
const std::unordered_map<std::string, uint8_t>& fragment_bytes() {
    static const std::unordered_map<std::string, uint8_t> table = [] {
        std::unordered_map<std::string, uint8_t> made;
        for (int byte = 0; byte < 256; ++byte) {
            made.emplace(std::string(fragment_text(static_cast<uint8_t>(byte))), static_cast<uint8_t>(byte));
        }
        return made;
    }();
    return table;
}

std::string lower(std::string_view word) {
    std::string out(word);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

struct Entry {
    std::string word;
    std::string packed;
    int bucket = 0;
    size_t supported = 0; // left-out words that rely on this entry
};

// The entry of the kept set that makes a left-out word known, or "" when
// none does (its lower-case form first, then its roots in rule order).
std::string supporter(const std::string& word, const std::unordered_set<std::string>& kept) {
    const std::string lowered = lower(word);
    if (lowered != word && kept.count(lowered)) return lowered;
    for (const std::string& root : root_forms(lowered)) {
        if (kept.count(root)) return root;
    }
    return {};
}

void put_u32(std::string& out, size_t at, uint32_t value) {
    for (int n = 0; n < 4; ++n) out[at + static_cast<size_t>(n)] = static_cast<char>((value >> (8 * n)) & 0xFF);
}

} // namespace

std::string pack_word(std::string_view word) {
    if (word.empty()) return {};
    const auto& bytes = fragment_bytes();
    // fewest[i]: the fewest fragments that spell the first i characters.
    constexpr int kNone = 1 << 30;
    std::vector<int> fewest(word.size() + 1, kNone);
    std::vector<std::pair<size_t, uint8_t>> step(word.size() + 1);
    fewest[0] = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        if (fewest[i] == kNone) continue;
        for (size_t n = 1; n <= 4 && i + n <= word.size(); ++n) {
            auto found = bytes.find(std::string(word.substr(i, n)));
            if (found == bytes.end() || fewest[i] + 1 >= fewest[i + n]) continue;
            fewest[i + n] = fewest[i] + 1;
            step[i + n] = {i, found->second};
        }
    }
    if (fewest[word.size()] == kNone || fewest[word.size()] > 255) return {};
    std::string packed;
    for (size_t at = word.size(); at > 0; at = step[at].first) packed.push_back(static_cast<char>(step[at].second));
    std::reverse(packed.begin(), packed.end());
    return packed;
}

PackedDictionary pack_dictionary(const std::vector<std::string>& list) {
    PackedDictionary out;
    PackReport& report = out.report;

    std::vector<std::string> words(list);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
    report.words = words.size();

    // Roots are always shorter than the words they reach, and a lower-case
    // form is tried before its capitalised one, so this order decides each
    // word after everything that could make it known.
    std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        return (lower(a) != a) < (lower(b) != b);
    });

    std::unordered_map<std::string, Entry> entries;
    std::unordered_set<std::string> kept;
    std::vector<std::string> left_out;
    for (const std::string& word : words) {
        // Words of one or two characters are accepted anyway, but they are
        // kept all the same: they are the roots of words like "oxen" and
        // "axes".
        std::string packed = pack_word(word);
        if (packed.empty()) {
            report.unpackable.push_back(word);
            continue;
        }
        if (!supporter(word, kept).empty()) {
            left_out.push_back(word);
            continue;
        }
        kept.insert(word);
        entries[word] = Entry{word, std::move(packed), dictionary_bucket(word), 0};
    }

    // Fit every bucket into its bytes.  A bucket that is too full loses the
    // entries that fewest left-out words rely on, the longest first; a
    // left-out word whose roots were all lost then needs an entry of its own,
    // which may overfill its bucket in turn.  Lost words are lost for good,
    // so this ends.
    std::unordered_set<std::string> lost;
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [word, entry] : entries) entry.supported = 0;
        for (const std::string& word : left_out) {
            const std::string root = supporter(word, kept);
            if (!root.empty()) ++entries[root].supported;
        }
        std::array<std::vector<Entry*>, kDictBuckets> buckets;
        std::array<size_t, kDictBuckets> used{};
        for (auto& [word, entry] : entries) {
            buckets[static_cast<size_t>(entry.bucket)].push_back(&entry);
            used[static_cast<size_t>(entry.bucket)] += 3 + entry.packed.size();
        }
        for (size_t b = 0; b < kDictBuckets; ++b) {
            if (used[b] <= kBucketBytes) continue;
            std::vector<Entry*>& bucket = buckets[b];
            std::sort(bucket.begin(), bucket.end(), [](const Entry* x, const Entry* y) {
                if (x->supported != y->supported) return x->supported < y->supported;
                if (x->packed.size() != y->packed.size()) return x->packed.size() > y->packed.size();
                return x->word < y->word;
            });
            for (const Entry* entry : bucket) {
                if (used[b] <= kBucketBytes) break;
                used[b] -= 3 + entry->packed.size();
                lost.insert(entry->word);
                kept.erase(entry->word);
                changed = true;
            }
        }
        for (const std::string& word : lost) entries.erase(word);
        std::vector<std::string> still_left;
        for (const std::string& word : left_out) {
            if (!supporter(word, kept).empty() || lost.count(word)) {
                still_left.push_back(word);
                continue;
            }
            kept.insert(word);
            entries[word] = Entry{word, pack_word(word), dictionary_bucket(word), 0};
            changed = true;
        }
        left_out.swap(still_left);
    }
    report.left_out += left_out.size();
    report.not_fitting.assign(lost.begin(), lost.end());
    std::sort(report.not_fitting.begin(), report.not_fitting.end());

    // Lay the buckets out in order, each entry's flags marking the last one
    // of its bucket.  An empty bucket points at the last entry of the file:
    // a walk there ends at once and finds only a word of another bucket.
    std::array<std::vector<const Entry*>, kDictBuckets> buckets;
    for (const auto& [word, entry] : entries) buckets[static_cast<size_t>(entry.bucket)].push_back(&entry);
    out.hash.assign(kHashFileSize, '\0');
    std::vector<size_t> empty;
    size_t last_entry = 0;
    for (size_t b = 0; b < kDictBuckets; ++b) {
        std::vector<const Entry*>& bucket = buckets[b];
        if (bucket.empty()) {
            empty.push_back(b);
            continue;
        }
        std::sort(bucket.begin(), bucket.end(), [](const Entry* x, const Entry* y) { return x->word < y->word; });
        put_u32(out.hash, b * 4, static_cast<uint32_t>(out.dic.size()));
        for (size_t n = 0; n < bucket.size(); ++n) {
            last_entry = out.dic.size();
            const uint16_t flags = n + 1 == bucket.size() ? kLastEntryFlag : 0;
            out.dic.push_back(static_cast<char>(flags & 0xFF));
            out.dic.push_back(static_cast<char>(flags >> 8));
            out.dic.push_back(static_cast<char>(bucket[n]->packed.size()));
            out.dic += bucket[n]->packed;
        }
    }
    if (out.dic.empty()) {
        // An empty list still needs one entry for the empty buckets to point
        // at: the apostrophe, a word of one character that is always known.
        out.dic = std::string("\x00\x80\x01\x00", 4);
    }
    for (size_t b : empty) put_u32(out.hash, b * 4, static_cast<uint32_t>(last_entry));
    report.stored = entries.size();
    return out;
}
