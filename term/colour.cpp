#include "term/colour.h"

#include <algorithm>

#include "util/pc_colours.h"
#include "util/text.h"

namespace {

constexpr unsigned char kCtrlA = 0x01;
constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlZ = 0x1A;

// Ctrl-A letters for the foregrounds 0..7; the Ctrl-A digit of a background
// is its ANSI colour digit.
constexpr char kForegroundLetters[] = "KBGCRMYW";

void apply_ctrl_a(uint8_t& state, unsigned char x) {
    const auto upper = static_cast<unsigned char>(upper_ascii(static_cast<char>(x)));
    for (int i = 0; i < 8; ++i) {
        if (upper == static_cast<unsigned char>(kForegroundLetters[i])) {
            state = static_cast<uint8_t>((state & ~0x07) | i);
            return;
        }
    }
    if (upper == 'H') {
        state |= 0x08;
    } else if (upper == 'I') {
        state |= 0x80;
    } else if (upper == 'N') {
        state = kCtrlAStart;
    } else if (x >= '0' && x <= '7') {
        state = static_cast<uint8_t>((state & ~0x70) | (pc_ansi_colour(x - '0') << 4));
    }
    // Anything else is consumed without effect.
}

} // namespace

uint8_t code_to_attribute(unsigned char code) {
    static constexpr uint8_t kDigits[10] = {0x07, 0x0B, 0x0E, 0x05, 0x1F, 0x02, 0x8C, 0x09, 0x0A, 0x0D};
    if (code >= '0' && code <= '9') return kDigits[code - '0'];
    if (code >= 'A' && code <= 'F') return static_cast<uint8_t>(0x0A + (code - 'A'));
    if (code >= 'a' && code <= 'f') return static_cast<uint8_t>(0x0A + (code - 'a'));
    // Any other byte is an attribute of its own, unless it would draw
    // invisible text (foreground equal to background).
    if ((code & 0x0F) == ((code >> 4) & 0x07)) return 0x07;
    return code;
}

unsigned char nearest_colour_code(uint8_t attribute, const CharSet& colours) {
    for (uint8_t mask : {uint8_t{0xFF}, uint8_t{0x0F}, uint8_t{0x07}}) {
        for (unsigned char code = '0'; code <= '9'; ++code) {
            if (colours.has(code) && (code_to_attribute(code) & mask) == (attribute & mask)) return code;
        }
    }
    return '0';
}

int decode_colour_text(std::string_view bytes, char* text, char* codes, int capacity, bool ctrl_a,
                       const CharSet& colours, uint8_t& ctrl_a_state, bool& soft_end, int* consumed) {
    soft_end = false;
    size_t end = bytes.size();
    if (!ctrl_a && end > 0 && static_cast<unsigned char>(bytes[end - 1]) == kCtrlA) {
        soft_end = true;
        --end;
    }
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // In the Ctrl-A form a colour set on one line still holds on the next, so
    // the line starts in the code that the carried state stands for.  The
    // normal state is plain "0" text, also when "0" is not a code the caller
    // may choose: the nearest allowed code could be some other colour.
    unsigned char code =
        ctrl_a && ctrl_a_state != kCtrlAStart ? nearest_colour_code(ctrl_a_state, colours) : '0';
    int stored = 0;
    size_t i = 0;
    auto store = [&](unsigned char c) {
        text[stored] = static_cast<char>(c);
        codes[stored] = static_cast<char>(code);
        ++stored;
    };
    while (i < end && stored < capacity) {
        unsigned char b = at(i);
        if (b == kCtrlC && i + 1 < end && colours.has(at(i + 1))) {
            code = at(i + 1);
            i += 2;
        } else if (ctrl_a && b == kCtrlA && i + 1 < end) {
            unsigned char x = at(i + 1);
            i += 2;
            if (x == kCtrlA) {
                store(kCtrlA);
            } else {
                apply_ctrl_a(ctrl_a_state, x);
                code = nearest_colour_code(ctrl_a_state, colours);
            }
        } else if (b == kCtrlZ && i + 1 == end) {
            ++i;
        } else {
            store(b);
            ++i;
        }
    }
    // The soft-end mark belongs to the text that was read in full.
    if (i == end) i = bytes.size();
    if (consumed) *consumed = static_cast<int>(i);
    return stored;
}

int decode_colour_line(std::string_view bytes, Line& line, bool ctrl_a, const CharSet& colours,
                       uint8_t& ctrl_a_state) {
    line = new_line();
    bool soft_end = false;
    int consumed = 0;
    int stored = decode_colour_text(bytes, line.text.data(), line.colour.data(), kMaxLineLength, ctrl_a, colours,
                                    ctrl_a_state, soft_end, &consumed);
    line.length = static_cast<int16_t>(stored);
    line.hard_end = soft_end ? 0 : 1;
    return consumed;
}

int encode_colour_line(const Line& line, char* buffer, int size, bool ctrl_a) {
    if (!buffer || size <= 0) return 0;
    int length = std::clamp<int>(line.length, 0, static_cast<int>(line.text.size()));
    // The largest step below (one character in the Ctrl-A form) is 12 bytes
    // and the close 2: stopping at size-16 always leaves room for both and
    // the NUL.
    const int limit = size - 16;
    int n = 0;
    auto put = [&](char c) { buffer[n++] = c; };
    unsigned char previous = '0';
    for (int i = 0; i < length && n < limit; ++i) {
        unsigned char code = static_cast<unsigned char>(line.colour[static_cast<size_t>(i)]);
        if (code != previous) {
            if (!ctrl_a) {
                put(static_cast<char>(kCtrlC));
                put(static_cast<char>(code));
            } else {
                uint8_t a = code_to_attribute(code);
                put(static_cast<char>(kCtrlA));
                put('N');
                if (a & 0x80) {
                    put(static_cast<char>(kCtrlA));
                    put('I');
                }
                if (a & 0x08) {
                    put(static_cast<char>(kCtrlA));
                    put('H');
                }
                if ((a & 0x0F) != 0x07) {
                    put(static_cast<char>(kCtrlA));
                    put(kForegroundLetters[a & 0x07]);
                }
                if (a & 0x70) {
                    put(static_cast<char>(kCtrlA));
                    put(kPcAnsiDigits[(a >> 4) & 0x07]);
                }
            }
        }
        // In the Ctrl-A form a lone 0x01 would swallow the next character as
        // a code; doubled it reads back as the character it is.
        char c = line.text[static_cast<size_t>(i)];
        if (ctrl_a && c == static_cast<char>(kCtrlA)) put(c);
        put(c);
        previous = code;
    }
    if (ctrl_a && previous != '0' && n + 2 < size) {
        put(static_cast<char>(kCtrlA));
        put('N');
    }
    buffer[n] = 0;
    return n;
}
