// The real program with the sysop at the local console (a pseudo-terminal)
// and a caller on a socket at once: the chat both of them type into, and a
// command-batch macro started from a console key.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/caller_session.h"
#include "support/pty_child.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/vterm_terminal.h"

namespace {

class Caller {
public:
    // The console's output is drained while the caller waits, so that the
    // editor never blocks on a full terminal.
    Caller(int fd, PtyChild& console) : fd_(fd), console_(console) {}
    ~Caller() { close(fd_); }
    void type(const std::string& keys) { (void)!write(fd_, keys.data(), keys.size()); }
    void settle(int quiet_ms) {
        char buffer[8192];
        for (;;) {
            console_.screen_bytes();
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, quiet_ms) <= 0) return;
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return;
            received_.append(buffer, static_cast<size_t>(n));
            screen_.feed(std::string_view(buffer, static_cast<size_t>(n)));
        }
    }
    std::string row(int r) const { return screen_.row_text(r); }
    bool shows(const std::string& text) const { return screen_.shows(text); }
    bool wait_for(const std::string& text) {
        for (int i = 0; i < 100 && !shows(text); ++i) settle(100);
        return shows(text);
    }
    const std::string& received() const { return received_; }

private:
    int fd_;
    PtyChild& console_;
    std::string received_;
    VTermTerminal screen_{80, 24};
};

bool wait_for_file(const std::string& path, Caller& caller) {
    for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i) caller.settle(100);
    return std::filesystem::exists(path);
}

} // namespace

TEST(ChatSession, SysopAndCallerChatAndTheSysopsKeyRunsABatch) {
    TempDir install;
    TempDir node;
    std::filesystem::copy_file(editor_program(), install.file("scrivlet"));
    std::filesystem::create_directory(install.file("CONFIG"));
    std::filesystem::create_directory(install.file("USERS"));
    install.write("CONFIG/DEFAULT.KEY", CallerSession::kTestKeys); // F2 and F10 unbound
    install.write("CONFIG/DEFAULT.DEF", "RESULT: [1]\r\nSCRIVLETMACROS: [Yes]\r\n");
    const std::string marker = node.file("marker");
    install.write("MACROS.LCL", "F2;\r\necho from the console > '" + marker + "'\r\n:F2\r\n");
    node.write("EDITOR.INF", "A test message\r\nAll\r\n7\r\nTester\r\nTest Caller\r\n100\r\n0\r\n");
    node.write("MSGTMP", "Hello\r\n");

    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fcntl(pair[0], F_SETFD, FD_CLOEXEC);
    PtyChild child(80, 25, [&](int report) {
        close(pair[0]);
        pid_t editor = fork();
        if (editor == 0) {
            close(report);
            unsetenv("COMSPEC");
            std::string program = install.file("scrivlet");
            std::vector<std::string> args = {program, node.file("MSGTMP"), "80", "24", "-dir:" + node.path(),
                                             "-h:" + std::to_string(pair[1])};
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(pair[1]);
        int status = 0;
        waitpid(editor, &status, 0);
        pty_child_report(report, "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ";");
        return 0;
    });
    close(pair[1]);
    ASSERT_TRUE(child.started());
    Caller caller(pair[0], child);
    ASSERT_TRUE(caller.wait_for("Hello"));

    // The sysop's F2 runs the batch; the caller is told to wait.
    child.type("\x1bOQ");
    EXPECT_TRUE(wait_for_file(marker, caller));
    const std::string notice = "The sysop has shelled to DOS.  Please wait...";
    for (int i = 0; i < 50 && caller.received().find(notice) == std::string::npos; ++i) caller.settle(100);
    EXPECT_NE(caller.received().find(notice), std::string::npos);
    EXPECT_TRUE(caller.wait_for("Hello")); // drawn again in full afterwards
    EXPECT_EQ(TempDir::read_file(marker), "from the console\n");
    EXPECT_FALSE(std::filesystem::exists(install.file("SVMACRO.BAT")));

    // F10 at the console: the chat.  Both type; each side lands in its half.
    child.type("\x1b[21~");
    ASSERT_TRUE(caller.wait_for("Scrivlet Two Way Chat"));
    EXPECT_NE(caller.row(12).find("Scrivlet Two Way Chat"), std::string::npos);
    child.type("Hi caller");
    EXPECT_TRUE(caller.wait_for("Hi caller"));
    caller.type("Hi sysop\r\n\x1b[Aagain");
    EXPECT_TRUE(caller.wait_for("again"));
    EXPECT_EQ(caller.row(0), "Hi caller");
    EXPECT_EQ(caller.row(13), "Hi sysop");
    EXPECT_EQ(caller.row(14), "again");
    caller.settle(200); // a lone Esc is told from a sequence by a pause
    child.type("\x1b");
    for (int i = 0; i < 50 && caller.shows("Two Way Chat"); ++i) caller.settle(100);
    EXPECT_FALSE(caller.shows("Two Way Chat"));
    EXPECT_TRUE(caller.wait_for("Hello"));

    caller.type("\x1b");
    ASSERT_TRUE(caller.wait_for("Abort, Save, Resume"));
    caller.type("S");
    child.read_reports_until([](const std::string& r) { return r.find("exit") != std::string::npos; });
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "exit 0;");
    EXPECT_EQ(node.read("MSGTMP"), "Hello\r\n");
}
