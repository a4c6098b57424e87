// Real telnet clients through the real test board and the real editor, each
// in a terminal window of its own size (a pseudo-terminal read with a
// terminal emulator): C-Kermit, which shows nothing until every one of its
// offers is answered, and telnet.  Each reaches the editor at its window's
// size, types a line and saves it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_program.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

namespace {

struct Client {
    const char* name;
    std::vector<std::string> switches; // before the host and port
    int cols;
    int rows;
};

std::ostream& operator<<(std::ostream& out, const Client& client) { return out << client.name; }

// The program's path on the PATH, or empty.
std::string on_path(const std::string& name) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && std::filesystem::exists(candidate)) return candidate.string();
    }
    return {};
}

class RealClient : public ::testing::TestWithParam<Client> {};

TEST_P(RealClient, ReachesTheEditorAtItsWindowsSizeTypesAndSaves) {
    const Client& client = GetParam();
    const std::string program = on_path(client.name);
    if (program.empty()) GTEST_SKIP() << client.name << " is not installed (tools/test.sh installs it)";
    TempDir dir;
    Board board({"-port:0", "-nodes:" + dir.file("nodes"), "-editor:" + editor_program(), "-sessions:1"});
    const int port = board.port();
    ASSERT_GT(port, 0) << board.output();

    // Its own settings only (no start-up file of the machine's user), and a
    // terminal type it tells the board.
    std::vector<std::string> arguments = {"HOME=" + dir.path(), "TERM=vt100", program};
    arguments.insert(arguments.end(), client.switches.begin(), client.switches.end());
    arguments.insert(arguments.end(), {"127.0.0.1", std::to_string(port)});
    InstallRun terminal(dir.path(), false, "/usr/bin/env", arguments, client.cols, client.rows);
    ASSERT_TRUE(terminal.wait_for("Max Lines")) << terminal.screen() << board.output();
    // The editor fills the window: its status line is the last row, its
    // ruler ends in the last column but one (the line width).
    EXPECT_EQ(terminal.find_row("Max Lines"), client.rows - 1) << terminal.screen();
    const int ruler = terminal.find_row("[----+----1");
    ASSERT_GE(ruler, 0) << terminal.screen();
    EXPECT_EQ(terminal.row(ruler).find(']'), static_cast<size_t>(client.cols - 2)) << terminal.screen();

    const std::string line = std::string("Typed through ") + client.name + ".";
    terminal.send(line);
    ASSERT_TRUE(terminal.wait_for(line)) << terminal.screen();
    terminal.send("\x1b");
    ASSERT_TRUE(terminal.wait_for("Abort, Save, Resume")) << terminal.screen();
    terminal.send("S");
    EXPECT_TRUE(terminal.wait_for("exit code 0 (saved)")) << terminal.screen();
    EXPECT_EQ(board.wait_exit(), 0) << board.output();

    EXPECT_EQ(TempDir::read_file(dir.file("nodes/NODE1/MSGTMP")), line + "\r\n");
    const std::string window = std::to_string(client.cols) + " x " + std::to_string(client.rows);
    EXPECT_NE(board.output().find("node 1: the caller's client: window " + window + ", terminal VT100\n"),
              std::string::npos)
        << board.output();
    const std::string passed = " " + std::to_string(client.cols) + " " + std::to_string(client.rows) + " 200 -h:";
    EXPECT_NE(board.output().find(passed), std::string::npos) << board.output();
}

// C-Kermit with its default settings (-J: as telnet does, leaving when the
// connection ends); telnet as it comes.
INSTANTIATE_TEST_SUITE_P(Clients, RealClient,
                         ::testing::Values(Client{"kermit", {"-J"}, 90, 30}, Client{"telnet", {}, 100, 40}),
                         [](const ::testing::TestParamInfo<Client>& each) { return std::string(each.param.name); });

} // namespace
