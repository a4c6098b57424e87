/*
 * Converts between code page 437 bytes and Unicode in both directions around one glyph table.
 * Output looks a byte up in the table and encodes the result as UTF-8; input rebuilds a code point
 * from UTF-8 bytes and searches the table's upper half for it. Utf8Input puts a layer over
 * Utf8Reader that lets DOS-style key pairs go round the character decoder. Both classes carry
 * state from one call to the next, so the bytes of one stream must pass through the same object in
 * order.
 */
#include "link/cp437.h"

#include <cstring>

// Indexed by the byte. The entries from 0x80 up all lie above ASCII, so the two halves cannot be
// confused in a reverse search, and 16 bits hold each entry, which keeps the UTF-8 form within
// three bytes.
const uint16_t kCp437Glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The search starts at 0x80, so 0xE9 is found at byte 0x82, while 0x263A, which stands only at
// index 1, gives -1.
int cp437_from_unicode(uint32_t code_point) {
    if (code_point < 0x80) return static_cast<int>(code_point);
    for (int b = 0x80; b < 0x100; ++b)
        if (kCp437Glyphs[b] == code_point) return b;
    return -1;
}

// Stops before a character that does not fit, so the output never ends inside a UTF-8 sequence and
// the caller can go on from in + used. With room for 4 bytes, the input B0 B0 gives 3 bytes and
// used = 1. A caller that loops needs room for kUtf8MaxPerByte bytes, or used may stay 0 and the
// loop would not advance.
size_t utf8_from_cp437(const unsigned char* in, size_t length, size_t& used, unsigned char* out, size_t room) {
    size_t written = 0;
    used = 0;
    for (; used < length; ++used) {
        unsigned char b = in[used];
        // These bytes must not go through the table: ESC (0x1B) would turn into the arrow 0x2190
        // and break the escape sequences in the text.
        if (b < 0x80) {
            if (written + 1 > room) break;
            out[written++] = b;
            continue;
        }
        char bytes[kUtf8MaxPerByte];
        int n = utf8_encode(kCp437Glyphs[b], bytes);
        if (written + static_cast<size_t>(n) > room) break;
        std::memcpy(out + written, bytes, static_cast<size_t>(n));
        written += static_cast<size_t>(n);
    }
    return written;
}

void append_cp437_glyph(unsigned char ch, bool utf8, std::string& out) {
    if (utf8) {
        // Control bytes need no filter here, since the table turns them into glyphs: 0x1B goes out
        // as E2 86 90.
        char bytes[kUtf8MaxPerByte];
        out.append(bytes, static_cast<size_t>(utf8_encode(kCp437Glyphs[ch], bytes)));
    } else if (ch == 0) {
        out += ' ';
    } else if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) {
        out += '?';
    } else {
        out += static_cast<char>(ch);
    }
}

std::string cp437_from_path(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size();) {
        const auto lead = static_cast<unsigned char>(path[i]);
        const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
        uint32_t code = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        // A length of 1 makes this false, so ASCII and bytes that can't lead a character both end
        // in the branch below that copies one byte unchanged.
        bool whole = length > 1 && i + length <= path.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(path[i + k]);
            whole = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and UTF-16 halves are no characters either.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // Only the lead byte is copied and passed over, so the bytes after it are looked at
        // afresh: C3 41 stays C3 41. E0 80 80 decodes to 0, below the 0x800 that three bytes must
        // reach, and is kept as it is too.
        if (!whole || code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF)) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const int byte = cp437_from_unicode(code);
        out += byte >= 0x80 ? static_cast<char>(byte) : '?';
        i += length;
    }
    return out;
}

// Each continuation byte adds six bits to the code. C3 leaves 3 in code_ with one byte to come; A9
// then makes (3 << 6) | 0x29 = 0xE9, which returns 0x82.
int Utf8Reader::take(unsigned char b, int& refused) {
    if (need_ > 0) {
        if ((b & 0xC0) == 0x80) {
            code_ = (code_ << 6) | (b & 0x3F);
            if (--need_ > 0) return kNothing;
            // Overlong forms and UTF-16 halves are no characters.
            bool valid = code_ >= least_ && (code_ < 0xD800 || code_ > 0xDFFF);
            int byte = valid ? cp437_from_unicode(code_) : -1;
            // One test covers both failures, as -1 is below 0x80 too. A valid code here is at
            // least 0x80, so its byte is never an ASCII one.
            if (byte < 0x80) {
                ++refused;
                return kNothing;
            }
            return byte;
        }
        // Broken off: that character is lost, this byte starts afresh.
        need_ = 0;
        ++refused;
    }
    if (b < 0x80) return b;
    // C0 and C1 are left out because they could begin only overlong forms; they are refused at
    // once.
    if (b >= 0xC2 && b <= 0xDF) {
        need_ = 1;
        code_ = b & 0x1F;
        least_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need_ = 2;
        code_ = b & 0x0F;
        least_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need_ = 3;
        code_ = b & 0x07;
        least_ = 0x10000;
    } else {
        ++refused; // a continuation byte on its own, or no UTF-8 at all
    }
    return kNothing;
}

// Writing in place works because each byte read yields at most one byte, so kept never passes i.
// The flags are members so that a key pair or a CR and its NUL may be split between two calls.
int Utf8Input::decode(unsigned char* data, int count, int& refused) {
    constexpr unsigned char kNul = 0x00;
    constexpr unsigned char kCr = 0x0D;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char b = data[i];
        bool after_cr = after_cr_;
        after_cr_ = b == kCr;
        // Tested before the reader sees the byte, since a scan code such as 0x84 would be refused
        // there as a stray continuation byte.
        if (scan_code_next_) {
            scan_code_next_ = false;
            data[kept++] = b;
            continue;
        }
        if (b == kNul && !reader_.pending()) {
            // 00 48 passes as a pair, but in 0D 00 41 the NUL belongs to the CR, so 41 is read as
            // a character.
            scan_code_next_ = !after_cr;
            data[kept++] = b;
            continue;
        }
        int ch = reader_.take(b, refused);
        if (ch != Utf8Reader::kNothing) data[kept++] = static_cast<unsigned char>(ch);
    }
    return kept;
}

// Writes no terminating NUL, and out must have room for three bytes. 0x2591 splits into 2, 0x16
// and 0x11 and gives E2 96 91.
int utf8_encode(uint16_t code_point, char* out) {
    if (code_point < 0x80) {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
}
