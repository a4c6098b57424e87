#include "aids/sound_key.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The symbols; 0 ends a key.
enum Symbol : uint8_t {
    kVowelFirst = 1,
    kB,
    kD,
    kF,
    kG,
    kH,
    kJ,
    kK,
    kL,
    kM,
    kN,
    kP,
    kR,
    kS,
    kT,
    kV,
    kW,
    kSh,
    kY,
    kTh,
};
static_assert(kTh == kSoundSymbolMax);

constexpr bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
// Vowels that make "c" sound as "s" and "g" as "j".
constexpr bool is_front(char c) { return c == 'e' || c == 'i' || c == 'y'; }

// A key as it is written, one symbol at a time; the same sound twice in a
// row (with only vowels or silent letters between) is written once.
class KeyWriter {
public:
    void put(Symbol s) {
        if (s == last_) return;
        last_ = s;
        if (length_ == kSoundKeyMax) return;
        key_ |= SoundKey{s} << (59 - 5 * length_);
        ++length_;
    }
    bool full() const { return length_ == kSoundKeyMax; }
    SoundKey key() const { return key_ | static_cast<SoundKey>(length_); }

private:
    SoundKey key_ = 0;
    int length_ = 0;
    uint8_t last_ = 0;
};

constexpr size_t kLettersMax = 64; // no key needs more of a word than this

} // namespace

SoundKey sound_key(std::string_view word) {
    char w[kLettersMax];
    size_t n = 0;
    for (char c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c >= 'a' && c <= 'z' && n < kLettersMax) w[n++] = c;
    }
    auto at = [&](size_t k) { return k < n ? w[k] : '\0'; };
    KeyWriter key;
    size_t i = 0;
    if (n >= 2) {
        const char first = w[0];
        const char second = w[1];
        // Silent first letters: knee, gnome, pneumonia, write, psalm.
        if (((first == 'k' || first == 'g' || first == 'p') && second == 'n') || (first == 'w' && second == 'r') ||
            (first == 'p' && second == 's')) {
            i = 1;
        }
    }
    if (i == 0 && n > 0) {
        if (is_vowel(w[0]) || (w[0] == 'y' && !is_vowel(at(1)))) {
            key.put(kVowelFirst);
            i = 1;
        } else if (w[0] == 'x') { // xylophone
            key.put(kS);
            i = 1;
        }
    }
    for (; i < n && !key.full(); ++i) {
        const char c = w[i];
        // A letter written twice is one sound ("cc" in accept too): the
        // letters after the run decide it.
        size_t last = i;
        while (last + 1 < n && w[last + 1] == c) ++last;
        const char prev = i > 0 ? w[i - 1] : '\0';
        const char next = at(last + 1);
        const char after = at(last + 2);
        switch (c) {
        case 'b':
            if (!(prev == 'm' && last + 1 == n)) key.put(kB); // climb
            break;
        case 'c':
            if (next == 'h') {
                // school, christ: "k"; church: "sh"-like, one sound of its own.
                key.put(prev == 's' || after == 'r' || after == 'l' ? kK : kSh);
                ++last;
            } else if (next == 'i' && (after == 'a' || after == 'o')) { // special, precious
                key.put(kSh);
                ++last;
            } else if (is_front(next)) {
                if (prev != 's') key.put(kS); // city; in scene the "s" says it
            } else {
                key.put(kK);
                if (next == 'k' || next == 'q') ++last; // back, acquire
            }
            break;
        case 'd':
            if (next == 'g' && is_front(after)) { // edge
                key.put(kJ);
                ++last;
            } else {
                key.put(kD);
            }
            break;
        case 'g':
            if (next == 'h') {
                if (i == 0 || is_vowel(after)) key.put(kG); // ghost; night and though have none
                ++last;
            } else if (next == 'n' && (last + 2 == n || (last + 3 == n && after == 's') ||
                                       (last + 4 == n && after == 'e' && at(last + 3) == 'd'))) {
                // sign, signs, signed
            } else {
                key.put(is_front(next) ? kJ : kG);
            }
            break;
        case 'h':
            if (is_vowel(next)) key.put(kH);
            break;
        case 'p':
            if (next == 'h') {
                key.put(kF);
                ++last;
            } else {
                key.put(kP);
            }
            break;
        case 's':
            if (next == 'h') {
                key.put(kSh);
                ++last;
            } else if (next == 'i' && (after == 'a' || after == 'o')) { // vision, mission
                key.put(kSh);
                ++last;
            } else {
                key.put(kS);
            }
            break;
        case 't':
            if (next == 'i' && (after == 'a' || after == 'o')) { // nation, partial
                key.put(kSh);
                ++last;
            } else if (next == 'h') {
                key.put(kTh);
                ++last;
            } else if (!(next == 'c' && after == 'h')) { // the "t" of "tch" is silent
                key.put(kT);
            }
            break;
        case 'w':
            if (next == 'h') {
                key.put(kW);
                ++last;
            } else if (is_vowel(next)) {
                key.put(kW);
            }
            break;
        case 'x':
            key.put(kK);
            key.put(kS);
            break;
        case 'y':
            if (is_vowel(next)) key.put(kY);
            break;
        case 'f': key.put(kF); break;
        case 'j': key.put(kJ); break;
        case 'k': key.put(kK); break;
        case 'l': key.put(kL); break;
        case 'm': key.put(kM); break;
        case 'n': key.put(kN); break;
        case 'q': key.put(kK); break;
        case 'r': key.put(kR); break;
        case 'v': key.put(kV); break;
        case 'z': key.put(kS); break;
        default: break; // a vowel after the first letter
        }
        i = last; // on after the run and what the symbol took
    }
    return key.key();
}

int sound_key_distance(SoundKey a, SoundKey b, int limit) {
    if (a == b) return 0;
    int n = sound_key_length(a);
    int m = sound_key_length(b);
    if (std::abs(n - m) > limit) return limit + 1;
    uint8_t x[kSoundKeyMax];
    uint8_t y[kSoundKeyMax];
    for (int k = 0; k < n; ++k) x[k] = static_cast<uint8_t>(sound_key_symbol(a, k));
    for (int k = 0; k < m; ++k) y[k] = static_cast<uint8_t>(sound_key_symbol(b, k));
    // Most keys that come this far differ in one place: the same start and
    // end need no table.
    int start = 0;
    while (start < n && start < m && x[start] == y[start]) ++start;
    while (n > start && m > start && x[n - 1] == y[m - 1]) {
        --n;
        --m;
    }
    const uint8_t* p = x + start;
    const uint8_t* q = y + start;
    n -= start;
    m -= start;
    if (n == 0 || m == 0) return std::max(n, m) <= limit ? std::max(n, m) : limit + 1;
    int d[kSoundKeyMax + 1][kSoundKeyMax + 1];
    for (int j = 0; j <= m; ++j) d[0][j] = j;
    for (int i = 1; i <= n; ++i) {
        d[i][0] = i;
        int lowest = i;
        for (int j = 1; j <= m; ++j) {
            int v = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (p[i - 1] != q[j - 1])});
            if (i > 1 && j > 1 && p[i - 1] == q[j - 2] && p[i - 2] == q[j - 1]) v = std::min(v, d[i - 2][j - 2] + 1);
            d[i][j] = v;
            lowest = std::min(lowest, v);
        }
        if (lowest > limit) return limit + 1;
    }
    return std::min(d[n][m], limit + 1);
}
