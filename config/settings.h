// One settings file (CONFIG/NAME.DEF) read into a record that the rest of the
// editor only reads.  Field names are the sysop's setting names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/grammar.h"
#include "util/modifiers.h"
#include "util/text.h"

// 256 one-byte flags indexed by character code.
struct CharSet {
    std::array<uint8_t, 256> member{};
    bool has(unsigned char c) const { return member[c] != 0; }
    void add(unsigned char c) { member[c] = 1; }
    void clear() { member.fill(0); }
    bool operator==(const CharSet&) const = default;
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
    // The caller's terminal also takes insert and delete character and
    // line and erase character, which the renderer then uses to send fewer
    // bytes.  A caller's own choice (user defaults) goes first.
    int32_t ANSIEXT;
    // The caller's terminal speaks UTF-8: 0 no, 1 yes, 2 ask it at start-up
    // (kUtf8* below).  Any other value is no.
    int32_t UTF8;
    int32_t SPELLRANK;    // suggestions likeliest first, and a second round for long words
    // A caller's unsent message is kept as a draft in the user directory
    // when a run ends without saving against the caller's will, and offered
    // back at the caller's next start.
    int32_t DRAFTS;
    // Days a draft is kept: 1 to kDraftDaysMax (see settings_draft_days).
    int32_t DRAFTDAYS;
    int32_t ctrl_a_input; // not read from the file: start-up copies COLORFMT

    // Field by field, texts to their full size; two records that were reset
    // and then given the same values compare equal.
    bool operator==(const Settings&) const = default;
};

constexpr int32_t kUtf8Off = 0;
constexpr int32_t kUtf8On = 1;
constexpr int32_t kUtf8Detect = 2;

constexpr int32_t kDraftDaysDefault = 30;
// The most a DRAFTDAYS value can say, in either build: the DOS build keeps
// it in 12 bits.
constexpr int32_t kDraftDaysMax = 4095;
// A DRAFTDAYS value as the editor takes it: below 1 the default, above the
// most the most.
int32_t settings_draft_days(int32_t value);

// Fills every field with its default.
void settings_reset(Settings& settings);

// Reads one settings file into the record without resetting it first.
// Returns -1 when the file can't be opened, else the number of problems
// (faulty LINES lines).  With report on, problems and unknown names are
// written to standard output for check mode.
int settings_read(const char* path, Settings& settings, bool report);

// The value kinds of a settings line, exposed for the readers of other files
// that share the notation.  The DOS build reads the same notation with a few
// rules of its own; the grammar argument picks them.
// Yes/no: Win32 as parse_yes_no of util/text.h; DOS on only when the value,
// trailing blanks ignored, is "1", "Y" or "y".
int32_t parse_yes_no(std::string_view value, Grammar grammar);
// Adds every item of the value: a character, or "#" and decimal digits (the
// code modulo 256), optionally followed by "-" and a second end.
// Win32: the set is cleared first, blanks and commas between items are
// skipped, "#" without digits is "#" itself, and a range covers both ends in
// whichever order they are written.  DOS: the set is not cleared, only commas
// separate items (a blank is a member), "#" without digits is code 0, and a
// range written high-to-low adds nothing.
void parse_char_set(std::string_view value, CharSet& set, Grammar grammar = Grammar::Win32);
// Win32: L, R, C and A in either case add left Shift, right Shift, Ctrl and
// Alt (1, 2, 4, 8); other characters are ignored.
// DOS: the keyboard BIOS's order, R right Shift (1), L left Shift (2), C Ctrl
// (4), A Alt (8), in either case; every other character is appended to
// `rejected` (when given) so that the caller can report it.
int32_t parse_modifiers(std::string_view value, Grammar grammar = Grammar::Win32, std::string* rejected = nullptr);
// Reads the comma-separated numbers of a LINES value into slots 0 to 10 and
// tells whether there were exactly eleven (a comma that ends the value adds
// no piece).  Numbers before a fault stay stored; a twelfth piece lands in
// slot 10 and ends the reading.
bool parse_lines(std::string_view value, std::array<int32_t, 11>& lines);
