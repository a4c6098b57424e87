// File names on their way into a text the caller or the sysop's console
// shows: code page 437, whatever the system spelled them in.
#include <gtest/gtest.h>

#include <string>

#include "link/cp437.h"

namespace {

// Well-formed UTF-8 is what gets converted: \xc3\x84 becomes the single byte \x8e, and a valid
// character outside the code page becomes one '?', however many bytes it took. Bytes that form no
// valid character, such as a lone \x82 or an overlong form, pass through unchanged.
TEST(Cp437FromPath, Utf8CharactersBecomeTheirBytesAndTheRestStays) {
    struct Case {
        const char* what;
        std::string path;
        std::string shown;
    } cases[] = {
        {"ASCII", "C:\\BBS\\NODE1\\MSGTMP", "C:\\BBS\\NODE1\\MSGTMP"},
        {"accented letters", "C:\\B\xc3\x84R\\caf\xc3\xa9", "C:\\B\x8eR\\caf\x82"},
        {"a box corner and a Greek letter", "\xe2\x95\x94\xce\xb1", "\xc9\xe0"},
        {"no such character in code page 437", "x\xe4\xb8\xadz\xf0\x9f\x98\x80", "x?z?"},
        {"code page 437 typed by a caller", "caf\x82.txt", "caf\x82.txt"},
        {"a broken character", "a\xc3z\xc3", "a\xc3z\xc3"},
        {"an overlong form", "\xe0\x81\x81", "\xe0\x81\x81"},
        {"half of a UTF-16 pair", "\xed\xa0\x80", "\xed\xa0\x80"},
        {"a control-range glyph is no control", "\xe2\x98\xba", "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_from_path(c.path), c.shown) << c.what;
}

// The same byte may take two forms. As a plain byte, 0x1b, 0x7f and 0x9b turn into '?' and NUL
// into a blank, since a terminal could act on them. In UTF-8 even 0x01 is a printable glyph.
TEST(Cp437Glyph, ControlsNeverReachAByteTerminal) {
    struct Case {
        unsigned char ch;
        bool utf8;
        std::string out;
    } cases[] = {
        {'A', false, "A"},       {0xb0, false, "\xb0"},       {0x00, false, " "},
        {0x1b, false, "?"},      {0x7f, false, "?"},          {0x9b, false, "?"},
        {0xcd, true, "\xe2\x95\x90"}, {0x01, true, "\xe2\x98\xba"}, {0x82, true, "\xc3\xa9"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_cp437_glyph(c.ch, c.utf8, out);
        EXPECT_EQ(out, c.out) << int(c.ch) << (c.utf8 ? " in UTF-8" : "");
    }
}

} // namespace
