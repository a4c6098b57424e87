// The real program, started as a board starts it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/cmdline.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

TEST(Program, UsageCasesWriteTheTextAndExitWith2) {
    const std::string usage = usage_text();
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    } cases[] = {
        {{}, "Need a filename to start up!\r\n" + usage},
        {{"-?"}, usage},
        {{"-help"}, usage},
        {{"/tmp/no-such-dir/MSG", "80", "-?", "-h:0"}, usage}, // before any file is read
        {{"-sbbs", "-nolocal"}, "Need a filename to start up!\r\n" + usage},
    };
    for (const Case& c : cases) {
        ProgramResult result = run_program(c.arguments);
        EXPECT_EQ(result.exit_code, 2) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.output, c.expected) << testing::PrintToString(c.arguments);
    }
}

TEST(Program, NoConsoleAndNoCallerExitsWith2) {
    TempDir dir;
    std::string message = dir.write("MSGTMP", "Hello\r\n");
    for (auto arguments : {std::vector<std::string>{message, "-nolocal"}, std::vector<std::string>{message}}) {
        ProgramResult result = run_program(arguments, dir.path());
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.output, "Scrivlet: no console and no caller connection (see -h:, -stdio).\r\n");
    }
    EXPECT_EQ(dir.read("MSGTMP"), "Hello\r\n");
}

TEST(Program, CheckModeReadsTheConfigurationBesideTheProgram) {
    // The configuration directory hangs off the program's own directory,
    // wherever the board starts it from.
    TempDir install;
    std::filesystem::copy_file(editor_program(), install.file("scrivlet"));
    std::filesystem::create_directory(install.file("CONFIG"));
    install.write("CONFIG/DEFAULT.DEF", "LINES: [1,2]\r\n");
    TempDir elsewhere;
    ProgramResult result = run_program({"msg", "-f"}, elsewhere.path(), install.file("scrivlet"));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("Config Directory is : " + install.path() + "/CONFIG/\r\n"), std::string::npos);
    EXPECT_NE(result.output.find("Working on DEFAULT.DEF\r\n  line 1: LINES setting requires 11 parameters exactly\r\n"),
              std::string::npos);
    EXPECT_NE(result.output.find("1 file(s), 1 problem(s)."), std::string::npos);
}

} // namespace
