// The test board end to end: a TCP client that speaks telnet connects, the
// board makes a node, starts the real editor on the connection and reports
// how it ended.  Today the editor leaves at once without saving when a
// caller is connected, so what is checked is the board's side of that.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

std::string board_program() {
    std::string editor = editor_program();
    size_t slash = editor.find_last_of('/');
    return (slash == std::string::npos ? std::string() : editor.substr(0, slash + 1)) + "scrivlet-testboard";
}

// The board running in the background, its standard output collected.
class Board {
public:
    explicit Board(const std::vector<std::string>& arguments) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::string program = board_program();
            std::vector<std::string> copies = arguments;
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

// A telnet caller: agrees to what the board offers, takes the data apart
// from the commands, and reads until the board closes the connection.
class TelnetCaller {
public:
    explicit TelnetCaller(int port) {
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

    // Everything the board sends up to its close (at most 20 s), without the
    // telnet commands; the options offered are noted.
    std::string read_all() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            pollfd entry{fd_, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0) continue;
            unsigned char buffer[4096];
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) take(buffer[i]);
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
        while (data_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd entry{fd_, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0) continue;
            unsigned char buffer[4096];
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) take(buffer[i]);
        }
        return data_.find(text) != std::string::npos;
    }
    const std::string& data_so_far() const { return data_; }
    void type(const std::string& keys) { send(fd_, keys.data(), keys.size(), MSG_NOSIGNAL); }
    // Leaves through the exit menu with the given choice ("S" saves; "AY"
    // abandons), once the menu is on the screen.
    bool leave(const std::string& choice) {
        type("\x1b");
        if (!read_until("heck Spelling")) return false; // the exit menu, its initials in their own colour
        type(choice);
        return true;
    }

private:
    void take(unsigned char b) {
        if (state_ == 0) {
            if (b == 255) state_ = 1;
            else data_.push_back(static_cast<char>(b));
        } else if (state_ == 1) {
            if (b == 255) {
                data_.push_back(static_cast<char>(b));
                state_ = 0;
            } else if (b >= 251 && b <= 254) {
                command_ = b;
                state_ = 2;
            } else {
                state_ = 0;
            }
        } else {
            // WILL x: DO x; DO x: WILL x for what a caller can do.
            if (command_ == 251) offered_.insert(b);
            unsigned char answer[3] = {255, static_cast<unsigned char>(command_ == 251 ? 253 : 251), b};
            if (command_ == 251 || command_ == 253) send(fd_, answer, sizeof answer, MSG_NOSIGNAL);
            state_ = 0;
        }
    }

    int fd_ = -1;
    bool connected_ = false;
    int state_ = 0;
    unsigned char command_ = 0;
    std::string data_;
    std::set<int> offered_;
};

TEST(TestBoard, ConnectionGetsANodeAndTheEditorAndHearsHowItEnded) {
    TempDir dir;
    const std::string message = std::string("Caf\x82 \xff end\r\n", 11) + "Second line\r\n";
    dir.write("message.txt", message);
    Board board({"-port:0", "-nodes:" + dir.file("nodes"), "-editor:" + editor_program(), "-sessions:1",
                 "-message:" + dir.file("message.txt"), "-title:Re: the meeting", "-to:Jane Doe", "-user:17",
                 "-alias:Joe", "-name:Joe Caller", "-level:50", "-flags:1", "-maxlines:120"});
    int port = board.port();
    ASSERT_GT(port, 0) << board.output();

    TelnetCaller caller(port);
    ASSERT_TRUE(caller.connected());
    ASSERT_TRUE(caller.read_until("Second line")) << caller.data_so_far();
    caller.type("More to say.");
    ASSERT_TRUE(caller.read_until("More to say."));
    ASSERT_TRUE(caller.leave("S"));
    std::string seen = caller.read_all();
    EXPECT_EQ(board.wait_exit(), 0) << board.output();

    // The board offered to echo and to go without go-aheads, as boards do.
    EXPECT_TRUE(caller.offered().count(1));
    EXPECT_TRUE(caller.offered().count(3));
    // The editor drew on the connection (its closing clear) before the
    // board's report, which tells the exit code and shows the message.
    const std::string saved = message + "More to say.\r\n";
    size_t clear = seen.rfind("\x1b[2J");
    size_t report = seen.find("Node 1: the editor ended with exit code 0 (saved).\r\n");
    ASSERT_NE(clear, std::string::npos) << seen;
    ASSERT_NE(report, std::string::npos) << seen;
    EXPECT_LT(clear, report);
    EXPECT_NE(seen.find("Message file: 38 bytes\r\n----\r\n" + saved + "----\r\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("RESULT.ED: none\r\n"), std::string::npos);

    const std::string node = dir.file("nodes/NODE1");
    EXPECT_EQ(TempDir::read_file(node + "/EDITOR.INF"),
              "Re: the meeting\r\nJane Doe\r\n17\r\nJoe\r\nJoe Caller\r\n50\r\n1\r\n");
    EXPECT_EQ(TempDir::read_file(node + "/MSGTMP"), saved);
    EXPECT_FALSE(std::filesystem::exists(node + "/RESULT.ED")); // this board's editor writes FEDIT.INF
    // Started as a board starts it, and reported on the board's own output.
    EXPECT_NE(board.output().find(" 80 24 120 -h:"), std::string::npos) << board.output();
    EXPECT_NE(board.output().find(" -telnet -dir:" + node + " -nolocal"), std::string::npos) << board.output();
    EXPECT_NE(board.output().find("Node 1: the editor ended with exit code 0 (saved)."), std::string::npos);
}

TEST(TestBoard, ConnectionsAtOnceGetANodeEach) {
    TempDir dir;
    // A node left by an earlier caller is not used again.
    std::filesystem::create_directories(dir.file("nodes/NODE1"));
    Board board({"-port:0", "-nodes:" + dir.file("nodes"), "-editor:" + editor_program(), "-sessions:2"});
    int port = board.port();
    ASSERT_GT(port, 0) << board.output();

    TelnetCaller first(port);
    TelnetCaller second(port);
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());
    // Both edit at once; each abandons its message.
    ASSERT_TRUE(first.read_until("Max Lines"));
    ASSERT_TRUE(second.read_until("Max Lines"));
    ASSERT_TRUE(second.leave("AY"));
    ASSERT_TRUE(first.leave("AY"));
    std::string seen_second = second.read_all();
    std::string seen_first = first.read_all();
    EXPECT_EQ(board.wait_exit(), 0) << board.output();

    std::set<std::string> nodes;
    for (const std::string* seen : {&seen_first, &seen_second}) {
        size_t at = seen->find("Node ");
        ASSERT_NE(at, std::string::npos) << *seen;
        nodes.insert(seen->substr(at, 6));
        EXPECT_NE(seen->find("exit code 1 (not saved)"), std::string::npos) << *seen;
        EXPECT_NE(seen->find("Message file: none\r\n"), std::string::npos) << *seen;
        EXPECT_NE(seen->find("\x1b[2J"), std::string::npos);
    }
    EXPECT_EQ(nodes, (std::set<std::string>{"Node 2", "Node 3"}));
    for (const char* node : {"nodes/NODE2", "nodes/NODE3"}) {
        EXPECT_EQ(TempDir::read_file(dir.file(node) + "/EDITOR.INF"),
                  "Trying Scrivlet\r\nAll\r\n1\r\nSysop\r\nTest Sysop\r\n100\r\n0\r\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file(node) + "/MSGTMP"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("nodes/NODE1/EDITOR.INF")));
}

TEST(TestBoard, BadCommandLineIsRefused) {
    ProgramResult result = run_program({"-port:99999"}, "", board_program());
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.output.find("bad value in -port:99999"), std::string::npos) << result.output;
    result = run_program({"-bogus"}, "", board_program());
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.output.find("Usage: scrivlet-testboard"), std::string::npos);
}

} // namespace
