// The DOS program end to end, as a board on this system runs it: a program
// directory with its string file and configuration, a node directory with
// the caller file, the caller on a real socket (SCRIVLET_COM1=fd:<k> or
// telnet:<k>) or the sysop at a pseudo-terminal; what the caller receives
// is read on a terminal emulator, and the message file byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dos/tagline_store.h"
#include "dos_caller.h"
#include "support/pty_program.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/vterm_terminal.h"
#include "util/text.h"

namespace {

using namespace dos_test;
namespace fs = std::filesystem;

const std::string kParagraph =
    "Scrivlet takes a whole paragraph of text from the caller and wraps it at the line width as it goes.";

TEST(DosEditor, RoadOfOneMessageForEachBoardType) {
    struct Case {
        const char* bbs;
        bool telnet;
        std::string bytes;
    };
    const std::string first = "Scrivlet takes a whole paragraph of text from the caller and wraps it at the";
    const std::string second = "line width as it goes.";
    const std::vector<Case> cases = {
        {"0", false, "Hello\r\n" + first + "\r\n" + second + "\r\n"},
        {"1", true, "Hello\r\n" + first + "\x01\r\n" + second + "\r\n"},
        {"2", false, "Hello\r\n" + first + "\x8d" + second + "\r\n"},
    };
    for (const Case& c : cases) {
        DosBoard board({{"BBS", c.bbs}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}});
        DosCaller caller(board, c.telnet);
        caller.type("Hello\r" + kParagraph + "\r");
        caller.type("\x1b");
        ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
        caller.type("S");
        EXPECT_EQ(caller.finish(), 0) << c.bbs;
        EXPECT_EQ(board.message(), c.bytes) << "BBS " << c.bbs;
        // EDITOR.INF is the board's for one run only.
        EXPECT_FALSE(fs::exists(board.node.file("EDITOR.INF")));
    }
}

TEST(DosEditor, ColourChangeAsTheCallerReceivesIt) {
    struct Case {
        const char* bbs;
        std::string sent; // what the typed letter arrives with
    };
    const std::vector<Case> cases = {
        {"0", "\x1b[0m\x1b[1;36;40mx"},
        // The board reads its own codes: the code goes through as it is.
        {"1", "\x03" "1x"},
    };
    for (const Case& c : cases) {
        DosBoard board({{"BBS", c.bbs}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}});
        DosCaller caller(board, false);
        caller.type("\x10");
        const std::string reply = caller.type("1x");
        EXPECT_NE(reply.find(c.sent), std::string::npos) << c.bbs << ": " << reply;
        // Cursor moves stay ANSI either way.
        EXPECT_NE(reply.find("\x1b[4;"), std::string::npos) << reply;
        caller.type("\x1b");
        caller.type("S");
        EXPECT_EQ(caller.finish(), 0);
        EXPECT_EQ(board.message(), "\x03" "1x\x03" "0\r\n");
    }
}

TEST(DosEditor, OneTypedKeyIsOneShortLineCopy) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}});
    DosCaller caller(board, false);
    caller.type("a");
    const std::string reply = caller.type("b");
    // The row is written from the typed key's column to its end, where the
    // cursor already stands, and the cursor is then where it belongs: the
    // key alone goes out.  (The clock's row may come first, when the
    // second turns over; it moves the cursor there and back.)
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply.back(), 'b');
    const size_t clock = reply.find("\x1b[2;");
    if (clock == std::string::npos) {
        EXPECT_EQ(reply, "b");
    } else {
        EXPECT_EQ(reply.substr(reply.size() - 7), "\x1b[4;2Hb");
    }
    EXPECT_EQ(caller.terminal().row_text(3), "ab");
}

TEST(DosEditor, CallersTerminalTakesUtf8AsTheSettingSays) {
    struct Case {
        const char* utf8;
        std::string answer;  // the terminal's answer to where its cursor is; empty: not asked
        std::string stored;  // what the typed UTF-8 e with an accent becomes in the message
    };
    const std::vector<Case> cases = {
        {"0", "", "caf\xc3\xa9"},
        {"1", "", "caf\x82"},
        // Asked: one column after the accented letter is a UTF-8 terminal,
        // two are code page 437.
        {"2", "\x1b[1;2R", "caf\x82"},
        {"2", "\x1b[1;3R", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"UTF8", c.utf8}});
        DosCaller caller(board, false, "", c.answer.empty() ? "First words" : "\x1b[6n");
        if (!c.answer.empty()) {
            caller.type(c.answer);
            ASSERT_TRUE(caller.wait_for("First words"));
        }
        const std::string echo = caller.type("caf\xc3\xa9");
        // What a UTF-8 terminal gets is UTF-8 again, never code page 437.
        EXPECT_NE(echo.find("\xc3\xa9"), std::string::npos) << c.utf8 << c.answer << ": " << echo;
        EXPECT_EQ(echo.find("\x82"), std::string::npos) << c.utf8 << c.answer << ": " << echo;
        caller.type("\r\x1b");
        ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
        caller.type("S");
        EXPECT_EQ(caller.finish(), 0);
        EXPECT_EQ(board.message(), c.stored + "\r\n") << c.utf8 << " " << c.answer;
    }
}

TEST(DosEditor, AnsiExtInsertsWhereTheCallerTypesInTheMiddle) {
    for (const char* ansiext : {"N", "Y"}) {
        DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"ANSIEXT", ansiext}});
        DosCaller caller(board, false);
        caller.type("Hello world");
        caller.type("\x1b[H");
        for (int i = 0; i < 5; ++i) caller.type("\x1b[C");
        const std::string typed = caller.type(",");
        EXPECT_EQ(caller.terminal().row_text(3), "Hello, world") << ansiext;
        // The clock may have a digit before it; the rest of the line only
        // goes again without the editing sequences.
        const bool inserted = typed.find("\x1b[@,") != std::string::npos;
        EXPECT_EQ(inserted, ansiext[0] == 'Y') << typed;
        EXPECT_EQ(typed.find(" world") == std::string::npos, ansiext[0] == 'Y') << typed;
        caller.type("\x1b");
        caller.type("A");
        caller.type("Y");
        EXPECT_EQ(caller.finish(), 1);
    }
}

TEST(DosEditor, WindowJumpsWithAThreeLineMargin) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"SCROLL", "N"}});
    DosCaller caller(board, false);
    // Three header rows and the status row leave 21 text rows (rows 4-24).
    for (int i = 1; i <= 21; ++i) caller.type("line " + std::to_string(i) + "\r");
    // The 22nd line passes the window's bottom: it becomes the fourth row.
    EXPECT_EQ(caller.terminal().row_text(3), "line 19");
    EXPECT_EQ(caller.terminal().row_text(6), "");
    EXPECT_EQ(caller.terminal().cursor(), std::make_pair(0, 6));
    caller.type("\x1b");
    caller.type("A");
    caller.type("Y");
    EXPECT_EQ(caller.finish(), 1);
}

TEST(DosEditor, GuessesTheHeaderFromTheBoardsScreen) {
    struct Case {
        const char* bbs;
        std::string screen; // the board's rows, the last just above the cursor
        std::string title;
        std::string destination;
    };
    const std::vector<Case> cases = {
        {"1", "Main menu\r\nPost to Sysop?\r\n", "Post to Sysop?", "Sysop"},
        {"1", "<Maid Marian>\r\nTitle: Arrows\r\n", "Arrows", "Maid Marian"},
        {"1", "Just text\r\nThe title\r\n", "The title", "Message Base"},
        {"2", "Enter message title:\r\n Weekend\r\nTo: Little John\r\n", "Weekend", "Little John"},
        {"2", "nothing to see\r\n", "Can't Tell", "Can't Tell"},
    };
    for (const Case& c : cases) {
        // SETUP 3: no caller file, so the board's screen is all there is.
        DosBoard board({{"BBS", c.bbs}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"SETUP", "3"}});
        const std::string screen = board.node.write("SCREEN.TXT", c.screen);
        DosCaller caller(board, false, screen, c.destination);
        // With BBS 1 the caller's stream carries the board's codes, which a
        // terminal would show; the text is read with them taken out.
        const std::string shown = caller.received_text();
        const size_t title = shown.find(c.title);
        const size_t destination_label = shown.find("Dest");
        ASSERT_NE(title, std::string::npos) << shown.substr(0, 200);
        EXPECT_LT(title, destination_label);
        const size_t destination = shown.find(c.destination, destination_label);
        ASSERT_NE(destination, std::string::npos) << shown.substr(0, 200);
        EXPECT_LT(destination, shown.find("Time", destination_label)) << shown.substr(0, 200);
        caller.type("\x1b");
        caller.type("A");
        caller.type("Y");
        EXPECT_EQ(caller.finish(), 1);
    }
}

TEST(DosEditor, ExitMenuAndTheReplyLineAtTheTop) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "2"}});
    // The caller always wants the question: the caller's own choice, kept
    // in the tagline store.
    ASSERT_EQ(tag_store_create(board.program.path().c_str()), 0);
    TagRecord record;
    copy_text(record.name, "Robin Hood", static_cast<int>(sizeof record.name));
    record.reply = 2;
    TagRecordBytes bytes{};
    tag_record_encode(record, bytes);
    ASSERT_EQ(tag_store_add(board.program.path().c_str(), 7, "Robin Hood", bytes), 1);
    DosCaller caller(board, false);
    caller.type("Body text\r");
    caller.type("\x1b");
    ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
    const std::string menu = caller.terminal().row_text(24);
    EXPECT_NE(menu.find("Abort, Save, Resume, Defaults, Check Spelling, Taglines [ASRDCT] >"), std::string::npos)
        << menu;
    // R goes back to editing; the text is still there.
    caller.type("R");
    EXPECT_EQ(caller.terminal().row_text(3), "Body text");
    caller.type("\x1b");
    const std::string after = caller.type("S");
    ASSERT_TRUE(caller.wait_for("reply")) << after;
    caller.type("Y");
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), "\x03" "2Reply \x03" "3: \x03" "1Requested\x03" "0\r\n\r\nBody text\r\n");
}

TEST(DosEditor, LostCallerEndsTheRunWithoutSaving) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}});
    board.node.write("MSGTMP", "the board's text\r\n");
    DosCaller caller(board, false);
    caller.type("typed but never saved");
    caller.hang_up();
    EXPECT_EQ(caller.finish(), 1);
    EXPECT_EQ(board.message(), "the board's text\r\n");
}

TEST(DosEditor, IdleTimeOutShowsItsTextAndSavesNothing) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"WARNTIME", "1"}, {"ABORTTIME", "2"}});
    board.node.write("MSGTMP", "the board's text\r\n");
    DosCaller caller(board, false);
    caller.type("typed, then nothing");
    // The time-out's words come from the string file's line that holds
    // them, and the board reads "not saved".
    ASSERT_TRUE(caller.wait_for("Editor Time-Out"));
    EXPECT_EQ(caller.finish(), 1);
    EXPECT_EQ(board.message(), "the board's text\r\n");
}

TEST(DosEditor, TerminationSignalMidEditRestoresTheTerminal) {
    // The sysop's own run at the console: no port, the local screen only.
    DosBoard board({{"BBS", "0"}, {"COMPORT", "0"}, {"DIRECTVIDEO", "Y"}});
    board.node.write("MSGTMP", "the board's text\r\n");
    InstallRun sysop(board.node.path(), true, board.program.file("scrivlet-dos"), board.arguments());
    ASSERT_TRUE(sysop.wait_for("First words"));
    sysop.send("typed");
    ASSERT_TRUE(sysop.wait_for("typed"));
    kill(sysop.pid(), SIGTERM);
    EXPECT_EQ(sysop.finish(), 1);
    EXPECT_EQ(board.message(), "the board's text\r\n");
    // The terminal is back on its own screen: the editor's is gone.
    EXPECT_LT(sysop.find_row("First words"), 0);
}

TEST(DosEditor, DirectVideoWithAPortSendsTheCallerNothing) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "Y"}});
    SysopAndCaller run(board);
    InstallRun& sysop = run.sysop();
    ASSERT_TRUE(sysop.wait_for("First words"));
    sysop.send("local words\r");
    ASSERT_TRUE(sysop.wait_for("local words"));
    sysop.send("\x1b");
    ASSERT_TRUE(sysop.wait_for("[ASRDCT] >"));
    sysop.send("S");
    EXPECT_EQ(sysop.finish(), 0);
    EXPECT_EQ(board.message(), "local words\r\n");
    EXPECT_EQ(run.received(), ""); // closed with nothing sent
    EXPECT_TRUE(run.caller_closed());
}

} // namespace
