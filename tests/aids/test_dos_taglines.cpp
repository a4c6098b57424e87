// The DOS build's taglines under a saved message: which personal tagline a
// save takes, how it is written, and what switches either kind off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "aids/taglines_dos_menu.h"
#include "aids/taglines_dos_writer.h"
#include "support/temp_dir.h"
#include "util/text.h"

namespace {

class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(uint32_t value) : value_(value) {}
    uint32_t next() override { return value_; }

private:
    uint32_t value_;
};

TagRecord record_with(const std::string& defined, int mode, int rotation) {
    TagRecord r;
    for (int i = 0; i < 3; ++i)
        if (defined[static_cast<size_t>(i)] == 'x') format_text(r.taglines[i], 20, "tag %d", i + 1);
    r.mode = static_cast<uint8_t>(mode);
    r.rotation = static_cast<uint8_t>(rotation);
    return r;
}

TEST(DosTaglineChoice, ModesAndTheRotationByte) {
    struct Case {
        std::string defined; // 'x' for each tagline that holds text
        int mode;
        int rotation;
        uint32_t random;
        int chosen;
        int mode_after;
        int rotation_after;
    };
    const std::vector<Case> cases = {
        {"xxx", 0, 0, 0, 0, 0, 0},
        {"x-x", 2, 0, 0, 0, 2, 0}, // that tagline or none
        {"x-x", 3, 0, 0, 3, 3, 0},
        // Rotation steps past the last one used, over empty ones, wrapping.
        {"x-x", 4, 1, 0, 3, 4, 3},
        {"x-x", 4, 3, 0, 1, 4, 1},
        {"x-x", 4, 0, 0, 1, 4, 1},
        {"-x-", 4, 2, 0, 2, 4, 2},
        {"---", 4, 2, 0, 0, 4, 3},
        // A random pick among the defined ones is remembered.
        {"x-x", 5, 0, 1, 3, 5, 3},
        {"x-x", 5, 0, 2, 1, 5, 1},
        {"---", 5, 2, 0, 0, 5, 2},
        // None for this message, then the kept mode is back.
        {"xxx", 6, 4, 0, 0, 4, 4},
        {"xxx", 6, 9, 0, 0, 0, 9},
    };
    for (const Case& c : cases) {
        TagRecord r = record_with(c.defined, c.mode, c.rotation);
        FixedRandom random(c.random);
        EXPECT_EQ(dos_choose_tagline(r, random), c.chosen) << c.defined << " mode " << c.mode;
        EXPECT_EQ(r.mode, c.mode_after) << c.defined << " mode " << c.mode;
        EXPECT_EQ(r.rotation, c.rotation_after) << c.defined << " mode " << c.mode;
    }
}

TEST(DosTaglineMenu, RotationByteAfterAChange) {
    struct Case {
        std::string defined;
        int mode;
        uint32_t random;
        int rotation_after;
    };
    const std::vector<Case> cases = {
        {"xxx", 0, 0, 0},
        {"x-x", 2, 0, 2},
        {"-xx", 4, 0, 2}, // the lowest defined
        {"---", 4, 0, 1},
        {"x-x", 5, 2, 3}, // drawn 3
        {"xx-", 5, 2, 2}, // drawn 3, empty: the highest defined
        {"---", 5, 1, 1},
        {"xxx", 6, 0, 4}, // holds the mode to return to
    };
    for (const Case& c : cases) {
        TagRecord r = record_with(c.defined, c.mode, 4);
        FixedRandom random(c.random);
        dos_set_rotation(r, random);
        EXPECT_EQ(r.rotation, c.rotation_after) << c.defined << " mode " << c.mode;
    }
}

TEST(DosTaglineBytes, LineBreaksColoursAndMarks) {
    struct Case {
        std::string tagline;
        bool marks;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"Plain words", false, "Plain words\r\n"},
        // Two Enter presses: three lines, the mark after each break.
        {"one\rtwo\rthree", true, "\x04" "9one\r\n\x04" "9two\r\n\x04" "9three\r\n"},
        {"ends with a break\r", true, "\x04" "9ends with a break\r\n"},
        // Both colour markers become Ctrl-C; the backspace byte a BS;
        // other control bytes go.
        {"\x10" "1red\x03" "0 x\x0e\x01y", false, "\x03" "1red\x03" "0 x\by\r\n"},
        {"/c:Centred", false, "\x02" "Centred\r\n"},
        {"a /C:", false, "a /C:\r\n"},
        {"", false, ""},
        // Text that colour codes and backspaces bring back to column 1, or a
        // mark with nothing after it, still ends its line: the message must
        // not end mid-line.
        {"ab\x03" "1\x0e\x0e", false, "ab\x03" "1\b\b\r\n"},
        {"\n", true, "\x04" "9\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_personal_tagline_bytes(c.tagline, c.marks), c.bytes) << c.tagline;
}

TEST(DosTaglineTail, WhatSwitchesEachKindOff) {
    TempDir dir;
    dir.write("BBSMAIN.TAG", "Board line one\r\nBoard line two\r\n");
    dir.write("DIVIDE.TXT", "=== divider ===\r\nsecond line unused\r\n");
    dir.write("NOTAG.LST", "\"Private\"\r\n\r\n");
    dir.write("NOPERS.LST", "Sysop\r\n");
    Settings settings;
    settings_reset(settings);
    settings.BBS = 0; // no optional-line marks but where a case asks for them
    copy_text(settings.NOTAG, "NOTAG.LST", static_cast<int>(sizeof settings.NOTAG));
    copy_text(settings.NOPERSON, "NOPERS.LST", static_cast<int>(sizeof settings.NOPERSON));
    const std::string personal = "-----\r\nmine\r\n";
    const std::string board = "\r\nBoard line one\r\nBoard line two\r\n";
    struct Case {
        const char* what;
        void (*change)(DosTaglineChoice&, Settings&);
        std::string tail;
    };
    const std::vector<Case> cases = {
        {"both", [](DosTaglineChoice&, Settings&) {}, personal + board},
        {"anonymous", [](DosTaglineChoice& c, Settings&) { c.anonymous = true; }, ""},
        {"existed", [](DosTaglineChoice& c, Settings&) { c.message_existed = true; }, ""},
        {"tag file", [](DosTaglineChoice& c, Settings&) { c.board_tag_file = true; }, ""},
        {"declined", [](DosTaglineChoice& c, Settings&) { c.declined = true; }, board},
        {"TAG", [](DosTaglineChoice&, Settings& s) { s.TAG = 1; }, board},
        {"BBSTAG", [](DosTaglineChoice&, Settings& s) { s.BBSTAG = 1; }, personal},
        {"NOTAG in quotes", [](DosTaglineChoice& c, Settings&) { c.destination = "Private mail"; }, personal},
        {"NOPERSON", [](DosTaglineChoice& c, Settings&) { c.destination = "Sysop"; }, board},
        {"DISABLE.TAG", [](DosTaglineChoice& c, Settings&) { c.disable_file = true; }, ""},
        {"DISABLE.TAG, personal kept",
         [](DosTaglineChoice& c, Settings& s) {
             c.disable_file = true;
             s.BBSDISABLE = 1;
         },
         personal},
        {"flag, board kept",
         [](DosTaglineChoice& c, Settings& s) {
             c.caller_flags = 1;
             s.BBSDISABLE = 2;
         },
         board},
        {"divider file and marks",
         [](DosTaglineChoice&, Settings& s) {
             copy_text(s.DIVIDER, "DIVIDE.TXT", static_cast<int>(sizeof s.DIVIDER));
             s.BBS = 1;
         },
         "\x04" "9=== divider ===\r\n\x04" "9mine\r\n\r\n\x04" "8Board line one\r\n\x04" "7Board line two\r\n"},
    };
    for (const Case& c : cases) {
        Settings s = settings;
        DosTaglineChoice choice;
        choice.settings = &s;
        choice.program_dir = dir.path();
        choice.destination = "General";
        c.change(choice, s);
        TagRecord record = record_with("x--", 1, 0);
        copy_text(record.taglines[0], "mine", 10);
        FixedRandom random(0);
        EXPECT_EQ(dos_tagline_tail(choice, record, random), c.tail) << c.what;
    }
}

TEST(DosTaglineTail, QuestionAndBoardTagFileNames) {
    Settings settings;
    settings_reset(settings);
    DosTaglineChoice choice;
    choice.settings = &settings;
    const TagRecord with = record_with("--x", 0, 0);
    const TagRecord without = record_with("---", 3, 0);
    // Asked whenever the caller wants it and has a tagline, whatever the mode.
    EXPECT_TRUE(dos_asks_tagline(choice, true, with));
    EXPECT_FALSE(dos_asks_tagline(choice, false, with));
    EXPECT_FALSE(dos_asks_tagline(choice, true, without));
    choice.caller_flags = 1; // the board keeps this caller's taglines off
    EXPECT_FALSE(dos_asks_tagline(choice, true, with));
    choice.caller_flags = 0;
    choice.anonymous = true;
    EXPECT_FALSE(dos_asks_tagline(choice, true, with));

    for (const char* name : {"BBS.TAG", "bbsmain.tag", "/srv/node/BBS1.TAG"}) EXPECT_TRUE(dos_is_board_tag_file(name)) << name;
    for (const char* name : {"MSGTMP", "BBS.TXT", "MYBBS.TAG", "BBSTAG", "/srv/BBS/MSG.TAG"})
        EXPECT_FALSE(dos_is_board_tag_file(name)) << name;
}

} // namespace
