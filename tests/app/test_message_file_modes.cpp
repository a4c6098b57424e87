// Saving the message where this system's file modes and limits come in: the
// permission bits a replaced file keeps and a new one gets, a directory that
// can't be written, and a write that fails part way.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/message_file.h"
#include "support/doc_lines.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Saves a document of these lines with the default settings.
bool save(const std::string& path, const std::vector<Line>& lines, std::string* status = nullptr) {
    Settings settings;
    settings_reset(settings);
    Document doc;
    fill(doc, lines);
    char message[600] = "untouched";
    bool ok = message_file_save(path.c_str(), doc, settings, SaveOptions{}, message, sizeof message);
    if (status) *status = message;
    return ok;
}

// A failed save reports the path, keeps the caller's old message byte for
// byte and leaves no temporary file behind.
class FailedSave : public ::testing::Test {
protected:
    void SetUp() override { path = dir.write("MSG", old_bytes); }
    void expect_untouched(const std::string& status) {
        EXPECT_EQ(status, "Could not open " + path);
        EXPECT_EQ(dir.read("MSG"), old_bytes);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"MSG"});
    }
    static std::vector<Line> big() { return std::vector<Line>(200, make_line(std::string(60, 'n'))); }

    TempDir dir;
    std::string path;
    const std::string old_bytes = "the caller's message\r\n";
};

TEST(MessageFileSave, ReplacesAndKeepsPermissions) {
    TempDir dir;
    auto path = dir.write("MSG", "old text that is longer\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(save(path, {make_line("new")}));
    EXPECT_EQ(dir.read("MSG"), "new\r\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"MSG"});
}

TEST(MessageFileSave, NewFileGetsTheUsualPermissions) {
    // The board may read the message as another user: a file that did not
    // exist before must not come out private to the editor.
    TempDir dir;
    mode_t old_mask = umask(022);
    bool saved = save(dir.file("NEW"), {make_line("x")});
    umask(old_mask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(fs::status(dir.file("NEW")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(FailedSave, DirectoryNotWritable) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere; the write-error case covers this path";
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    std::string status;
    EXPECT_FALSE(save(path, big(), &status));
    fs::permissions(dir.path(), fs::perms::owner_all);
    expect_untouched(status);
}

TEST_F(FailedSave, WriteErrorMidFile) {
    // The file size limit makes the write fail part way, as a full disk
    // would; run in a child so that the limit stays there.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string status;
        bool ok = save(path, big(), &status);
        ssize_t ignored = write(pipe_fds[1], status.data(), status.size());
        (void)ignored;
        _exit(ok ? 1 : 0);
    }
    close(pipe_fds[1]);
    std::string status;
    char chunk[256];
    for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;) status.append(chunk, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), 0) << "the save reported success";
    expect_untouched(status);
}

} // namespace
