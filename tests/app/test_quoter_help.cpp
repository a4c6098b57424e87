// The quoter and the help viewer in the real program, as a caller on a
// board's socket meets them: quoting the message being answered into a
// message that is then saved, and reading a topic of the shipped help file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/caller_session.h"
#include "support/temp_dir.h"

namespace {

// The test keys with the quoter and help on keys of their own.
std::string keys_with_aids() {
    return std::string(CallerSession::kTestKeys) + "\n:Invoke Quoter:\n^QQ\n\n:Help:\n^O\n";
}

std::string shipped_help_file() {
    const char* source = std::getenv("SCRIVLET_SOURCE_DIR");
    return TempDir::read_file(std::string(source ? source : ".") + "/dist/SCRIVLET.HLP");
}

TEST(QuoterSession, QuotedLinesAreSavedWithTheMessage) {
    struct Case {
        const char* name;
        const char* invoke;  // what the caller types to start the quoter
    } cases[] = {{"key", "\x11Q"}, {"slash command", "/Q\r"}};
    const std::string long_line =
        "a rather long line of the message being answered, which the quoter has to wrap behind the prefix";
    for (const Case& c : cases) {
        CallerSession s;
        s.install_file("CONFIG/DEFAULT.KEY", keys_with_aids());
        s.node().write("QUOTES.TXT", "first line\r\n" + long_line + "\r\n\r\nlast line\r\n");
        s.start("Hello\r\n");
        ASSERT_TRUE(s.wait_for("Hello")) << c.name;
        s.type(c.invoke);
        ASSERT_TRUE(s.wait_for("Quote from line (1-4, Enter=all, Q=quit):")) << c.name;
        EXPECT_TRUE(s.screen_shows("  2: a rather long line")) << c.name;
        s.type("2\r");
        ASSERT_TRUE(s.wait_for("Through line (2-4):")) << c.name;
        s.type("3\r");
        ASSERT_TRUE(s.wait_for(">a rather long line")) << c.name;
        s.type("My answer.\r/S\r");
        EXPECT_EQ(s.finish(), 0) << c.name;
        EXPECT_EQ(s.node().read("MSGTMP"),
                  "Hello\r\n"
                  ">a rather long line of the message being answered, which the quoter has to wrap\r\n"
                  ">behind the prefix\r\n"
                  ">\r\n"
                  "My answer.\r\n")
            << c.name;
    }
}

TEST(QuoterSession, NoQuoteFileSaysSo) {
    CallerSession s;
    s.start("Hello\r\n");
    ASSERT_TRUE(s.wait_for("Hello"));
    s.type("/QUOTE\r");
    EXPECT_TRUE(s.wait_for("No text available for quoting."));
    s.type("/ABT\r");
    EXPECT_EQ(s.finish(), 1);
}

TEST(HelpSession, ShippedHelpShowsATopic) {
    const std::string help = shipped_help_file();
    ASSERT_FALSE(help.empty());
    CallerSession s;
    s.install_file("CONFIG/DEFAULT.KEY", keys_with_aids());
    s.install_file("SCRIVLET.HLP", help);
    s.start("Hello\r\n");
    ASSERT_TRUE(s.wait_for("Hello"));
    s.type("\x0f");  // Ctrl-O
    ASSERT_TRUE(s.wait_for("Available Help Topics:"));
    EXPECT_TRUE(s.screen_shows("Slash Commands"));
    // A remote caller is not offered the sysop's topics.
    EXPECT_FALSE(s.screen_shows("Sysop Keys"));
    s.type("\x1b");
    ASSERT_TRUE(s.wait_for("Hello"));

    s.type("/help\r");
    ASSERT_TRUE(s.wait_for("Available Help Topics:"));
    // The first topic, with the version in its heading.
    s.type("\r");
    ASSERT_TRUE(s.wait_for("Scrivlet 2.5/Win32 r1"));
    EXPECT_TRUE(s.screen_shows("Press any key to return to the editor."));
    s.type(" ");
    ASSERT_TRUE(s.wait_for("Available Help Topics:"));
    // Down to the slash commands.
    for (int i = 0; i < 7; ++i) s.type("\x1b[B");
    s.type("\r");
    ASSERT_TRUE(s.wait_for("/QUOTE"));
    EXPECT_TRUE(s.screen_shows("save it anonymously"));
    s.type(" ");
    ASSERT_TRUE(s.wait_for("Available Help Topics:"));
    s.type("q");
    ASSERT_TRUE(s.wait_for("Hello"));
    s.type("/ABT\r");
    EXPECT_EQ(s.finish(), 1);
}

TEST(HelpSession, MissingHelpFile) {
    CallerSession s;
    s.start("Hello\r\n");
    ASSERT_TRUE(s.wait_for("Hello"));
    s.type("/HELP\r");
    ASSERT_TRUE(s.wait_for("Help file not found!"));
    EXPECT_TRUE(s.screen_shows("Please notify your sysop that the above file is missing."));
    s.type(" ");
    ASSERT_TRUE(s.wait_for("Hello"));
    s.type("/ABT\r");
    EXPECT_EQ(s.finish(), 1);
}

}  // namespace
