// The local macros with a caller on the board's socket: the caller's keys
// may feed text through a macro but never start a command on the board's
// machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/caller_session.h"

TEST(MacroSession, CallerKeysRunTextMacrosButNeverABatch) {
    CallerSession s;
    s.settings("RESULT: [1]\r\nSCRIVLETMACROS: [Yes]\r\n");
    s.install_file("CONFIG/DEFAULT.KEY", std::string(CallerSession::kTestKeys) +
                                             "\n:Vantor Macro 1:\n^D\n\n:Vantor Macro 2:\n^F\n\n");
    const std::string marker = s.node().file("marker");
    s.install_file("MACROS.LCL", "Commands for the sysop only:\r\n^D;\r\necho ran > '" + marker +
                                     "'\r\n:^D\r\n^F\"\r\nKind regards~\r\n:^F\r\n");
    s.start("Hello\r\n");
    ASSERT_TRUE(s.wait_for("Hello"));
    s.type("\x04"); // VANTOR MACRO 1: the batch
    EXPECT_TRUE(s.wait_for("That macro is not defined."));
    s.type("\x06"); // VANTOR MACRO 2: literal text
    EXPECT_TRUE(s.wait_for("Kind regards"));
    ASSERT_TRUE(s.escape());
    s.type("S");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"), "Hello\r\nKind regards\r\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(s.install().file("SVMACRO.BAT")));
}

// A keystroke macro whose keys hold its own key (Ctrl-A, VANTOR MACRO 3,
// runs the macro "^A") runs once for the key that started it, and the
// editor goes on taking keys.
TEST(MacroSession, MacroThatNamesItsOwnKeyRunsOnce) {
    CallerSession s;
    s.settings("RESULT: [1]\r\nSCRIVLETMACROS: [Yes]\r\n");
    s.install_file("CONFIG/DEFAULT.KEY", std::string(CallerSession::kTestKeys) + "\n:Vantor Macro 3:\n^A\n\n");
    s.install_file("MACROS.LCL", "^A:\r\nab\x01~\r\n:^A\r\n");
    s.start("");
    s.type("\x01" "c");
    ASSERT_TRUE(s.wait_for("abc"));
    EXPECT_FALSE(s.screen_shows("That macro is not defined."));
    ASSERT_TRUE(s.escape());
    s.type("S");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"), "abc\r\n");
}
