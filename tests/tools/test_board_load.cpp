// Many telnet callers at once through the test board, for the editor and for
// the DOS build: callers who save, who abandon, whose line drops mid-edit,
// who leave before the editor starts, whose editor is ended by a signal, and
// who send random bytes.  Nothing is lost (every save is whole, every other
// message as it was, every node reported), and no editor is left running.
// The figures go to the test's output.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { saves, abandons, drops, gone_at_once, signalled, random_bytes };
constexpr Kind kKinds[] = {Kind::saves,        Kind::abandons,  Kind::drops,
                           Kind::gone_at_once, Kind::signalled, Kind::random_bytes};
constexpr int kEachKind = 4;
constexpr int kRandomBytes = 4096;
const std::string kMessage = "The message as the board left it.\r\nIts second line.\r\n";

struct Build {
    const char* name;
    bool dos;
};
std::ostream& operator<<(std::ostream& out, const Build& build) { return out << build.name; }

struct Caller {
    Kind kind;
    int number;   // 0.. in the order of connecting
    std::string line; // what the caller types
    std::unique_ptr<TelnetCaller> telnet;
    int node = 0;
    pid_t editor = -1;
};

// The processes whose program is `program`.
int processes_of(const std::string& program) {
    int count = 0;
    const fs::path wanted = fs::canonical(program);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (!error && exe == wanted) ++count;
    }
    return count;
}

class BoardLoad : public ::testing::TestWithParam<Build> {};

TEST_P(BoardLoad, ManyCallersAtOnceLoseNothingAndLeaveNoProcess) {
    const Build& build = GetParam();
    TempDir program;
    TempDir dir;
    // A program directory of the test's own, so that only this test's
    // editors run its program.
    std::string editor;
    if (build.dos) {
        editor = lay_out_dos_program(program.path());
    } else {
        editor = program.file("scrivlet");
        fs::copy_file(editor_program(), editor);
        fs::copy(fs::path(editor_program()).parent_path() / "CONFIG", program.file("CONFIG"),
                 fs::copy_options::recursive);
    }
    dir.write("message.txt", kMessage);
    const int count = kEachKind * static_cast<int>(std::size(kKinds));
    std::vector<std::string> switches = {"-port:0", "-nodes:" + dir.file("nodes"), "-editor:" + editor,
                                         "-sessions:" + std::to_string(count), "-message:" + dir.file("message.txt"),
                                         "-level:50"};
    if (build.dos) switches.push_back("-dos");
    Board board(switches);
    const int port = board.port();
    ASSERT_GT(port, 0) << board.output();

    const auto start = std::chrono::steady_clock::now();
    // Connected in turn, the kinds mixed; each client's window is as wide
    // as 80 and its number, which tells the board's output which node is
    // whose.
    std::vector<Caller> callers;
    for (int i = 0; i < count; ++i) {
        Caller caller{kKinds[i % std::size(kKinds)], i, "Caller " + std::to_string(i) + " typed this.", {}, 0, -1};
        caller.telnet = std::make_unique<TelnetCaller>(port, 80 + i, 24);
        ASSERT_TRUE(caller.telnet->connected());
        if (caller.kind == Kind::gone_at_once) caller.telnet->drop();
        callers.push_back(std::move(caller));
    }
    auto all = [&](auto wanted) {
        std::vector<TelnetCaller*> chosen;
        for (Caller& caller : callers)
            if (wanted(caller)) chosen.push_back(caller.telnet.get());
        return chosen;
    };
    auto in_editor = [](const Caller& caller) { return caller.kind != Kind::gone_at_once; };
    auto typing = [](const Caller& caller) {
        return caller.kind != Kind::gone_at_once && caller.kind != Kind::random_bytes;
    };

    // Every caller but those gone reaches the editor, and the typists type.
    ASSERT_TRUE(pump_callers_until(all(in_editor), [](const TelnetCaller& t) { return t.received("Max Lines"); }))
        << board.output();
    for (Caller& caller : callers)
        if (typing(caller)) caller.telnet->type(caller.line);
    ASSERT_TRUE(pump_callers_until(all(typing), [&](const TelnetCaller& t) {
        for (const Caller& caller : callers)
            if (caller.telnet.get() == &t) return t.screen_shows(caller.line);
        return false;
    })) << board.output();

    // Which node and editor is whose, from the board's output.
    static const std::regex node_number(R"(node (\d+): )");
    static const std::regex process(R"(\(process (\d+))");
    for (Caller& caller : callers) {
        if (caller.kind == Kind::gone_at_once) continue;
        const std::string told = board.line_with("window " + std::to_string(80 + caller.number) + " x ");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(told, found, node_number)) << board.output();
        caller.node = std::stoi(found[1]);
        const std::string started = board.line_with("node " + std::to_string(caller.node) + ": started");
        ASSERT_TRUE(std::regex_search(started, found, process)) << board.output();
        caller.editor = std::stoi(found[1]);
    }

    // Then each goes its way.
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    int signalled = 0;
    size_t sent = 0;
    std::mt19937 random(27);
    for (Caller& caller : callers) {
        switch (caller.kind) {
        case Kind::saves:
        case Kind::abandons: caller.telnet->type("\x1b"); break;
        case Kind::drops: caller.telnet->drop(); break;
        case Kind::signalled: kill(caller.editor, signals[signalled++ % std::size(signals)]); break;
        case Kind::random_bytes: {
            std::string bytes(kRandomBytes, '\0');
            for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
            for (size_t at = 0; at < bytes.size(); at += 64) {
                caller.telnet->type(bytes.substr(at, 64));
                pump_callers({caller.telnet.get()}, 1);
            }
            sent += bytes.size();
            caller.telnet->drop();
            break;
        }
        case Kind::gone_at_once: break;
        }
        if (typing(caller)) sent += caller.line.size();
    }
    auto leaving = [](const Caller& caller) { return caller.kind == Kind::saves || caller.kind == Kind::abandons; };
    ASSERT_TRUE(pump_callers_until(all(leaving), [](const TelnetCaller& t) {
        return t.screen_shows("Abort, Save, Resume");
    })) << board.output();
    for (Caller& caller : callers) {
        if (!leaving(caller)) continue;
        const std::string choice = caller.kind == Kind::saves ? "S" : "AY";
        caller.telnet->type(choice);
        sent += 1 + choice.size();
    }
    // Every caller still connected hears the board's report and is let go.
    EXPECT_TRUE(pump_callers_until(all([](const Caller&) { return true; }),
                                   [](const TelnetCaller& t) { return t.closed(); }, 60));
    EXPECT_EQ(board.wait_exit(), 0) << board.output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size_t received = 0;
    for (const Caller& caller : callers) received += caller.telnet->data_so_far().size();

    const std::string output = board.output();
    int gone = 0;
    for (const Caller& caller : callers) {
        SCOPED_TRACE("caller " + std::to_string(caller.number));
        if (caller.kind == Kind::gone_at_once) {
            ++gone;
            continue;
        }
        const std::string node = "nodes/NODE" + std::to_string(caller.node);
        const std::string saved = TempDir::read_file(dir.file(node + "/MSGTMP"));
        const std::string ended = "Node " + std::to_string(caller.node) + ": the editor ended with exit code ";
        const size_t at = output.find(ended);
        ASSERT_NE(at, std::string::npos) << output;
        const int code = std::stoi(output.substr(at + ended.size()));
        switch (caller.kind) {
        case Kind::saves:
            EXPECT_EQ(code, 0);
            EXPECT_EQ(saved, kMessage + caller.line + "\r\n");
            // What the board reported is what is there.
            EXPECT_NE(caller.telnet->data_so_far().find("----\r\n" + saved + "----\r\n"), std::string::npos);
            break;
        case Kind::abandons:
        case Kind::drops:
        case Kind::signalled:
            // A signal ends either build the way a lost caller does.
            EXPECT_EQ(code, 1);
            EXPECT_EQ(saved, kMessage);
            break;
        case Kind::random_bytes:
            // Whatever the bytes did, the run ended by one of its ways out
            // and the message is either as it was or whole as saved.
            EXPECT_TRUE(code == 0 || code == 1) << code;
            if (code == 1) EXPECT_EQ(saved, kMessage);
            else EXPECT_NE(output.find("Message file: " + std::to_string(saved.size()) + " bytes"), std::string::npos);
            break;
        case Kind::gone_at_once: break;
        }
    }
    // The callers who left at once: the board says so, and starts nothing.
    size_t left = 0;
    for (size_t at = output.find("the caller left before the editor started"); at != std::string::npos;
         at = output.find("the caller left before the editor started", at + 1))
        ++left;
    EXPECT_EQ(left, static_cast<size_t>(gone)) << output;
    size_t editors = 0;
    for (size_t at = output.find("the editor ended with exit code"); at != std::string::npos;
         at = output.find("the editor ended with exit code", at + 1))
        ++editors;
    EXPECT_EQ(editors, static_cast<size_t>(count - gone)) << output;
    const int processes_left = processes_of(editor);
    EXPECT_EQ(processes_left, 0);

    std::printf("%s under load: %d callers at once (%d each saving, abandoning, dropping the line, leaving before "
                "the editor, signalled, sending %d random bytes): %zu bytes to the callers, %zu from them, %.1f s, "
                "%d processes left\n",
                build.name, count, kEachKind, kRandomBytes, received, sent, seconds, processes_left);
}

INSTANTIATE_TEST_SUITE_P(Builds, BoardLoad, ::testing::Values(Build{"editor", false}, Build{"DOS build", true}),
                         [](const ::testing::TestParamInfo<Build>& each) {
                             return std::string(each.param.dos ? "Dos" : "Editor");
                         });

} // namespace
