// The Windows programs, cross-built, run under Wine next to the native
// build: the same caller's road must give the same files, exit codes and
// bytes to the caller on both.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bench/typing_text.h"
#include "support/temp_dir.h"
#include "support/test_board.h"
#include "windows/wine_programs.h"

namespace {

// The caller's bytes with the header's clock as "HH:MM": the two runs may
// fall on either side of a minute.
std::string without_clock(const std::string& output) {
    static const std::regex clock("(Time  : (\x1b\\[[0-9;]*m)*)[0-9][0-9]:[0-9][0-9]");
    return std::regex_replace(output, clock, "$1HH:MM");
}

TEST(WindowsBuild, CheckModeFindsNoProblemInTheShippedConfiguration) {
    ProgramResult result = run_program({windows_program("scrivlet.exe"), "-f"}, "", wine());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("8 file(s), 0 problem(s)."), std::string::npos) << result.output;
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
        EXPECT_NE(without_clock(native.result.output), native.result.output);
        EXPECT_TRUE(without_clock(windows.result.output) == without_clock(native.result.output));
        EXPECT_EQ(windows.files, native.files);
        bool saved = false;
        for (const auto& [name, bytes] : native.files) saved = saved || name == "MSGTMP";
        EXPECT_EQ(saved, c.exit_code == 0);
    }
}

// A message path longer than 511 characters is the board's file, whole:
// the text is loaded from it and saved to it, and no other file appears.
TEST(WindowsBuild, LongMessagePathIsEditedWhole) {
    TempDir dir;
    const std::string message = dir.deep_file(450, 150, "Board text\r\n");
    const std::string folder = std::filesystem::path(message).parent_path().string();
    ASSERT_GT(message.size(), 600u);
    dir.write("keys", "Typed.\x1bS");
    ProgramResult result = run_program(
        {"cmd", "/c", "type keys | " + windows_program("scrivlet.exe") + " " + windows_path(message) + " 80 24 200 -stdio -nolocal"},
        dir.path(), wine());
    EXPECT_EQ(result.exit_code, 0) << result.output.substr(0, 200);
    EXPECT_EQ(TempDir::read_file(message), "Board text\r\nTyped.\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// Every Windows program declares that it runs as the user who starts it
// (INSTALL.EXE would else ask for an administrator) and takes long paths.
TEST(WindowsBuild, ProgramsCarryTheirManifest) {
    for (const std::string& program : {windows_dir() + "/scrivlet.exe", windows_dir() + "/scrivlet-testboard.exe",
                                       windows_dir() + "/../dist/SCRIVLET.EXE", windows_dir() + "/../dist/INSTALL.EXE"}) {
        const std::string bytes = TempDir::read_file(program);
        ASSERT_FALSE(bytes.empty()) << program;
        EXPECT_NE(bytes.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos) << program;
        EXPECT_NE(bytes.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << program;
    }
}

// Typed one key and one update at a time, as the typing benchmark types, so
// that no update is merged with the next whatever the timing.
TEST(WindowsBuild, RendererSendsTheSameBytesForTheTypingBenchmark) {
    const char* native_program = std::getenv("SCRIVLET_TYPING_BYTES");
    const char* windows_program_path = std::getenv("SCRIVLET_WINDOWS_TYPING_BYTES");
    ASSERT_TRUE(native_program && windows_program_path);
    TempDir dir;
    ProgramResult native = run_program({dir.file("native")}, "", native_program);
    ProgramResult windows = run_program({windows_path(windows_program_path), windows_path(dir.file("windows"))}, "", wine());
    ASSERT_EQ(native.exit_code, 0) << native.output;
    ASSERT_EQ(windows.exit_code, 0) << windows.output;
    const std::string native_bytes = dir.read("native");
    const std::string windows_bytes = dir.read("windows");
    // Every typed character reached the caller, with the moves around it.
    EXPECT_GT(native_bytes.size(), typing_paragraph().size());
    EXPECT_EQ(windows_bytes.size(), native_bytes.size());
    EXPECT_TRUE(windows_bytes == native_bytes);
}

// The draft the shipped settings keep for the test board's caller (user 1)
// when the line drops, in the Windows program directory.
std::string board_caller_draft() { return windows_dir() + "/USERS/1.DFT"; }

// A telnet caller on this system's side of a board; returns the node.
std::string board_session(const TempDir& dir, const std::string& nodes, const std::vector<std::string>& launcher,
                          const std::string& keys, bool hang_up, std::string& board_output) {
    // A draft left by an interrupted session would be offered first.
    std::filesystem::remove(board_caller_draft());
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
    // The shipped settings keep the caller's words as the caller's draft;
    // it goes again, for no later session to be offered it.
    EXPECT_NE(TempDir::read_file(board_caller_draft()).find("\r\nH=Typed by the caller.\r\n"), std::string::npos);
    std::filesystem::remove(board_caller_draft());
}

// A pseudo-terminal linked into the Wine prefix as a COM port: the caller's
// end of a serial line.  Wine can't read the modem lines of a
// pseudo-terminal (GetCommModemStatus fails), so the carrier counts as
// present throughout and a dropped line can't be shown this way.
class WineComPort {
public:
    explicit WineComPort(int number) {
        const char* prefix = std::getenv("WINEPREFIX");
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (!prefix || master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const std::string device = ptsname(master_);
        // Held open here too, so that the line is up before the editor opens it.
        line_ = open(device.c_str(), O_RDWR | O_NOCTTY);
        termios modes{};
        if (line_ < 0 || tcgetattr(line_, &modes) != 0) return;
        cfmakeraw(&modes);
        tcsetattr(line_, TCSANOW, &modes);
        // The prefix made first, so that the link goes into a finished one.
        run_program({"cmd", "/c", "exit"}, "", wine());
        link_ = std::string(prefix) + "/dosdevices/com" + std::to_string(number);
        std::error_code ignored;
        std::filesystem::remove(link_, ignored);
        std::filesystem::create_symlink(device, link_, ignored);
    }
    ~WineComPort() {
        std::error_code ignored;
        if (!link_.empty()) std::filesystem::remove(link_, ignored);
        if (line_ >= 0) close(line_);
        if (master_ >= 0) close(master_);
    }
    WineComPort(const WineComPort&) = delete;
    WineComPort& operator=(const WineComPort&) = delete;

    bool linked() const { return std::filesystem::is_symlink(link_); }
    bool wait_for(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (received_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd entry{master_, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0) continue;
            char buffer[4096];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            received_.append(buffer, static_cast<size_t>(n));
        }
        return received_.find(text) != std::string::npos;
    }
    void type(const std::string& keys) { EXPECT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
    const std::string& received() const { return received_; }

private:
    int master_ = -1;
    int line_ = -1;
    std::string link_;
    std::string received_;
};

TEST(WindowsBuild, CallerOnACommPortTypesAndSaves) {
    WineComPort port(9);
    ASSERT_TRUE(port.linked());
    TempDir dir;
    dir.write("MSGTMP", "First line\r\n");
    RunningProgram editor =
        start_program({windows_program("scrivlet.exe"), "MSGTMP", "80", "24", "200", "-com:9", "-nolocal"}, dir.path(),
                      wine());
    ASSERT_GT(editor.pid, 0);
    EXPECT_TRUE(port.wait_for("First line")) << port.received();
    port.type("\x1b[BOver the serial line.");
    EXPECT_TRUE(port.wait_for("Over the serial line.")) << port.received();
    port.type("\x1b");
    EXPECT_TRUE(port.wait_for("bort, ")) << port.received(); // the exit menu, its hot keys in colour
    port.type("S");
    EXPECT_EQ(finish_program(editor).exit_code, 0);
    EXPECT_EQ(dir.read("MSGTMP"), "First line\r\nOver the serial line.\r\n");
}

} // namespace
