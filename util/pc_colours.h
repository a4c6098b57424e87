// The PC's text attributes (colour numbers with blue = 1, green = 2, red = 4;
// bright and blink bits) as an ANSI terminal takes them, for every screen the
// programs draw: the caller's, the local console, the installer's.
#pragma once

#include <cstdint>

// The ANSI colour digit of each PC colour number.  The two orders differ
// only in swapping blue and red, so the same table also turns an ANSI
// colour digit back into the PC number.
constexpr char kPcAnsiDigits[] = "04261537";

// The other order's number for colour 0..7 (either way round).
constexpr int pc_ansi_colour(int colour) { return kPcAnsiDigits[colour & 7] - '0'; }

// The most bytes attribute_sequence writes.
constexpr int kAttributeSequenceMax = 15;

// The attribute sequence for a PC attribute: ESC [0, ";1" when bright, ";5"
// when blinking, then the foreground and background in ANSI order, "m".
// Writes at most kAttributeSequenceMax bytes and returns the count.
int attribute_sequence(uint8_t attr, char* out);
