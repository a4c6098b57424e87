// The DOS program as a sysop on this system sets it up: the shipped
// settings for each kind of caller, a board that names the message by its
// absolute path, ports and screen files that can't be what they are named
// for, the sysop's note on the local screen, the shell and its screen file
// on a board whose nodes share the program directory, and a macro that
// names its own key.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dos_caller.h"
#include "support/pty_program.h"
#include "support/run_program.h"

namespace {

using namespace dos_test;

std::string shipped(const std::string& name) {
    std::ifstream in(std::string(std::getenv("SCRIVLET_SOURCE_DIR")) + "/dos/dist/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of a setting as a shipped file gives it.
std::string setting(const std::string& text, const std::string& name) {
    const size_t at = text.find("\n" + name + ": [");
    if (at == std::string::npos) return "";
    const size_t from = at + name.size() + 4;
    return text.substr(from, text.find(']', from) - from);
}

// Every shipped settings file that names a port serves a caller there as it
// stands: the caller's terminal shows the editor's screen row for row (no
// board's colour code printed as a letter, no row wrapped), and what the
// caller types is saved.  The board names the message by its absolute path.
TEST(DosSysop, ShippedSettingsServeACallerOnTheirPort) {
    int served = 0;
    for (const char* name : {"SOCKET.DEF", "DOS.DEF", "FOSSIL.DEF", "ECLIPSE.DEF", "DEFAULT.DEF", "LOCAL.DEF"}) {
        const std::string text = shipped(name);
        ASSERT_FALSE(text.empty()) << name;
        if (setting(text, "COMPORT") == "0") continue;
        SCOPED_TRACE(name);
        ++served;
        DosBoard board({});
        board.program.write("CONFIG/NODE.DEF", text);
        // Both caller files, for the sets that read CHAIN.TXT.
        board.node.write("CHAIN.TXT", "7\r\nRobin\r\nRobin Hood\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n50\r\n");
        board.message_file = board.node.file("MSGTMP");
        DosCaller caller(board, std::string(name) == "SOCKET.DEF", "", "Max Lines");
        caller.type("Hello there");
        ASSERT_TRUE(caller.wait_for("Hello there"));
        EXPECT_EQ(caller.terminal().row_text(3).rfind("Hello there", 0), 0u) << caller.terminal().row_text(3);
        EXPECT_EQ(caller.terminal().row_text(2).rfind("[", 0), 0u) << caller.terminal().row_text(2);
        EXPECT_EQ(caller.terminal().row_text(24).rfind("Max Lines", 0), 0u) << caller.terminal().row_text(24);
        EXPECT_EQ(caller.received().find('\x03'), std::string::npos);
        EXPECT_EQ(caller.save(), 0);
        EXPECT_EQ(board.message(), "Hello there\r\n");
    }
    EXPECT_EQ(served, 4);
}

// A message saved as the board gave it comes back byte for byte: the empty
// line the caller starts on is not written.
TEST(DosSysop, UnchangedMessageComesBackAsGiven) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}});
    board.node.write("MSGTMP", "the board's text\r\n\r\nsecond paragraph\r\n");
    DosCaller caller(board, false);
    EXPECT_EQ(caller.save(), 0);
    EXPECT_EQ(board.message(), "the board's text\r\n\r\nsecond paragraph\r\n");
}

// What names COM1 must be able to be a port: a file is never written over
// with the screen, and each mistake ends the run with a word and code 2.
TEST(DosSysop, PortThatCanBeNoPortEndsTheRunWithAWord) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}});
    const std::string file = board.node.write("CALLER.LOG", "the board's log\n");
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    for (const std::string& value : {file, std::string("fd:99"), "fd:" + std::to_string(pipe_ends[0]),
                                     board.node.path(), board.node.file("NO-SUCH-PORT")}) {
        SCOPED_TRACE(value);
        setenv("SCRIVLET_COM1", value.c_str(), 1);
        RunningProgram running = start_program(board.arguments(), board.node.path(), board.program.file("scrivlet-dos"));
        unsetenv("SCRIVLET_COM1");
        const ProgramResult result = finish_program(running, 20000);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_NE(result.output.find("COM1 (" + value + ") is no serial port, pseudo-terminal or connected socket; "
                                     "set SCRIVLET_COM1 to one."),
                  std::string::npos)
            << result.output;
    }
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    EXPECT_EQ(board.node.read("CALLER.LOG"), "the board's log\n");
    EXPECT_FALSE(std::filesystem::exists(board.node.file("MSGTMP")));
}

// The board's screen is read only from a plain file: a device that never
// ends or a pipe nobody writes to is no screen, and the editor starts.
TEST(DosSysop, ScreenFileThatIsNoPlainFileIsPassedOver) {
    TempDir place;
    const std::string fifo = place.file("SCREEN.FIFO");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& screen : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(screen);
        DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}});
        DosCaller caller(board, false, screen);
        caller.type("typed");
        ASSERT_TRUE(caller.wait_for("typed"));
        EXPECT_EQ(caller.save(), 0);
        EXPECT_EQ(board.message(), "typed\r\n");
    }
}

// Behind the status line the sysop reads who the caller is, or that the
// board said nothing of the caller and which settings run; the caller's
// screen never shows it.
TEST(DosSysop, SysopReadsWhoTheCallerIsBehindTheStatusLine) {
    struct Case {
        const char* setup;
        std::string note;
    };
    const std::vector<Case> cases = {
        {"2", "Robin Hood #7"},
        {"0", "WARNING: No User Information; Set = NODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"SETUP", c.setup}, {"REPLY", "0"}});
        SysopAndCaller run(board);
        InstallRun& sysop = run.sysop();
        ASSERT_TRUE(sysop.wait_for(c.note)) << sysop.screen();
        EXPECT_EQ(sysop.find_row(c.note), 24);
        EXPECT_EQ(sysop.row(24).find("Max Lines : "), 0u) << sysop.row(24);
        // A question on that row stands alone.
        sysop.send("\x1b");
        ASSERT_TRUE(sysop.wait_for("[ASRDCT] >"));
        EXPECT_LT(sysop.find_row(c.note), 0) << sysop.screen();
        sysop.send("R");
        ASSERT_TRUE(sysop.wait_for(c.note));
        sysop.send("\x1b");
        ASSERT_TRUE(sysop.wait_for("[ASRDCT] >"));
        sysop.send("S");
        EXPECT_EQ(sysop.finish(), 0);
        EXPECT_NE(run.received().find("Max Lines"), std::string::npos);
        EXPECT_EQ(run.received().find(c.note), std::string::npos);
    }
}

// The sysop's run at the terminal with DOSKEY on Alt and the interpreter a
// script, showing the editor's screen.
std::unique_ptr<InstallRun> sysop_with_shell(DosBoard& board, const std::string& script) {
    const std::string shell = board.node.write("shell.sh", "#!/bin/sh\n" + script);
    chmod(shell.c_str(), 0755);
    setenv("COMSPEC", shell.c_str(), 1);
    auto run = std::make_unique<InstallRun>(board.node.path(), true, board.program.file("scrivlet-dos"),
                                            board.arguments());
    unsetenv("COMSPEC");
    EXPECT_TRUE(run->wait_for("First words"));
    return run;
}

// The size of a SCREEN.nnn file of a 25-row screen: two bytes a cell and
// the cursor's column and row.
constexpr size_t kScreenFileBytes = 25 * 80 * 2 + 2;

// The nodes of a board share the program directory: a SCREEN.nnn file
// another node holds is passed over and left as it is, and the screen
// comes back from memory whatever happened to the file meanwhile.
TEST(DosSysop, ShellLeavesAnotherNodesScreenFileAloneAndRestoresFromMemory) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "0"}, {"DIRECTVIDEO", "Y"}, {"REPLY", "0"}, {"DOSKEY", "A"}});
    const std::string others = std::string(kScreenFileBytes, 'O');
    board.program.write("SCREEN.000", others);
    // The shell notes which files stand, then scribbles over the newest, the
    // one this node wrote, as a careless program might.
    const std::string seen = board.node.file("SEEN.TXT");
    auto sysop = sysop_with_shell(board, "cd '" + board.program.path() + "'\nls SCREEN.* > '" + seen +
                                             "'\nhead -c " + std::to_string(kScreenFileBytes) +
                                             " /dev/zero | tr '\\000' 'Z' > \"$(ls SCREEN.* | tail -n 1)\"\nsleep 1\n");
    InstallRun& run = *sysop;
    run.send("before");
    ASSERT_TRUE(run.wait_for("before"));
    run.send("\x1bx"); // Alt with an unbound key: the shell's hot key
    ASSERT_TRUE(run.wait_for("DOS Shell... Type EXIT to return to Scrivlet..."));
    ASSERT_TRUE(run.wait_for("First words"));
    ASSERT_TRUE(run.wait_for("before"));
    EXPECT_EQ(board.node.read("SEEN.TXT"), "SCREEN.000\nSCREEN.001\n");
    EXPECT_LT(run.find_row("ZZZZ"), 0) << run.screen();
    EXPECT_EQ(board.program.read("SCREEN.000"), others);
    EXPECT_FALSE(std::filesystem::exists(board.program.file("SCREEN.001")));
    run.send("\x1b");
    ASSERT_TRUE(run.wait_for("[ASRDCT] >"));
    run.send("S");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(board.message(), "before\r\n");
}

// Whether the process still runs (a zombie no longer does).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const size_t close_paren = text.rfind(')');
    return close_paren != std::string::npos && close_paren + 2 < text.size() && text[close_paren + 2] != 'Z';
}

// A termination or hang-up signal while the sysop is in the shell ends the
// run at once: the shell and what it runs are told to end, the terminal is
// given back, the message stays as the board gave it, and the board reads 1.
TEST(DosSysop, StopSignalDuringTheShellEndsTheRunAndTheShell) {
    for (int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        DosBoard board({{"BBS", "0"}, {"COMPORT", "0"}, {"DIRECTVIDEO", "Y"}, {"REPLY", "0"}, {"DOSKEY", "A"}});
        board.node.write("MSGTMP", "the board's text\r\n");
        const std::string pids = board.node.file("PIDS.TXT");
        auto sysop = sysop_with_shell(board, "sleep 60 &\necho $$ $! > '" + pids + ".new'\nmv '" + pids + ".new' '" +
                                                 pids + "'\nwait\n");
        InstallRun& run = *sysop;
        run.send("typed");
        ASSERT_TRUE(run.wait_for("typed"));
        run.send("\x1bx");
        ASSERT_TRUE(run.wait_for("DOS Shell... Type EXIT to return to Scrivlet..."));
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             !std::filesystem::exists(pids) && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_t shell_pid = 0;
        pid_t sleep_pid = 0;
        std::ifstream(pids) >> shell_pid >> sleep_pid;
        ASSERT_GT(shell_pid, 0);
        ASSERT_GT(sleep_pid, 0);

        kill(run.pid(), signal_number);
        // Ended within seconds, not when the shell would have.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            run.pump(25);
            ended = waitpid(run.pid(), &status, WNOHANG) == run.pid();
        }
        if (!ended) {
            kill(sleep_pid, SIGKILL);
            kill(shell_pid, SIGKILL);
        }
        ASSERT_TRUE(ended);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             (running(shell_pid) || running(sleep_pid)) && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(running(shell_pid));
        EXPECT_FALSE(running(sleep_pid));
        while (run.pump(25)) {
        }
        EXPECT_LT(run.find_row("First words"), 0) << run.screen();
        EXPECT_EQ(board.message(), "the board's text\r\n");
    }
}

// A local macro whose keys hold its own key (Ctrl-A, a common colour
// prefix, in the macro "^A") runs once for the key that started it; the
// editor goes on taking keys and saves.
TEST(DosSysop, MacroThatNamesItsOwnKeyRunsOnce) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"SCRIVLETMACROS", "Y"}});
    board.program.write("MACROS.LCL", "^A:\r\nab\x01~\r\n:^A\r\n");
    DosCaller caller(board, false);
    caller.type("\x01" "c");
    ASSERT_TRUE(caller.wait_for("abc"));
    EXPECT_EQ(caller.save(), 0);
    EXPECT_EQ(board.message(), "abc\r\n");
}

}  // namespace
