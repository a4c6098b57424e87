// The real program, started as a board starts it.
#include <gtest/gtest.h>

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

} // namespace
