// The Windows programs, cross-built, run under Wine next to the native
// build: the same caller's road must give the same files, exit codes and
// bytes to the caller on both.
//
// Wine quirks these tests work around (the programs do not): a pipe from
// this system's side can't be peeked into from inside Wine, so the -stdio
// caller's keys come through a pipe the Windows command interpreter makes
// ("type keys | scrivlet.exe ...").
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/typing_text.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string windows_dir() { return environment("SCRIVLET_WINDOWS_DIR"); }

std::string wine() {
    const char* path = std::getenv("SCRIVLET_WINE");
    return path ? path : "wine";
}

// A path of this system as Wine names it (Z: is /).
std::string wine_path(const std::string& path) {
    std::string named = "Z:" + path;
    for (char& ch : named)
        if (ch == '/') ch = '\\';
    return named;
}

// A Windows program of the program directory, as Wine names it.
std::string windows_program(const std::string& name) { return wine_path(windows_dir() + "/" + name); }

// The files a session leaves in `dir`, by name, bytes and all.
std::vector<std::pair<std::string, std::string>> files_of(const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "keys")
            files.emplace_back(entry.path().filename().string(), TempDir::read_file(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

struct StdioRun {
    ProgramResult result;
    std::vector<std::pair<std::string, std::string>> files;
};

// The editor on a message in a fresh directory, the caller's keys on its
// standard input all at once: natively, or the Windows build under Wine.
StdioRun run_stdio(const std::string& keys, bool windows) {
    TempDir dir;
    dir.write("keys", keys);
    const std::string switches = " MSGTMP 80 24 200 -stdio -nolocal";
    StdioRun run;
    if (windows)
        run.result = run_program({"cmd", "/c", "type keys | " + windows_program("scrivlet.exe") + switches}, dir.path(),
                                 wine());
    else
        run.result = run_program({"-c", "exec '" + editor_program() + "'" + switches + " < keys"}, dir.path(), "/bin/sh");
    run.files = files_of(dir.path());
    return run;
}

TEST(WindowsBuild, CheckModeFindsNoProblemInTheShippedConfiguration) {
    ProgramResult result = run_program({windows_program("scrivlet.exe"), "-f"}, "", wine());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("7 file(s), 0 problem(s)."), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\r\n"), std::string::npos); // CR LF lines, as on Windows
}

TEST(WindowsBuild, StdioSessionsGiveTheSameFilesAndBytesAsNatively) {
    struct Case {
        const char* what;
        std::string keys;
        int exit_code;
    };
    const std::string wrapped = "A line long enough to wrap at the right margin, so that the word that does not fit "
                                "moves down to the next line as the caller types on.";
    const Case cases[] = {
        {"one message typed, wrapped and saved", wrapped + "\rSecond paragraph.\x1bS", 0},
        {"the typing benchmark's paragraph", typing_paragraph() + "\x1bS", 0},
        {"abandoned", "Not to be kept.\x1b" "AY", 1},
        {"keys end without a save: a lost link", "Typed, then the line dropped.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StdioRun native = run_stdio(c.keys, false);
        StdioRun windows = run_stdio(c.keys, true);
        EXPECT_EQ(native.result.exit_code, c.exit_code);
        EXPECT_EQ(windows.result.exit_code, c.exit_code);
        // What the caller received, to the byte: the renderer is the same.
        EXPECT_EQ(windows.result.output.size(), native.result.output.size());
        EXPECT_TRUE(windows.result.output == native.result.output);
        EXPECT_EQ(windows.files, native.files);
        bool saved = false;
        for (const auto& [name, bytes] : native.files) saved = saved || name == "MSGTMP";
        EXPECT_EQ(saved, c.exit_code == 0);
    }
}

// Typed one key and one update at a time, as the typing benchmark types, so
// that no update is merged with the next whatever the timing.
TEST(WindowsBuild, RendererSendsTheSameBytesForTheTypingBenchmark) {
    TempDir dir;
    ProgramResult native = run_program({dir.file("native")}, "", environment("SCRIVLET_TYPING_BYTES"));
    ProgramResult windows = run_program({environment("SCRIVLET_WINDOWS_TYPING_BYTES"), wine_path(dir.file("windows"))},
                                        "", wine());
    ASSERT_EQ(native.exit_code, 0) << native.output;
    ASSERT_EQ(windows.exit_code, 0) << windows.output;
    const std::string native_bytes = dir.read("native");
    const std::string windows_bytes = dir.read("windows");
    // Every typed character reached the caller, with the moves around it.
    EXPECT_GT(native_bytes.size(), typing_paragraph().size());
    EXPECT_EQ(windows_bytes.size(), native_bytes.size());
    EXPECT_TRUE(windows_bytes == native_bytes);
}

// A telnet caller on this system's side of a board; returns the node.
std::string board_session(const TempDir& dir, const std::string& nodes, const std::vector<std::string>& launcher,
                          const std::string& keys, bool hang_up, std::string& board_output) {
    Board board({"-port:0", "-nodes:" + nodes, "-sessions:1", "-message:" + dir.file("message.txt")}, launcher);
    int port = board.port();
    EXPECT_GT(port, 0) << board.output();
    if (port <= 0) return {};
    {
        TelnetCaller caller(port);
        EXPECT_TRUE(caller.connected());
        EXPECT_TRUE(caller.wait_for("First line")) << caller.data_so_far();
        caller.type(keys);
        EXPECT_TRUE(caller.wait_for("Typed by the caller."));
        if (!hang_up) {
            EXPECT_TRUE(caller.leave("S"));
            caller.read_all();
        }
        // Else the caller's side closes here, in the middle of the session.
    }
    return board.wait_exit() == 0 ? (board_output = board.output(), nodes + "/NODE1") : std::string();
}

TEST(WindowsBuild, TelnetCallerThroughTheWindowsBoardSavesAsNatively) {
    TempDir dir;
    const std::string message = "First line\r\n";
    dir.write("message.txt", message);
    const std::string keys = "\x1b[BTyped by the caller.";
    std::string native_output;
    std::string windows_output;
    std::string native = board_session(dir, dir.file("native"), {}, keys, false, native_output);
    std::string windows = board_session(dir, dir.file("windows"), {wine(), windows_program("scrivlet-testboard.exe")},
                                        keys, false, windows_output);
    ASSERT_FALSE(native.empty());
    ASSERT_FALSE(windows.empty());
    EXPECT_NE(windows_output.find("exit code 0 (saved)"), std::string::npos) << windows_output;
    // The board handed its socket over with -h:.
    EXPECT_NE(windows_output.find(" -h:"), std::string::npos) << windows_output;
    EXPECT_EQ(TempDir::read_file(windows + "/MSGTMP"), message + "Typed by the caller.\r\n");
    EXPECT_EQ(files_of(windows), files_of(native));
}

TEST(WindowsBuild, LostLinkThroughTheWindowsBoardLeavesTheMessageUntouched) {
    TempDir dir;
    const std::string message = "First line\r\n";
    dir.write("message.txt", message);
    std::string output;
    std::string node = board_session(dir, dir.file("nodes"), {wine(), windows_program("scrivlet-testboard.exe")},
                                     "Typed by the caller.", true, output);
    ASSERT_FALSE(node.empty());
    EXPECT_NE(output.find("exit code 1 (not saved)"), std::string::npos) << output;
    EXPECT_EQ(TempDir::read_file(node + "/MSGTMP"), message);
}

} // namespace
