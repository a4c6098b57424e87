// The check mode's question is answered on the local keyboard: the terminal
// the program runs on, even when its standard input is something else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(DosKeyboard, QuestionIsAnsweredOnTheControllingTerminal) {
    const char* program = std::getenv("SCRIVLET_DOS_EXE");
    ASSERT_NE(program, nullptr);
    TempDir dir;
    fs::copy_file(program, dir.file("scrivlet-dos"));
    const char* source = std::getenv("SCRIVLET_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    fs::copy_file(std::string(source) + "/dos/dist/SCRIVLET.STR", dir.file("SCRIVLET.STR"));
    fs::create_directory(dir.file("CONFIG"));
    dir.write("CONFIG/ONE.DEF", "TAG: [Y]\r\n");

    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave_name = ptsname(master);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int slave = open(slave_name.c_str(), O_RDWR); // becomes the controlling terminal
        if (slave < 0) _exit(127);
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, STDIN_FILENO); // standard input says nothing
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string path = dir.file("scrivlet-dos");
        execl(path.c_str(), path.c_str(), "-F", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string output;
    bool answered = false;
    char buffer[512];
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0) break;
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
        if (!answered && output.find("detailed display? ") != std::string::npos) {
            ASSERT_EQ(write(master, "y", 1), 1);
            answered = true;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("Would you like a detailed display? Y\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Handling \"TAG\" - Param [Y]\r\n"), std::string::npos) << output;
}

} // namespace
