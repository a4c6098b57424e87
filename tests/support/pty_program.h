// A program on a pseudo-terminal (80 x 25 unless told) with scripted keys,
// its screen read through a terminal emulator.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "support/vterm_terminal.h"

inline std::string install_program() {
    const char* path = std::getenv("SCRIVLET_INSTALL_EXE");
    return path ? path : "scrivlet-install";
}

// A full-screen program on a pty of 80 x 25 or the size given (the
// installer, the DOS build, a telnet client), with scripted keys and its
// screen read through a terminal emulator.
class InstallRun {
public:
    explicit InstallRun(const std::string& cwd, bool utf8 = false, const std::string& program = install_program(),
                        const std::vector<std::string>& arguments = {}, int cols = 80, int rows = 25)
        : utf8_(utf8), cols_(cols), rows_(rows), vt_(cols, rows) {
        vt_.enable_altscreen();
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        std::string slave_name = ptsname(master_);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            int slave = open(slave_name.c_str(), O_RDWR);
            if (slave < 0) _exit(126);
            winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
            ioctl(slave, TIOCSWINSZ, &size);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            close(master_);
            if (chdir(cwd.c_str()) != 0) _exit(127);
            setenv("LC_ALL", utf8 ? "C.UTF-8" : "C", 1);
            std::vector<std::string> copies = arguments;
            std::string path = program;
            std::vector<char*> argv{path.data()};
            for (std::string& argument : copies) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
    }
    ~InstallRun() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    static std::chrono::steady_clock::time_point deadline() {
        return std::chrono::steady_clock::now() + std::chrono::seconds(10);
    }

    // Reads what the program sends for up to ms; false once it is gone.
    bool pump(int ms) {
        if (eof_) return false;
        pollfd wait{master_, POLLIN, 0};
        if (poll(&wait, 1, ms) <= 0) return true;
        char buffer[8192];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        std::string bytes(buffer, static_cast<size_t>(n));
        raw_ += bytes;
        if (utf8_) {
            vt_.feed_utf8(bytes);
        } else {
            vt_.feed(bytes);
        }
        for (int r = 0; r < rows_; ++r) seen_.insert(trimmed(row(r)));
        return true;
    }

    // Reads what the program sends until the condition holds, 30 s at most;
    // whether it came to hold.  Time, not reads, for the same reason as
    // wait_for; the limit is longer for conditions a child process of the
    // program brings about (a shell, a batch), which a loaded machine slows.
    template <typename Condition>
    bool pump_until(Condition&& holds) {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < end;) {
            if (holds()) return true;
            if (!pump(25)) return holds();
        }
        return holds();
    }

    // Waits (10 s at most) until the screen shows the text.  The limit is
    // time, not reads: a program drawing a progress bar sends many small
    // writes, and counting reads ended the wait in well under a second.
    bool wait_for(const std::string& text) {
        for (const auto end = deadline(); std::chrono::steady_clock::now() < end;) {
            if (screen().find(text) != std::string::npos) return true;
            if (!pump(25)) return screen().find(text) != std::string::npos;
        }
        return false;
    }

    // Waits until the text is on the screen at least `count` times.
    bool wait_for_count(const std::string& text, int count) {
        for (const auto end = deadline(); std::chrono::steady_clock::now() < end;) {
            int found = 0;
            std::string all = screen();
            for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
            if (found >= count) return true;
            if (!pump(25)) return false;
        }
        return false;
    }

    void send(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

    // Waits for the program to end; its exit code, or -1 after a signal.
    int finish() {
        for (const auto end = deadline(); std::chrono::steady_clock::now() < end && pump(25);) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                exited_ = true;
                while (pump(25)) {
                }
                break;
            }
        }
        if (!exited_) {
            waitpid(pid_, &status_, 0);
            exited_ = true;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    std::string row(int r) const {
        std::string text;
        for (int c = 0; c < cols_; ++c) {
            auto cell = vt_.cell(c, r);
            text.push_back(cell ? static_cast<char>(cell->ch) : '?');
        }
        return text;
    }
    // The inner window's rows run together, so that a wrapped line reads whole.
    std::string window_text() const {
        std::string all;
        for (int r = 2; r <= 22; ++r) all += row(r).substr(2, 76);
        return all;
    }
    std::string screen() const {
        std::string all;
        for (int r = 0; r < rows_; ++r) all += row(r) + "\n";
        return all;
    }
    int find_row(const std::string& text) const {
        for (int r = 0; r < rows_; ++r) {
            if (row(r).find(text) != std::string::npos) return r;
        }
        return -1;
    }
    // Any row ever shown, trailing blanks and frame removed.
    bool was_shown(const std::string& text) const {
        for (const std::string& r : seen_) {
            if (r.find(text) != std::string::npos) return true;
        }
        return false;
    }

    const VTermTerminal& vt() const { return vt_; }
    const std::string& raw() const { return raw_; }
    pid_t pid() const { return pid_; }
    int master() const { return master_; }

private:
    static std::string trimmed(std::string text) {
        while (!text.empty() && (text.back() == ' ' || text.back() == '?' || static_cast<unsigned char>(text.back()) == 186))
            text.pop_back();
        return text;
    }

    bool utf8_;
    int cols_;
    int rows_;
    VTermTerminal vt_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool eof_ = false;
    bool exited_ = false;
    int status_ = 0;
    std::string raw_;
    std::set<std::string> seen_;
};

