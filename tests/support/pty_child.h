// A child process on a new pseudo-terminal that is its controlling terminal,
// as a program started from a sysop's terminal window has one.  The test
// holds the terminal's other side: what the child draws arrives there, and
// what the test writes there arrives as typed keys.  A pipe carries the
// child's reports back to the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class PtyChild {
public:
    // Runs body(report_fd) in the child; its return value is the child's exit
    // code.  The child's standard input and output are pipes, not the
    // terminal, so that only /dev/tty leads to it.
    PtyChild(int cols, int rows, const std::function<int(int report_fd)>& body) {
        int report[2];
        int control[2];
        if (pipe(report) != 0 || pipe(control) != 0) return;
        winsize size{};
        size.ws_col = static_cast<unsigned short>(cols);
        size.ws_row = static_cast<unsigned short>(rows);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            close(report[0]);
            close(control[1]);
            dup2(control[0], STDIN_FILENO);
            int null_out = open("/dev/null", O_WRONLY);
            dup2(null_out, STDOUT_FILENO);
            _exit(body(report[1]));
        }
        close(report[1]);
        close(control[0]);
        report_ = report[0];
        control_ = control[1];
    }
    ~PtyChild() {
        if (control_ >= 0) close(control_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (report_ >= 0) close(report_);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Keys typed at the terminal.
    void type(std::string_view keys) {
        size_t done = 0;
        while (done < keys.size()) {
            ssize_t n = write(master_, keys.data() + done, keys.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    void resize(int cols, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(cols);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
    }

    // The terminal goes away, as when the sysop's window is closed.
    void hang_up() {
        drain_terminal(0);
        close(master_);
        master_ = -1;
    }

    // Everything the child has drawn on the terminal so far (collected while
    // waiting for reports, and here).
    const std::string& screen_bytes() {
        drain_terminal(0);
        return drawn_;
    }

    // Reads reports until `done(reports so far)` holds, the child closes its
    // report pipe, or limit_ms passes.  The terminal's output is collected
    // meanwhile, so the child never blocks on a full terminal.
    const std::string& read_reports_until(const std::function<bool(const std::string&)>& done,
                                          int limit_ms = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
        while (!done(reports_) && report_ >= 0 && std::chrono::steady_clock::now() < end) {
            pollfd fds[2] = {{report_, POLLIN, 0}, {master_, POLLIN, 0}};
            if (poll(fds, master_ >= 0 ? 2 : 1, 50) <= 0) continue;
            if (fds[1].revents & POLLIN) drain_terminal(0);
            if (fds[0].revents & (POLLIN | POLLHUP)) {
                char buffer[4096];
                ssize_t n = read(report_, buffer, sizeof buffer);
                if (n <= 0) {
                    close(report_);
                    report_ = -1;
                } else {
                    reports_.append(buffer, static_cast<size_t>(n));
                }
            }
        }
        return reports_;
    }
    const std::string& reports() const { return reports_; }
    void clear_reports() { reports_.clear(); }

    // Tells the child to finish (its standard input ends) and waits for its
    // exit code (-1 when it did not exit normally).
    int finish() {
        if (control_ >= 0) {
            close(control_);
            control_ = -1;
        }
        read_reports_until([](const std::string&) { return false; });
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        drain_terminal(0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    void drain_terminal(int wait_ms) {
        while (master_ >= 0) {
            pollfd entry{master_, POLLIN, 0};
            if (poll(&entry, 1, wait_ms) <= 0 || !(entry.revents & POLLIN)) return;
            char buffer[4096];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return;
            drawn_.append(buffer, static_cast<size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int report_ = -1;
    int control_ = -1;
    bool waited_ = false;
    std::string reports_;
    std::string drawn_;
};

// In the child: true once the test has closed the control pipe.
inline bool pty_child_told_to_finish() {
    pollfd entry{STDIN_FILENO, POLLIN, 0};
    if (poll(&entry, 1, 0) <= 0) return false;
    char byte;
    return read(STDIN_FILENO, &byte, 1) <= 0;
}

inline void pty_child_report(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}
