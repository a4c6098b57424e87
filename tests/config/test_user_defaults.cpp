/*
 * The per-user defaults are checked in both directions: the exact bytes that user_defaults_write
 * puts into a numbered INI file, and the values that user_defaults_read takes from files written
 * by hand. Round trips join the two, with set_line filling the taglines, the writer escaping them,
 * the reader decoding them and expect_same comparing the records. A read resets the record before
 * it looks at the file, so one record can serve many cases without being cleared. The remaining
 * tests cover file names, missing directories and failed writes.
 */
#include "config/user_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "util/text.h"
#include "support/temp_dir.h"

namespace {

class UserDefaultsFile : public ::testing::Test {
protected:
    // Tests that write without reading first depend on these known starting values.
    UserDefaultsFile() { user_defaults_reset(defaults); }

    // Reads "<n>.INI" with the given contents.
    void read(const std::string& contents, int32_t user = 5) {
        dir.write(std::to_string(user) + ".INI", contents);
        user_defaults_read(defaults, dir.path().c_str(), user);
    }

    static void set_line(UserDefaults& d, int tag, const std::string& text) {
        // The current count is the index of the next free line and goes up with the copy. A caller
        // may add at most kTaglineMaxLines lines to a tag, since the count isn't checked here.
        copy_text(d.taglines[tag][d.tagline_lines[tag]++], text, kTaglineLineSize);
    }

    TempDir dir;
    UserDefaults defaults;
};

// Only lines below each tag's count are compared, so old text in unused lines doesn't matter.
void expect_same(const UserDefaults& a, const UserDefaults& b) {
    EXPECT_EQ(a.HEADER, b.HEADER);
    EXPECT_EQ(a.HEIGHT, b.HEIGHT);
    EXPECT_EQ(a.INSERT, b.INSERT);
    EXPECT_EQ(a.KEYSPEED, b.KEYSPEED);
    EXPECT_STREQ(a.KEYFILE, b.KEYFILE);
    EXPECT_EQ(a.REPLY, b.REPLY);
    EXPECT_EQ(a.TAGPROMPT, b.TAGPROMPT);
    EXPECT_EQ(a.TAGMODE, b.TAGMODE);
    EXPECT_EQ(a.ROTATE, b.ROTATE);
    EXPECT_EQ(a.ANSIEXT, b.ANSIEXT);
    for (int tag = 0; tag < kTaglineCount; ++tag) {
        // The counts have to agree before the loop uses one of them for both records. A mismatch
        // ends this helper, but not the test that called it.
        ASSERT_EQ(a.tagline_lines[tag], b.tagline_lines[tag]) << tag;
        for (int line = 0; line < a.tagline_lines[tag]; ++line) {
            EXPECT_STREQ(a.taglines[tag][line], b.taglines[tag][line]) << tag << "/" << line;
        }
    }
}

TEST_F(UserDefaultsFile, WritesExactBytes) {
    defaults.HEADER = 3;
    defaults.HEIGHT = 24;
    defaults.INSERT = 0;
    defaults.KEYSPEED = -1;
    copy_text(defaults.KEYFILE, "ANSI", sizeof defaults.KEYFILE);
    defaults.REPLY = 2;
    defaults.TAGPROMPT = 7; // any non-zero flag is written as 1
    defaults.TAGMODE = 4;
    defaults.ROTATE = 1;
    // A backslash and bytes below 0x20 are written as \x and two capital hex digits, while 0x7F
    // and 0xE9 go out unchanged. Tag index 0 is written as T1 and index 2 as T3.
    set_line(defaults, 0, "a\\b\x03" "1c");
    // An empty line still counts and is written as a bare T1=, which keeps the number of lines
    // intact.
    set_line(defaults, 0, "");
    set_line(defaults, 2, "\x7f\xe9\x1f");
    ASSERT_TRUE(user_defaults_write(kWin32Profile, defaults, dir.path().c_str(), 42));
    EXPECT_EQ(dir.read("42.INI"), "; Scrivlet/Win32 user defaults for user #42\r\n"
                                  "HEADER=3\r\nHEIGHT=24\r\nINSERT=0\r\nKEYSPEED=-1\r\nKEYFILE=ANSI\r\n"
                                  "REPLY=2\r\nTAGPROMPT=1\r\nTAGMODE=4\r\nROTATE=1\r\n"
                                  "T1=a\\x5Cb\\x031c\r\n"
                                  "T1=\r\n"
                                  "T3=\x7f\xe9\\x1F\r\n");
    // Nothing but the file itself is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A caller who never chose keeps a file without the line, as it always was.
TEST_F(UserDefaultsFile, AnsiextLineOnlyForACallersChoice) {
    const std::pair<int32_t, const char*> cases[] = {{-1, ""}, {0, "ANSIEXT=0\r\n"}, {1, "ANSIEXT=1\r\n"}};
    // All three writes go to the same 5.INI, so from the second one on an existing file has to be
    // replaced.
    for (const auto& [choice, line] : cases) {
        defaults.ANSIEXT = choice;
        ASSERT_TRUE(user_defaults_write(kWin32Profile, defaults, dir.path().c_str(), 5));
        EXPECT_EQ(dir.read("5.INI"), std::string("; Scrivlet/Win32 user defaults for user #5\r\n"
                                                 "HEADER=0\r\nHEIGHT=0\r\nINSERT=1\r\nKEYSPEED=0\r\nKEYFILE=\r\n"
                                                 "REPLY=0\r\nTAGPROMPT=0\r\nTAGMODE=0\r\nROTATE=0\r\n") +
                                         line);
    }
}

TEST_F(UserDefaultsFile, RoundTrip) {
    defaults.HEADER = 4;
    defaults.HEIGHT = 50;
    defaults.INSERT = 0;
    defaults.KEYSPEED = 700;
    copy_text(defaults.KEYFILE, std::string(31, 'K'), sizeof defaults.KEYFILE);
    defaults.REPLY = 1;
    defaults.TAGPROMPT = 1;
    defaults.TAGMODE = 5;
    defaults.ROTATE = 2;
    defaults.ANSIEXT = 0;
    std::string every_byte;
    // The loop starts at 1 because a 0 byte would end the stored text. The 255 bytes are split
    // into 160 and 95, as a line holds no more than 160. Line feeds and backslashes are among them
    // and survive only because they are escaped.
    for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
    set_line(defaults, 0, every_byte.substr(0, 160));
    set_line(defaults, 0, every_byte.substr(160));
    // The text looks like an escape for A. It comes back as four characters because its backslash
    // is itself written as \x5C.
    set_line(defaults, 1, "\\x41 stays a backslash, x, 4 and 1 =\x03" "5");
    // This fills the third tag to its limit in both directions, with every line at full length.
    for (int i = 0; i < kTaglineMaxLines; ++i) set_line(defaults, 2, std::string(160, static_cast<char>('a' + i)));

    ASSERT_TRUE(user_defaults_write(kWin32Profile, defaults, dir.path().c_str(), 7));
    UserDefaults back;
    user_defaults_read(back, dir.path().c_str(), 7);
    expect_same(back, defaults);
}

TEST_F(UserDefaultsFile, ReadingRules) {
    struct Case {
        const char* contents;
        int32_t UserDefaults::*field;
        int32_t expected;
    };
    // HEADER wraps into 0 to 4: 7 becomes 2, -1 becomes 4, and -2147483648 becomes 2. A key must
    // start in the first column and touch its equals sign, in either case, and the last of two
    // lines wins. Numbers skip leading blanks and stop at the first other character, so 30x is 30.
    // Flags turn any non-zero number into 1, but ANSIEXT keeps -1, which stands for no choice.
    const Case cases[] = {
        {"HEADER=7\r\n", &UserDefaults::HEADER, 2},
        {"HEADER=5\r\n", &UserDefaults::HEADER, 0},
        {"HEADER=-1\r\n", &UserDefaults::HEADER, 4},
        {"HEADER=-10\r\n", &UserDefaults::HEADER, 0},
        {"HEADER=-2147483648\r\n", &UserDefaults::HEADER, 2},
        {"header=3\r\n", &UserDefaults::HEADER, 3},
        {"HEADER =3\r\n", &UserDefaults::HEADER, 0},
        {" HEADER=3\r\n", &UserDefaults::HEADER, 0},
        {"HEADER=1\nHEADER=3\n", &UserDefaults::HEADER, 3},
        {"HEIGHT=30x\n", &UserDefaults::HEIGHT, 30},
        {"HEIGHT=\n", &UserDefaults::HEIGHT, 0},
        {"KeySpeed= 250\n", &UserDefaults::KEYSPEED, 250},
        {"INSERT=0\n", &UserDefaults::INSERT, 0},
        {"INSERT=5\n", &UserDefaults::INSERT, 1},
        {"HEIGHT=30\n", &UserDefaults::INSERT, 1},
        {"TAGPROMPT=-3\n", &UserDefaults::TAGPROMPT, 1},
        {"TAGMODE=4\nREPLY=2\n", &UserDefaults::TAGMODE, 4},
        {"REPLY=2\n", &UserDefaults::REPLY, 2},
        {"ROTATE=2\n", &UserDefaults::ROTATE, 2},
        {"ANSIEXT=1\n", &UserDefaults::ANSIEXT, 1},
        {"ansiext=0\n", &UserDefaults::ANSIEXT, 0},
        {"ANSIEXT=yes\n", &UserDefaults::ANSIEXT, 0},
        {"ANSIEXT=9\n", &UserDefaults::ANSIEXT, 1},
        {"ANSIEXT=-1\n", &UserDefaults::ANSIEXT, -1},
        {"HEIGHT=30\n", &UserDefaults::ANSIEXT, -1},
        {"; HEADER=3 in a comment line still has an =\nROTATE\n", &UserDefaults::ROTATE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        // Each read starts with a reset, so nothing carries over from the case before.
        read(c.contents);
        EXPECT_EQ(defaults.*c.field, c.expected);
    }
}

TEST_F(UserDefaultsFile, TaglineLines) {
    struct Case {
        std::string contents;
        int tag;
        std::vector<std::string> lines;
    };
    // Only a small x followed by two hex digits is decoded, so \x41 becomes A and \x6a becomes j,
    // while \x4g, \X41 and a lone backslash stay as they are. A decoded 0 byte is left out instead
    // of ending the text. The first equals sign ends the key and later ones belong to the text. A
    // tag takes six lines of up to 160 characters, and what goes beyond that is dropped.
    const Case cases[] = {
        {"T1=\\x4\n", 0, {"\\x4"}},
        {"T1=\\x4g\\X41\\x41\\x6a\\\n", 0, {"\\x4g\\X41Aj\\"}},
        {"t3=lower\r\nT3=second\r\n", 2, {"lower", "second"}},
        {"T2=1\nT2=2\nT2=3\nT2=4\nT2=5\nT2=6\nT2=7\nT2=8\n", 1, {"1", "2", "3", "4", "5", "6"}},
        {"T4=x\nT12=x\nT=x\n", 0, {}},
        {"T1=a=b\n", 0, {"a=b"}},
        {"T1=\\x00ab\n", 0, {"ab"}},
        {"T1=" + std::string(200, 'z') + "\n", 0, {std::string(160, 'z')}},
        {"T1=" + std::string(100, 'y') + std::string(100, '\\') + "\n", 0,
         {std::string(100, 'y') + std::string(60, '\\')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        read(c.contents);
        // The count must match first, or the loop below would compare lines that were never read.
        ASSERT_EQ(defaults.tagline_lines[c.tag], static_cast<int>(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(defaults.taglines[c.tag][i], c.lines[i]);
    }
}

TEST_F(UserDefaultsFile, TaglineOfColourCodesRoundTrips) {
    // Every byte escaped: the longest line the writer can produce.
    std::string colours;
    // 80 pairs of a code byte and a digit fill the 160 characters exactly.
    for (int i = 0; i < 80; ++i) colours += std::string("\x03") + static_cast<char>('0' + i % 10);
    // Each of these bytes takes four characters when escaped, so the line in the file is 3 + 640 =
    // 643 long, and the reader has to take it in whole.
    std::string controls(160, '\x1b');
    set_line(defaults, 0, colours);
    set_line(defaults, 0, controls);
    ASSERT_TRUE(user_defaults_write(kWin32Profile, defaults, dir.path().c_str(), 8));
    UserDefaults back;
    user_defaults_read(back, dir.path().c_str(), 8);
    ASSERT_EQ(back.tagline_lines[0], 2);
    EXPECT_EQ(back.taglines[0][0], colours);
    EXPECT_EQ(back.taglines[0][1], controls);
}

// The key with its equals sign takes 8 characters and the q's 635, together 643, the same length
// as the longest tagline line. T2=lost therefore begins right after that length.
TEST_F(UserDefaultsFile, OverlongLinesAreCut) {
    // The rest of an overlong line is dropped, not read as a line of its own.
    read("KEYFILE=" + std::string(635, 'q') + "T2=lost\nT2=kept\n");
    EXPECT_EQ(defaults.tagline_lines[1], 1);
    EXPECT_STREQ(defaults.taglines[1][0], "kept");
}

TEST_F(UserDefaultsFile, KeyFileIsCut) {
    read("KEYFILE=" + std::string(40, 'k') + "\r\n");
    EXPECT_EQ(std::string(defaults.KEYFILE), std::string(31, 'k'));

    // A line feed in a name must not smuggle another key into the file.
    copy_text(defaults.KEYFILE, "ANSI\nHEADER=3", sizeof defaults.KEYFILE);
    ASSERT_TRUE(user_defaults_write(kWin32Profile, defaults, dir.path().c_str(), 4));
    UserDefaults back;
    user_defaults_read(back, dir.path().c_str(), 4);
    EXPECT_STREQ(back.KEYFILE, "ANSI");
    // Had the line feed been written as it stands, the read would have found HEADER=3 on its own
    // line.
    EXPECT_EQ(back.HEADER, 0);
}

TEST_F(UserDefaultsFile, ReadResetsFirstAndMissingFileGivesResetValues) {
    defaults.HEADER = 3;
    defaults.INSERT = 0;
    defaults.tagline_lines[1] = 2;
    // There is no 99.INI, so the values set above, including the count of two tagline lines, can
    // only disappear through the reset.
    user_defaults_read(defaults, dir.path().c_str(), 99);
    UserDefaults reset;
    user_defaults_reset(reset);
    expect_same(defaults, reset);
    // The comparison above only shows that both records agree. This pins one reset value that
    // isn't 0.
    EXPECT_EQ(reset.INSERT, 1);
}

TEST_F(UserDefaultsFile, FileNameForUserNumbers) {
    // Numbers below 1 share the file of user 1, and the largest 32-bit number still gets its full
    // name.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "1.INI"}, {1, "1.INI"}, {-5, "1.INI"}, {2, "2.INI"}, {2147483647, "2147483647.INI"}};
    for (auto [user, name] : cases) EXPECT_EQ(user_defaults_file_name("", user), name);
    defaults.HEIGHT = 33;
    ASSERT_TRUE(user_defaults_write(kWin32Profile, defaults, dir.path().c_str(), 0));
    const std::string head = "; Scrivlet/Win32 user defaults for user #1\r\nHEADER=0\r\n";
    // The comment line also names user 1, although 0 was passed to the write.
    EXPECT_EQ(dir.read("1.INI").substr(0, head.size()), head);
    UserDefaults back;
    user_defaults_read(back, dir.path().c_str(), 1);
    EXPECT_EQ(back.HEIGHT, 33);
}

TEST_F(UserDefaultsFile, MissingUserDirectoryIsCreated) {
    // Also below a program directory whose path is longer than any buffer
    // the path was once joined in.
    std::string deep = dir.path();
    // Five names of 250 characters take the path well past 1250, while each name stays below the
    // 255 that common file systems allow.
    for (int i = 0; i < 5; ++i) deep += "/" + std::string(250, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    // In both cases the parent exists and only the last directory is missing, which is the one
    // level the write has to create.
    for (const std::string& users : {dir.file("USERS"), deep + "/USERS"}) {
        SCOPED_TRACE(users.size());
        defaults.TAGMODE = 3;
        ASSERT_TRUE(user_defaults_write(kWin32Profile, defaults, users.c_str(), 12));
        EXPECT_TRUE(std::filesystem::is_regular_file(users + "/12.INI"));
        UserDefaults back;
        user_defaults_read(back, users.c_str(), 12);
        EXPECT_EQ(back.TAGMODE, 3);
    }
}

TEST_F(UserDefaultsFile, FailedWriteLeavesNothingBehind) {
    // A directory where the file should go can't be replaced by a file.
    std::filesystem::create_directories(dir.file("3.INI/keep"));
    // The directory at 3.INI isn't empty, so it can't be quietly swapped for a file either.
    EXPECT_FALSE(user_defaults_write(kWin32Profile, defaults, dir.path().c_str(), 3));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("3.INI/keep")));
    // The empty braces stand for the end iterator, so this counts the entries. The one left is
    // 3.INI itself, which means no partly written file stayed beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // A user directory that can't be created is a quiet failure too.
    EXPECT_FALSE(user_defaults_write(kWin32Profile, defaults, dir.file("no/such/dir").c_str(), 3));
    // Missing parents aren't created on the way, so not even the first part of the path appears.
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

} // namespace
