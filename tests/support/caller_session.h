// The real editor, installed in a program directory of its own, with a
// caller on a socket as a board hands one over.  The test types as the
// caller, and what the editor sends is played into a terminal emulator, so
// that the test can read the caller's screen.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/vterm_terminal.h"

class CallerSession {
public:
    // Key bindings for the functions a test needs, in the key file notation.
    static constexpr const char* kTestKeys =
        "DESCRIPTION: [Keys for the tests]\n"
        "ESCAPED_KEYS: [#27]\n"
        ":Cursor Up:\n^[[A\n\n"
        ":Cursor Down:\n^[[B\n\n"
        ":Cursor Left:\n^[[D\n\n"
        ":Cursor Right:\n^[[C\n\n"
        ":Cursor Top of Document:\n^QR\n\n"
        ":Cursor Bottom of Document:\n^QC\n\n"
        ":Backspace:\n^H\n\n"
        ":Enter:\n^M\n\n"
        ":Normal Exit:\n^[\n\n"
        ":Mark Block Start:\n^KB\n\n"
        ":Mark Block End:\n^KK\n\n"
        ":Copy Block:\n^KC\n\n"
        ":Save Block:\n^KW\n\n"
        ":Insert File:\n^KR\n\n"
        ":Find:\n^QF\n\n"
        ":Find and Replace:\n^QA\n\n"
        ":Quiet Exit and Save:\n^KQ\n\n"
        ":Save Anonymously:\n^KA\n\n";

    CallerSession() {
        std::filesystem::copy_file(editor_program(), install_.file("scrivlet"));
        std::filesystem::create_directory(install_.file("CONFIG"));
        std::filesystem::create_directory(install_.file("USERS"));
        install_.write("CONFIG/DEFAULT.KEY", kTestKeys);
        settings("RESULT: [1]\r\n");
        node_.write("EDITOR.INF", "A test message\r\nAll\r\n7\r\nTester\r\nTest Caller\r\n100\r\n0\r\n");
    }
    ~CallerSession() {
        if (running_.pid > 0) {
            kill(running_.pid, SIGKILL);
            waitpid(running_.pid, nullptr, 0);
            if (running_.output >= 0) close(running_.output);
        }
        if (keys_ >= 0 && keys_ != caller_) close(keys_);
        if (caller_ >= 0) close(caller_);
    }

    void settings(const std::string& text) { install_.write("CONFIG/DEFAULT.DEF", text); }
    void user_defaults(const std::string& text) { install_.write("USERS/7.INI", text); }
    // Any file of the program directory (DICT/SCRIVLET.DIC, ...), its
    // directories made as needed.
    void install_file(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(install_.file(name)).parent_path());
        install_.write(name, bytes);
    }
    const TempDir& install() const { return install_; }
    const TempDir& node() const { return node_; }
    std::string message_path() const { return node_.file("MSGTMP"); }

    // Starts the editor on the message file (written first unless null),
    // with the caller on a socket (-h:), or on standard input and output
    // through two pipes (-stdio).
    void start(const char* message, const std::vector<std::string>& extra = {}, bool stdio = false) {
        if (message != nullptr) node_.write("MSGTMP", message);
        std::vector<std::string> arguments = {message_path(), "80", "24"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back("-nolocal");
        arguments.push_back("-dir:" + node_.path());
        if (stdio) {
            int keys[2];
            int screen[2];
            if (pipe(keys) != 0 || pipe(screen) != 0) return;
            arguments.push_back("-stdio");
            running_.pid = fork();
            if (running_.pid == 0) {
                setsid();
                dup2(keys[0], STDIN_FILENO);
                dup2(screen[1], STDOUT_FILENO);
                for (int fd : {keys[0], keys[1], screen[0], screen[1]}) close(fd);
                std::string program = install_.file("scrivlet");
                std::vector<char*> argv{program.data()};
                for (std::string& argument : arguments) argv.push_back(argument.data());
                argv.push_back(nullptr);
                if (chdir(node_.path().c_str()) == 0) execv(program.c_str(), argv.data());
                _exit(127);
            }
            close(keys[0]);
            close(screen[1]);
            caller_ = screen[0];
            keys_ = keys[1];
        } else {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return;
            // The caller's end stays with the test: an editor holding it too
            // would never see the caller hang up.
            fcntl(pair[0], F_SETFD, FD_CLOEXEC);
            arguments.push_back("-h:" + std::to_string(pair[1]));
            running_ = start_program(arguments, node_.path(), install_.file("scrivlet"));
            close(pair[1]);
            caller_ = pair[0];
            keys_ = pair[0];
        }
        // The editor is ready once its first screen has arrived.
        for (int i = 0; i < 100 && received_.empty(); ++i) settle(100);
        settle();
    }

    // The caller types; the editor is given time to answer.
    void type(const std::string& keys) {
        if (write(keys_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return;
        settle();
    }
    // NORMAL EXIT: a lone Escape, then the exit menu is on the screen.
    bool escape() {
        type("\x1b");
        return wait_for("Abort, Save, Resume");
    }

    // Reads until the caller's screen shows the text (at most ten seconds),
    // so that the next key is not typed before the editor is ready for it.
    bool wait_for(const std::string& text) {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             !screen_shows(text) && std::chrono::steady_clock::now() < end;) {
            settle(100);
        }
        return screen_shows(text);
    }

    // Reads what the editor sends until it has been quiet for a while, or
    // for ten seconds of a stream that never stops.
    void settle(int quiet_ms = 150) {
        char buffer[8192];
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < end;) {
            pollfd p{caller_, POLLIN, 0};
            if (poll(&p, 1, quiet_ms) <= 0) return;
            ssize_t n = read(caller_, buffer, sizeof buffer);
            if (n <= 0) return;
            received_.append(buffer, static_cast<size_t>(n));
            screen_.feed(std::string_view(buffer, static_cast<size_t>(n)));
        }
    }

    // The caller hangs up.
    void hang_up() {
        if (keys_ != caller_) close(keys_);
        close(caller_);
        caller_ = -1;
        keys_ = -1;
    }

    void signal(int number) { kill(running_.pid, number); }

    // Waits for the editor to end and gives its exit code; an editor that
    // is still running after ten seconds is stopped and counts as -1.
    int finish() {
        if (caller_ >= 0) settle(50);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 1000 && !ended; ++i) {
            ended = waitpid(running_.pid, &status, WNOHANG) == running_.pid;
            if (ended) break;
            if (caller_ >= 0) settle(0); // keeps the editor's output flowing
            usleep(10000);
        }
        if (!ended) {
            kill(running_.pid, SIGKILL);
            waitpid(running_.pid, &status, 0);
        }
        if (running_.output >= 0) close(running_.output);
        running_.pid = -1;
        if (caller_ >= 0) settle(50);
        if (ended && WIFSIGNALED(status)) return -100 - WTERMSIG(status);
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // One row of the caller's screen, trailing blanks removed.
    std::string row(int r) const { return screen_.row_text(r); }
    bool screen_shows(const std::string& text) const { return screen_.shows(text); }
    const std::string& received() const { return received_; }

private:
    TempDir install_;
    TempDir node_;
    RunningProgram running_;
    int caller_ = -1; // what the editor sends
    int keys_ = -1;   // what the caller types: the same socket, or the pipe to -stdio
    std::string received_;
    VTermTerminal screen_{80, 24};
};
