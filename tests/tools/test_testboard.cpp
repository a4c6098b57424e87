// The test board end to end: a TCP client that speaks telnet connects, the
// board makes a node, starts the real editor on the connection and reports
// how it ended.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/test_board.h"
#include "support/temp_dir.h"

namespace {

// One session is checked from three sides: the bytes the caller received, the files left in the
// node folder and the board's own output. The files and the output are looked at after wait_exit,
// when neither can still change.
TEST(TestBoard, ConnectionGetsANodeAndTheEditorAndHearsHowItEnded) {
    TempDir dir;
    const std::string message = std::string("Caf\x82 \xff end\r\n", 11) + "Second line\r\n";
    dir.write("message.txt", message);
    // The node folder is made with the parents it lacks.
    Board board({"-port:0", "-nodes:" + dir.file("bbs/nodes"), "-editor:" + editor_program(), "-sessions:1",
                 "-message:" + dir.file("message.txt"), "-title:Re: the meeting", "-to:Jane Doe", "-user:17",
                 "-alias:Joe", "-name:Joe Caller", "-level:50", "-flags:1", "-maxlines:120"});
    // Port 0 lets the system choose a free port, so the number really in use has to be asked from
    // the board before a caller can connect.
    int port = board.port();
    ASSERT_GT(port, 0) << board.output();

    TelnetCaller caller(port);
    ASSERT_TRUE(caller.connected());
    ASSERT_TRUE(caller.read_until("Second line")) << caller.data_so_far();
    caller.type("More to say.");
    ASSERT_TRUE(caller.read_until("More to say."));
    ASSERT_TRUE(caller.leave("S"));
    std::string seen = caller.read_all();
    // With -sessions:1 the board ends by itself after this caller, so no signal is needed.
    EXPECT_EQ(board.wait_exit(), 0) << board.output();

    // The board offered to echo and to go without go-aheads, as boards do.
    EXPECT_TRUE(caller.offered().count(1));
    EXPECT_TRUE(caller.offered().count(3));
    // The editor drew on the connection (its closing clear) before the
    // board's report, which tells the exit code and shows the message.
    const std::string saved = message + "More to say.\r\n";
    // The last clear is searched for, not the first: when even that one comes before the report,
    // no later clear wipes the report from the caller's screen.
    size_t clear = seen.rfind("\x1b[2J");
    size_t report = seen.find("Node 1: the editor ended with exit code 0 (saved).\r\n");
    ASSERT_NE(clear, std::string::npos) << seen;
    ASSERT_NE(report, std::string::npos) << seen;
    EXPECT_LT(clear, report);
    // The 38 bytes are the 24 of the message as given and the 14 of the typed line, 12 characters
    // and CR LF. The dashes enclose the saved bytes exactly, so \x82 and \xff must come through
    // unchanged.
    EXPECT_NE(seen.find("Message file: 38 bytes\r\n----\r\n" + saved + "----\r\n"), std::string::npos) << seen;
    // The shipped settings write FEDIT.INF; the report names it and reads
    // it out.
    EXPECT_NE(seen.find("FEDIT.INF: 83 bytes: title \"Re: the meeting\", not anonymous\r\n"), std::string::npos)
        << seen;
    EXPECT_EQ(seen.find("RESULT.ED"), std::string::npos);

    const std::string node = dir.file("bbs/nodes/NODE1");
    // The lines have a fixed order: title, addressee, user number, alias, name, level, flags. The
    // limit of 120 lines is not among them; it is the third number on the editor's command line.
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
    // Neither caller leaves before both have an editor on the screen, so the sessions really
    // overlap and one node cannot serve them in turn.
    ASSERT_TRUE(second.read_until("Max Lines"));
    ASSERT_TRUE(second.leave("AY"));
    ASSERT_TRUE(first.leave("AY"));
    std::string seen_second = second.read_all();
    std::string seen_first = first.read_all();
    EXPECT_EQ(board.wait_exit(), 0) << board.output();

    // Which connection gets which node is not fixed, so the numbers go into a set. Two callers on
    // the same node would leave one entry and fail the comparison below. Six characters take "Node
    // " and a single digit.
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

// The board's output, node by node: the window the caller's client told,
// and the width and height the editor was started with.
std::map<std::string, std::string> windows_passed(const std::string& output) {
    // Group 2 is the window in the board's own wording, such as "100 x 40" or "not told". It
    // becomes the key of the result, so WindowCase::told must have the same spelling.
    static const std::regex told_line(R"(node (\d+): the caller's client: window (not told|\d+ x \d+),)");
    // The two \S+ skip the editor's path and the message's name, so neither may contain a blank.
    // From "node 1: started /x/scrivlet-dos MSGTMP 79 25 200" the groups are "1" and "79 25".
    static const std::regex started_line(R"(node (\d+): started \S+ \S+ (\d+ \d+) )");
    std::map<std::string, std::string> told;
    std::map<std::string, std::string> passed;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), told_line); it != std::sregex_iterator(); ++it)
        told[(*it)[1]] = (*it)[2];
    for (auto it = std::sregex_iterator(output.begin(), output.end(), started_line); it != std::sregex_iterator();
         ++it)
        passed[(*it)[1]] = (*it)[2];
    std::map<std::string, std::string> result;
    // The node drops out of the result, because it depends on which caller was served first. A
    // node without a started line gets an empty string here, which then fails the comparison with
    // the expected sizes.
    for (const auto& [node, window] : told) result[window] = passed[node];
    return result;
}

// Within one run the told texts must differ: they are the keys of the maps compared, and two equal
// ones would leave a single entry.
struct WindowCase {
    int width; // told by the client (0: unknown)
    int height;
    std::string told;   // as the board's output says it
    std::string passed; // the editor's width and height on its command line
};

// One caller for each case at once; each sees the editor (its title), then
// drops.
void expect_windows_passed(const std::vector<std::string>& switches, const std::vector<WindowCase>& cases) {
    TempDir dir;
    std::vector<std::string> arguments = {"-port:0", "-nodes:" + dir.file("nodes"),
                                          "-sessions:" + std::to_string(cases.size())};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    Board board(arguments);
    const int port = board.port();
    ASSERT_GT(port, 0) << board.output();
    std::vector<std::unique_ptr<TelnetCaller>> owned;
    std::vector<TelnetCaller*> callers;
    std::map<std::string, std::string> expected;
    for (const WindowCase& c : cases) {
        owned.push_back(std::make_unique<TelnetCaller>(port, c.width, c.height));
        callers.push_back(owned.back().get());
        expected[c.told] = c.passed;
    }
    // An EXPECT and not an ASSERT, so that after a failure the callers still drop and the board
    // can come to its end.
    EXPECT_TRUE(pump_callers_until(
        callers, [](const TelnetCaller& caller) { return caller.received("Trying Scrivlet"); }))
        << board.output();
    for (TelnetCaller* caller : callers) caller->drop();
    EXPECT_EQ(board.wait_exit(), 0) << board.output();
    EXPECT_EQ(windows_passed(board.output()), expected) << board.output();
}

// The width is held to 40 to 161 columns and the height to 10 to 100 rows, each on its own: 200 x
// 5 becomes 161 10, and 30 x 120 becomes 40 100. Without a told size the editor gets 80 24.
TEST(TestBoard, EditorGetsTheCallersWindowWithinItsLimits) {
    expect_windows_passed({"-editor:" + editor_program()}, {{100, 40, "100 x 40", "100 40"},
                                                            {200, 5, "200 x 5", "161 10"},
                                                            {30, 120, "30 x 120", "40 100"},
                                                            {0, 0, "not told", "80 24"}});
}

// Windows of 80 columns or more give 79, the one of 30 gives 39. The height becomes the largest of
// 25, 43, 50 and 60 rows that fits, but at least 25: 44 gives 43, 28 gives 25, 70 gives 60 and 24
// gives 25.
TEST(TestBoard, DosBuildGetsTheCallersWindowAsItTakesIt) {
    TempDir program;
    expect_windows_passed({"-dos", "-editor:" + lay_out_dos_program(program.path())},
                          {{100, 50, "100 x 50", "79 50"},
                           {80, 24, "80 x 24", "79 25"},
                           {90, 28, "90 x 28", "79 25"},
                           {132, 70, "132 x 70", "79 60"},
                           {30, 44, "30 x 44", "39 43"},
                           {0, 0, "not told", "79 25"}});
}

TEST(TestBoard, ClientThatAnswersNothingStillGetsTheEditor) {
    TempDir dir;
    Board board({"-port:0", "-nodes:" + dir.file("nodes"), "-editor:" + editor_program(), "-sessions:1"});
    const int port = board.port();
    ASSERT_GT(port, 0) << board.output();
    TelnetCaller caller(port);
    // From here on the client leaves the telnet offers unanswered, so the board has to start the
    // editor without knowing the window or the terminal.
    caller.answer_nothing();
    ASSERT_TRUE(caller.read_until("Max Lines")) << board.output();
    caller.drop();
    EXPECT_EQ(board.wait_exit(), 0) << board.output();
    EXPECT_NE(board.output().find("node 1: the caller's client: window not told, terminal not told\n"),
              std::string::npos)
        << board.output();
    // With nothing told the size is 80 24; 200 is the line limit when no -maxlines is given.
    EXPECT_NE(board.output().find(" 80 24 200 -h:"), std::string::npos) << board.output();
    // A dropped connection counts as an abandoned message for the editor, code 1, while the board
    // itself still exits with 0.
    EXPECT_NE(board.output().find("exit code 1 (not saved)"), std::string::npos) << board.output();
}

TEST(TestBoard, DosBuildForATelnetCallerSavesInTheNode) {
    TempDir dir;
    TempDir program;
    dir.write("message.txt", "First line\r\n");
    Board board({"-port:0", "-nodes:" + dir.file("nodes"), "-dos", "-editor:" + lay_out_dos_program(program.path()),
                 "-sessions:1", "-message:" + dir.file("message.txt"), "-title:Testing the DOS build"});
    const int port = board.port();
    ASSERT_GT(port, 0) << board.output();
    TelnetCaller caller(port, 80, 25);
    ASSERT_TRUE(caller.wait_for("Testing the DOS build")) << caller.data_so_far();
    ASSERT_TRUE(caller.wait_for("First line"));
    // The sequence \x1b[B is the cursor down key: it moves below "First line", so the typed text
    // becomes the second line of the file.
    caller.type("\x1b[BTyped by a DOS caller.");
    ASSERT_TRUE(caller.wait_for("Typed by a DOS caller."));
    ASSERT_TRUE(caller.leave("S"));
    const std::string seen = caller.read_all();
    EXPECT_EQ(board.wait_exit(), 0) << board.output();

    const std::string saved = "First line\r\nTyped by a DOS caller.\r\n";
    EXPECT_EQ(TempDir::read_file(dir.file("nodes/NODE1/MSGTMP")), saved);
    EXPECT_NE(seen.find("Node 1: the editor ended with exit code 0 (saved).\r\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("----\r\n" + saved + "----\r\n"), std::string::npos) << seen;
    // Started in the node directory, the message relative to it, the caller
    // on COM1 and the settings for socket callers; the DOS build deleted
    // EDITOR.INF as it does at the end of every run.
    const std::string started = "started " + program.file("scrivlet-dos") + " MSGTMP 79 25 200 -SET:SOCKET (process ";
    // The window of 80 x 25 arrives as 79 25. The process number that follows differs from run to
    // run, so the expected text stops before it.
    EXPECT_NE(board.output().find(started), std::string::npos)
        << board.output();
    EXPECT_NE(board.output().find(", in " + dir.file("nodes/NODE1") + ", SCRIVLET_COM1=telnet:"), std::string::npos)
        << board.output();
    EXPECT_FALSE(std::filesystem::exists(dir.file("nodes/NODE1/EDITOR.INF")));
}

// The process ids the board's output names for its editors.
std::vector<pid_t> editor_processes(const std::string& output) {
    static const std::regex process(R"(\(process (\d+))");
    std::vector<pid_t> pids;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), process); it != std::sregex_iterator(); ++it)
        pids.push_back(static_cast<pid_t>(std::stoi((*it)[1])));
    return pids;
}

// Without -sessions the board would go on serving, so the signal is what ends it. Both editors are
// running at that moment and one holds unsaved text: stopping must abandon the edit and leave the
// message files as the board wrote them.
TEST(TestBoard, StoppedBoardHangsUpAndItsEditorsEndFirst) {
    TempDir dir;
    TempDir program;
    dir.write("message.txt", "Kept as it was\r\n");
    Board board({"-port:0", "-nodes:" + dir.file("nodes"), "-dos", "-editor:" + lay_out_dos_program(program.path()),
                 "-message:" + dir.file("message.txt")});
    const int port = board.port();
    ASSERT_GT(port, 0) << board.output();
    TelnetCaller first(port);
    TelnetCaller second(port);
    ASSERT_TRUE(pump_callers_until({&first, &second},
                                   [](const TelnetCaller& caller) { return caller.received("Kept as it was"); }));
    // The callers' screens and the board's output arrive separately; waiting for this line makes
    // sure that the output has reached the start of node 2 before the signal.
    ASSERT_TRUE(board.wait_for("node 2: started"));
    first.type("Not to be kept.");
    ASSERT_TRUE(first.wait_for("Not to be kept."));
    board.signal(SIGTERM);
    // Ended by the signal, as a board that was stopped ends.
    EXPECT_EQ(board.wait_exit(), -1) << board.output();
    for (int node : {1, 2}) {
        const std::string ended = "Node " + std::to_string(node) + ": the editor ended with exit code 1 (not saved).";
        EXPECT_NE(board.output().find(ended), std::string::npos)
            << board.output();
        EXPECT_EQ(TempDir::read_file(dir.file("nodes/NODE" + std::to_string(node) + "/MSGTMP")), "Kept as it was\r\n");
    }
    const std::vector<pid_t> editors = editor_processes(board.output());
    // Without this count an empty list would let the loop below pass with nothing checked.
    ASSERT_EQ(editors.size(), 2u) << board.output();
    // Signal 0 is not delivered; kill just tests whether the process exists, and a result other
    // than 0 means that it is gone. The board has exited by now, so an editor that outlived it
    // would be found.
    for (pid_t editor : editors) EXPECT_NE(kill(editor, 0), 0) << "process " << editor << " is left";
    first.read_all();
    second.read_all();
}

// A port can be at most 65535, so 99999 is refused as a bad value and the message repeats the
// switch. An unknown switch brings the usage text instead.
TEST(TestBoard, BadCommandLineIsRefused) {
    ProgramResult result = run_program({"-port:99999"}, "", board_program());
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.output.find("bad value in -port:99999"), std::string::npos) << result.output;
    result = run_program({"-bogus"}, "", board_program());
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.output.find("Usage: scrivlet-testboard"), std::string::npos);
}

} // namespace
