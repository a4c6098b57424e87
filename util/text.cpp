/*
 * Formats, copies, compares, trims and converts short 8-bit texts. Case folding and number reading
 * know ASCII alone, so the locale has no say in them. The comparisons fold one character at a time
 * through upper_ascii or lower_ascii and change neither text. append_hex_escaped writes the stored
 * form of a text, and hex_escape_at recognises one escape of it with the help of hex_digit_value.
 */
#include "util/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int format_text(char* buffer, int size, const char* format, ...) {
    if (!buffer || size <= 0) return 0;
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format is checked at every call site through the attribute above.
    int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
#pragma GCC diagnostic pop
    va_end(args);
    // A negative result is a formatting error; the buffer may hold part of the text, so it is
    // emptied.
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    // vsnprintf returns the length the whole text needed: 25 characters into size 10 leave 9.
    return n < size ? n : size - 1;
}

void copy_text(char* dest, std::string_view source, int size) {
    if (!dest || size <= 0) return;
    size_t n = source.size();
    // Stop at an embedded NUL, as a C text would.
    if (const void* nul = std::memchr(source.data(), 0, n)) n = static_cast<size_t>(static_cast<const char*>(nul) - source.data());
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    // memmove lets source lie inside dest, as when a text is shortened from its front.
    if (n > 0) std::memmove(dest, source.data(), n);
    dest[n] = 0;
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void upper_ascii_text(char* text) {
    for (; text && *text; ++text) *text = upper_ascii(*text);
}

std::string upper_ascii_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper_ascii(c);
    return out;
}

std::string lower_ascii_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower_ascii(c);
    return out;
}

bool same_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    }
    return true;
}

bool begins_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool ends_with(std::string_view text, std::string_view end) {
    // The size test must come first, or the unsigned subtraction would wrap.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

int centred_column(int visible, int width, Centring rule) {
    // Each half is rounded down by itself: 79 cells on 80 start in column 1 here and in column 0
    // by the other rule.
    if (rule == Centring::dos) return visible / 2 < width / 2 ? width / 2 - visible / 2 : 0;
    return visible < width - 1 ? (width - 1 - visible) / 2 : 0;
}

int compare_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII. The NUL takes part, which
        // puts "ab" before "abc".
        int x = static_cast<unsigned char>(upper_ascii(*a));
        int y = static_cast<unsigned char>(upper_ascii(*b));
        if (x != y || x == 0) return x - y;
    }
}

int compare_nocase_n(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        int x = static_cast<unsigned char>(upper_ascii(a[i]));
        int y = static_cast<unsigned char>(upper_ascii(b[i]));
        // Equal NULs end the comparison before n, so nothing past the end of both texts is read.
        if (x != y || x == 0) return x - y;
    }
    return 0;
}

int trim_blanks(char* text) {
    if (!text) return 0;
    size_t start = 0;
    while (text[start] == ' ' || text[start] == '\t') ++start;
    size_t length = std::strlen(text + start);
    // The extra byte moves the NUL along with the text.
    if (start > 0) std::memmove(text, text + start, length + 1);
    while (length > 0) {
        char c = text[length - 1];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        --length;
    }
    text[length] = 0;
    return static_cast<int>(length);
}

int32_t parse_int(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // The negative side reaches one further, so "-2147483648" is exact. value never exceeds this
    // before a step, so the next multiplication by 10 fits in 64 bits.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit; // saturate; keep consuming digits
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t parse_yes_no(std::string_view value) {
    if (value.empty()) return 0;
    char first = upper_ascii(value[0]);
    // The first character alone decides, so "07" is 0 although its number isn't.
    return first == 'T' || first == 'Y' || (first >= '1' && first <= '9') ? 1 : 0;
}

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void append_hex_escaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up are not taken for values below 32.
        auto byte = static_cast<unsigned char>(c);
        // LF becomes \x0A. The backslash becomes \x5C, so a value that itself contains "\x41"
        // isn't read back as an escape.
        if (byte < 32 || c == '\\') {
            out += '\\';
            out += 'x';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

int hex_escape_at(std::string_view text, size_t at) {
    // An escape needs four characters; testing at first keeps the subtraction from wrapping.
    if (at >= text.size() || text.size() - at < 4) return -1;
    if (text[at] != '\\' || text[at + 1] != 'x') return -1;
    const int high = hex_digit_value(text[at + 2]);
    const int low = hex_digit_value(text[at + 3]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}
