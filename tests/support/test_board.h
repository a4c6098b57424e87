// The test board in the background and a telnet caller connected to it: a
// caller's whole road through a board, for end-to-end tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/vterm_terminal.h"

inline std::string dos_program_built() {
    const char* path = std::getenv("SCRIVLET_DOS_EXE");
    return path ? path : "scrivlet-dos";
}

// Lays out a program directory of the DOS build in `dir` as a board
// installs it for callers on a socket: the program, its texts, the default
// keys and SOCKET.DEF.  Returns the program's path.
inline std::string lay_out_dos_program(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path dist = fs::path(std::getenv("SCRIVLET_SOURCE_DIR")) / "dos" / "dist";
    fs::create_directories(fs::path(dir) / "CONFIG");
    fs::copy_file(dos_program_built(), fs::path(dir) / "scrivlet-dos");
    fs::copy_file(dist / "SCRIVLET.STR", fs::path(dir) / "SCRIVLET.STR");
    for (const char* name : {"SOCKET.DEF", "DEFAULT.KEY"}) fs::copy_file(dist / name, fs::path(dir) / "CONFIG" / name);
    return (fs::path(dir) / "scrivlet-dos").string();
}

inline std::string board_program() {
    std::string editor = editor_program();
    size_t slash = editor.find_last_of('/');
    return (slash == std::string::npos ? std::string() : editor.substr(0, slash + 1)) + "scrivlet-testboard";
}

// The board running in the background, its standard output collected.
class Board {
public:
    // `launcher`: a program and its first arguments that start the board
    // (the Windows board under Wine); empty for the board itself.
    explicit Board(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> copies = launcher.empty() ? std::vector<std::string>{board_program()} : launcher;
            copies.insert(copies.end(), arguments.begin(), arguments.end());
            std::string program = copies[0];
            copies.erase(copies.begin());
            std::vector<char*> argv{program.data()};
            for (std::string& argument : copies) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~Board() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // Reads the board's output until it holds `text` (or 20 s pass).
    bool wait_for(const std::string& text) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (output_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            if (!read_some(100)) break;
        }
        return output_.find(text) != std::string::npos;
    }
    // Waits for a whole line of the output that holds `text` (at most
    // 20 s); the line without its end, or empty when none came.
    std::string line_with(const std::string& text) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const size_t at = output_.find(text);
            const size_t line_end = at == std::string::npos ? at : output_.find('\n', at);
            if (line_end != std::string::npos) {
                const size_t line_start = output_.rfind('\n', at);
                const size_t from = line_start == std::string::npos ? 0 : line_start + 1;
                return output_.substr(from, line_end - from);
            }
            if (std::chrono::steady_clock::now() >= end || !read_some(100)) return {};
        }
    }
    int port() {
        if (!wait_for("\n")) return -1;
        size_t at = output_.find("port ");
        return at == std::string::npos ? -1 : std::stoi(output_.substr(at + 5));
    }
    // Waits for the board to end by itself; its exit code, -1 otherwise.
    int wait_exit() {
        while (read_some(100)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return output_; }
    void signal(int number) { kill(pid_, number); }

private:
    // false at the end of the output.
    bool read_some(int ms) {
        pollfd entry{out_, POLLIN, 0};
        if (poll(&entry, 1, ms) <= 0) return true;
        char buffer[4096];
        ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool ended_ = false;
    std::string output_;
};

// A telnet caller: agrees to what the board offers, tells its window size
// and terminal type when asked, takes the data apart from the commands, and
// reads until the board closes the connection.
class TelnetCaller {
public:
    explicit TelnetCaller(int port, int width = 80, int height = 24) : width_(width), height_(height) {
        screen_.resize(width > 0 ? width : 80, height > 0 ? height : 24);
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TelnetCaller() {
        if (fd_ >= 0) close(fd_);
    }
    bool connected() const { return connected_; }

    // The caller's terminal: code page 437 (the default) or UTF-8, and
    // whether it answers the questions the editor asks it (a terminal that
    // does not stands for one that knows no such question).
    void terminal(bool utf8, bool answers) {
        utf8_ = utf8;
        answers_ = answers;
    }
    // A client that answers no telnet question at all (a raw TCP client);
    // to be set before anything is read.
    void answer_nothing() { negotiates_ = false; }
    // One row of a UTF-8 terminal's screen.
    std::string row_utf8(int r) const { return screen_.row_utf8(r); }
    std::pair<int, int> cursor() const { return screen_.cursor(); }

    // Everything the board sends up to its close (at most 20 s), without the
    // telnet commands; the options offered are noted.
    std::string read_all() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end && receive(100) >= 0) {
        }
        // Hung up, as a caller does when the board has said goodbye.
        close(fd_);
        fd_ = -1;
        return data_;
    }
    const std::set<int>& offered() const { return offered_; }

    // Reads until the data so far holds `text` (at most 20 s).
    bool read_until(const std::string& text) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (data_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end &&
               receive(100) >= 0) {
        }
        return data_.find(text) != std::string::npos;
    }
    // Reads until the caller's screen shows `text` (at most 20 s).
    bool wait_for(const std::string& text) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!screen_shows(text) && std::chrono::steady_clock::now() < end && receive(100) >= 0) {
        }
        return screen_shows(text);
    }
    bool screen_shows(const std::string& text) const { return screen_.shows(text); }
    // One row of the caller's screen, trailing blanks removed.
    std::string row(int r) const { return screen_.row_text(r); }
    const std::string& data_so_far() const { return data_; }
    void type(const std::string& keys) {
        if (fd_ >= 0) send(fd_, keys.data(), keys.size(), MSG_NOSIGNAL);
    }
    // The caller's line drops: the connection closes from this side.
    void drop() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    bool closed() const { return fd_ < 0 || closed_; }
    int fd() const { return fd_; }
    bool received(const std::string& text) const { return data_.find(text) != std::string::npos; }
    // Leaves through the exit menu with the given choice ("S" saves; "AY"
    // abandons), once the menu is on the screen.
    bool leave(const std::string& choice) {
        type("\x1b");
        if (!wait_for("Abort, Save, Resume")) return false;
        type(choice);
        return true;
    }

    // Waits up to poll_ms for data and takes it: 1 when some came, 0 when
    // none, -1 when the board has closed the connection (or the caller
    // has dropped it).
    int receive(int poll_ms) {
        if (fd_ < 0 || closed_) return -1;
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, poll_ms) <= 0) return 0;
        unsigned char buffer[4096];
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed_ = true;
            return -1;
        }
        size_t before = data_.size();
        for (ssize_t i = 0; i < n; ++i) take(buffer[i]);
        std::string_view arrived = std::string_view(data_).substr(before);
        if (utf8_) {
            screen_.feed_utf8(arrived);
        } else {
            screen_.feed(arrived);
        }
        std::string answers = screen_.take_answers();
        if (answers_ && !answers.empty()) type(answers);
        return 1;
    }

private:
    // States of the reader: data, after IAC, after a verb, inside a
    // subnegotiation, after IAC inside one.
    enum { kData, kCommand, kOption, kSub, kSubIac };
    static constexpr unsigned char kWindowSize = 31;
    static constexpr unsigned char kTerminalType = 24;

    void take(unsigned char b) {
        if (state_ == kData) {
            if (b == 255) state_ = kCommand;
            else data_.push_back(static_cast<char>(b));
        } else if (state_ == kCommand) {
            if (b == 255) {
                data_.push_back(static_cast<char>(b));
                state_ = kData;
            } else if (b >= 251 && b <= 254) {
                command_ = b;
                state_ = kOption;
            } else {
                state_ = b == 250 ? kSub : kData;
                sub_.clear();
            }
        } else if (state_ == kOption) {
            // WILL x: DO x; DO x: WILL x for what a caller can do, and the
            // window size at once when asked for it.
            if (command_ == 251) offered_.insert(b);
            if (!negotiates_) {
                state_ = kData;
                return;
            }
            unsigned char answer[3] = {255, static_cast<unsigned char>(command_ == 251 ? 253 : 251), b};
            if (command_ == 251 || command_ == 253) send(fd_, answer, sizeof answer, MSG_NOSIGNAL);
            if (command_ == 253 && b == kWindowSize) {
                auto byte = [](int value) { return static_cast<unsigned char>(value & 0xFF); };
                const unsigned char size[9] = {255,         250,          kWindowSize, byte(width_ >> 8), byte(width_),
                                               byte(height_ >> 8), byte(height_), 255,         240};
                send(fd_, size, sizeof size, MSG_NOSIGNAL);
            }
            state_ = kData;
        } else if (state_ == kSub) {
            if (b == 255) state_ = kSubIac;
            else sub_.push_back(static_cast<char>(b));
        } else {
            state_ = b == 240 ? kData : kSub;
            // Asked for its terminal type (SEND), it tells it (IS).
            if (negotiates_ && b == 240 && sub_ == std::string{static_cast<char>(kTerminalType), 1}) {
                const std::string is = std::string{'\xff', '\xfa', static_cast<char>(kTerminalType), '\0'} + "ANSI" +
                                       std::string{'\xff', '\xf0'};
                send(fd_, is.data(), is.size(), MSG_NOSIGNAL);
            }
        }
    }

    int fd_ = -1;
    bool connected_ = false;
    bool utf8_ = false;
    bool answers_ = true;
    int width_;
    int height_;
    bool closed_ = false;
    bool negotiates_ = true;
    int state_ = kData;
    unsigned char command_ = 0;
    std::string sub_;
    std::string data_;
    std::set<int> offered_;
    VTermTerminal screen_{80, 24};
};

// Reads for several callers at once, for at most ms: each takes what has
// arrived for it.  A caller not read from would leave the board's telnet
// questions unanswered.
inline void pump_callers(const std::vector<TelnetCaller*>& callers, int ms) {
    std::vector<pollfd> entries;
    std::vector<TelnetCaller*> open;
    for (TelnetCaller* caller : callers) {
        if (caller->closed()) continue;
        entries.push_back(pollfd{caller->fd(), POLLIN, 0});
        open.push_back(caller);
    }
    if (entries.empty() || poll(entries.data(), entries.size(), ms) <= 0) return;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].revents != 0) open[i]->receive(0);
}

// Reads for all of them until `done(caller)` holds for each (at most
// `seconds`); false when time ran out first.
template <class Done>
bool pump_callers_until(const std::vector<TelnetCaller*>& callers, Done done, int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto all_done = [&] {
        for (TelnetCaller* caller : callers)
            if (!done(*caller)) return false;
        return true;
    };
    while (!all_done() && std::chrono::steady_clock::now() < end) pump_callers(callers, 50);
    return all_done();
}
