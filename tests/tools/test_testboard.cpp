// The test board end to end: a TCP client that speaks telnet connects, the
// board makes a node, starts the real editor on the connection and reports
// how it ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/run_program.h"
#include "support/test_board.h"
#include "support/temp_dir.h"

namespace {

TEST(TestBoard, ConnectionGetsANodeAndTheEditorAndHearsHowItEnded) {
    TempDir dir;
    const std::string message = std::string("Caf\x82 \xff end\r\n", 11) + "Second line\r\n";
    dir.write("message.txt", message);
    // The node folder is made with the parents it lacks.
    Board board({"-port:0", "-nodes:" + dir.file("bbs/nodes"), "-editor:" + editor_program(), "-sessions:1",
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
    // The shipped settings write FEDIT.INF; the report names it and reads
    // it out.
    EXPECT_NE(seen.find("FEDIT.INF: 83 bytes: title \"Re: the meeting\", not anonymous\r\n"), std::string::npos)
        << seen;
    EXPECT_EQ(seen.find("RESULT.ED"), std::string::npos);

    const std::string node = dir.file("bbs/nodes/NODE1");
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
        EXPECT_NE(seen->find("Result file: none\r\n"), std::string::npos) << *seen;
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
