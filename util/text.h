// Small text helpers shared by every room of the editor.  Texts are 8-bit,
// NUL-terminated and bounded by their buffers: every copy and print is cut to
// fit and always terminated, never rejected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Byte 3 starts a colour code in the editor's texts: CC "6" ... CC "0".  A
// literal of its own (and so a macro, to join the literals beside it), so
// that the code character after it is never read as more hex digits of the
// escape.
#define CC "\x03"

// Bounded printf: writes at most size-1 characters and always terminates;
// size 0 writes nothing.  Returns the number of characters written.  The
// format must be a literal: texts from files or callers go in as "%s".
int format_text(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Copies at most size-1 characters and always terminates; size 0 does nothing.
void copy_text(char* dest, std::string_view source, int size);

// Compares with only ASCII "a"-"z" folded to upper case; returns the
// difference of the first differing folded characters, 0 when equal.
int compare_nocase(const char* a, const char* b);
int compare_nocase_n(const char* a, const char* b, int n);
char upper_ascii(char c);
void upper_ascii_text(char* text);
// In the header: the spelling aids fold every letter of every candidate.
constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Whether two texts are the same with only ASCII letters folded.
bool same_nocase(std::string_view a, std::string_view b);

// Copies of a text with ASCII "a"-"z" upper-cased, or "A"-"Z" lower-cased.
std::string upper_ascii_copy(std::string_view text);
std::string lower_ascii_copy(std::string_view text);
// Whether the text begins (ends) with the other, letter case counting.
bool begins_with(std::string_view text, std::string_view start);
bool ends_with(std::string_view text, std::string_view end);

// Where a text of `visible` cells starts when it is centred on a row of
// `width` cells.  The editor puts it at (width - 1 - visible) / 2; the DOS
// build writes width / 2 - visible / 2 blanks in front of it (none when
// that is not above 0), so a 20-cell text on 80 columns starts in column 29
// in the editor and in column 30 in the DOS build.
enum class Centring : int { editor, dos };
int centred_column(int visible, int width, Centring rule);

// Removes leading blanks and tabs (shifting the text) and trailing blanks,
// tabs, CR and LF; returns the new length.
int trim_blanks(char* text);

// A yes/no value of the configuration files: 1 (on) when the first
// character, upper-cased, is "T", "Y" or "1" to "9", else 0.
int32_t parse_yes_no(std::string_view value);

// The usual decimal conversion: leading white space and a sign allowed,
// digits up to the first other character, 0 when there are none.  Values
// beyond the 32-bit range saturate instead of overflowing.
int32_t parse_int(std::string_view text);

// Stored text files keep one value a line: bytes below 32 and the backslash
// itself travel as "\xHH" (a backslash, "x" and two upper-case hexadecimal
// digits), every other byte as it stands, so that a line end or a colour
// code inside a value can't break the line structure.
void append_hex_escaped(std::string& out, std::string_view text);
// The value of one hexadecimal digit (either case), or -1.
int hex_digit_value(char c);
// The byte of the escape "\xHH" (either case of hex digit) that starts at
// text[at], or -1 when none starts there.
int hex_escape_at(std::string_view text, size_t at);
