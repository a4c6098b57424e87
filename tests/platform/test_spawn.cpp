// Starting a program where and how a board starts an editor: in a directory
// of its own, with entries added to the environment, and away from the
// terminal (no controlling terminal, the standard streams on the null
// device).  Each case runs in a child on a terminal of its own, as a board
// started from a sysop's window runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "support/pty_child.h"
#include "support/temp_dir.h"

namespace {

// What the started shell writes to `out` in its directory: that directory,
// the variable as it saw it and how many times, whether /dev/tty opened
// (its controlling terminal), and whether its standard input and error are
// the null device.
const char kReport[] =
    "{ pwd; echo \"$SCRIVLET_SPAWN_TEST\"; env | grep -c '^SCRIVLET_SPAWN_TEST='; "
    "if (: < /dev/tty) 2>/dev/null; then echo terminal; else echo no terminal; fi; "
    "for fd in 0 2; do if [ \"$(readlink /proc/$$/fd/$fd)\" = /dev/null ]; then echo null; else echo other; fi; done; "
    "} > out";

struct SpawnCase {
    const char* what;
    bool detached;
    const char* expected_after_directory;
};

TEST(Spawn, StartsInItsDirectoryWithItsEnvironmentAndTerminalAsAsked) {
    const SpawnCase cases[] = {
        {"beside the board", false, "new\n1\nterminal\nother\nother\n"},
        {"detached", true, "new\n1\nno terminal\nnull\nnull\n"},
    };
    for (const SpawnCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // A program of the same name there, which must not be the one run.
        dir.write("sh", "");
        PtyChild child(80, 24, [&](int report) {
            // A variable of the board's own that the entry replaces, and
            // the program named relative to the board's directory.
            setenv("SCRIVLET_SPAWN_TEST", "old", 1);
            if (chdir("/bin") != 0) return 3;
            SpawnOptions options;
            options.directory = dir.path();
            options.environment = {"SCRIVLET_SPAWN_TEST=new"};
            options.detached = c.detached;
            const long pid = process_spawn({"sh", "-c", kReport}, kNoHandle, options);
            int status = -1;
            if (pid < 0 || process_wait(pid, true, status) != 1) return 4;
            pty_child_report(report, "status " + std::to_string(status) + ";");
            return 0;
        });
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.read_reports_until([](const std::string& r) { return r.find(';') != std::string::npos; }),
                  "status 0;");
        EXPECT_EQ(child.finish(), 0);
        EXPECT_EQ(TempDir::read_file(dir.file("out")), dir.path() + "\n" + c.expected_after_directory);
    }
}

TEST(Spawn, AProgramThatCannotStartEndsWith127) {
    TempDir dir;
    SpawnOptions options;
    options.directory = dir.file("missing");
    long pid = process_spawn({"/bin/sh", "-c", "exit 0"}, kNoHandle, options);
    int status = -1;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(process_wait(pid, true, status), 1);
    EXPECT_EQ(status, 127);
    pid = process_spawn({dir.file("no-such-program")}, kNoHandle);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(process_wait(pid, true, status), 1);
    EXPECT_EQ(status, 127);
}

} // namespace
