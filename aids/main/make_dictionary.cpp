// Makes the system dictionary SCRIVLET.DIC from a word list such as
// Debian's /usr/share/dict/american-english: one word a line, lines ended
// by CR LF, a few comment lines on top.
//
// The editor reads words of ASCII letters, digits and apostrophes only, so
// a word with accented letters (UTF-8 in the list) is written with their
// plain letters ("Bartók" becomes "Bartok"); a word with any other
// character beyond ASCII could never match a typed word and is left out.
//
// Given the size-graded lists the word list was made from (Debian's scowl
// package: english-words.10, american-words.35 and so on, the number
// growing as the words get rarer), the words are written most common first,
// each group after a "; tier N" line, so that the spell checker can put a
// common word before a rare one among its suggestions.  A word the graded
// lists lack (a possessive, mostly) goes with the word it is made from, or
// last.
//
//   scrivlet-make-dictionary WORDLIST OUTPUT [GRADED-DIRECTORY VARIETY]
//
// reads from GRADED-DIRECTORY the files english-*.N, VARIETY-*.N (for
// example american-*.N) and special-*.N.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/file.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// Plain letters for U+00C0..U+00FF; empty: no letter (the multiplication
// and division signs).
constexpr const char* kLatin1Letters[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "",  "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "y",
};

// The word in ASCII; false when it holds a character with no plain form.
bool plain_word(std::string_view word, std::string& out, bool& folded) {
    out.clear();
    folded = false;
    for (size_t i = 0; i < word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Two-byte UTF-8 for U+00C0..U+00FF: C3 80..C3 BF.
        if (c == 0xc3 && i + 1 < word.size()) {
            const unsigned char d = static_cast<unsigned char>(word[i + 1]);
            if (d >= 0x80 && d <= 0xbf && kLatin1Letters[d - 0x80][0] != '\0') {
                out += kLatin1Letters[d - 0x80];
                folded = true;
                ++i;
                continue;
            }
        }
        return false;
    }
    return !out.empty();
}

// Tier of a graded list's size number: 10 is 1, 20 is 2, 35 is 3, 40 is 4,
// 50 is 5, 55 is 6, 60 is 7, 70 is 8, anything larger 9.
int tier_of_size(int size) {
    constexpr std::array<int, 8> kSizes = {10, 20, 35, 40, 50, 55, 60, 70};
    for (size_t i = 0; i < kSizes.size(); ++i) {
        if (size <= kSizes[i]) return static_cast<int>(i) + 1;
    }
    return 9;
}

// Each word of the graded lists with its lowest tier, in lower case.
std::unordered_map<std::string, int> graded_words(const std::string& dir, const std::string& variety) {
    std::unordered_map<std::string, int> tiers;
    std::vector<std::string> names;
    list_files((dir + "/*").c_str(), [](const char* name, bool is_dir, void* context) {
        if (!is_dir) static_cast<std::vector<std::string>*>(context)->emplace_back(name);
        return 0;
    }, &names);
    for (const std::string& name : names) {
        const size_t dash = name.find('-');
        const size_t dot = name.rfind('.');
        if (dash == std::string::npos || dot == std::string::npos || dot + 1 >= name.size()) continue;
        const std::string family = name.substr(0, dash);
        if (family != "english" && family != variety && family != "special") continue;
        const int tier = tier_of_size(std::atoi(name.c_str() + dot + 1));
        File in = File::open_read((dir + "/" + name).c_str());
        if (!in) continue;
        std::string line(1024, '\0');
        std::string word;
        bool folded = false;
        int n;
        while ((n = read_text_line(in.get(), line.data(), static_cast<int>(line.size()))) >= 0) {
            if (!plain_word(std::string_view(line.data(), static_cast<size_t>(n)), word, folded)) continue;
            word = lower_ascii_copy(word);
            auto [at, added] = tiers.emplace(word, tier);
            if (!added && tier < at->second) at->second = tier;
        }
    }
    return tiers;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fputs("usage: scrivlet-make-dictionary WORDLIST OUTPUT [GRADED-DIRECTORY VARIETY]\n", stderr);
        return 2;
    }
    std::unordered_map<std::string, int> graded;
    if (argc == 5) {
        graded = graded_words(argv[3], argv[4]);
        if (graded.empty()) {
            std::fprintf(stderr, "no graded word lists in %s\n", argv[3]);
            return 1;
        }
    }
    File in = File::open_read(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    ReplacingFile out;
    if (!out.open(argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::string header = "; Scrivlet system dictionary, one word a line (made from ";
    header += argv[1];
    header += ").\r\n; Letter case does not matter. Words callers add go to COMMON.DIC or U<n>.DIC.\r\n";
    if (!graded.empty()) {
        header += "; The most common words come first: a \"; tier N\" line starts the words of\r\n"
                  "; tier N, from 1 (the most common) to 9 (the rarest).\r\n";
    }
    bool ok = out.write(header.data(), header.size());

    // Tier of a word: its own, else that of the word it is made from by
    // "'s", else the last.
    auto tier_of = [&](const std::string& w) {
        const std::string key = lower_ascii_copy(w);
        auto at = graded.find(key);
        if (at == graded.end() && key.size() > 2 && ends_with(key, "'s")) {
            at = graded.find(key.substr(0, key.size() - 2));
        }
        return at != graded.end() ? at->second : 9;
    };
    std::array<std::string, 10> tiers; // the lines of each tier, in the list's order
    std::unordered_set<std::string> seen;
    std::string line(1024, '\0');
    std::string word;
    long written = 0, folded_count = 0, dropped = 0;
    int n;
    while ((n = read_text_line(in.get(), line.data(), static_cast<int>(line.size()))) >= 0) {
        std::string_view raw(line.data(), static_cast<size_t>(n));
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) raw.remove_suffix(1);
        while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
        if (raw.empty()) continue;
        bool folded = false;
        // Comment marks and overlong words would read back as something else.
        if (!plain_word(raw, word, folded) || word[0] == ';' || word.size() > 63) {
            ++dropped;
            continue;
        }
        if (!seen.insert(word).second) continue;
        if (folded) ++folded_count;
        tiers[graded.empty() ? 0 : static_cast<size_t>(tier_of(word))] += word + "\r\n";
        ++written;
    }
    for (size_t t = 0; t < tiers.size(); ++t) {
        if (tiers[t].empty()) continue;
        if (t > 0) {
            const std::string mark = "; tier " + std::to_string(t) + "\r\n";
            ok = ok && out.write(mark.data(), mark.size());
        }
        ok = ok && out.write(tiers[t].data(), tiers[t].size());
    }
    if (!ok || !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%ld words written (%ld with accents made plain), %ld left out\n", written, folded_count, dropped);
    return 0;
}
