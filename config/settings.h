// One settings file (CONFIG/NAME.DEF) read into a record that the rest of the
// editor only reads.  Field names are the sysop's setting names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "util/modifiers.h"
#include "util/text.h"

// 256 one-byte flags indexed by character code.
struct CharSet {
    std::array<uint8_t, 256> member{};
    bool has(unsigned char c) const { return member[c] != 0; }
    void add(unsigned char c) { member[c] = 1; }
    void clear() { member.fill(0); }
};

struct Settings {
    int32_t BBSTAG;
    int32_t TAG;
    int32_t MONO;
    CharSet MCI;
    CharSet COLORS;
    std::array<int32_t, 11> LINES;
    int32_t KEYBOARD;
    int32_t CHATKEY;
    int32_t DOSKEY;
    char DIVIDER[512];
    char NOTAG[512];
    char NOPERSON[512];
    int32_t SETUP;
    int32_t RESULT;
    int32_t REPLY;
    int32_t WARNTIME;
    int32_t ABORTTIME;
    int32_t ESCTICKS;
    int32_t SCRIVLETMACROS;
    int32_t QUOTER;
    char PREFIX[64];
    int32_t PERSONALDICT;
    int32_t LOCAL;
    int32_t DIRECTVIDEO;
    int32_t SCROLL;
    int32_t COLORTITLE;
    int32_t BBS;
    char DICTDIR[512];
    int32_t CHATMODE;
    int32_t CURSOR;
    char INSDIR[512];
    int32_t TABSTOP;
    int32_t FOSSIL;
    int32_t COMPORT;
    int32_t ADDSL;
    int32_t MOUSE;
    int32_t BBSDISABLE;
    int32_t COLORFMT;
    int32_t SOFTCR;
    int32_t OPTLINES;
    int32_t BAUD;
    int32_t ctrl_a_input; // not read from the file: start-up copies COLORFMT
};

// Fills every field with its default.
void settings_reset(Settings& settings);

// Reads one settings file into the record without resetting it first.
// Returns -1 when the file can't be opened, else the number of problems
// (faulty LINES lines).  With report on, problems and unknown names are
// written to standard output for check mode.
int settings_read(const char* path, Settings& settings, bool report);

// The value kinds of a settings line, exposed for the readers of other files
// that share the notation.
// (Yes/no values are parse_yes_no of util/text.h.)
// Clears the set, then adds every item of the value: a character, or "#" and
// decimal digits (the code modulo 256), optionally followed by "-" and a
// second end; a range covers both ends in whichever order they are written.
// Blanks and commas between items are skipped.
void parse_char_set(std::string_view value, CharSet& set);
// L, R, C and A in either case add left Shift, right Shift, Ctrl and Alt.
int32_t parse_modifiers(std::string_view value);
