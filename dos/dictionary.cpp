/*
 * Decides whether a word is acceptably spelled and proposes replacements when it is not. Lookups
 * need a successful open, which loads the bucket offsets and keeps the word file open. word_known
 * then tries the word, its lower-case form and its roots through dict_lookup, which hashes the
 * text, has load_bucket fetch that bucket and compares the packed entries. suggestions sends its
 * candidates back through word_known, so they all share the one bucket buffer. The added-word
 * lists are separate text files that word_known does not consult.
 */
#include "dos/dictionary.h"

#include <algorithm>
#include <cstring>

#include "util/files.h"
#include "util/text.h"

namespace {

// Bytes 64 to 255 stand for these fragments, in order; 129 and 205 are both
// "ran".
constexpr const char* kTwoLetters[64] = {
    "mi", "om", "ni", "ho", "ce", "as", "ha", "di", "ur", "pe", "na", "ac", "il", "ea", "ia", "lo",
    "ol", "nd", "ve", "th", "ca", "ll", "ou", "si", "me", "io", "ng", "ch", "to", "et", "se", "us",
    "he", "tr", "el", "ta", "es", "ma", "ne", "li", "it", "is", "de", "la", "co", "ro", "ic", "nt",
    "ri", "or", "al", "st", "ti", "ra", "ar", "at", "re", "le", "en", "te", "on", "an", "in", "er",
};
constexpr const char* kThreeLetters[96] = {
    "met", "ran", "cha", "den", "han", "ind", "mon", "ica", "rea", "ary", "che", "ack", "ite", "lle", "ria", "nte",
    "one", "rin", "ers", "par", "tan", "age", "der", "ari", "ten", "ish", "art", "ere", "mat", "tat", "son", "nce",
    "ber", "eri", "ome", "ect", "sto", "tro", "pre", "ina", "lat", "int", "ort", "nti", "ast", "era", "gra", "com",
    "min", "ess", "ide", "ard", "ell", "lin", "tin", "ton", "ric", "all", "lan", "ian", "sti", "str", "ill", "sta",
    "tri", "rat", "res", "ver", "pro", "ist", "men", "est", "ste", "the", "ive", "per", "abl", "ran", "tor", "her",
    "man", "tra", "tic", "and", "ati", "ine", "con", "tio", "ous", "ant", "ble", "ter", "ion", "ent", "ing", "ate",
};
constexpr const char* kFourLetters[32] = {
    "inte", "ttin", "ator", "cont", "olog", "stra", "nter", "tric", "ress", "ater", "tory", "tran", "tati", "land",
    "nate", "ance", "ment", "enti", "ting", "comp", "tive", "ight", "ible", "late", "ious", "ster", "ther", "sion",
    "rate", "atio", "able", "tion",
};

// Each fragment has a slot of four bytes at byte * 4. Its length is kept apart because a
// four-letter fragment fills the slot and leaves no room for a terminator: byte 224, "inte", lies
// at text[896].
struct FragmentTable {
    std::array<char, 256 * 4> text{};
    std::array<uint8_t, 256> length{};
    FragmentTable() {
        auto put = [this](int byte, std::string_view fragment) {
            std::memcpy(&text[static_cast<size_t>(byte) * 4], fragment.data(), fragment.size());
            length[static_cast<size_t>(byte)] = static_cast<uint8_t>(fragment.size());
        };
        // The runs below meet without a gap: 0, 1 to 26, 27 to 32, 33 to 58, 59 to 63, then the
        // three fragment tables up to 255. So every byte has a length of at least 1.
        put(0, "'");
        for (int n = 0; n < 26; ++n) {
            const char upper_letter = static_cast<char>('A' + n);
            const char lower_letter = static_cast<char>('a' + n);
            put(1 + n, std::string_view(&upper_letter, 1));
            put(33 + n, std::string_view(&lower_letter, 1));
        }
        const char* punctuation = "&.,:;\"";
        for (int n = 0; n < 6; ++n) put(27 + n, std::string_view(punctuation + n, 1));
        const char* more = "!~ -?";
        for (int n = 0; n < 5; ++n) put(59 + n, std::string_view(more + n, 1));
        for (int n = 0; n < 64; ++n) put(64 + n, kTwoLetters[n]);
        for (int n = 0; n < 96; ++n) put(128 + n, kThreeLetters[n]);
        for (int n = 0; n < 32; ++n) put(224 + n, kFourLetters[n]);
    }
};

const FragmentTable& fragments() {
    static const FragmentTable table;
    return table;
}

struct SuffixRule {
    std::string_view suffix;
    size_t cut;
    const char* plain_ending; // appended for the first form; nullptr: no plain form
    const char* ending;       // appended for the second form; nullptr: none
};

// Tried in this order; every rule whose suffix ends the word adds its forms.
constexpr SuffixRule kRules[] = {
    {"ication", 7, nullptr, "y"}, {"ications", 8, nullptr, "y"}, {"ieth", 4, nullptr, "y"},
    {"ied", 3, nullptr, "y"},     {"iest", 4, nullptr, "y"},     {"ier", 3, nullptr, "y"},
    {"iers", 4, nullptr, "y"},    {"ies", 3, nullptr, "y"},      {"iness", 5, nullptr, "y"},
    {"ion", 3, nullptr, "e"},     {"ions", 4, nullptr, "e"},     {"ly", 2, "", nullptr},
    {"en", 2, "", nullptr},       {"ens", 3, "", nullptr},       {"th", 2, "", nullptr},
    {"es", 2, "", nullptr},       {"s", 1, "", nullptr},         {"'s", 2, "", nullptr},
    {"ness", 4, "", nullptr},     {"ive", 3, "", "e"},           {"ed", 2, "", "e"},
    {"er", 2, "", "e"},           {"ing", 3, "", "e"},           {"est", 3, "", "e"},
    {"ers", 3, "", "e"},          {"ings", 4, "", "e"},
};

std::string lower(std::string_view word) {
    std::string out(word);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

uint32_t read_u32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// The letters next to each one on the keyboard, and the letters tried in
// insertions, in the order they are tried.
constexpr const char* kNeighbours[26] = {
    "eiousy", "nv", "xsvk", "sfe", "aiouwry", "dgpt", "fh", "gj", "aeoujyl", "hki", "jlc", "ko", "n",
    "bm", "aeiup", "olf", "asw", "edst", "adzce", "ry", "ioaey", "cb", "qasde", "czasd", "tugi", "asxc",
};
// q, j, z, x and v are left out, so inserting them is not tried. The order matters once
// suggestions nears its limit, as earlier letters are offered first.
constexpr std::string_view kInsertions = "wertyuioplkhgfdsacbnm";

} // namespace

std::string_view fragment_text(uint8_t byte) {
    const FragmentTable& table = fragments();
    return {&table.text[static_cast<size_t>(byte) * 4], table.length[byte]};
}

// Case counts. For "cat" the pair "ca" gives 0x6361, the odd "t" is XORed in for 0x6315, and
// dropping two bits and masking gives 2245; "Cat" lands in bucket 197. HASH is indexed by this
// number, so a change here would send lookups to the wrong buckets of existing files.
int dictionary_bucket(std::string_view word) {
    uint16_t h = 0;
    size_t i = 0;
    for (; i + 1 < word.size(); i += 2) {
        const uint16_t first = static_cast<unsigned char>(word[i]);
        const uint16_t second = static_cast<unsigned char>(word[i + 1]);
        h = static_cast<uint16_t>(static_cast<uint16_t>((first << 8) ^ h) + second);
    }
    if (i < word.size()) h = static_cast<uint16_t>(h ^ static_cast<unsigned char>(word[i]));
    return (h >> 2) & 4095;
}

std::string unpack_word(std::string_view packed) {
    std::string word;
    for (char byte : packed) word += fragment_text(static_cast<uint8_t>(byte));
    return word;
}

// Rules are not chained; each works on the word itself. "studies" gives "study", "studi" and
// "studie", from the rules for "ies", "es" and "s". Forms that are not words can be among them,
// which is why word_known looks them up.
std::vector<std::string> root_forms(std::string_view word) {
    std::vector<std::string> roots;
    for (const SuffixRule& rule : kRules) {
        if (!word.ends_with(rule.suffix)) continue;
        const std::string stem(word.substr(0, word.size() - rule.cut));
        if (rule.plain_ending) roots.push_back(stem + rule.plain_ending);
        if (rule.ending) roots.push_back(stem + rule.ending);
    }
    return roots;
}

bool DosDictionary::open(const std::string& hash_path, const std::string& dic_path, std::string& failed) {
    offsets_.fill(0);
    present_.fill(false);
    buffer_bucket_ = -1;
    buffer_length_ = 0;
    File hash = File::open_read(hash_path.c_str());
    if (!hash) {
        failed = hash_path;
        return false;
    }
    char bytes[kHashFileSize];
    const size_t got = std::fread(bytes, 1, sizeof bytes, hash.get());
    for (size_t bucket = 0; bucket < kDictBuckets && (bucket + 1) * 4 <= got; ++bucket) {
        offsets_[bucket] = read_u32(bytes + bucket * 4);
        // Offset 0 is a valid place in the word file, so a flag, not the offset, tells a bucket
        // that HASH reached from one it did not.
        present_[bucket] = true;
    }
    dic_ = File::open_read(dic_path.c_str());
    if (!dic_) {
        failed = dic_path;
        return false;
    }
    return true;
}

// Expects a bucket from 0 to 4095, as dictionary_bucket gives. The number is noted before the
// read, so a failed or empty bucket is remembered too, and asking for it again straight away
// returns false without touching the disk.
bool DosDictionary::load_bucket(int bucket) {
    if (bucket == buffer_bucket_) return buffer_length_ > 0;
    buffer_bucket_ = bucket;
    buffer_length_ = 0;
    if (!dic_ || !present_[static_cast<size_t>(bucket)]) return false;
    const uint32_t offset = offsets_[static_cast<size_t>(bucket)];
    if (std::fseek(dic_.get(), static_cast<long>(offset), SEEK_SET) != 0) {
        return false;
    }
    // A read that comes short at the end of the file is taken as it is.
    buffer_length_ = std::fread(buffer_.data(), 1, buffer_.size(), dic_.get());
    return buffer_length_ > 0;
}

// Walks the bucket's entries: two flag bytes (low one first), a length byte, then that many packed
// bytes. "ran" as a last entry could be 00 80 01 81: flags 0x8000, one packed byte, fragment 129.
// The comparison is exact, case included.
bool DosDictionary::dict_lookup(std::string_view word) {
    if (word.empty() || !load_bucket(dictionary_bucket(word))) return false;
    const FragmentTable& table = fragments();
    size_t pos = 0;
    // Every step stays inside the bytes read: an entry that would run past
    // them ends the walk, whatever the file claims.
    while (pos + 3 <= buffer_length_) {
        const uint16_t flags = static_cast<uint16_t>(buffer_[pos] | buffer_[pos + 1] << 8);
        const size_t length = buffer_[pos + 2];
        const size_t start = pos + 3;
        if (start + length > buffer_length_) return false;
        // Unpack only as far as the word still matches.
        size_t matched = 0;
        bool equal = true;
        for (size_t i = 0; i < length && equal; ++i) {
            const uint8_t byte = buffer_[start + i];
            const size_t n = table.length[byte];
            // The size test has to come first: it keeps memcmp from reading past the end of the
            // word when the entry is longer.
            equal = matched + n <= word.size() && std::memcmp(word.data() + matched, &table.text[byte * 4u], n) == 0;
            matched += n;
        }
        // Without the length check an entry "the" would accept "then".
        if (equal && matched == word.size()) return true;
        // Tested only after the comparison, since the flagged entry is itself a word.
        if (flags & kLastEntryFlag) return false;
        pos = start + length;
    }
    return false;
}

// The given form comes first so that entries stored with capitals can match. Roots are made from
// the lower-case form only: "Walked" can reach "walk" by way of "walked", but a root stored with a
// capital is not found this way.
bool DosDictionary::word_known(std::string_view word) {
    if (word.size() <= 2) return true;
    if (dict_lookup(word)) return true;
    const std::string lowered = lower(word);
    if (lowered != word && dict_lookup(lowered)) return true;
    for (const std::string& root : root_forms(lowered)) {
        if (dict_lookup(root)) return true;
    }
    return false;
}

// The result keeps the order of the passes, so substitutions fill the list before deletions,
// insertions and transpositions. Candidates of one or two letters count as known without a lookup,
// so the deletions from a three-letter word are listed while there is room.
std::vector<std::string> DosDictionary::suggestions(std::string_view word) {
    std::vector<std::string> found;
    auto offer = [&](const std::string& candidate) {
        if (found.size() >= kMaxSuggestions) return; // the list is full: the rest are not shown
        if (std::find(found.begin(), found.end(), candidate) != found.end()) return;
        if (word_known(candidate)) found.push_back(candidate);
    };
    const std::string original(word);
    for (size_t i = 0; i < original.size(); ++i) {
        const char c = original[i];
        if (c < 'a' || c > 'z') continue;
        for (const char* n = kNeighbours[c - 'a']; *n; ++n) {
            std::string candidate = original;
            candidate[i] = *n;
            offer(candidate);
        }
    }
    for (size_t i = 0; i < original.size(); ++i) offer(original.substr(0, i) + original.substr(i + 1));
    for (size_t i = 1; i < original.size(); ++i) {
        for (char c : kInsertions) offer(original.substr(0, i) + c + original.substr(i));
    }
    for (size_t i = 0; i + 1 < original.size(); ++i) {
        std::string candidate = original;
        std::swap(candidate[i], candidate[i + 1]);
        offer(candidate);
    }
    return found;
}

// Opens and scans the list anew at each call, so a word that list_add has just written is found at
// once. Both sides are put in upper case, so the case in which a word was added does not matter.
bool list_has(std::string_view word, const std::string& list_name) {
    File list = File::open_read((list_name + ".DIC").c_str());
    if (!list) return false;
    std::string wanted(word);
    upper_ascii_text(wanted.data());
    char line[256];
    while (read_text_line(list.get(), line, sizeof line) >= 0) {
        upper_ascii_text(line);
        if (wanted == line) return true;
    }
    return false;
}

bool list_add(std::string_view word, const std::string& list_name) {
    File list = File::open_append((list_name + ".DIC").c_str());
    if (!list) return false;
    const std::string line = std::string(word) + "\r\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), list.get()) == line.size();
    // close comes first in the test so that it runs even after a short write. Its result counts
    // because buffered bytes may fail to reach the disk only then.
    return list.close() && written;
}
