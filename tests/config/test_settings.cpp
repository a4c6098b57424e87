/*
 * Each test writes a small settings file into a temporary directory, has settings_read load it
 * into a Settings record, and checks the fields, the returned problem count or the printed
 * messages. The fixture's record starts from settings_reset, and a read changes only what its
 * lines name. Cases that share the record therefore reset or refill it first, or an earlier result
 * could pass for a later one. A last test without the fixture pins the values that settings_reset
 * itself gives.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/capture_stdout.h"
#include "support/temp_dir.h"

namespace {

// The cast keeps a byte above 127 from reaching the set as a negative char.
CharSet set_of(const std::string& members) {
    CharSet set;
    for (char c : members) set.add(static_cast<unsigned char>(c));
    return set;
}

// Both ends are included, so range_set(250, 255) adds six codes. The counter is an int because an
// unsigned char would wrap from 255 to 0 and the loop would never end.
CharSet range_set(int low, int high) {
    CharSet set;
    for (int c = low; c <= high; ++c) set.add(static_cast<unsigned char>(c));
    return set;
}

// The set's members in code order, readable in a failure message.
std::string members(const CharSet& set) {
    // A std::string carries its length, so a set holding code 0 still compares in full. A C string
    // would end at that first byte.
    std::string out;
    for (int c = 0; c < 256; ++c) {
        if (set.has(static_cast<unsigned char>(c))) out += static_cast<char>(c);
    }
    return out;
}

class SettingsFile : public ::testing::Test {
protected:
    // Reading never restores defaults, so a fresh record has to be set up before each test.
    void SetUp() override { settings_reset(settings); }

    // Reads the given file contents; returns the problem count.
    int read(const std::string& contents, bool report = false) {
        // The path returned by dir.write lives until the end of the whole expression, so the
        // pointer stays valid during the read.
        return settings_read(dir.write("TEST.DEF", contents).c_str(), settings, report);
    }

    // Reads with reporting on and returns what went to standard output.
    std::string read_reporting(const std::string& contents, int* problems, bool report = true) {
        // The capture has to exist before the read prints anything, and its text is taken while it
        // is still in scope.
        CaptureStdout capture;
        *problems = read(contents, report);
        return capture.text();
    }

    TempDir dir;
    Settings settings;
};

TEST_F(SettingsFile, LineFormsThatSetAValue) {
    // Case, blanks around the name and further words before the colon don't matter. The value
    // starts at the first bracket after the colon, and a missing closing bracket lets it run to
    // the end of the line. In the last form the 500 wins over the later [1].
    const char* lines[] = {
        "ESCTICKS: [500]",
        "escticks : [500]",
        "  EscTicks please: [500] ; fast links",
        "\tESCTICKS\t:[500",
        "ESCTICKS: x [500] y: [1]",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // Without the reset, a line that set nothing would still show the 500 of the line before
        // it.
        settings_reset(settings);
        EXPECT_EQ(read(std::string(line) + "\r\n"), 0);
        EXPECT_EQ(settings.ESCTICKS, 500);
    }
}

TEST_F(SettingsFile, LineFormsThatAreSkipped) {
    // A line needs a name, a colon and then a bracket, in that order, and must not start with # or
    // a semicolon. Anything else is passed over silently and isn't counted as a problem, even when
    // it holds a known name.
    const char* lines[] = {
        "ESCTICKS = 500",  "ESCTICKS [500]", "[500] ESCTICKS: 1", "#ESCTICKS: [500]",
        ";ESCTICKS: [500]", "ESCTICKS: 500",  "",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        settings_reset(settings);
        int problems = 0;
        EXPECT_EQ(read_reporting(std::string(line) + "\n", &problems), "");
        EXPECT_EQ(problems, 0);
        // 350 is the value settings_reset gives.
        EXPECT_EQ(settings.ESCTICKS, 350);
    }
}

TEST_F(SettingsFile, LongNamesAndValuesAreCut) {
    // A name is cut at 63 characters before it is looked up.
    EXPECT_EQ(read(std::string(63 - 8, ' ') + "ESCTICKS: [500]\n"), 0);
    // 55 blanks and the 8 letters of ESCTICKS make exactly 63, so leading blanks use up the limit
    // too.
    EXPECT_EQ(settings.ESCTICKS, 500);
    settings_reset(settings);
    // With one blank more the name is 64 long. Its final S is cut off, the rest matches no
    // setting, and the default stays.
    read(std::string(64 - 8, ' ') + "ESCTICKS: [500]\n");
    EXPECT_EQ(settings.ESCTICKS, 350);

    // Values stop at 399 characters, text fields at their own size.
    read("DIVIDER: [" + std::string(450, 'd') + "]\nPREFIX: [" + std::string(100, 'p') + "]\n");
    // The 450 d's run into the general limit of 399. The 100 p's are within that limit but exceed
    // what PREFIX holds.
    EXPECT_EQ(std::string(settings.DIVIDER), std::string(399, 'd'));
    EXPECT_EQ(std::string(settings.PREFIX), std::string(63, 'p'));

    // A line is cut at 511 characters: the "]" beyond that is lost, and the
    // rest of the long line does not come back as a line of its own.
    std::string name = "INSDIR: [";
    // The opening takes 9 characters, so 502 i's fill the line to 511 and TABSTOP starts just past
    // the cut. TABSTOP must keep its default of 5, while ESCTICKS on the next real line is read as
    // usual.
    read(name + std::string(511 - name.size(), 'i') + "TABSTOP: [9]\nESCTICKS: [7]\n");
    EXPECT_EQ(std::string(settings.INSDIR), std::string(399, 'i'));
    EXPECT_EQ(settings.TABSTOP, 5);
    EXPECT_EQ(settings.ESCTICKS, 7);
}

TEST_F(SettingsFile, ScalarValueKinds) {
    struct Case {
        const char* line;
        // A pointer to member lets one table check a different field in each row.
        int32_t Settings::*field;
        int32_t expected;
    };
    // A flag is judged from its first character on, so a leading blank turns yes into 0, while a
    // number skips leading blanks and ignores what follows its digits. Too large a number stops at
    // INT32_MAX. TABSTOP takes 1 to 40 and otherwise falls back to 5. DRAFTDAYS falls back to 30
    // below 1 but is held at 4095 above that. Key letters combine as bits, and unknown letters add
    // none.
    const Case cases[] = {
        {"BBSTAG: [yes]", &Settings::BBSTAG, 1},       {"BBSTAG: [True]", &Settings::BBSTAG, 1},
        {"BBSTAG: [7]", &Settings::BBSTAG, 1},         {"BBSTAG: [y]", &Settings::BBSTAG, 1},
        {"BBSTAG: [no]", &Settings::BBSTAG, 0},        {"BBSTAG: [0]", &Settings::BBSTAG, 0},
        {"BBSTAG: []", &Settings::BBSTAG, 0},          {"BBSTAG: [ yes]", &Settings::BBSTAG, 0},
        {"COLORTITLE: [False]", &Settings::COLORTITLE, 0},
        {"ESCTICKS: [ -42ms]", &Settings::ESCTICKS, -42}, {"ESCTICKS: [fast]", &Settings::ESCTICKS, 0},
        {"ADDSL: [99999999999]", &Settings::ADDSL, INT32_MAX},
        {"TABSTOP: [0]", &Settings::TABSTOP, 5},       {"TABSTOP: [41]", &Settings::TABSTOP, 5},
        {"TABSTOP: [40]", &Settings::TABSTOP, 40},     {"TABSTOP: [1]", &Settings::TABSTOP, 1},
        {"TABSTOP: [-3]", &Settings::TABSTOP, 5},
        {"COLORFMT: [sync]", &Settings::COLORFMT, 1},  {"COLORFMT: [1]", &Settings::COLORFMT, 1},
        {"COLORFMT: [Vantor]", &Settings::COLORFMT, 0}, {"COLORFMT: [yes]", &Settings::COLORFMT, 0},
        {"CHATKEY: [CA]", &Settings::CHATKEY, kModCtrl | kModAlt},
        {"DOSKEY: [l, r x]", &Settings::DOSKEY, kModLeftShift | kModRightShift},
        {"DOSKEY: [zz]", &Settings::DOSKEY, 0},
        {"ANSIEXT: [Yes]", &Settings::ANSIEXT, 1},     {"ansiext: [no]", &Settings::ANSIEXT, 0},
        {"UTF8: [2]", &Settings::UTF8, 2},             {"UTF8: [1 on]", &Settings::UTF8, 1},
        {"DRAFTS: [Yes]", &Settings::DRAFTS, 1},       {"drafts: [no]", &Settings::DRAFTS, 0},
        {"DRAFTDAYS: [7]", &Settings::DRAFTDAYS, 7},   {"DRAFTDAYS: [0]", &Settings::DRAFTDAYS, 30},
        {"DRAFTDAYS: [-3]", &Settings::DRAFTDAYS, 30}, {"DRAFTDAYS: [4096]", &Settings::DRAFTDAYS, 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        settings_reset(settings);
        // No number in the table is 123, so a skipped line is noticed. It also shows that the
        // fallbacks 5 and 30 are stored by the read and not left over from the reset.
        settings.*c.field = 123;
        EXPECT_EQ(read(std::string(c.line) + "\r\n"), 0);
        EXPECT_EQ(settings.*c.field, c.expected);
    }
}

TEST_F(SettingsFile, TextValuesAreKeptAsWritten) {
    // Blanks and backslashes inside the brackets belong to the text. NOTAG has no closing bracket
    // and ends at the line end, which isn't part of the value.
    read("PREFIX: [ > ]\nDICTDIR: [C:\\DICT\\]\nNOTAG: [no tag.txt\n");
    EXPECT_STREQ(settings.PREFIX, " > ");
    EXPECT_STREQ(settings.DICTDIR, "C:\\DICT\\");
    EXPECT_STREQ(settings.NOTAG, "no tag.txt");
    read("PREFIX: [>>\n");
    EXPECT_STREQ(settings.PREFIX, ">>");
}

TEST_F(SettingsFile, CharacterSets) {
    struct Case {
        const char* value;
        CharSet expected;
    };
    CharSet digits_and_hex = range_set('0', '9');
    for (int c = 'A'; c <= 'F'; ++c) digits_and_hex.add(static_cast<unsigned char>(c));
    // A range includes both ends and may be written in either order, and each end may be a
    // character or # with a decimal code. A # without digits, or a hyphen with nothing after it,
    // stands for itself. Commas and blanks between items only separate them. Codes wrap at 256:
    // 304 - 256 = 48, the code of 0. Since 256 divides 10^20, the twenty nines come out as 255.
    const Case cases[] = {
        {"0-9", range_set('0', '9')},
        {"9-0", range_set('0', '9')},
        {"#48-#57", range_set('0', '9')},
        {"#57-0", range_set('0', '9')},
        {"0-9,A-F", digits_and_hex},
        {"#", set_of("#")},
        {"#x", set_of("#x")},
        {"a-", set_of("a-")},
        {"a , b,,c", set_of("abc")},
        {"#304", set_of("0")},                      // 304 modulo 256
        {"#00000000000000000099", set_of("c")},     // any number of digits
        {"#99999999999999999999", range_set(255, 255)}, // (10^20 - 1) modulo 256
        {"#0-#2", range_set(0, 2)},
        {"#255-#250", range_set(250, 255)},
        {"\t", set_of("\t")},
        {"", CharSet{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        settings_reset(settings);
        // COLORS holds the ten digits after the reset, so the row without a value also shows that
        // such a line clears the set.
        read(std::string("MCI: [x]\nCOLORS: [") + c.value + "]\nMCI: [" + c.value + "]\n");
        EXPECT_EQ(members(settings.COLORS), members(c.expected));
        // A second line replaces the first set entirely.
        EXPECT_EQ(members(settings.MCI), members(c.expected));
    }
}

TEST_F(SettingsFile, LinesValues) {
    struct Case {
        const char* value;
        int problems;
        std::array<int32_t, 11> expected; // starting from all slots 77
    };
    // A comma after the eleventh value is accepted, and an empty place between commas gives 0. Too
    // few values fill the slots they reach and leave the others alone, but count as a problem.
    // With thirteen values the last slot ends up as 12.
    const Case cases[] = {
        {"1,2,3,4,5,6,7,8,9,10,11", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"1,2,3,4,5,6,7,8,9,10,11,", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {" 1, 2,,4,5,6,7,8,9,10,-1", 0, {1, 2, 0, 4, 5, 6, 7, 8, 9, 10, -1}},
        {"1,2,3,4,5,6,7,8,9,10", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 77}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},
        {"", 1, {77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77}},
        {"5", 1, {5, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // 77 marks the slots that the line didn't write.
        settings.LINES.fill(77);
        EXPECT_EQ(read(std::string("LINES: [") + c.value + "]\n"), c.problems);
        EXPECT_EQ(settings.LINES, c.expected);
    }
}

TEST_F(SettingsFile, ReportsNameProblemsWithLineNumbers) {
    int problems = -1;
    std::string out = read_reporting("; comment\n"
                                     "\n"
                                     "FOO: [1]\n"
                                     "LINES: [1,2,3,4,5,6,7,8,9,10]\r\n"
                                     "TABSTOP: [8]\n"
                                     "  Bar baz: [2]\n"
                                     "LINES: [,,,,,,,,,,,,]\n",
                                     &problems);
    // Four lines are reported, but only the two bad LINES lines are counted. An unknown name is
    // mentioned and ignored.
    EXPECT_EQ(problems, 2);
    EXPECT_EQ(out, "  line 3: unknown setting FOO (ignored)\r\n"
                   "  line 4: LINES setting requires 11 parameters exactly\r\n"
                   "  line 6: unknown setting Bar (ignored)\r\n"
                   "  line 7: LINES setting requires 11 parameters exactly\r\n");
    EXPECT_EQ(settings.TABSTOP, 8);

    // Without reporting the same file counts the same and writes nothing.
    EXPECT_EQ(read_reporting("FOO: [1]\nLINES: [1]\n", &problems, false), "");
    EXPECT_EQ(problems, 1);
}

TEST_F(SettingsFile, MissingFileLeavesRecordUntouched) {
    Settings before;
    // The odd fill pattern makes any write by a failed read visible, even one that only stores a
    // default.
    std::memset(static_cast<void*>(&before), 0x5A, sizeof before);
    std::memcpy(static_cast<void*>(&settings), &before, sizeof settings);
    EXPECT_EQ(settings_read(dir.file("NONE.DEF").c_str(), settings, true), -1);
    EXPECT_EQ(settings_read(dir.path().c_str(), settings, true), -1);
    EXPECT_EQ(settings_read("", settings, true), -1);
    // Comparing raw memory is valid here because the record was filled by a byte copy, padding
    // included.
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
}

TEST_F(SettingsFile, LaterLineReplacesEarlier) {
    // The second PREFIX is shorter than the first, so leftovers of the longer text would show.
    read("ESCTICKS: [100]\nPREFIX: [long prefix]\nESCTICKS: [200]\nPREFIX: [>]\n");
    EXPECT_EQ(settings.ESCTICKS, 200);
    EXPECT_STREQ(settings.PREFIX, ">");
}

TEST_F(SettingsFile, ReadingDoesNotReset) {
    settings.ESCTICKS = 1;
    read("TABSTOP: [9]\n");
    EXPECT_EQ(settings.ESCTICKS, 1);
}

TEST(SettingsDefaults, Reset) {
    Settings s;
    // Filling the record with garbage first exposes a field that settings_reset forgets to set.
    std::memset(static_cast<void*>(&s), 0x5A, sizeof s);
    settings_reset(s);
    EXPECT_EQ(s.MONO, 3);
    EXPECT_EQ(members(s.COLORS), "0123456789");
    EXPECT_EQ(members(s.MCI), "");
    EXPECT_EQ(s.LINES, (std::array<int32_t, 11>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}));
    EXPECT_STREQ(s.PREFIX, ">");
    EXPECT_STREQ(s.DIVIDER, "");
    EXPECT_STREQ(s.INSDIR, "");
    EXPECT_EQ(s.ESCTICKS, 350);
    EXPECT_EQ(s.TABSTOP, 5);
    EXPECT_EQ(s.ADDSL, 30);
    EXPECT_EQ(s.COLORTITLE, 1);
    EXPECT_EQ(s.SOFTCR, 1);
    EXPECT_EQ(s.OPTLINES, 1);
    EXPECT_EQ(s.SETUP, 2);
    EXPECT_EQ(s.RESULT, 2);
    EXPECT_EQ(s.REPLY, 1);
    EXPECT_EQ(s.QUOTER, 2);
    EXPECT_EQ(s.BBS, 1);
    // The OR of all these fields is 0 only if each one is 0. A failure doesn't tell which field
    // was wrong.
    EXPECT_EQ(s.BBSTAG | s.TAG | s.CHATKEY | s.DOSKEY | s.COLORFMT | s.MOUSE | s.BAUD | s.SPELLRANK | s.ctrl_a_input, 0);
    EXPECT_EQ(s.ANSIEXT, 0);
    EXPECT_EQ(s.UTF8, kUtf8Off);
    EXPECT_EQ(s.DRAFTS, 0);
    EXPECT_EQ(s.DRAFTDAYS, 30);
}

} // namespace
