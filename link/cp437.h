// Code page 437, the editor's character set, against Unicode: how a local
// terminal that speaks UTF-8 shows the editor's cells and what its typed
// characters are.
#pragma once

#include <cstdint>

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
