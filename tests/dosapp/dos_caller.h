// A board on this system running the DOS program: a program directory with
// its string file and configuration, a node directory with the caller file,
// and the caller at the far end of a real socket the board hands over as
// COM1 (SCRIVLET_COM1=fd:<k> or telnet:<k>), read on a terminal emulator.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <chrono>
#include <string>
#include <vector>

#include "support/pty_program.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/vterm_terminal.h"

namespace dos_test {

namespace fs = std::filesystem;

inline std::string dos_program() {
    const char* path = std::getenv("SCRIVLET_DOS_EXE");
    return path ? path : "scrivlet-dos";
}

// A program directory laid out as the installer leaves it, with one more
// settings file NODE.DEF: the shipped DEFAULT.DEF with the given settings
// changed.
struct DosBoard {
    explicit DosBoard(const std::map<std::string, std::string>& changes) {
        const std::string dist = std::string(std::getenv("SCRIVLET_SOURCE_DIR")) + "/dos/dist/";
        fs::copy_file(dos_program(), program.file("scrivlet-dos"));
        fs::copy_file(dist + "SCRIVLET.STR", program.file("SCRIVLET.STR"));
        fs::create_directory(program.file("CONFIG"));
        fs::copy_file(dist + "DEFAULT.KEY", program.file("CONFIG/DEFAULT.KEY"));
        std::ifstream in(dist + "DEFAULT.DEF", std::ios::binary);
        std::string text, line;
        while (std::getline(in, line)) {
            for (const auto& [name, value] : changes) {
                if (line.rfind(name + ":", 0) == 0) line = name + ": [" + value + "]\r";
            }
            text += line + "\n";
        }
        program.write("CONFIG/NODE.DEF", text);
        // The caller: title, destination, user number, alias, real name, level.
        node.write("EDITOR.INF", "First words\r\nAll\r\n7\r\nRobin\r\nRobin Hood\r\n50\r\n1\r\n");
    }
    std::vector<std::string> arguments() const { return {message_file, "79", "25", "0", "-SET:NODE"}; }
    std::string message() const { return node.read("MSGTMP"); }

    TempDir program;
    TempDir node;
    std::string message_file = "MSGTMP"; // as the board names it
};

inline std::string without_codes(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x03') {
            ++i;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// The caller at the far end of a socket the board hands over as COM1 (or
// of a serial line).
class DosCaller {
public:
    // Started, the caller waits until the editor shows `ready`.
    DosCaller(DosBoard& board, bool telnet, const std::string& screen_file = "",
              const std::string& ready = "First words")
        : terminal_(80, 25) {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        fcntl(pair[0], F_SETFD, FD_CLOEXEC);
        setenv("SCRIVLET_COM1", ((telnet ? "telnet:" : "fd:") + std::to_string(pair[1])).c_str(), 1);
        if (!screen_file.empty()) setenv("SCRIVLET_SCREEN", screen_file.c_str(), 1);
        running_ = start_program(board.arguments(), board.node.path(), board.program.file("scrivlet-dos"));
        unsetenv("SCRIVLET_COM1");
        unsetenv("SCRIVLET_SCREEN");
        close(pair[1]);
        socket_ = pair[0];
        wait_for(ready);
    }
    // The caller on a serial line instead: a pseudo-terminal whose device
    // the board names as COM1; closing its far end drops the carrier.
    struct OnSerialLine {};
    DosCaller(DosBoard& board, OnSerialLine) : terminal_(80, 25) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(grantpt(master), 0);
        EXPECT_EQ(unlockpt(master), 0);
        fcntl(master, F_SETFD, FD_CLOEXEC);
        setenv("SCRIVLET_COM1", ptsname(master), 1);
        running_ = start_program(board.arguments(), board.node.path(), board.program.file("scrivlet-dos"));
        unsetenv("SCRIVLET_COM1");
        socket_ = master;
        wait_for("First words");
    }
    ~DosCaller() {
        if (socket_ >= 0) close(socket_);
        if (running_.pid > 0 && exit_code_ == -2) {
            kill(running_.pid, SIGKILL);
            finish_program(running_);
        }
    }

    // Reads what arrives for ms; false once the program closed its side.
    bool pump(int ms) {
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char buffer[8192];
        const ssize_t n = read(socket_, buffer, sizeof buffer);
        if (n <= 0) return false;
        const std::string bytes(buffer, static_cast<size_t>(n));
        received_ += bytes;
        terminal_.feed(bytes);
        return true;
    }
    // Shown on the caller's terminal, or sent with the board's colour codes
    // in it (which a terminal would show as characters).
    bool wait_for(const std::string& text) {
        // Ten seconds, counted in time: a screen that keeps changing would
        // use up a count of reads at once.
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < end;) {
            if (terminal_.shows(text) || without_codes(received_).find(text) != std::string::npos) return true;
            if (!pump(50)) break;
        }
        ADD_FAILURE() << "never shown: " << text << "\nreceived: " << received_.size() << " bytes, top row: "
                      << terminal_.row_text(0) << "\nbottom row: " << terminal_.row_text(24);
        return false;
    }
    // Everything that arrives until nothing more comes for a while, or for
    // ten seconds of a stream that never stops.
    std::string settle() {
        const size_t from = received_.size();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int quiet = 0; quiet < 4 && std::chrono::steady_clock::now() < end;) {
            const size_t before = received_.size();
            if (!pump(60)) break;
            quiet = received_.size() == before ? quiet + 1 : 0;
        }
        return received_.substr(from);
    }
    // Keys to an editor that is gone fail the test, not the test program.
    std::string type(const std::string& keys) {
        ssize_t sent = send(socket_, keys.data(), keys.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == ENOTSOCK) sent = write(socket_, keys.data(), keys.size()); // a serial line
        EXPECT_EQ(sent, static_cast<ssize_t>(keys.size()));
        return settle();
    }
    // Esc, and the exit menu is there.
    bool exit_menu() {
        type("\x1b");
        return wait_for("[ASRDCT] >");
    }
    // The exit menu's S, and the exit code.
    int save() {
        if (!exit_menu()) return -2;
        type("S");
        return finish();
    }
    void hang_up() {
        close(socket_);
        socket_ = -1;
    }
    int finish() {
        ProgramResult result = finish_program(running_);
        exit_code_ = result.exit_code;
        output_ = result.output;
        return exit_code_;
    }
    const VTermTerminal& terminal() const { return terminal_; }
    // Everything received, the board's colour codes taken out.
    std::string received_text() const { return without_codes(received_); }
    const std::string& received() const { return received_; }
    pid_t pid() const { return running_.pid; }

private:
    RunningProgram running_;
    int socket_ = -1;
    std::string received_;
    VTermTerminal terminal_;
    int exit_code_ = -2;
    std::string output_;
};

// The sysop at a terminal (the program's own) and a caller on COM1, a
// socket the board hands over, at once; both screens are read on terminal
// emulators.
class SysopAndCaller {
public:
    explicit SysopAndCaller(const DosBoard& board) : caller_(80, 25) {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        fcntl(pair[0], F_SETFD, FD_CLOEXEC);
        setenv("SCRIVLET_COM1", ("fd:" + std::to_string(pair[1])).c_str(), 1);
        sysop_ = std::make_unique<InstallRun>(board.node.path(), true, board.program.file("scrivlet-dos"),
                                              board.arguments());
        unsetenv("SCRIVLET_COM1");
        close(pair[1]);
        socket_ = pair[0];
    }
    ~SysopAndCaller() { close(socket_); }
    SysopAndCaller(const SysopAndCaller&) = delete;
    SysopAndCaller& operator=(const SysopAndCaller&) = delete;

    InstallRun& sysop() { return *sysop_; }
    const VTermTerminal& caller() const { return caller_; }
    void caller_sends(const std::string& bytes) {
        EXPECT_EQ(write(socket_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Until both screens show the text (10 s at most).
    bool both_show(const std::string& text) {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < end;) {
            if (caller_.shows(text) && sysop_->screen().find(text) != std::string::npos) return true;
            sysop_->pump(25);
            take(25);
        }
        ADD_FAILURE() << "not on both screens: " << text;
        return false;
    }
    // Everything the caller has received, with what is waiting now.
    const std::string& received() {
        while (take(0)) {
        }
        return received_;
    }
    // The program has closed the caller's side.
    bool caller_closed() const { return closed_; }

private:
    // Reads what arrives within ms; false when nothing did.
    bool take(int ms) {
        pollfd p{socket_, POLLIN, 0};
        if (closed_ || poll(&p, 1, ms) <= 0) return false;
        char buffer[8192];
        const ssize_t n = read(socket_, buffer, sizeof buffer);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        received_.append(buffer, static_cast<size_t>(n));
        caller_.feed(std::string(buffer, static_cast<size_t>(n)));
        return true;
    }

    int socket_ = -1;
    VTermTerminal caller_;
    std::unique_ptr<InstallRun> sysop_;
    std::string received_;
    bool closed_ = false;
};

} // namespace dos_test
