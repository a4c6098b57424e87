// The tagline store shared by nodes that run at once: the lock between
// processes, and a stop request while one waits for it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "dos/tagline_store.h"
#include "platform/platform.h"
#include "platform/store_io.h"
#include "support/temp_dir.h"

namespace {

TEST(TagStore, AStopRequestEndsTheWaitForAnotherNodesLock) {
    TempDir dir;
    ASSERT_EQ(tag_store_create(dir.path().c_str()), 0);
    StoreFile other_node;
    ASSERT_TRUE(other_node.open_update(dir.file("INDEX1.TAG").c_str(), false));
    ASSERT_TRUE(other_node.lock());
    pid_t child = fork();
    if (child == 0) {
        platform_catch_stop_signals();
        TagStore store{dir.path()};
        _exit(tag_store_open_caller(store, "AB", 5) == -1 ? 3 : 4);
    }
    ASSERT_GT(child, 0);
    usleep(300000); // waiting for the lock by now
    kill(child, SIGTERM);
    const auto asked = std::chrono::steady_clock::now();
    int status = 0;
    bool ended = false;
    while (!(ended = waitpid(child, &status, WNOHANG) == child) &&
           std::chrono::steady_clock::now() - asked < std::chrono::seconds(5))
        usleep(10000);
    const auto waited = std::chrono::steady_clock::now() - asked;
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_LT(waited, std::chrono::seconds(1));
    EXPECT_EQ(dir.read("USER.TAG").size(), 400u); // nothing was added
}

TEST(TagStore, TwoProcessesAddingAtOnceLoseNothing) {
    TempDir dir;
    constexpr int kPerProcess = 40;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        if (children[p] == 0) {
            for (int i = 0; i < kPerProcess; ++i) {
                TagStore store{dir.path()};
                // Every name shares one chain, so both processes extend it.
                std::string name = p == 0 ? "AB" : "AC";
                if (tag_store_open_caller(store, name, 1 + p * 1000 + i) < 0) _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(dir.read("USER.TAG").size(), (1u + 2 * kPerProcess) * 400);
    EXPECT_EQ(dir.read("INDEX2.TAG").size(), (1u + 2 * kPerProcess) * 6);
    // Every caller is found again in the shared chain.
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kPerProcess; ++i) {
            TagStore store{dir.path()};
            EXPECT_GT(tag_store_open_caller(store, p == 0 ? "AB" : "AC", 1 + p * 1000 + i), 0);
        }
    }
    EXPECT_EQ(dir.read("USER.TAG").size(), (1u + 2 * kPerProcess) * 400);
}

} // namespace
