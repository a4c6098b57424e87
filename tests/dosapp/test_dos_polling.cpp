// The DOS program's waiting for keys, end to end: the idle warning the
// caller hears, the board's macro keys stuffed ahead of what the caller
// typed, and the local screen given away (the alternate screen, the shell's
// hot key) and taken back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos_caller.h"
#include "support/pty_program.h"

namespace {

using namespace dos_test;

TEST(DosPolling, IdleWarningRingsThreeBellsOnceThenTheTimeOutClearsTheScreenAndSavesNothing) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"WARNTIME", "1"}, {"ABORTTIME", "3"}});
    board.node.write("MSGTMP", "the board's text\r\n");
    DosCaller caller(board, false);
    caller.type("x");
    ASSERT_TRUE(caller.wait_for("\a\a\a"));
    const std::string received = caller.received_text();
    EXPECT_EQ(std::count(received.begin(), received.end(), '\a'), 3);
    ASSERT_TRUE(caller.wait_for("Editor Time-Out"));
    EXPECT_EQ(caller.finish(), 1);
    caller.settle();
    // The time-out text alone, at the top of a cleared screen.
    EXPECT_EQ(caller.terminal().row_text(0).find("Editor Time-Out"), 0u);
    EXPECT_FALSE(caller.terminal().shows("the board's text"));
    EXPECT_EQ(board.message(), "the board's text\r\n");
}

TEST(DosPolling, BoardMacroKeysGoAheadOfWhatTheCallerTyped) {
    struct Case {
        const char* bbs;
        std::string message;
    };
    const std::vector<Case> cases = {
        // NUL 1 comes back as the key that runs the macro "^A", whose keys
        // come ahead of the typed ones too.
        {"0", "abc5x\r\n"},
        // Ctrl-P Ctrl-A for the board: the colour prefix takes the stuffed
        // Ctrl-A (no colour), not the "5" typed behind it.
        {"1", "5x\r\n"},
    };
    for (const Case& c : cases) {
        DosBoard board({{"BBS", c.bbs}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"SCRIVLETMACROS", "Y"}});
        board.program.write("MACROS.LCL", "^A:\r\nabc~\r\n:^A\r\n");
        DosCaller caller(board, false);
        // Ctrl-A is VANTOR MACRO 3; the rest arrives with it.
        caller.type("\x01" "5x");
        caller.type("\x1b");
        ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
        caller.type("S");
        EXPECT_EQ(caller.finish(), 0) << c.bbs;
        EXPECT_EQ(board.message(), c.message) << "BBS " << c.bbs;
    }
}

TEST(DosPolling, AlternateScreenShowsTheBoardsScreenUntilAKey) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "0"}, {"DIRECTVIDEO", "Y"}, {"REPLY", "0"}});
    // Alt-H shows the alternate screen.
    board.program.write("CONFIG/DEFAULT.KEY",
                        board.program.read("CONFIG/DEFAULT.KEY") + "\r\n:Display Alternate Screen:\r\n#0#35\r\n\r\n");
    const std::string screen = board.node.write("SCREEN.TXT", "Board main menu\r\nYour choice? W\r\n");
    setenv("SCRIVLET_SCREEN", screen.c_str(), 1);
    // The sysop's own run at a terminal: no port, the local screen only.
    InstallRun run(board.node.path(), true, board.program.file("scrivlet-dos"), board.arguments());
    unsetenv("SCRIVLET_SCREEN");
    ASSERT_TRUE(run.wait_for("First words"));
    run.send("\x1bh");
    ASSERT_TRUE(run.wait_for("Your choice? W"));
    EXPECT_EQ(run.find_row("Board main menu"), 0);
    EXPECT_LT(run.find_row("First words"), 0);
    // The editor's screen waits in its file meanwhile.
    EXPECT_TRUE(fs::exists(board.program.file("SCREEN.000")));
    run.send("z"); // only ends the view
    ASSERT_TRUE(run.wait_for("First words"));
    EXPECT_LT(run.find_row("Board main menu"), 0);
    EXPECT_FALSE(fs::exists(board.program.file("SCREEN.000")));
    run.send("ok");
    ASSERT_TRUE(run.wait_for("ok"));
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for("[ASRDCT] >"));
    run.send("S");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(board.message(), "ok\r\n");
}

TEST(DosPolling, ShellHotKeyRunsTheInterpreterAndTheScreenComesBack) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "0"}, {"DIRECTVIDEO", "Y"}, {"REPLY", "0"}, {"DOSKEY", "A"}});
    // The interpreter notes whether the editor's screen was put away, and
    // stays a moment so that its words can be seen.
    const std::string seen = board.node.file("SHELL.TXT");
    const std::string shell = board.node.write("shell.sh", "#!/bin/sh\n[ -f '" + board.program.file("SCREEN.000") +
                                                               "' ] && echo saved > '" + seen + "'\nsleep 1\n");
    chmod(shell.c_str(), 0755);
    setenv("COMSPEC", shell.c_str(), 1);
    InstallRun run(board.node.path(), true, board.program.file("scrivlet-dos"), board.arguments());
    unsetenv("COMSPEC");
    ASSERT_TRUE(run.wait_for("First words"));
    run.send("before");
    ASSERT_TRUE(run.wait_for("before"));
    // Alt held with a key that nothing is bound to: the hot key.
    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for("DOS Shell... Type EXIT to return to Scrivlet..."));
    ASSERT_TRUE(run.wait_for("before"));
    ASSERT_TRUE(run.wait_for("First words"));
    EXPECT_EQ(board.node.read("SHELL.TXT"), "saved\n");
    EXPECT_FALSE(fs::exists(board.program.file("SCREEN.000")));
    run.send(" after");
    ASSERT_TRUE(run.wait_for("before after"));
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for("[ASRDCT] >"));
    run.send("S");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(board.message(), "before after\r\n");
}

TEST(DosPolling, MouseClickPlacesTheCursorOnlyWithMouseOn) {
    struct Case {
        const char* mouse;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"Y", "liXne one\r\nline two\r\n"},
        // Without it the terminal reports no clicks: the key goes where the
        // cursor was.
        {"N", "line one\r\nline two\r\nX\r\n"},
    };
    for (const Case& c : cases) {
        DosBoard board({{"BBS", "0"}, {"COMPORT", "0"}, {"DIRECTVIDEO", "Y"}, {"REPLY", "0"}, {"MOUSE", c.mouse}});
        InstallRun run(board.node.path(), true, board.program.file("scrivlet-dos"), board.arguments());
        ASSERT_TRUE(run.wait_for("First words"));
        run.send("line one\rline two\r");
        ASSERT_TRUE(run.wait_for("line two"));
        // A left press at column 3 of row 4, the text window's first row.
        run.send("\x1b[<0;3;4M\x1b[<0;3;4m");
        run.send("X");
        ASSERT_TRUE(run.wait_for("X"));
        run.send("\x1b");
        ASSERT_TRUE(run.wait_for("[ASRDCT] >"));
        run.send("S");
        EXPECT_EQ(run.finish(), 0) << c.mouse;
        EXPECT_EQ(board.message(), c.message) << "MOUSE " << c.mouse;
    }
}

TEST(DosPolling, BatchMacroRunsThroughTheShellAndLeavesNoBatchBehind) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "0"}, {"DIRECTVIDEO", "Y"}, {"REPLY", "0"}, {"SCRIVLETMACROS", "Y"}});
    board.program.write("MACROS.LCL", "!F2;\r\necho ran > BATCH.TXT\r\n:!F2\r\n");
    InstallRun run(board.node.path(), true, board.program.file("scrivlet-dos"), board.arguments());
    ASSERT_TRUE(run.wait_for("First words"));
    run.send("kept");
    ASSERT_TRUE(run.wait_for("kept"));
    run.send("\x1b[1;3Q"); // Alt-F2
    ASSERT_TRUE(run.pump_until([&] { return fs::exists(board.node.file("BATCH.TXT")); }));
    ASSERT_TRUE(run.wait_for("kept"));
    // The batch goes once the screen is back.
    run.pump_until([&] { return !fs::exists(board.node.file("TEMP$$$$.BAT")); });
    EXPECT_EQ(board.node.read("BATCH.TXT"), "ran\n");
    EXPECT_NE(run.raw().find("Swapping...."), std::string::npos);
    EXPECT_FALSE(fs::exists(board.node.file("TEMP$$$$.BAT")));
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for("[ASRDCT] >"));
    run.send("S");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(board.message(), "kept\r\n");
}

TEST(DosPolling, MacroKeyReadsMacrosLclAfreshAtEachPress) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "0"}, {"DIRECTVIDEO", "Y"}, {"REPLY", "0"}, {"SCRIVLETMACROS", "Y"}});
    // Only ":" and the name close a macro; Ctrl-B opening a keystroke line
    // is "/C:".
    board.program.write("MACROS.LCL", "!F2x:\r\nnot this\r\n:!F2x\r\n!F2:\r\n\x02" "a~\r\n;!F2\r\n:!F2\r\n");
    InstallRun run(board.node.path(), true, board.program.file("scrivlet-dos"), board.arguments());
    ASSERT_TRUE(run.wait_for("First words"));
    run.send("\x1b[1;3Q"); // Alt-F2
    ASSERT_TRUE(run.wait_for("/C:a;!F2"));
    // The sysop edits the file during the run; the next press sees it.
    board.program.write("MACROS.LCL", "!F2\"\r\nnew~\r\n:!F2\r\n");
    run.send("\x1b[1;3Q");
    ASSERT_TRUE(run.wait_for("new"));
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for("[ASRDCT] >"));
    run.send("S");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(board.message(), "/C:a;!F2\r\nnew\r\n");
}

TEST(DosPolling, ChatSplitsTheScreenBetweenSysopAndCaller) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"CHATMODE", "0"}});
    SysopAndCaller run(board);
    ASSERT_TRUE(run.both_show("First words"));
    run.sysop().send("\x1b[21~"); // F10
    ASSERT_TRUE(run.both_show("Chat mode:"));
    EXPECT_NE(run.caller().row_text(12).find("= Scrivlet Two Way Chat ="), std::string::npos) << run.caller().row_text(12);
    run.sysop().send("hi caller");
    ASSERT_TRUE(run.both_show("hi caller"));
    EXPECT_EQ(run.caller().row_text(1), "hi caller");
    // The caller's arrow key is no typing; CR LF is one new line.
    run.caller_sends("\x1b[Ahello\r\nsysop");
    ASSERT_TRUE(run.both_show("sysop"));
    EXPECT_EQ(run.caller().row_text(13), "hello");
    EXPECT_EQ(run.caller().row_text(14), "sysop");
    run.sysop().send("\x1b");
    ASSERT_TRUE(run.both_show("First words"));
    EXPECT_FALSE(run.caller().shows("Chat mode:"));
    run.caller_sends("after");
    ASSERT_TRUE(run.both_show("after"));
    run.caller_sends("\x1b");
    ASSERT_TRUE(run.both_show("[ASRDCT] >"));
    run.caller_sends("S");
    EXPECT_EQ(run.sysop().finish(), 0);
    EXPECT_EQ(board.message(), "after\r\n");
}

TEST(DosPolling, PlainChatWritesBothSidesOneAfterTheOther) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"CHATMODE", "1"}});
    SysopAndCaller run(board);
    ASSERT_TRUE(run.both_show("First words"));
    run.sysop().send("\x1b[21~"); // F10
    ASSERT_TRUE(run.both_show("Scrivlet Two Way Chat"));
    EXPECT_FALSE(run.caller().shows("Chat mode:"));
    run.sysop().send("hi ");
    ASSERT_TRUE(run.both_show("hi"));
    run.caller_sends("there");
    ASSERT_TRUE(run.both_show("hi there"));
    EXPECT_EQ(run.caller().row_text(2), "hi there");
    run.sysop().send("\x1b");
    ASSERT_TRUE(run.both_show("First words"));
    run.caller_sends("\x1b");
    ASSERT_TRUE(run.both_show("[ASRDCT] >"));
    run.caller_sends("A");
    ASSERT_TRUE(run.both_show("Are you sure?"));
    run.caller_sends("Y");
    EXPECT_EQ(run.sysop().finish(), 1);
}

} // namespace

