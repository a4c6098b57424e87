// The numbered texts of the editor (0..148): built-in, overridable by the
// sysop's SCRIVLET.STR.  Texts 0..62 are the editor function names.
//
// Texts are shown as they stand: none of them is ever a printf format.  Code
// that puts a value next to a text does it with a literal format, or a named
// one of util/unnumbered_texts.h, and "%s"
// (format_text(buf, size, "%s %d", numbered_string(81), value)).
#pragma once

#include <array>
#include <memory>

// The texts the numbered strings hold no number for stand beside them.
#include "util/unnumbered_texts.h"

constexpr int kStringCount = 149;

// Where a program's numbered texts come from: the editor's built-in table
// with the sysop's overrides, or the DOS build's string file read from disk
// through its index.  A text stays valid until the next call.
class StringSource {
public:
    virtual ~StringSource() = default;
    // The text for a number; "" for a number the source does not hold.
    virtual const char* text(int number) = 0;
};
// The first number that SCRIVLET.STR may replace, and the last.
constexpr int kFirstOverridable = 63;
constexpr int kLastOverridable = 147;

// The built-in text for a number, whatever SCRIVLET.STR says; "" outside
// 0..148.  Key files name functions by these.
const char* builtin_string(int number);

// Writes the built-in texts 0..147 as a SCRIVLET.STR, one a line ending in
// CR LF, so that a sysop has every text at its line to change.  Loading the
// file back replaces nothing.  False when the file can't be written.
bool write_builtin_strings(const char* path);

// The editor's numbered texts: the built-in ones, each of 63..147 replaced
// where the sysop's SCRIVLET.STR says otherwise.
class StringTable final : public StringSource {
public:
    // The text for a number; "" for a number outside 0..148.  Numbers 0..147
    // give the sysop's override when SCRIVLET.STR holds one, else the
    // built-in text.  The text stays valid until the overrides are loaded
    // again or cleared.
    const char* text(int number) override;

    // Reads SCRIVLET.STR: its line i (from 0) replaces text i for i in
    // 63..147 where it differs from the built-in text.  Earlier overrides are
    // dropped first.  Nothing is reported.  Returns the number of texts now
    // replaced, or -1 when the file can't be opened (every built-in text then
    // stands).
    int load_overrides(const char* path);
    // Drops every override, so that each number gives its built-in text again.
    void clear_overrides();

private:
    // An empty pointer leaves the built-in text; an empty string is a real
    // override (the text shown empty).
    std::array<std::unique_ptr<char[]>, kStringCount> override_;
};

// The text for a number from a program's texts; the built-in text when
// there are none.
inline const char* numbered_string(StringSource* strings, int number) {
    return strings != nullptr ? strings->text(number) : builtin_string(number);
}
// The same lookup under its configuration name.
inline const char* string_by_number(StringSource* strings, int number) { return numbered_string(strings, number); }

int strings_load_overrides(StringTable& strings, const char* path);
void strings_clear_overrides(StringTable& strings);
