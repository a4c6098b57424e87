// The real program, started as a board starts it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/cmdline.h"
#include "support/pty_program.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

TEST(Program, UsageCasesWriteTheTextAndExitWith2) {
    const std::string usage = usage_text(kWin32Profile);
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

TEST(Program, CallerOnAnInheritedSocketWritesAndSaves) {
    TempDir dir;
    std::string message = dir.write("MSGTMP", "Hello\r\n");
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    RunningProgram running = start_program({message, "80", "24", "-nolocal", "-h:" + std::to_string(pair[1])}, dir.path());
    close(pair[1]);
    // Typing, then NORMAL EXIT and "S" from the exit menu, once the escape
    // wait has passed.
    ASSERT_EQ(write(pair[0], "abc\x1b", 4), 4);
    usleep(400000);
    ASSERT_EQ(write(pair[0], "S", 1), 1);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(pair[0], buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<size_t>(n));
    close(pair[0]);
    ProgramResult result = finish_program(running);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(dir.read("MSGTMP"), "Hello\r\nabc\r\n");
    // The caller's terminal is left clean.
    const std::string closing = "\x1b[0m\x1b[2J\x1b[H";
    ASSERT_GE(received.size(), closing.size());
    EXPECT_EQ(received.substr(received.size() - closing.size()), closing);
}

// Everything the caller's end receives until the editor closes it, or until
// `ms` pass without a byte (then the caller hangs up).
std::string read_caller(int fd, int ms) {
    std::string received;
    char buffer[4096];
    pollfd wait{fd, POLLIN, 0};
    while (poll(&wait, 1, ms) > 0) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
    }
    return received;
}

void send_keys(int fd, const std::string& keys) { send(fd, keys.data(), keys.size(), MSG_NOSIGNAL); }

// Without the right to read a file (root reads everything, so the editor
// then runs as nobody).
void give_up_rights() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
}

TEST(Program, AMessageFileThatCannotBeReadEndsTheRunWith1AndIsLeftAlone) {
    // The caller types and saves at once: had the editor opened an empty
    // text instead, the board's message would be replaced by "abc".
    struct Case {
        const char* what;
        bool denied; // else the file opens but reading it fails
    } cases[] = {{"no right to read", true}, {"read error", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        std::string message = c.denied ? dir.write("MSGTMP", "Board text\r\n") : "/proc/self/mem";
        if (c.denied) std::filesystem::permissions(message, std::filesystem::perms::none);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        fcntl(pair[0], F_SETFD, FD_CLOEXEC); // hanging up must reach the editor
        RunningProgram running = start_program({message, "80", "24", "-nolocal", "-h:" + std::to_string(pair[1])},
                                               dir.path(), editor_program(), give_up_rights);
        close(pair[1]);
        send_keys(pair[0], "abc\x1b");
        usleep(400000);
        send_keys(pair[0], "S");
        const std::string received = read_caller(pair[0], 3000);
        close(pair[0]);
        ProgramResult result = finish_program(running);
        const std::string told = "Unable to read from \"" + message + "\".\r\n";
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.output, told);
        EXPECT_NE(received.find(told), std::string::npos) << received;
        if (c.denied) {
            std::filesystem::permissions(message, std::filesystem::perms::owner_read);
            EXPECT_EQ(TempDir::read_file(message), "Board text\r\n");
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), c.denied ? 1 : 0);
    }
}

// A caller on a socket types "abc" and saves at once; what the caller's end
// received and how the run ended.
struct SocketRun {
    ProgramResult result;
    std::string received;
};

SocketRun type_and_save(const std::string& message, const std::string& cwd) {
    int pair[2];
    SocketRun run;
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return run;
    fcntl(pair[0], F_SETFD, FD_CLOEXEC); // hanging up must reach the editor
    RunningProgram running = start_program({message, "80", "24", "-nolocal", "-h:" + std::to_string(pair[1])}, cwd);
    close(pair[1]);
    send_keys(pair[0], "abc\x1b");
    usleep(400000);
    send_keys(pair[0], "S");
    run.received = read_caller(pair[0], 3000);
    close(pair[0]);
    run.result = finish_program(running);
    return run;
}

// However long the board's path, the editor edits that file and no other.
TEST(Program, ALongMessagePathIsEditedWhole) {
    TempDir dir;
    const std::string message = dir.deep_file(400, 200, "Board text\r\n");
    const std::string folder = std::filesystem::path(message).parent_path().string();
    ASSERT_GT(message.size(), 600u);
    SocketRun run = type_and_save(message, dir.path());
    EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
    EXPECT_EQ(TempDir::read_file(message), "Board text\r\nabc\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// A message file that can't be where the board named it: the run ends with
// 1 before anything is edited, naming the file, in code page 437 to the
// caller; nothing is written.
TEST(Program, AMessagePathThatCannotBeOpenedEndsTheRunWith1) {
    TempDir dir;
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a directory that is missing", dir.file("no such folder/MSGTMP")},
        {"a name too long for the system", dir.file(std::string(300, 'n'))},
        {"a directory", dir.path() + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SocketRun run = type_and_save(c.path, dir.path());
        const std::string told = c.path + " is not a valid filename, Check the command line!\r\n";
        EXPECT_EQ(run.result.exit_code, 1);
        EXPECT_EQ(run.result.output, told);
        EXPECT_NE(run.received.find(told), std::string::npos) << run.received;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
    }
    // A name in UTF-8, as the system gives it, reaches the caller in code
    // page 437 (\x8e is A with two dots) and the board's output as it is.
    const std::string utf8 = dir.file("B\xc3\x84R/MSGTMP");
    SocketRun run = type_and_save(utf8, dir.path());
    EXPECT_EQ(run.result.exit_code, 1);
    EXPECT_EQ(run.result.output, utf8 + " is not a valid filename, Check the command line!\r\n");
    EXPECT_NE(run.received.find(dir.file("B\x8eR/MSGTMP")), std::string::npos) << run.received;
    EXPECT_EQ(run.received.find("\xc3\x84"), std::string::npos) << run.received;
}

TEST(Program, AFunctionKeyNoBindingNamesIsSkippedWholeOverTheCallersLink) {
    // Typed between "ab" and "cd" with the default keys; then Escape alone
    // and S save.  Taken as Escape, the key opens the exit menu and the rest
    // of it answers the menu.
    struct Case {
        const char* key;
        std::string bytes;
        std::string saved;
    } cases[] = {
        {"F4", "\x1bOS", "abcd"},          {"Page Up", "\x1b[5~", "abcd"}, {"Delete", "\x1b[3~", "abcd"},
        {"Insert", "\x1b[2~", "abcd"},     {"F5", "\x1b[15~", "abcd"},     {"Ctrl-Up", "\x1b[1;5A", "abcd"},
        {"Left, bound", "\x1b[D", "acdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TempDir dir;
        std::string message = dir.file("MSGTMP");
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        fcntl(pair[0], F_SETFD, FD_CLOEXEC);
        RunningProgram running = start_program({message, "80", "24", "-nolocal", "-h:" + std::to_string(pair[1])}, dir.path());
        close(pair[1]);
        send_keys(pair[0], "ab" + c.bytes + "cd");
        usleep(100000);
        send_keys(pair[0], "\x1b");
        usleep(500000);
        send_keys(pair[0], "S");
        read_caller(pair[0], 3000);
        close(pair[0]);
        ProgramResult result = finish_program(running);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(dir.read("MSGTMP"), c.saved + "\r\n");
    }
}

TEST(Program, AStdioCallerOnTheBoardsPseudoTerminalIsTheCallerNotTheConsole) {
    // Boards that run doors on a pseudo-terminal start the editor with its
    // standard streams and controlling terminal on it.
    for (bool no_local : {false, true}) {
        SCOPED_TRACE(no_local ? "-nolocal" : "console allowed");
        TempDir dir;
        std::string message = dir.write("MSGTMP", "Hello\r\n");
        std::vector<std::string> arguments{message, "80", "24", "-stdio"};
        if (no_local) arguments.push_back("-nolocal");
        InstallRun caller(dir.path(), false, editor_program(), arguments);
        ASSERT_TRUE(caller.wait_for("Max Lines")) << caller.raw();
        caller.send("abc"); // shown at once: the terminal holds back no line
        ASSERT_TRUE(caller.wait_for("abc"));
        caller.send("\x1b");
        usleep(500000);
        caller.send("S");
        EXPECT_EQ(caller.finish(), 0);
        EXPECT_EQ(dir.read("MSGTMP"), "Hello\r\nabc\r\n");
        // Drawn as for a caller: not the sysop's console, which takes the
        // terminal's alternate screen and sets the window title.
        EXPECT_EQ(caller.raw().find("\x1b[?1049h"), std::string::npos);
        EXPECT_EQ(caller.raw().find("\x1b]2;"), std::string::npos);
    }
}

// True once the process has its own handler for the signal, that is, once
// the editor is past the point where the signal would simply kill it.
bool catches_signal(pid_t pid, int signal_number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal_number - 1)) & 1u;
        }
    }
    return false;
}

TEST(Program, TerminationDuringAStalledWriteEndsTheRunAsALostLink) {
    TempDir dir;
    std::string message = dir.write("MSGTMP", "Hello\r\n");
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // A caller who reads nothing: the connection is full before the editor
    // starts, so its first write can only wait.
    char block[4096] = {};
    while (send(pair[1], block, sizeof block, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
    RunningProgram running = start_program({message, "80", "24", "-nolocal", "-h:" + std::to_string(pair[1])}, dir.path());
    ASSERT_GT(running.pid, 0);
    close(pair[1]);
    for (int i = 0; i < 1000 && !catches_signal(running.pid, SIGTERM); ++i) usleep(10000);
    ASSERT_TRUE(catches_signal(running.pid, SIGTERM));
    usleep(200000); // well into the write, which would otherwise wait two minutes
    const auto signalled = std::chrono::steady_clock::now();
    kill(running.pid, SIGTERM);
    ProgramResult result = finish_program(running);
    const auto waited = std::chrono::steady_clock::now() - signalled;
    close(pair[0]);
    EXPECT_EQ(result.exit_code, 1);
    // Far below the two-minute stall limit that would end it otherwise.
    EXPECT_LT(waited, std::chrono::seconds(10));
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
