// Code page 437, the editor's character set, against Unicode: how a local
// terminal that speaks UTF-8 shows the editor's cells and what its typed
// characters are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The glyph of each byte as a PC shows it, the control range included
// (0x01 is a smiling face, 0x7F a house); 0x00 shows as a space.
extern const uint16_t kCp437Glyphs[256];

// The byte for a typed character: ASCII as itself, the characters of bytes
// 0x80-0xFF as their byte; -1 for anything else (the control-range glyphs
// are not typed as control characters).
int cp437_from_unicode(uint32_t code_point);

// Writes the UTF-8 form of a code point below 0x10000 (1 to 3 bytes) and
// returns its length.
int utf8_encode(uint16_t code_point, char* out);

// One cell's byte as a terminal is to get it: the UTF-8 form of its glyph
// when the terminal takes UTF-8; else the byte itself, except those a
// terminal would take as controls (C0, DEL and C1), which become "?" (NUL a
// blank): what a message holds must not steer the sysop's terminal.
void append_cp437_glyph(unsigned char ch, bool utf8, std::string& out);

// Code page 437 text in UTF-8: bytes below 0x80 (controls and escape
// sequences among them) as they are, every other byte as the UTF-8 form of
// its glyph.  At most three bytes out for each byte in.
constexpr int kUtf8MaxPerByte = 3;
// Encodes from `in` while the output still fits in `room` bytes; returns the
// bytes written and sets `used` to the bytes taken.
size_t utf8_from_cp437(const unsigned char* in, size_t length, size_t& used, unsigned char* out, size_t room);

// A file name for a text the caller or the sysop's console shows, which is
// code page 437.  The system gives names in UTF-8 (on Windows always, where
// they come from its UTF-16; elsewhere mostly): each UTF-8 character becomes
// its code page 437 byte, or "?" when it has none.  Bytes that are no UTF-8
// (a name a caller typed in code page 437) stay as they are.
std::string cp437_from_path(std::string_view path);

// UTF-8 typed by a caller, one byte at a time, turned into code page 437.
// A character may arrive split over several reads; what came of it is kept.
class Utf8Reader {
public:
    static constexpr int kNothing = -1;

    // Takes one byte.  Returns the code page 437 byte of a character it
    // completes, or kNothing.  `refused` counts characters given up here:
    // one that code page 437 has no form for, and bytes that are no UTF-8
    // (a stray continuation byte, an overlong form, a character broken off
    // by the next one, which is then read on its own).
    int take(unsigned char b, int& refused);
    // Inside a character.
    bool pending() const { return need_ > 0; }
    void reset() { need_ = 0; }

private:
    uint32_t code_ = 0;
    uint32_t least_ = 0; // the smallest code point of this length
    int need_ = 0;       // continuation bytes still to come
};

// What a caller's UTF-8 terminal types, turned into code page 437 in place
// (never more bytes out than in).  A NUL and the byte after it, a DOS-style
// key and its scan code, pass as they are; a NUL right after a CR is the
// other half of a telnet line end instead.
class Utf8Input {
public:
    // Returns the bytes kept; `refused` counts the characters given up.
    int decode(unsigned char* data, int count, int& refused);

private:
    Utf8Reader reader_;
    bool scan_code_next_ = false;
    bool after_cr_ = false;
};
