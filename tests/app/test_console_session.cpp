// The real program with the sysop at the local console (a pseudo-terminal as
// the controlling terminal) and no caller: an edit from the keyboard, and the
// terminal given back exactly as it was found, however the run ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "support/pty_child.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool catches(pid_t pid, int signal_number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1u;
    }
    return false;
}

// In the pty's child: runs the editor on the terminal, optionally sends it a
// signal once it is running, and reports "exit <code> modes <same|changed>".
int run_editor_on_terminal(int report, const std::string& message, int signal_number) {
    int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    termios before{};
    tcgetattr(tty, &before);
    pid_t editor = fork();
    if (editor == 0) {
        close(report);
        std::string program = editor_program();
        std::string file = message;
        char* argv[] = {program.data(), file.data(), nullptr};
        execv(program.c_str(), argv);
        _exit(127);
    }
    pty_child_report(report, "started;");
    if (signal_number != 0) {
        for (int i = 0; i < 1000 && !catches(editor, signal_number); ++i) usleep(10000);
        usleep(300000);
        kill(editor, signal_number);
    }
    int status = 0;
    waitpid(editor, &status, 0);
    termios after{};
    tcgetattr(tty, &after);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pty_child_report(report, "exit " + std::to_string(code) + " modes " + (same_modes(before, after) ? "same" : "changed") + ";");
    return 0;
}

TEST(ConsoleSession, SysopWritesAndSavesAtTheConsole) {
    TempDir dir;
    std::string message = dir.write("MSGTMP", "From the console\r\n");
    PtyChild child(80, 25, [&](int report) { return run_editor_on_terminal(report, message, 0); });
    ASSERT_TRUE(child.started());
    child.read_reports_until([](const std::string& r) { return r.find("started;") != std::string::npos; });
    // The editor has taken the terminal once its screen is there (with no
    // EDITOR.INF, the sysop is warned on the status line).
    for (int i = 0; i < 100 && child.screen_bytes().find("Title") == std::string::npos; ++i) usleep(50000);
    child.type("Typed here.");
    usleep(200000);
    child.type("\x1b");
    for (int i = 0; i < 100 && child.screen_bytes().find("heck Spelling") == std::string::npos; ++i) usleep(50000);
    child.type("S");
    child.read_reports_until([](const std::string& r) { return r.find("exit") != std::string::npos; });
    EXPECT_EQ(child.finish(), 0);
    EXPECT_NE(child.reports().find("exit 0 modes same;"), std::string::npos) << child.reports();
    EXPECT_EQ(dir.read("MSGTMP"), "From the console\r\nTyped here.\r\n");
    EXPECT_NE(child.screen_bytes().find("WARNING: No User Information; Set = 2"), std::string::npos);
    // The editor drew on its own screen and went back to the main one.
    const std::string& drawn = child.screen_bytes();
    size_t own = drawn.find("\x1b[?1049h");
    size_t back = drawn.rfind("\x1b[?1049l");
    ASSERT_NE(own, std::string::npos);
    ASSERT_NE(back, std::string::npos);
    EXPECT_LT(own, back);
}

TEST(ConsoleSession, SignalsFromOutsideGiveTheTerminalBack) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        TempDir dir;
        std::string message = dir.write("MSGTMP", "Keep me\r\n");
        PtyChild child(80, 25, [&](int report) { return run_editor_on_terminal(report, message, signal_number); });
        ASSERT_TRUE(child.started());
        child.read_reports_until([](const std::string& r) { return r.find("exit") != std::string::npos; });
        EXPECT_EQ(child.finish(), 0);
        EXPECT_NE(child.reports().find("exit 1 modes same;"), std::string::npos) << signal_number << child.reports();
        EXPECT_EQ(dir.read("MSGTMP"), "Keep me\r\n");
        EXPECT_NE(child.screen_bytes().rfind("\x1b[?1049l"), std::string::npos) << signal_number;
    }
}

} // namespace
