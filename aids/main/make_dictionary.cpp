// Makes the system dictionary SCRIVLET.DIC from a word list such as
// Debian's /usr/share/dict/american-english: one word a line, lines ended
// by CR LF, a few comment lines on top.
//
// The editor reads words of ASCII letters, digits and apostrophes only, so
// a word with accented letters (UTF-8 in the list) is written with their
// plain letters ("Bartók" becomes "Bartok"); a word with any other
// character beyond ASCII could never match a typed word and is left out.
//
//   scrivlet-make-dictionary WORDLIST OUTPUT
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/file.h"
#include "util/files.h"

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: scrivlet-make-dictionary WORDLIST OUTPUT\n", stderr);
        return 2;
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
    bool ok = out.write(header.data(), header.size());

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
        word += "\r\n";
        ok = ok && out.write(word.data(), word.size());
        ++written;
    }
    if (!ok || !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%ld words written (%ld with accents made plain), %ld left out\n", written, folded_count, dropped);
    return 0;
}
