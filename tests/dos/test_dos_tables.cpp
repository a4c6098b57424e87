// The DOS build's compiled settings (.SET) and key tables (.KBD): the DOS
// grammars, the stored bytes, when a table is stale, and loading with its
// fallbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "config/settings.h"
#include "dos/builtin_strings.h"
#include "dos/editor_config.h"
#include "dos/stamp.h"
#include "dos/tables.h"
#include "dos/recording_console.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets a file's modification time to a fixed moment plus some seconds.
void set_mtime(const std::string& path, int seconds_after) {
    // Both bases are static, so they are worked out once per run and two files stamped in the same
    // test can be compared by their offsets alone. Thirty days back keeps even the largest offset
    // used here, 86400 seconds, in the past, below the stamp a freshly written file gets.
    static const fs::file_time_type base = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    // Start on an even second of local time, so that the two-second
    // resolution splits the cases predictably.
    static const fs::file_time_type even = [] {
        // The remainder takes the sign of the count, so this works on either side of the clock's
        // epoch: 7 becomes 6, and -7, whose remainder is -1, becomes -6.
        auto since = std::chrono::duration_cast<std::chrono::seconds>(base.time_since_epoch());
        return fs::file_time_type(since - std::chrono::seconds(since.count() % 2));
    }();
    fs::last_write_time(path, even + std::chrono::seconds(seconds_after));
}

// GoogleTest builds a new fixture for each test, so each starts with an empty CONFIG directory and
// a console with nothing recorded. The order of the members matters: the initializer of tables
// uses dir, strings and console, so they have to be declared before it.
class DosTablesTest : public testing::Test {
protected:
    // This body runs after the members are built, so tables is given the path of CONFIG before the
    // directory exists.
    DosTablesTest() { fs::create_directory(dir.file("CONFIG")); }

    std::string config(const std::string& name, const std::string& text) { return dir.write("CONFIG/" + name, text); }
    std::string stored(const std::string& name) { return dir.read("CONFIG/" + name); }

    // Compiles one settings text and returns the stored record.
    DosSettings settings_from(const std::string& text, int* result = nullptr) {
        // Each call writes over T.DEF and T.SET, so a test can read stored("T.SET") afterwards to
        // check the raw bytes behind the returned record. The compile result is not asserted here;
        // it is handed out through result.
        config("T.DEF", text);
        int got = tables.compile_settings("T");
        if (result) *result = got;
        DosSettings settings{};
        dos_settings_defaults(settings);
        decode_settings(stored("T.SET"), settings);
        return settings;
    }

    TempDir dir;
    BuiltinStrings strings;
    RecordingConsole console;
    DosTables tables{dir.file("CONFIG"), strings, console};
};

// The size must not depend on the text: an empty one and one that fills several settings both give
// 336 bytes.
TEST_F(DosTablesTest, SetFileIsAlways336BytesAndStartsWithTheVersion) {
    for (const std::string text : {"", "COLORS: [0-9]\r\nPREFIX: [>>]\r\nDICTDIR: [C:\\BBS\\DICT]\r\n"}) {
        config("S.DEF", text);
        ASSERT_EQ(tables.compile_settings("S"), kCompiled);
        const std::string bytes = stored("S.SET");
        ASSERT_EQ(bytes.size(), 336u);
        // The version is a length byte, 4, and its four characters. The literal is split because a
        // hex escape takes in every hex digit that follows: unsplit, \x042 would be read as the
        // single character 0x42.
        EXPECT_EQ(bytes.substr(0, 5), std::string("\x04" "2.5A"));
    }
}

TEST_F(DosTablesTest, DefaultsLieAtTheirOffsets) {
    config("D.DEF", "");
    ASSERT_EQ(tables.compile_settings("D"), kCompiled);
    const std::string b = stored("D.SET");
    ASSERT_EQ(b.size(), 336u);
    EXPECT_EQ(b[9], 1);    // MOUSE
    EXPECT_EQ(b[12], 1);   // COLORTITLE
    EXPECT_EQ(b[154], 30); // ADDSL
    EXPECT_EQ(static_cast<unsigned char>(b[157]), 90); // WARNTIME
    // Where char is signed, a stored 180 reads as -76, hence the cast before comparing.
    EXPECT_EQ(static_cast<unsigned char>(b[159]), 180); // ABORTTIME
    // Each set is 32 bytes, one bit for each of the 256 characters, so the two together fill
    // offsets 17 to 80.
    EXPECT_EQ(b.substr(17, 64), std::string(64, '\0')); // both sets empty
}

TEST_F(DosTablesTest, ColorsRangeSetsItsBits) {
    config("C.DEF", "COLORS: [0-9]\r\n");
    ASSERT_EQ(tables.compile_settings("C"), kCompiled);
    const std::string b = stored("C.SET");
    // Character c has bit c % 8 of byte 17 + c / 8. '0' is 48, so '0' to '7' fill byte 23 (255),
    // and '8' and '9' are the two low bits of byte 24 (3). The rest of the set, up to offset 48,
    // must stay clear.
    EXPECT_EQ(static_cast<unsigned char>(b[23]), 255);
    EXPECT_EQ(static_cast<unsigned char>(b[24]), 3);
    EXPECT_EQ(b.substr(17, 6), std::string(6, '\0'));
    EXPECT_EQ(b.substr(25, 24), std::string(24, '\0'));
}

TEST_F(DosTablesTest, DosSettingsGrammar) {
    // One text holds all the cases, which also shows that a line with an unknown name or a bad
    // value does not stop the lines after it. Values out of range are not treated alike: PREFIX
    // with 11 characters is refused whole, DIVIDER is cut to 12, ESCTICKS stops at 32767, and
    // TABSTOP keeps 300 - 256 = 44.
    DosSettings s = settings_from(
        "TAG: [Yes]\r\n"               // only Y or 1 are on
        "BBSTAG: [y  ]\r\n"            // trailing blanks ignored
        "LOCAL: [1] ; a comment\r\n"
        "SCROLL: [Y;N]\r\n"            // the comment starts inside the brackets: "Y"
        "  CURSOR: [Y]\r\n"            // indented: an unknown name
        "mouse  : [0]\r\n"
        "COLORS: [9-0]\r\n"            // high-to-low adds nothing
        "COLORS: [a, #,#65-#66]\r\n"   // a blank is a member, "#" alone is 0, and it adds
        "MCI: [x]\r\n"
        "CHATKEY: [rA]\r\n"
        "DOSKEY: [Q]\r\n"
        "PREFIX: [12345678901]\r\n"
        "DIVIDER: [ABCDEFGHIJKLMNOP]\r\n"
        "ESCTICKS: [70000]\r\n"
        "TABSTOP: [300]\r\n"
        "MONO: [2]\r\n"
        "KEYBOARD: [2]\r\n"
        "COLORFMT: [1]\r\n");
    EXPECT_EQ(s.TAG, 0);
    EXPECT_EQ(s.BBSTAG, 1);
    EXPECT_EQ(s.LOCAL, 1);
    EXPECT_EQ(s.SCROLL, 1);
    EXPECT_EQ(s.CURSOR, 0);
    EXPECT_EQ(s.MOUSE, 0);
    // The members come from the second COLORS line: the comma only separates them, so it is not in
    // the set itself, and #65-#66 is a range given by character codes.
    for (unsigned char c : {'a', ' ', '\0', 'A', 'B'}) EXPECT_TRUE(s.in_set(s.COLORS, c)) << int(c);
    for (unsigned char c : {'0', '5', '9', 'C', ','}) EXPECT_FALSE(s.in_set(s.COLORS, c)) << int(c);
    EXPECT_TRUE(s.in_set(s.MCI, 'x'));
    EXPECT_EQ(s.CHATKEY, 9);   // R 1 + A 8
    EXPECT_EQ(s.DOSKEY, 255);  // nothing valid
    EXPECT_EQ(s.PREFIX.view(), "");
    EXPECT_EQ(s.DIVIDER.view(), "ABCDEFGHIJKL");
    EXPECT_EQ(s.ESCTICKS, 32767);
    EXPECT_EQ(s.TABSTOP, 44);  // the low 8 bits
    EXPECT_EQ(s.MONO, 0);
    EXPECT_EQ(s.KEYBOARD, 1);
    const std::string& out = console.output;
    // The name is quoted with its leading blanks, which are part of what made it unknown.
    EXPECT_NE(out.find("ERROR!  Unknown Setting \"  CURSOR\"\r\nIgnoring it.\r\n"), std::string::npos);
    EXPECT_NE(out.find("ERROR!  Unknown Setting \"COLORFMT\"\r\nIgnoring it.\r\n"), std::string::npos);
    EXPECT_NE(out.find("Error in parameter:\r\nQ is not a valid choice, ignoring.\r\n"), std::string::npos);
    EXPECT_NE(out.find("Prefix too long... 10 char max.\r\n"), std::string::npos);
    EXPECT_EQ(out.find("Handling"), std::string::npos); // only in the detailed report
}

// DRAFTS and DRAFTDAYS live in the little-endian word at offset 323, 0
// meaning the built-in default (no drafts, 30 days), and reach the editor's
// settings as the editor reads its own.
TEST_F(DosTablesTest, DraftSettingsLiveInTheWordAtOffset323) {
    // DRAFTS is bit 3 of the word and DRAFTDAYS the twelve bits above it: 7 days with drafts on is
    // 7 * 16 + 8 = 0x0078. Twelve bits hold at most 4095, so 70000 is stored as 4095, and a
    // negative count is stored as 0. An explicit 30 is stored as 0 too, since that already means
    // 30.
    const struct {
        const char* text;
        uint16_t word;
        int32_t drafts;
        int32_t days;
    } cases[] = {
        {"", 0x0000, 0, 30},
        {"DRAFTS: [Y]\r\n", 0x0008, 1, 30},
        {"DRAFTS: [Yes]\r\n", 0x0000, 0, 30}, // only Y or 1 are on
        {"DRAFTS: [1]\r\nDRAFTDAYS: [7]\r\n", 0x0078, 1, 7},
        {"DRAFTDAYS: [30]\r\n", 0x0000, 0, 30},
        {"DRAFTDAYS: [0]\r\n", 0x0000, 0, 30},
        {"DRAFTDAYS: [-4]\r\nDRAFTS: [y]\r\n", 0x0008, 1, 30},
        {"DRAFTDAYS: [4095]\r\n", 0xFFF0, 0, 4095},
        {"DRAFTDAYS: [70000]\r\nDRAFTS: [Y]\r\nDRAFTS: [N]\r\n", 0xFFF0, 0, 4095},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        config("X.DEF", c.text);
        ASSERT_EQ(tables.compile_settings("X"), kCompiled);
        const std::string b = stored("X.SET");
        ASSERT_EQ(b.size(), 336u);
        // The low byte comes first. Without the casts a byte such as 0xF0 could be widened as a
        // negative number and set all the higher bits of the result.
        EXPECT_EQ(static_cast<unsigned char>(b[323]) | static_cast<unsigned char>(b[324]) << 8, c.word);
        DosSettings dos{};
        ASSERT_TRUE(decode_settings(b, dos));
        // The record starts out zeroed, so the 30 days expected for a stored 0 have to be supplied
        // by dos_settings_to_editor.
        Settings editor{};
        dos_settings_to_editor(dos, editor);
        EXPECT_EQ(editor.DRAFTS, c.drafts);
        EXPECT_EQ(editor.DRAFTDAYS, c.days);
    }
    EXPECT_EQ(console.output.find("Unknown Setting"), std::string::npos);
}

// A text is stored as a length byte and its characters, and a later value overwrites only as many
// characters as it has. After XY the length is 2 but CDEF still follows in the file, while view()
// stops at the length.
TEST_F(DosTablesTest, ShorterTextKeepsTheLongerOnesTail) {
    DosSettings s = settings_from("NOTAG: [ABCDEF]\r\nNOTAG: [XY]\r\n");
    EXPECT_EQ(s.NOTAG.view(), "XY");
    const std::string b = stored("T.SET");
    EXPECT_EQ(b.substr(126, 7), std::string("\x02XYCDEF"));
}

TEST_F(DosTablesTest, FaultyLinesEndsCompilationAndKeepsTheOldTable) {
    config("L.DEF", "LINES: [1,2,3,4,5,6,7,8,9,10,11]\r\n");
    ASSERT_EQ(tables.compile_settings("L"), kCompiled);
    const std::string before = stored("L.SET");
    DosSettings s{};
    ASSERT_TRUE(decode_settings(before, s));
    EXPECT_EQ(s.LINES[10], 11);

    // The valid TAG line stands before the faulty one on purpose: if the table were written piece
    // by piece, its change would show up in the comparison with the old bytes.
    config("L.DEF", "TAG: [Y]\r\nLINES: [1,2,3]\r\n");
    EXPECT_EQ(tables.compile_settings("L"), kCompileFatal);
    EXPECT_NE(console.output.find("LINES setting requires 11 parameters exactly\r\n"), std::string::npos);
    EXPECT_EQ(stored("L.SET"), before);
}

TEST_F(DosTablesTest, DetailedReportEchoesEverySettingLine) {
    tables.set_detailed(true);
    config("E.DEF", "ESCTICKS: [ 50 ]\r\n");
    ASSERT_EQ(tables.compile_settings("E"), kCompiled);
    // The whole output is compared, so any extra line would fail the test. The parameter is echoed
    // as typed, with the blanks inside its brackets.
    EXPECT_EQ(console.output, "Loading Defaults...\r\nHandling \"ESCTICKS\" - Param [ 50 ]\r\n");
}

TEST_F(DosTablesTest, AnsiExtAndUtf8LiveInTheExtrasWord) {
    struct Case {
        const char* text;
        int32_t ansiext;
        int32_t utf8;
        uint16_t word; // offset 323, little-endian
    };
    // ANSIEXT is bit 0 and UTF8 the two bits above it, so UTF8 2 with ANSIEXT on is 2 * 2 + 1 = 5.
    // In "2 ask" the leading number counts and the rest is ignored.
    const std::vector<Case> cases = {
        {"", 0, 0, 0x0000},
        {"ANSIEXT: [Y]\r\n", 1, 0, 0x0001},
        {"ansiext: [1]\r\nANSIEXT: [n]\r\n", 0, 0, 0x0000}, // the last line counts
        {"ANSIEXT: [Yes]\r\n", 0, 0, 0x0000},                 // only Y or 1 are on
        {"UTF8: [1]\r\n", 0, 1, 0x0002},
        {"UTF8: [2]\r\nANSIEXT: [1]\r\n", 1, 2, 0x0005},
        {"UTF8: [2 ask]\r\n", 0, 2, 0x0004},
        {"UTF8: [3]\r\n", 0, 0, 0x0000},                       // no value the editor knows: off
        {"UTF8: [-1]\r\nANSIEXT: [Y]\r\n", 1, 0, 0x0001},
        {"UTF8: [2]\r\nUTF8: [0]\r\n", 0, 0, 0x0000},
    };
    for (const Case& c : cases) {
        const DosSettings s = settings_from(c.text);
        const std::string b = stored("T.SET");
        ASSERT_EQ(b.size(), 336u);
        EXPECT_EQ(static_cast<unsigned char>(b[323]) | static_cast<unsigned char>(b[324]) << 8, c.word) << c.text;
        Settings editor;
        dos_settings_to_editor(s, editor);
        EXPECT_EQ(editor.ANSIEXT, c.ansiext) << c.text;
        EXPECT_EQ(editor.UTF8, c.utf8) << c.text;
    }
    EXPECT_EQ(console.output.find("Unknown"), std::string::npos) << console.output;

    // Each setting keeps to its own bits, whatever the others hold.
    DosSettings s{};
    // All the bits above the two settings start out set and must survive each call. Mode 2 with
    // ANSIEXT gives 0xFFF8 + 4 + 1 = 0xFFFD; mode 1 then has to clear the old 4 before it sets 2,
    // giving 0xFFFB. The unknown mode 7 clears both mode bits.
    s.extras = 0xFFF8;
    s.set_ANSIEXT(true);
    s.set_UTF8(2);
    EXPECT_EQ(s.extras, 0xFFFD);
    s.set_UTF8(1);
    EXPECT_EQ(s.extras, 0xFFFB);
    s.set_ANSIEXT(false);
    s.set_UTF8(7);
    EXPECT_EQ(s.extras, 0xFFF8);
    // A stored 3 is no mode: off.
    s.extras = 0x0006;
    EXPECT_EQ(s.UTF8(), 0);
}

TEST_F(DosTablesTest, DetailedReportEchoesTheExtraSettings) {
    tables.set_detailed(true);
    config("X.DEF", "ANSIEXT: [Y]\r\nUTF8: [2]\r\n");
    ASSERT_EQ(tables.compile_settings("X"), kCompiled);
    EXPECT_EQ(console.output,
              "Loading Defaults...\r\nHandling \"ANSIEXT\" - Param [Y]\r\nHandling \"UTF8\" - Param [2]\r\n");
}

// The file is a 94-byte header followed by one record for each binding: the function code, the
// length of the sequence and its bytes. Here the records take 5 + 4 + 6 = 15 bytes, which makes
// 109.
TEST_F(DosTablesTest, KbdOfThreeBindingsIs109Bytes) {
    config("K.KEY",
           "DESCRIPTION: [Three keys]\r\nESCAPED_KEYS: [#27, #0]\r\nLOCALONLY: [Y]\r\nMINSL: [20]\r\n\r\n"
           ":Cursor Up:\r\n^[[A\r\n#0#72\r\n\r\n:Help:\r\n^[OP^a\r\n");
    ASSERT_EQ(tables.compile_keys("K"), kCompiled);
    const std::string b = stored("K.KBD");
    ASSERT_EQ(b.size(), 109u);
    std::string header(94, '\0');
    // The description is a length byte, 10, and its text. Replacing 11 bytes with 11 keeps the
    // header at 94, so the offsets set below stay right.
    header.replace(0, 11, "\x0aThree keys");
    header[81] = 2;
    header[82] = 27;
    header[83] = 0;
    header[87] = 1;
    header[88] = 20;
    // Offset 90 holds the number of bindings and offset 92 the total size of their records.
    header[90] = 3;
    header[92] = 15;
    EXPECT_EQ(b.substr(0, 94), header);
    // The length is given because the second sequence, #0#72, contains a zero byte at which a
    // plain literal would end.
    EXPECT_EQ(b.substr(94), std::string("\x03\x03\x1b[A" "\x03\x02\x00H" "\x2d\x04\x1bOP\x01", 15));

    DosKeyTable table;
    ASSERT_TRUE(decode_keys(b, table));
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.escaped_keys(), std::string("\x1b\x00", 2));
    ASSERT_EQ(table.bindings().size(), 3u);
    EXPECT_EQ(table.bindings()[2].function, 45);
}

// The grammar is checked with one file that mixes accepted and faulty lines: the faulty ones are
// reported by line number and skipped, and the compilation still succeeds with the four bindings
// that remain.
TEST_F(DosTablesTest, DosKeyGrammar) {
    tables.set_detailed(true);
    config("G.KEY",
           "# a comment with: a colon\r\n"
           "COLOUR: [blue]\r\n"
           "\r\n"
           ":none:\r\n#\r\n^?\r\n\r\n"          // code 0 by name; "#" alone is 0; ^? is 255
           ":Cursor Up:\r\n^U\r\n^U\r\n\r\n"     // bound twice, stored twice
           ":Curser Up:\r\n^D\r\n\r\n"          // unknown: its lines are skipped
           ":Cursor Top of Doc:\r\n^T\r\n\r\n"  // the Win32 spellings are not accepted
           "^X\r\n");                           // outside a heading: dropped
    ASSERT_EQ(tables.compile_keys("G"), kCompiled);
    DosKeyTable table;
    ASSERT_TRUE(decode_keys(stored("G.KBD"), table));
    const auto bindings = table.bindings();
    ASSERT_EQ(bindings.size(), 4u);
    EXPECT_EQ(bindings[0].function, 0);
    EXPECT_EQ(bindings[0].sequence, std::string(1, '\0'));
    EXPECT_EQ(bindings[1].sequence, "\xff");
    EXPECT_EQ(bindings[2].function, 3);
    EXPECT_EQ(bindings[3].sequence, "\x15");
    const std::string& out = console.output;
    EXPECT_NE(out.find("Error in key bindings file.\r\nUnknown configurable parameter \"COLOUR\"\r\nIgnoring...\r\n"),
              std::string::npos);
    EXPECT_NE(out.find("Error in Definition file.\r\nError on Line 12 Invalid descriptor :\r\n:Curser Up:\r\nIgnoring it.\r\n"),
              std::string::npos);
    EXPECT_NE(out.find("Error on Line 15 Invalid descriptor :\r\n:Cursor Top of Doc:\r\n"), std::string::npos);
    // The numbers count the bindings of the whole file, not of the heading: the two under "none"
    // were 1 and 2.
    EXPECT_NE(out.find("Handling : Cursor Up\r\n3...\r\n4...\r\n"), std::string::npos);
    // Four records with one-byte sequences take 4 * (2 + 1) = 12 bytes.
    EXPECT_NE(out.find("Saving bindings...\r\n  Total Bindings: 4\r\n  Size: 12\r\n"), std::string::npos);
}

// Function names come from the program's string file, so it can rename them.
class RenamedStrings final : public StringSource {
public:
    // Only number 45 is replaced, so the other headings keep their built-in names.
    const char* text(int number) override { return number == 45 ? "HILFE" : builtin_string(number); }
};

TEST_F(DosTablesTest, HeadingsNameFunctionsByTheStringFile) {
    RenamedStrings renamed;
    DosTables german(dir.file("CONFIG"), renamed, console);
    // "Hilfe" matches "HILFE" because letter case is ignored in headings. "Help" no longer names a
    // function once the string is replaced, so its ^Q must not appear and one binding is left.
    config("H.KEY", ":Hilfe:\r\n^O\r\n\r\n:Help:\r\n^Q\r\n");
    ASSERT_EQ(german.compile_keys("H"), kCompiled);
    DosKeyTable table;
    ASSERT_TRUE(decode_keys(stored("H.KBD"), table));
    ASSERT_EQ(table.bindings().size(), 1u);
    EXPECT_EQ(table.bindings()[0].function, 45);
    EXPECT_EQ(table.bindings()[0].sequence, "\x0f");
}

// The limits are 15 bytes for a sequence, 5 escaped keys and 1000 bindings. Each case goes one
// past its limit, and going past it ends the compilation instead of dropping the excess.
TEST_F(DosTablesTest, OverfullKeyFilesAreRefusedAndKeepTheOldTable) {
    config("F.KEY", ":Help:\r\n^O\r\n");
    ASSERT_EQ(tables.compile_keys("F"), kCompiled);
    const std::string before = stored("F.KBD");
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {":Help:\r\n0123456789ABCDEF\r\n", "Error! Definition too long on line 2\r\nUnder heading of Help\r\nProgram halted.\r\n"},
        {"ESCAPED_KEYS: [#27,#0,a,b,c,d]\r\n", "Error! Too many escaped keys on line 1\r\n"},
        {":Help:\r\n" + [] {
             std::string many;
             for (int n = 0; n < 1001; ++n) many += "#" + std::to_string(n % 256) + "#" + std::to_string(n / 256) + "\r\n";
             return many;
         }(),
         "Error! Too many key bindings on line 1002\r\n"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a message left from the one before can't satisfy the
        // search.
        console.output.clear();
        config("F.KEY", c.text);
        EXPECT_EQ(tables.compile_keys("F"), kCompileFatal);
        EXPECT_NE(console.output.find(c.message), std::string::npos) << console.output;
        EXPECT_EQ(stored("F.KBD"), before);
    }
    // Exactly 15 bytes and exactly 5 escaped keys fit.
    config("F.KEY", "ESCAPED_KEYS: [#27,#0,a,b,c]\r\n\r\n:Help:\r\n0123456789ABCDE\r\n");
    EXPECT_EQ(tables.compile_keys("F"), kCompiled);
}

TEST_F(DosTablesTest, TableThatCantBeWrittenLeavesNothingBehind) {
    // A directory where the table should go: the write fails as a whole.
    config("W.DEF", "TAG: [Y]\r\n");
    // The text itself is valid, so the result must be kWriteFailed and not kCompileFatal, and the
    // directory in the way must be left as it is.
    fs::create_directory(dir.file("CONFIG/W.SET"));
    EXPECT_EQ(tables.compile_settings("W"), kWriteFailed);
    EXPECT_TRUE(fs::is_directory(dir.file("CONFIG/W.SET")));
    const auto entries = std::distance(fs::directory_iterator(dir.file("CONFIG")), fs::directory_iterator());
    EXPECT_EQ(entries, 2); // W.DEF and W.SET: no temporary file left
}

// Each image breaks one thing in a good file of 94 + 3 + 5 = 102 bytes: a header one byte short,
// the record count, the first record's length (offset 95), its function code (offset 94), and the
// stored size of the records, which is really 8.
TEST_F(DosTablesTest, DamagedKbdImagesAreRejected) {
    config("OK.KEY", ":Help:\r\n^O\r\n^[OP\r\n");
    ASSERT_EQ(tables.compile_keys("OK"), kCompiled);
    const std::string good = stored("OK.KBD");
    DosKeyTable table;
    ASSERT_TRUE(decode_keys(good, table));
    std::string too_many = good;
    too_many[90] = 3; // three records claimed, two present
    std::string bad_length = good;
    bad_length[95] = 40;
    std::string bad_code = good;
    bad_code[94] = 63;
    std::string bad_size = good;
    bad_size[92] = 100;
    for (const std::string& bytes : {good.substr(0, 93), too_many, bad_length, bad_code, bad_size}) {
        EXPECT_FALSE(decode_keys(bytes, table));
        // The table held two bindings from the good image. A refused image must empty it, so that
        // a caller can't go on with the bindings of an earlier file.
        EXPECT_EQ(table.count, 0);
    }
    DosSettings settings{};
    EXPECT_FALSE(decode_settings(std::string(335, '\0'), settings));
}

// Only existence and modification times matter here, so both files are empty. Times are compared
// in steps of two seconds: offsets 0 and 1 fall in the same step, 2 in the next.
TEST_F(DosTablesTest, StaleRuleBothWays) {
    const std::string source = config("S.DEF", "");
    const std::string compiled = config("S.SET", "");
    struct Case {
        int source_seconds, compiled_seconds;
        bool stale;
    } cases[] = {
        {10, 0, true},    // the text is newer
        {0, 10, false},   // the table is newer
        {4, 4, false},    // the same moment
        {1, 0, false},    // within the stamp's two seconds
        {2, 0, true},     // the next two seconds
        {86400, 86398, true}, // a day later
    };
    for (const Case& c : cases) {
        set_mtime(source, c.source_seconds);
        set_mtime(compiled, c.compiled_seconds);
        EXPECT_EQ(is_stale(compiled.c_str(), source.c_str()), c.stale) << c.source_seconds << " " << c.compiled_seconds;
    }
    // A missing table counts as stale so that it gets compiled. Without a source there is nothing
    // to compile from, so the answer is no, whether or not the table exists.
    EXPECT_TRUE(is_stale(dir.file("CONFIG/NONE.SET").c_str(), source.c_str()));
    EXPECT_FALSE(is_stale(compiled.c_str(), dir.file("CONFIG/NONE.DEF").c_str()));
    EXPECT_FALSE(is_stale(dir.file("CONFIG/NONE.SET").c_str(), dir.file("CONFIG/NONE.DEF").c_str()));
}

// The year counts from 1980, so 2026 is 46, and the seconds are halved to fit five bits: 59
// becomes 29. A year before 1980 is held at 0 instead of going negative and spoiling the other
// fields.
TEST(DosStamp, PacksDateAndTime) {
    const DosStamp stamp = dos_stamp(LocalTime{2026, 12, 16, 13, 45, 59, 3});
    EXPECT_EQ(stamp.date, (46 << 9) | (12 << 5) | 16);
    EXPECT_EQ(stamp.time, (13 << 11) | (45 << 5) | 29);
    EXPECT_EQ(dos_stamp(LocalTime{1970, 1, 1, 0, 0, 0, 4}).date, (0 << 9) | (1 << 5) | 1);
}

TEST_F(DosTablesTest, LoadCompilesOnceThenReadsTheTable) {
    const std::string def = config("DEFAULT.DEF", "TAG: [Y]\r\n");
    set_mtime(def, 0);
    DosSettings settings{};
    // There is no DEFAULT.SET yet, so this load compiles it, under the upper-case name although
    // the request was in lower case.
    ASSERT_EQ(tables.load_settings("default", settings), 0);
    EXPECT_EQ(settings.TAG, 1);
    ASSERT_EQ(stored("DEFAULT.SET").size(), 336u);

    // A table newer than its text is used as it is, even when the text was
    // changed in between with an older stamp.
    set_mtime(dir.file("CONFIG/DEFAULT.SET"), 100);
    config("DEFAULT.DEF", "TAG: [N]\r\n");
    // This has to follow the rewrite, which gives the file the current time and would make it
    // newer than the table. At 50 against 100 the table still counts, so TAG stays 1.
    set_mtime(def, 50);
    ASSERT_EQ(tables.load_settings("DEFAULT", settings), 0);
    EXPECT_EQ(settings.TAG, 1);

    // Touching the text makes the next load compile it again.
    set_mtime(def, 200);
    ASSERT_EQ(tables.load_settings("DEFAULT", settings), 0);
    EXPECT_EQ(settings.TAG, 0);
    // -1 is what the console holds as long as nothing has ended the program.
    EXPECT_EQ(console.exit_code, -1);
}

// With neither text nor table there is nothing to compile, and the message names the .SET file.
// The return value is the same 1 that the console gets as exit code.
TEST_F(DosTablesTest, MissingSetEndsTheProgram) {
    DosSettings settings{};
    EXPECT_EQ(tables.load_settings("NOSUCH", settings), 1);
    EXPECT_EQ(console.exit_code, 1);
    EXPECT_EQ(console.output, dir.file("CONFIG/") + "NOSUCH.SET not found.\r\n");
}

TEST_F(DosTablesTest, DamagedSetIsCompiledAgainFromItsText) {
    config("DEFAULT.DEF", "TAG: [Y]\r\n");
    // The damaged table is made newer than its text, so its age gives no reason to compile. What
    // triggers it is that five bytes can't be decoded.
    set_mtime(config("DEFAULT.SET", "short"), 10);
    set_mtime(dir.file("CONFIG/DEFAULT.DEF"), 0);
    DosSettings settings{};
    ASSERT_EQ(tables.load_settings("DEFAULT", settings), 0);
    EXPECT_EQ(settings.TAG, 1);
}

TEST_F(DosTablesTest, MissingKeyFileFallsBackToDefault) {
    config("DEFAULT.KEY", ":Help:\r\n^O\r\n");
    // A separate console keeps this report, compared as a whole, apart from the fixture's console,
    // which is checked at the end for the exit code.
    RecordingConsole keyboard("x");
    DosTables with_keys(dir.file("CONFIG"), strings, keyboard);
    DosKeyTable table;
    ASSERT_EQ(with_keys.load_keys("FOO", table), 0);
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(keyboard.output, dir.file("CONFIG/") + "FOO.KBD not found.\r\n"
                                   "Please notify your sysop that the above file is missing.\r\n"
                                   "Attempting to use DEFAULT.KEY\r\n"
                                   "Press any key to continue.\r\n[PAUSE]\r\n");
    EXPECT_EQ(keyboard.exit_code, -1);

    // Both files have to go: a table without its text is not stale and would still be loaded. With
    // DEFAULT itself missing there is nothing left to fall back to, so the load fails and ends the
    // program.
    fs::remove(dir.file("CONFIG/DEFAULT.KEY"));
    fs::remove(dir.file("CONFIG/DEFAULT.KBD"));
    EXPECT_EQ(tables.load_keys("DEFAULT", table), 1);
    EXPECT_EQ(console.exit_code, 1);
}

TEST_F(DosTablesTest, FilesAreFoundInAnyLetterCase) {
    config("lower.def", "TAG: [Y]\r\n");
    DosSettings settings{};
    ASSERT_EQ(tables.load_settings("LOWER", settings), 0);
    EXPECT_EQ(settings.TAG, 1);
    // The text is found as lower.def, but the new table takes its name from the request, not from
    // the text's spelling.
    EXPECT_TRUE(fs::exists(dir.file("CONFIG/LOWER.SET")));
}

} // namespace
