// Whole edits with the real program, as a caller on a board's socket makes
// them: what is saved, what the board gets back, what the caller sees.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "support/caller_session.h"

namespace {

const char kHello[] = "Hello\r\n";

// The road of one message: the caller types, leaves through the exit menu
// and saves; the board gets the message, the result file and exit code 0.
TEST(Session, TypedMessageIsSavedThroughTheExitMenu) {
    CallerSession s;
    s.start(kHello);
    EXPECT_TRUE(s.wait_for("Hello"));
    s.type("Dear all,\rsee you there.");
    EXPECT_TRUE(s.wait_for("see you there."));
    EXPECT_TRUE(s.escape());
    s.type("S");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"), "Hello\r\nDear all,\r\nsee you there.\r\n");
    EXPECT_EQ(s.node().read("RESULT.ED").substr(0, 19), "0\r\nA test message\r\n");
    // The caller's terminal is left clean.
    EXPECT_EQ(s.received().substr(s.received().size() - 11), "\x1b[0m\x1b[2J\x1b[H");
}

// The same road with the caller on standard input and output, as pipes.
TEST(Session, CallerOnStandardStreamsSaves) {
    CallerSession s;
    s.start(kHello, {}, true);
    EXPECT_TRUE(s.wait_for("Hello"));
    s.type("Over pipes.");
    EXPECT_TRUE(s.wait_for("Over pipes."));
    EXPECT_TRUE(s.escape());
    s.type("S");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"), "Hello\r\nOver pipes.\r\n");
}

// Typing at the start of a line: with the terminal's editing sequences the
// caller gets an insert-character sequence and the letter instead of the
// whole line again.  The board turns them on for everybody; a caller's own
// choice in the user defaults goes first.
TEST(Session, TerminalEditingSequencesByBoardAndByCaller) {
    struct Case {
        const char* settings;
        const char* user;
        bool inserts;
    };
    const Case cases[] = {
        {"", "", false},
        {"ANSIEXT: [Yes]\r\n", "", true},
        {"ANSIEXT: [Yes]\r\n", "ANSIEXT=0\r\n", false},
        {"ANSIEXT: [No]\r\n", "ANSIEXT=1\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + c.user);
        CallerSession s;
        s.settings(std::string("RESULT: [1]\r\n") + c.settings);
        s.user_defaults(c.user);
        s.start("Hello world, this is a line.\r\n");
        ASSERT_TRUE(s.wait_for("Hello world"));
        s.type("\x1b[A");
        size_t before = s.received().size();
        s.type("X");
        ASSERT_TRUE(s.wait_for("XHello world, this is a line."));
        const std::string answer = s.received().substr(before);
        EXPECT_EQ(answer.find("\x1b[@X") != std::string::npos, c.inserts) << answer;
        EXPECT_EQ(answer.find("line.") == std::string::npos, c.inserts) << answer;
        EXPECT_TRUE(s.escape());
        s.type("S");
        EXPECT_EQ(s.finish(), 0);
        EXPECT_EQ(s.node().read("MSGTMP"), "XHello world, this is a line.\r\n");
    }
}

TEST(Session, ExitMenuAbortAndResume) {
    CallerSession s;
    s.start(kHello);
    s.type("more");
    ASSERT_TRUE(s.escape());
    s.type("R"); // back to editing
    s.type("!");
    EXPECT_TRUE(s.wait_for("more!"));
    ASSERT_TRUE(s.escape());
    s.type("A");
    EXPECT_TRUE(s.wait_for("Are you sure?"));
    s.type("Y");
    EXPECT_EQ(s.finish(), 1);
    EXPECT_EQ(s.node().read("MSGTMP"), kHello);
    EXPECT_FALSE(std::filesystem::exists(s.node().file("RESULT.ED")));
}

TEST(Session, SlashCommands) {
    struct Case {
        const char* typed;
        int exit_code;
        const char* saved;       // null: untouched
        const char* anonymous;   // first line of RESULT.ED
    } cases[] = {
        {"text\r/s \r", 0, "Hello\r\ntext\r\n", "0"},
        {"text\r/ESY\r", 0, "Hello\r\ntext\r\n", "1"},
        {"text\r/abt\r", 1, nullptr, nullptr},
        {"line one\rline two\r/RL\rredone\r/S\r", 0, "Hello\r\nline one\r\nredone\r\n", "0"},
        {"/xyzzy\r/S\r", 0, "Hello\r\n/xyzzy\r\n", "0"}, // no command: split as text
    };
    for (const Case& c : cases) {
        CallerSession s;
        s.start(kHello);
        s.type(c.typed);
        EXPECT_EQ(s.finish(), c.exit_code) << c.typed;
        EXPECT_EQ(s.node().read("MSGTMP"), c.saved ? c.saved : kHello) << c.typed;
        if (c.anonymous) {
            EXPECT_EQ(s.node().read("RESULT.ED").substr(0, 1), c.anonymous) << c.typed;
        }
    }
}

TEST(Session, ReplyQuestionAndItsLongerForm) {
    CallerSession s;
    s.settings("RESULT: [1]\r\nREPLY: [2]\r\n");
    s.user_defaults("REPLY=2\r\n");
    s.start(kHello);
    s.type("Hi\r/S\r");
    EXPECT_TRUE(s.wait_for("Do you want a reply to this message?"));
    s.type("?");
    EXPECT_TRUE(s.wait_for("Y)es, N)o, M)aybe, D)on''t put anything, Q)uit to editor"));
    s.type("Q"); // back to the editor, nothing written
    EXPECT_EQ(s.node().read("MSGTMP"), kHello);
    ASSERT_TRUE(s.escape());
    s.type("S");
    s.type("Y");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"), "Hello\r\nHi\r\n\r\n\x03" "2Reply \x03" "3: \x03" "1Requested\r\n");
}

TEST(Session, QuietSaveNeverAsksAndAnonymousSaveMarksTheResult) {
    for (const char* key : {"\x0bQ", "\x0b" "A"}) {
        CallerSession s;
        s.settings("RESULT: [1]\r\nREPLY: [2]\r\n");
        s.user_defaults("REPLY=2\r\n");
        s.start(kHello);
        s.type("Hi");
        s.type(key);
        if (key[1] == 'A') {
            ASSERT_TRUE(s.wait_for("Do you want a reply"));
            s.type("D");
        }
        EXPECT_EQ(s.finish(), 0) << key;
        EXPECT_EQ(s.node().read("MSGTMP"), "Hello\r\nHi\r\n") << key;
        EXPECT_EQ(s.node().read("RESULT.ED").substr(0, 1), key[1] == 'A' ? "1" : "0");
    }
}

TEST(Session, BlockCopyFindAndReplace) {
    CallerSession s;
    s.start("alpha one\r\nbeta two\r\n");
    // Cursor starts below the text: mark "beta two", copy it to the end.
    s.type("\x1b[A\x0b" "B\x0bK\x1b[B\x0b" "C");
    // Replace every "two" after the top with "2".
    s.type("\x11R\x11" "Atwo\r2\r");
    EXPECT_TRUE(s.wait_for("Replace?"));
    s.type("A");
    EXPECT_TRUE(s.wait_for("2 replacements made."));
    s.type("\x11" "Fbeta\r");
    s.type("\x11" "C/S\r");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"), "alpha one\r\nbeta 2\r\nbeta 2\r\n");
}

TEST(Session, InsertFileAndSaveBlock) {
    CallerSession s;
    s.node().write("INSERT.TXT", "inserted line\r\n");
    s.settings("RESULT: [1]\r\nINSDIR: [" + s.node().path() + "/]\r\n");
    s.start(kHello);
    s.type("\x0bR");
    EXPECT_TRUE(s.wait_for("Files in"));
    EXPECT_TRUE(s.wait_for("INSERT.TXT"));
    s.type("INSERT.TXT\r");
    EXPECT_TRUE(s.wait_for("inserted line"));
    s.type("\x1b[A\x0b" "B\x0bK\x0bW" + s.node().file("BLOCK.TXT") + "\r");
    EXPECT_TRUE(s.wait_for("Block saved."));
    s.type("\x0bQ");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("BLOCK.TXT"), "inserted line\r\n");
    EXPECT_EQ(s.node().read("MSGTMP"), "Hello\r\ninserted line\r\n");
}

TEST(Session, LostLinkAndSignalsAbandonTheMessage) {
    struct Case {
        const char* what;
        int signal_number; // 0: the caller hangs up
    } cases[] = {{"hang-up", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const Case& c : cases) {
        CallerSession s;
        s.start(kHello);
        s.type("unsaved words\r");
        if (c.signal_number == 0) {
            s.hang_up();
        } else {
            s.signal(c.signal_number);
        }
        EXPECT_EQ(s.finish(), 1) << c.what;
        EXPECT_EQ(s.node().read("MSGTMP"), kHello) << c.what;
    }
}

TEST(Session, IdleCallerTimesOut) {
    CallerSession s;
    s.settings("RESULT: [1]\r\nABORTTIME: [1]\r\n");
    s.start(kHello);
    s.type("idle now");
    usleep(1500000);
    s.settle();
    EXPECT_TRUE(s.wait_for("Editor Time-Out"));
    EXPECT_EQ(s.finish(), 1);
    EXPECT_EQ(s.node().read("MSGTMP"), kHello);
}

TEST(Session, MaxLinesRollbackKeepsTheLimit) {
    CallerSession s;
    s.start(kHello, {"3"});
    s.type("one\rtwo\r");
    EXPECT_TRUE(s.wait_for("You don't have enough lines left."));
    s.type("\x0bQ");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"), "Hello\r\none\r\ntwo\r\n");
}

} // namespace
