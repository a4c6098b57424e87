// The DOS check mode run in-process: what it asks, which files it compiles,
// in what order, and how a fault ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos/builtin_strings.h"
#include "dos/check_mode.h"
#include "dos/recording_console.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a temporary directory of its own with an empty CONFIG in it. The members are
// built before the constructor's body, so dir can be used there.
class DosCheckModeTest : public testing::Test {
protected:
    DosCheckModeTest() { fs::create_directory(dir.file("CONFIG")); }
    TempDir dir;
    BuiltinStrings strings;
};

TEST_F(DosCheckModeTest, AsksUntilYOrNThenCompilesSettingsBeforeKeys) {
    dir.write("CONFIG/b.key", ":Help:\r\n^O\r\n");
    dir.write("CONFIG/A.KEY", ":Help:\r\n^O\r\n");
    dir.write("CONFIG/odd.Def", "TAG: [Y]\r\n");
    dir.write("CONFIG/NOTES.TXT", "not a configuration file");
    fs::create_directory(dir.file("CONFIG/X.DEF")); // a directory is skipped
    // "q" is neither answer and leaves no trace in the output; the question simply waits for the
    // "n".
    RecordingConsole console("qn");
    EXPECT_EQ(dos_check_mode(dir.path(), strings, console), 0);
    EXPECT_EQ(console.output, "\r\n\r\nScrivlet Forced Compilation\r\n\r\n"
                              "Config Directory is : " + dir.file("CONFIG/") + "\r\n\r\n"
                              "Would you like a detailed display? N\r\n"
                              "Working on odd.Def\r\n"
                              "Working on A.KEY\r\n"
                              "Working on b.key\r\n"
                              "\r\nDone!\r\n");
    for (const char* stored : {"CONFIG/ODD.SET", "CONFIG/A.KBD", "CONFIG/B.KBD"}) {
        EXPECT_TRUE(fs::exists(dir.file(stored))) << stored;
    }
    EXPECT_FALSE(fs::exists(dir.file("CONFIG/X.SET")));
}

TEST_F(DosCheckModeTest, DetailedReportFramesEachFile) {
    dir.write("CONFIG/ONE.KEY", "DESCRIPTION: [One]\r\n\r\n:Help:\r\n^O\r\n");
    RecordingConsole console("y");
    EXPECT_EQ(dos_check_mode(dir.path(), strings, console), 0);
    // Only this part is searched for, since the text before it holds the path of the temporary
    // directory.
    EXPECT_NE(console.output.find("Would you like a detailed display? Y\r\n"
                                  "\r\nWorking on ONE.KEY\r\n\r\n"
                                  "Loading key bindings...\r\nHandling : Help\r\n1...\r\nSaving bindings...\r\n"
                                  "  Total Bindings: 1\r\n  Size: 3\r\n\r\nDone!\r\n"),
              std::string::npos)
        << console.output;
}

TEST_F(DosCheckModeTest, FaultEndsTheRunBeforeTheFilesAfterIt) {
    dir.write("CONFIG/A.DEF", "LINES: [1]\r\n");
    dir.write("CONFIG/B.DEF", "TAG: [Y]\r\n");
    // No keys are scripted, so read_key returns -1, which ends the question as a no.
    RecordingConsole console;
    EXPECT_EQ(dos_check_mode(dir.path(), strings, console), 1);
    // The fault is the last thing written: there is no "Done!", the result is 1, and B.DEF, next
    // in order, is not compiled.
    EXPECT_TRUE(console.output.ends_with("Working on A.DEF\r\nLINES setting requires 11 parameters exactly\r\n"));
    EXPECT_FALSE(fs::exists(dir.file("CONFIG/B.SET")));
}

// Uses a directory without CONFIG instead of the fixture's own. Having nothing to compile counts
// as success.
TEST_F(DosCheckModeTest, MissingConfigurationDirectoryIsJustDone) {
    TempDir empty;
    RecordingConsole console;
    EXPECT_EQ(dos_check_mode(empty.path(), strings, console), 0);
    EXPECT_TRUE(console.output.ends_with("? N\r\n\r\nDone!\r\n"));
}

} // namespace
