// The check mode's question is answered on the local keyboard: the terminal
// the program runs on, even when its standard input is something else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// scrivlet-dos -F in a program directory with one settings file, on a new
// pseudo-terminal that is its controlling terminal; its standard input says
// nothing and its standard output is a pipe the test reads.
class CheckModeOnTerminal {
public:
    CheckModeOnTerminal() {
        const char* program = std::getenv("SCRIVLET_DOS_EXE");
        const char* source = std::getenv("SCRIVLET_SOURCE_DIR");
        if (program == nullptr || source == nullptr) return;
        fs::copy_file(program, dir_.file("scrivlet-dos"));
        fs::copy_file(std::string(source) + "/dos/dist/SCRIVLET.STR", dir_.file("SCRIVLET.STR"));
        fs::create_directory(dir_.file("CONFIG"));
        dir_.write("CONFIG/ONE.DEF", "TAG: [Y]\r\n");

        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const std::string slave_name = ptsname(master_);
        if (tcgetattr(master_, &found_) != 0) return;
        int out[2];
        if (pipe(out) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            setsid();
            int slave = open(slave_name.c_str(), O_RDWR); // becomes the controlling terminal
            if (slave < 0) _exit(127);
            int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, STDIN_FILENO); // standard input says nothing
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string path = dir_.file("scrivlet-dos");
            execl(path.c_str(), path.c_str(), "-F", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        output_fd_ = out[0];
    }
    ~CheckModeOnTerminal() {
        if (child_ > 0 && !ended_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (output_fd_ >= 0) close(output_fd_);
        if (master_ >= 0) close(master_);
    }

    bool started() const { return child_ > 0 && output_fd_ >= 0; }
    pid_t pid() const { return child_; }
    int master() const { return master_; }
    // The terminal's modes before the program ran.
    const termios& found_modes() const { return found_; }
    const std::string& output() const { return output_; }

    // Reads the output until it holds the text (10 s at most).
    bool wait_for(const std::string& text) {
        while (output_.find(text) == std::string::npos) {
            if (!read_some(10000)) return false;
        }
        return true;
    }
    // Waits until the program has the terminal in its key mode (no line
    // editing, no echo), as it has while it waits for the answer.
    bool wait_for_key_mode() {
        for (int i = 0; i < 1000; ++i) {
            termios now{};
            if (tcgetattr(master_, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0) return true;
            usleep(10000);
        }
        return false;
    }
    // Reads the rest of the output and the way the program ended.
    int finish() {
        while (read_some(10000)) {
        }
        waitpid(child_, &status_, 0);
        ended_ = true;
        return status_;
    }

private:
    bool read_some(int ms) {
        pollfd ready{output_fd_, POLLIN, 0};
        if (poll(&ready, 1, ms) <= 0) return false;
        char buffer[512];
        ssize_t n = read(output_fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    TempDir dir_;
    int master_ = -1;
    int output_fd_ = -1;
    pid_t child_ = -1;
    bool ended_ = false;
    int status_ = 0;
    termios found_{};
    std::string output_;
};

// The terminal settings a program must give back: what echo, line editing,
// the signal keys and the key translations depend on.
std::string differences(const termios& want, const termios& got) {
    std::string out;
    if (want.c_lflag != got.c_lflag) out += "lflag ";
    if (want.c_iflag != got.c_iflag) out += "iflag ";
    if (want.c_oflag != got.c_oflag) out += "oflag ";
    if (want.c_cc[VMIN] != got.c_cc[VMIN] || want.c_cc[VTIME] != got.c_cc[VTIME]) out += "vmin/vtime ";
    return out;
}

TEST(DosKeyboard, QuestionIsAnsweredOnTheControllingTerminal) {
    CheckModeOnTerminal run;
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for("detailed display? "));
    ASSERT_EQ(write(run.master(), "y", 1), 1);
    const int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.output();
    EXPECT_NE(run.output().find("Would you like a detailed display? Y\r\n"), std::string::npos) << run.output();
    EXPECT_NE(run.output().find("Handling \"TAG\" - Param [Y]\r\n"), std::string::npos) << run.output();
    termios after{};
    ASSERT_EQ(tcgetattr(run.master(), &after), 0);
    EXPECT_EQ(differences(run.found_modes(), after), "");
}

// Interrupted at its question, the program gives the terminal back as it
// found it and ends by the signal, before anything is compiled.
TEST(DosKeyboard, EveryWayOutAtTheQuestionGivesTheTerminalBack) {
    struct Case {
        const char* what;
        int signal_number;
        bool typed; // Ctrl-C typed at the terminal rather than a signal sent
    };
    const Case cases[] = {
        {"Ctrl-C at the terminal", SIGINT, true},
        {"termination", SIGTERM, false},
        {"hang-up", SIGHUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckModeOnTerminal run;
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_for("detailed display? "));
        ASSERT_TRUE(run.wait_for_key_mode());
        if (c.typed) {
            ASSERT_EQ(write(run.master(), "\x03", 1), 1);
        } else {
            kill(run.pid(), c.signal_number);
        }
        const int status = run.finish();
        ASSERT_TRUE(WIFSIGNALED(status)) << run.output();
        EXPECT_EQ(WTERMSIG(status), c.signal_number);
        EXPECT_EQ(run.output().find("Working on"), std::string::npos) << run.output();
        termios after{};
        ASSERT_EQ(tcgetattr(run.master(), &after), 0);
        EXPECT_EQ(differences(run.found_modes(), after), "");
    }
}

} // namespace
