// Taglines and the setup menu with the real program: what a saved message
// carries, and what the caller's choices in the menus change at once.
#include <gtest/gtest.h>

#include <string>

#include "support/caller_session.h"

namespace {

// A caller with a personal tagline always used, on a board with one
// tagline file of its own.
void board_with_taglines(CallerSession& s) {
    s.settings("RESULT: [1]\r\nOPTLINES: [0]\r\n");
    s.user_defaults("TAGMODE=1\r\nT1=\\x035My own line\r\n");
    s.install_file("BBSMAIN.TAG", "Posted on the Test Board\r\n\x1a\r\nnot this\r\n");
}

TEST(TaglineSession, SavedMessageCarriesPersonalAndBoardTaglines) {
    CallerSession s;
    board_with_taglines(s);
    s.start(nullptr);
    s.type("Hello all.");
    EXPECT_TRUE(s.wait_for("Hello all."));
    EXPECT_TRUE(s.escape());
    s.type("S");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"),
              "Hello all.\r\n"
              "\r\n"
              "\x03" "5My own line\r\n"
              "Posted on the Test Board\r\n");
}

TEST(TaglineSession, MenuSkipForThisMessageLeavesOnlyTheBoardTagline) {
    CallerSession s;
    board_with_taglines(s);
    s.start(nullptr);
    s.type("Hi.");
    EXPECT_TRUE(s.wait_for("Hi."));
    EXPECT_TRUE(s.escape());
    s.type("T");
    EXPECT_TRUE(s.wait_for("Method: Always use Tagline #1"));
    s.type("C");
    EXPECT_TRUE(s.wait_for("7) Don't use Tagline for this message only"));
    s.type("7");
    EXPECT_TRUE(s.wait_for("Method: Don't use Tagline for this message only"));
    s.type("Q"); // the skip is not stored, so nothing to save
    EXPECT_TRUE(s.wait_for("Hi."));
    EXPECT_TRUE(s.escape());
    s.type("S");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"), "Hi.\r\n\r\nPosted on the Test Board\r\n");
}

TEST(TaglineSession, SetupMenuHeaderModeTakesEffectAtOnce) {
    CallerSession s;
    s.start("Text\r\n");
    EXPECT_TRUE(s.wait_for("Title : A test message"));
    EXPECT_TRUE(s.escape());
    s.type("D");
    EXPECT_TRUE(s.wait_for("Lines of message header"));
    s.type("1");
    EXPECT_TRUE(s.wait_for("2) None"));
    s.type("2");
    EXPECT_TRUE(s.wait_for(": None"));
    s.type("Q");
    EXPECT_TRUE(s.wait_for("Do you want to save your changes?"));
    s.type("N");
    EXPECT_TRUE(s.wait_for("Text"));
    EXPECT_EQ(s.row(0), "Text");
    EXPECT_FALSE(s.screen_shows("Title :"));
    EXPECT_TRUE(s.escape());
    s.type("A");
    s.type("Y");
    EXPECT_EQ(s.finish(), 1);
}

} // namespace
