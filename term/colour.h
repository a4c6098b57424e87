// Colour codes: in stored text byte 3 followed by one code character; inside
// the line store one code byte per character.  Also the Ctrl-A notation that
// some boards use instead.
#pragma once

#include <cstdint>
#include <string_view>

#include "config/settings.h"
#include "core/line_store.h"

// The PC text attribute (background << 4 | foreground) for a colour code.
uint8_t code_to_attribute(unsigned char code);

// The Ctrl-A state a message file starts in (light grey on black).
constexpr uint8_t kCtrlAStart = 0x07;

// The first of "0".."9" allowed by `colours` whose attribute equals the
// given one; else the first matching in foreground and brightness; else the
// first matching in foreground alone; else "0".
unsigned char nearest_colour_code(uint8_t attribute, const CharSet& colours);

// Decodes one line of stored text into characters and their colour codes,
// with no limit but `capacity`.  Byte 3 and a code that `colours` allows
// changes the colour; with ctrl_a on, Ctrl-A pairs act on ctrl_a_state (which
// the caller carries from one line of a file to the next) and the colour
// follows it, starting from the colour that the carried state stands for.
// With ctrl_a off a final 0x01 marks a soft line end (soft_end is set and the
// byte is not a character).  A final Ctrl-Z is dropped.  Any byte that starts
// no code is a character.  Returns the characters stored; *consumed (when
// given) receives the input bytes used, dropped end marks included.
int decode_colour_text(std::string_view bytes, char* text, char* codes, int capacity, bool ctrl_a,
                       const CharSet& colours, uint8_t& ctrl_a_state, bool& soft_end, int* consumed = nullptr);

// Fills `line` afresh (hard end set, cleared for a soft end) from one line of
// stored text, keeping at most 160 characters; returns the input bytes used.
int decode_colour_line(std::string_view bytes, Line& line, bool ctrl_a, const CharSet& colours,
                       uint8_t& ctrl_a_state);

// Writes the line's characters with their colour codes (byte 3 form, or the
// Ctrl-A form closed by Ctrl-A N, where a 0x01 character is written doubled),
// NUL-terminated, stopping once size-16 bytes are used.  Returns the bytes
// written without the NUL; size 0 or less writes nothing.  A buffer of
// kEncodedLineMax bytes never cuts a line.
int encode_colour_line(const Line& line, char* buffer, int size, bool ctrl_a);

// Every character in the Ctrl-A form costs at most 12 bytes, the close 2.
constexpr int kEncodedLineMax = kMaxLineLength * 12 + 2 + 16 + 1;
