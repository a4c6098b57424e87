// Numbered strings, SCRIVLET.STR overrides, the key-name table and local
// macros.
#include <gtest/gtest.h>

#include <string>

#include "config/keynames.h"
#include "config/macros.h"
#include "config/strings.h"
#include "support/temp_dir.h"

namespace {

// Lines 0..n-1 of a string file that repeats every built-in text.
std::string builtin_lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::string(builtin_string(i)) + "\r\n";
    return text;
}

class StringsTest : public ::testing::Test {
protected:
    StringTable strings;
    TempDir dir;
};

TEST_F(StringsTest, BuiltinTextsAreExactBytes) {
    // The colour codes in the table are split into adjacent literals because a \x escape takes in
    // every hex digit that follows. Written in one piece, \x03 and the 2 after it would become a
    // single escape.
    struct Case {
        int number;
        std::string bytes;
    } cases[] = {
        {0, "NONE"},
        {45, "HELP"},
        {62, "SAVE AS"},
        {109, "Could not open"},
        {131, "Need a filename to start up!"},
        {133, "WARNING: No User Information; Set ="},
        {136, "\x03" "2Reply \x03" "3: \x03" "1"},
        {137, "Requested"},
        {138, "Not needed"},
        {139, "If you want to"},
        {77, "\x03" "1This number will affect how long Scrivlet waits before it \"times out\"'"},
        {143, "\x03" "2Erase Tagline: \x03" "11\x03" "2, \x03" "12\x03" "2, \x03" "13\x03" "2, or \x03" "1A\x03"
              "2bort > \x03" "1"},
        {147, "70"},
        {148, ""},
        {-1, ""},
        {149, ""},
    };
    // Valid numbers run from 0 to 148. The rows for -1 and 149 lie just outside and must give an
    // empty text.
    for (const Case& c : cases) EXPECT_EQ(string_by_number(&strings, c.number), c.bytes) << c.number;
    EXPECT_EQ(kStringCount, 149);
    for (int i = 0; i < kStringCount - 1; ++i) {
        if (i != 86) {  // 86 and 148 are the empty texts
            EXPECT_NE(builtin_string(i)[0], '\0') << i;
        }
    }
}

TEST_F(StringsTest, MissingFileLeavesBuiltins) {
    // -1 means the file could not be read. A file that was read but changes nothing gives 0
    // instead.
    EXPECT_EQ(strings_load_overrides(strings, dir.file("SCRIVLET.STR").c_str()), -1);
    EXPECT_STREQ(numbered_string(&strings, 63), "Lines of message header");
}

TEST_F(StringsTest, ShortFileReplacesOnlyDifferingLines) {
    // The first 63 lines only move the position on, so that the next line appended is number 63.
    std::string text = builtin_lines(63);
    text += "Header lines\r\n";  // 63 differs
    text += "\n";                // 64 becomes empty
    text += std::string(builtin_string(65)) + "\n";  // 65 equal: stays built in
    text += "%s%n%d 100%\n";     // 66: shown as written, never a format
    text += "\x03" "6Tail without newline";  // 67
    std::string path = dir.write("SCRIVLET.STR", text);

    EXPECT_EQ(strings_load_overrides(strings, path.c_str()), 4);
    EXPECT_STREQ(numbered_string(&strings, 63), "Header lines");
    EXPECT_STREQ(numbered_string(&strings, 64), "");
    // This compares addresses, not letters: an equal line must hand out the built-in text itself
    // and not a stored copy.
    EXPECT_EQ(numbered_string(&strings, 65), builtin_string(65));
    EXPECT_STREQ(numbered_string(&strings, 66), "%s%n%d 100%");
    EXPECT_STREQ(numbered_string(&strings, 67), "\x03" "6Tail without newline");
    EXPECT_STREQ(numbered_string(&strings, 70), "Don't use any Tagline");
}

TEST_F(StringsTest, FunctionNamesAndLinesPast147AreIgnored) {
    std::string text;
    for (int i = 0; i < 160; ++i) text += "line " + std::to_string(i) + "\n";
    std::string path = dir.write("SCRIVLET.STR", text);

    // 160 lines are offered and every one differs, yet only 63 to 147 are taken, which makes 85.
    EXPECT_EQ(strings_load_overrides(strings, path.c_str()), 147 - 63 + 1);
    EXPECT_STREQ(numbered_string(&strings, 45), "HELP");
    EXPECT_STREQ(numbered_string(&strings, 62), "SAVE AS");
    EXPECT_STREQ(numbered_string(&strings, 63), "line 63");
    EXPECT_STREQ(numbered_string(&strings, 147), "line 147");
    EXPECT_STREQ(numbered_string(&strings, 148), "");
    EXPECT_STREQ(numbered_string(&strings, 149), "");
}

TEST_F(StringsTest, LongLineIsCutAndNextLineKeepsItsNumber) {
    // Of the 600 x's, 511 are kept and 89 are dropped. If those 89 came back as a line, "second"
    // would move from 64 to 65.
    std::string text = builtin_lines(63) + std::string(600, 'x') + "\n" + "second\n";
    std::string path = dir.write("SCRIVLET.STR", text);
    strings_load_overrides(strings, path.c_str());
    EXPECT_EQ(std::string(numbered_string(&strings, 63)), std::string(511, 'x'));
    EXPECT_STREQ(numbered_string(&strings, 64), "second");
}

TEST_F(StringsTest, ReloadingDropsEarlierOverrides) {
    std::string path = dir.write("SCRIVLET.STR", builtin_lines(63) + "changed\n");
    strings_load_overrides(strings, path.c_str());
    EXPECT_STREQ(numbered_string(&strings, 63), "changed");
    // A failed load also clears the overrides of the load before it, so the table never mixes two
    // files.
    EXPECT_EQ(strings_load_overrides(strings, dir.file("NONE.STR").c_str()), -1);
    EXPECT_EQ(numbered_string(&strings, 63), builtin_string(63));
}

class KeyNamesTest : public ::testing::Test {
protected:
    KeyNames names;
    TempDir dir;
};

TEST_F(KeyNamesTest, BuiltinTable) {
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {0, ""},     {1, "^A"},     {3, "^F"},   {4, "^IN"},  {15, "$TB"}, {16, "Q"},   {25, "P"},
        {30, "A"},   {38, "L"},     {44, "Z"},   {50, "M"},   {59, "F1"},  {68, "F0"},  {71, "HOM"},
        {72, "UP"},  {73, "PU"},    {74, ""},    {75, "LF"},  {77, "RT"},  {83, "DEL"}, {84, "$F1"},
        {93, "$F0"}, {94, "^F1"},   {103, "^F0"}, {104, "!F1"}, {113, "!F0"}, {114, ""}, {115, "^LF"},
        {119, "^HO"}, {120, "1"},   {129, "0"},  {130, "-"},  {131, "="},  {132, "^PU"}, {133, ""},
        {255, ""},   {256, ""},     {-1, ""},
    };
    // Codes without a key, such as 74 and 114, give an empty name, and so do -1 and 256 just
    // outside the table.
    for (const Case& c : cases) EXPECT_STREQ(key_name(names, c.code), c.name) << c.code;
}

TEST_F(KeyNamesTest, FileOf768BytesOrMoreReplacesTable) {
    // The file holds 256 names of three bytes each, 768 in all, and the name for a code starts at
    // three times that code. Code 72 is therefore at offset 216.
    std::string table(768, '\0');
    table.replace(3 * 72, 3, "ab ");      // blanks are left out
    // The explicit length is needed because the 0 byte in the middle would otherwise end the
    // literal after Z.
    table.replace(3 * 255, 3, std::string("Z\0Y", 3));  // so are 0 bytes
    // The 32 extra bytes make the file 800 long, and what follows the table is ignored.
    std::string path = dir.write("SCRIVLET.KEY", table + std::string(32, 'x'));

    EXPECT_EQ(keynames_load(names, path.c_str()), 0);
    EXPECT_STREQ(key_name(names, 72), "ab");
    EXPECT_STREQ(key_name(names, 255), "ZY");
    EXPECT_STREQ(key_name(names, 59), "");  // the built-in name is gone
}

TEST_F(KeyNamesTest, ShortOrMissingFileLeavesBuiltinTable) {
    // One byte short of a full table is refused as a whole, so no name is replaced even though
    // most of them could be read.
    std::string path = dir.write("SCRIVLET.KEY", std::string(767, 'x'));
    EXPECT_EQ(keynames_load(names, path.c_str()), -1);
    EXPECT_STREQ(key_name(names, 72), "UP");
    EXPECT_EQ(keynames_load(names, dir.file("MISSING.KEY").c_str()), -1);
    EXPECT_STREQ(key_name(names, 68), "F0");
}

TEST_F(KeyNamesTest, WrittenTableLoadsBackTheSame) {
    const std::string path = dir.file("SCRIVLET.KEY");
    ASSERT_TRUE(names.write(path.c_str()));
    EXPECT_EQ(dir.read("SCRIVLET.KEY").size(), 768u);
    // F1 fills two of its three bytes and the third is written as 0, which the loader leaves out
    // again.
    EXPECT_EQ(dir.read("SCRIVLET.KEY").substr(3 * 59, 3), std::string("F1\0", 3));
    KeyNames loaded;
    ASSERT_EQ(keynames_load(loaded, path.c_str()), 0);
    for (int code = 0; code < kKeyNameCodes; ++code) EXPECT_STREQ(loaded.name(code), names.name(code)) << code;
}

class MacrosTest : public ::testing::Test {
protected:
    // Each call adds to the macros already loaded and then looks the name up. The result is null
    // if no macro of that name was kept, and otherwise points into the fixture's own table.
    const LocalMacro* load_one(const std::string& text, const char* name) {
        std::string path = dir.write("MACROS.LCL", text);
        macros_load(macros, names, path.c_str());
        return macro_by_name(macros, name);
    }
    KeyNames names;
    Macros macros;
    TempDir dir;
};

TEST_F(MacrosTest, BodiesByKind) {
    // The mark after the key name picks the kind: a colon for keystrokes, a quote for literal
    // text, a semicolon for a batch. In the first two kinds a line ends in \r and a leading ~ is
    // dropped, which lets a body line start with a colon. In keystrokes a ~ at the end also joins
    // the next line. So "~" gives \r, while "~~" gives nothing. A batch keeps each ~ and ends its
    // lines in \r\n.
    struct Case {
        const char* file;
        const char* name;
        int32_t kind;
        std::string text;
    } cases[] = {
        {"F1:\nHello~\nWorld\n:F1\n", "F1", kMacroKeystrokes, "HelloWorld\r"},
        {"^D\"\r\nDear sir,\r\n~:not a close\r\n\r\n\"^D\r\n", "^D", kMacroLiteral, "Dear sir,\r:not a close\r\r"},
        {"!F0;\ndir *.txt ~\n~echo x\n;!F0\n", "!F0", kMacroBatch, "dir *.txt ~\r\n~echo x\r\n"},
        {"^A:\n;^A\n", "^A", kMacroKeystrokes, ""},
        {"free text first\nXX:\nignored\nUP:\n~\n~~\n:UP\n", "UP", kMacroKeystrokes, "\r"},
    };
    for (const Case& c : cases) {
        // Loading appends, so each case has to start from an empty table.
        macros.clear();
        const LocalMacro* macro = load_one(c.file, c.name);
        ASSERT_NE(macro, nullptr) << c.name;
        EXPECT_EQ(macro->kind, c.kind) << c.name;
        EXPECT_EQ(macro->text, c.text) << c.name;
        EXPECT_EQ(macro->length(), static_cast<int32_t>(c.text.size()));
    }
}

TEST_F(MacrosTest, UnknownHeadersUnclosedMacrosAndCase) {
    // "XX:" names no key, so its body lines are free text; "f1:" is not "F1".
    EXPECT_EQ(load_one("XX:\nF2\n:XX\nf1:\nx\n:f1\nF3:\nnever closed\n", "XX"), nullptr);
    EXPECT_EQ(macro_by_name(macros, "f1"), nullptr);
    EXPECT_EQ(macro_by_name(macros, "F3"), nullptr);
    // Zero also shows that the unclosed F3 left no half-built record behind.
    EXPECT_EQ(macro_count(macros), 0);
    EXPECT_EQ(macros_load(macros, names, dir.file("NONE.LCL").c_str()), -1);
}

TEST_F(MacrosTest, FirstOfTwoNamesakesWinsAndRecordsStayPut) {
    std::string text = "F5:\nfirst\n:F5\nF5:\nsecond\n:F5\n";
    const LocalMacro* first = load_one(text, "F5");
    ASSERT_NE(first, nullptr);
    // Two F5 records and 200 of F6 make 202. The many loads force the storage to grow while the
    // test still holds a pointer to the first record.
    for (int i = 0; i < 200; ++i) load_one("F6:\nx\n:F6\n", "F6");
    EXPECT_EQ(macro_count(macros), 202);
    // The same address must come back, so records may not move as more are added. Storage that
    // relocates its elements when it grows would leave callers with dangling pointers.
    EXPECT_EQ(macro_by_name(macros, "F5"), first);
    EXPECT_EQ(first->text, "first\r");
}

TEST_F(MacrosTest, NamesFollowTheLoadedKeyNameTable) {
    std::string table(768, '\0');
    table.replace(3 * 59, 3, "MY1");
    std::string path = dir.write("SCRIVLET.KEY", table);
    // Macro headers are matched against the key names while the macro file is read, so the key
    // table has to be loaded first.
    ASSERT_EQ(keynames_load(names, path.c_str()), 0);
    EXPECT_NE(load_one("MY1:\nx\n:MY1\n", "MY1"), nullptr);
    // The replacement table names only code 59, now MY1, so F1 no longer opens a macro.
    EXPECT_EQ(load_one("F1:\nx\n:F1\n", "F1"), nullptr);
    EXPECT_NE(load_one("^F;\nx\n;^F\n", "^F"), nullptr);  // the board's macro names always open
}

}  // namespace
