/*
 * Runs check mode over small configuration directories and compares its exit code and its complete
 * console report. The helpers build the fixed head and tail of that report, so each test spells
 * out just the lines between them. The exit code follows the problem count in the closing line: 0
 * for none, 1 in the test that has two.
 */
#include "config/check_mode.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/capture_stdout.h"
#include "support/temp_dir.h"

namespace {

// Two headings with one sequence each, which the report shows as "2 key bindings".
const char kCleanKeys[] = "DESCRIPTION [Arrows only]\r\n\r\n:Cursor Up:\r\n^[[A\r\n:Cursor Down:\r\n^[[B\r\n";

// Runs check mode on a configuration directory; returns the exit code and
// the report.
std::pair<int, std::string> check(const TempDir& config) {
    // The capture has to exist before the run, since it collects what check mode prints to
    // standard output.
    CaptureStdout capture;
    int code = check_mode_run(kWin32Profile, nullptr, (config.path() + "/").c_str());
    return {code, capture.text()};
}

// The path must end in the same "/" that check() passes, because the report echoes the directory
// as given.
std::string header(const TempDir& config) {
    return "Scrivlet Forced Compilation\r\nConfig Directory is : " + config.path() + "/\r\n";
}

std::string closing(int files, int problems) {
    return std::to_string(files) + " file(s), " + std::to_string(problems) +
           " problem(s).  (The Win32 version reads the text files\r\ndirectly, so no .SET/.KBD files are written.)\r\nDone!\r\n";
}

// The .KEY file is written first here, yet the .DEF file is reported first.
TEST(CheckMode, CleanFilesListDefThenKey) {
    TempDir config;
    config.write("DEFAULT.KEY", kCleanKeys);
    config.write("DEFAULT.DEF", "ESCTICKS: [500]\r\n");
    auto [code, report] = check(config);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(report, header(config) + "Working on DEFAULT.DEF\r\nWorking on DEFAULT.KEY\r\n  2 key bindings: Arrows only\r\n" +
                          closing(2, 0));
}

// Three complaints but two problems: the unknown setting FOO is only mentioned, while the LINES
// value with 10 of its 11 parameters and the unknown function both count.
TEST(CheckMode, CountsFaultyLinesAndUnknownFunctionsAsProblems) {
    TempDir config;
    config.write("BAD.KEY", ":Cursr Up:\r\n^[[A\r\n");
    config.write("BAD.DEF", "FOO: [1]\r\nLINES: [1,2,3,4,5,6,7,8,9,10]\r\n");
    auto [code, report] = check(config);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(report, header(config) +
                          "Working on BAD.DEF\r\n"
                          "  line 1: unknown setting FOO (ignored)\r\n"
                          "  line 2: LINES setting requires 11 parameters exactly\r\n"
                          "Working on BAD.KEY\r\n"
                          "  line 1: unknown function \"Cursr Up\"\r\n"
                          "  0 key bindings: \r\n" +
                          closing(2, 2));
}

// The directory X.DEF is missing from the report and from the file count, which stays at 1.
TEST(CheckMode, SkipsDirectoriesAndMatchesExtensionsInAnyCase) {
    TempDir config;
    std::filesystem::create_directory(config.file("X.DEF"));
    config.write("ODD.Def", "FOO: [1]\r\n");
    auto [code, report] = check(config);
    EXPECT_EQ(code, 0); // unknown names are reported, not counted
    EXPECT_EQ(report, header(config) + "Working on ODD.Def\r\n  line 1: unknown setting FOO (ignored)\r\n" + closing(1, 0));
}

// Calls check mode directly because the helper can only pass a directory that exists. A missing
// one is no error: exit code 0 and zero files.
TEST(CheckMode, MissingDirectoryCountsNothing) {
    TempDir config;
    CaptureStdout capture;
    EXPECT_EQ(check_mode_run(kWin32Profile, nullptr, (config.path() + "/NONE/").c_str()), 0);
    EXPECT_NE(capture.text().find(closing(0, 0)), std::string::npos);
}

} // namespace
