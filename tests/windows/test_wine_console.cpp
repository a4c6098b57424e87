// The Windows programs at a Wine console drawn on a terminal of tmux's: the
// editor as the sysop uses it, its batch macros, and the zip's installer
// and DOS program.
//
// Wine quirks these tests work around (the programs do not): a Wine
// console on a terminal knows nothing of what the terminal showed before
// Wine started, and may not show the last change of the last program
// before Wine ends, so the restored console is checked on a batch file
// that writes a line before the editor and one after it.  Ctrl-C at such a
// console reaches the control handler even with processed input off (on
// Windows it is a key there), so it stands in for Ctrl-Break, which ends
// the editor on both.  Home arrives with neither a virtual key nor a
// character, so no test presses it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "windows/wine_programs.h"

namespace {

// A tmux server of the test's own (its socket in `dir`) with one 80 x 25
// pane running a shell command: the terminal a Wine console is drawn on.
class TmuxPane {
public:
    TmuxPane(const std::string& dir, const std::string& command) : socket_(dir + "/tmux.socket") {
        started_ = tmux({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-c", dir, command})
                       .exit_code == 0;
    }
    ~TmuxPane() { tmux({"kill-server"}); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    static std::string program() {
        const char* path = std::getenv("SCRIVLET_TMUX");
        return path ? path : "";
    }
    bool started() const { return started_; }
    std::string screen() const { return tmux({"capture-pane", "-p"}).output; }
    // A value of the pane, in tmux's format notation ("#{cursor_flag}").
    std::string show(const std::string& format) const { return tmux({"display-message", "-p", format}).output; }
    bool wait_for(const std::string& text) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (screen().find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return screen().find(text) != std::string::npos;
    }
    void type(const std::string& text) const { tmux({"send-keys", "-l", text}); }
    void key(const std::string& name) const { tmux({"send-keys", name}); }

private:
    ProgramResult tmux(std::vector<std::string> arguments) const {
        // -u: the pane's characters beyond ASCII are read back as UTF-8.
        arguments.insert(arguments.begin(), {"-u", "-S", socket_});
        return run_program(arguments, "", program());
    }

    std::string socket_;
    bool started_ = false;
};

// A Windows command line (program and arguments, as Wine's shell words)
// run by Wine in `cwd` at the console of a tmux pane, which ends with the
// line "After: exit <code>".  The terminal's modes before and after the run
// go to modes.before and modes.after in `dir`.  Wine itself runs in a UTF-8
// locale, so that the pane shows what the Windows console holds.
std::unique_ptr<TmuxPane> wine_pane(const TempDir& dir, const std::string& cwd, const std::string& command_line) {
    const std::string command = "cd '" + cwd + "' && stty -g > '" + dir.file("modes.before") + "'; LANG=C.UTF-8 '" +
                                wine() + "' " + command_line + "; echo \"After: exit $?\"; stty -g > '" +
                                dir.file("modes.after") + "'; exec sleep 600";
    return std::make_unique<TmuxPane>(dir.path(), command);
}

// The editor at the console on a message in `node`: in a batch file, which
// writes "Before the editor" into the console first and the editor's exit
// code after it (only what a Windows program wrote is the console's to give
// back), or started by Wine directly.
std::unique_ptr<TmuxPane> console_session(const TempDir& dir, const std::string& node, bool batch) {
    const std::string editor = "'" + windows_program("scrivlet.exe") + "' MSGTMP 80 24 200";
    dir.write("session.bat", "@echo off\r\necho Before the editor\r\n" + windows_program("scrivlet.exe") +
                                 " MSGTMP 80 24 200\r\necho The editor: exit %errorlevel%\r\n");
    return wine_pane(dir, node, batch ? "cmd /c '" + windows_path(dir.file("session.bat")) + "'" : editor);
}

// The console as found: `shown` at the top of the pane, nothing of the
// editor, the terminal's modes as before, the cursor visible.
void expect_console_restored(const TmuxPane& pane, const TempDir& dir, const std::string& shown) {
    ASSERT_TRUE(pane.wait_for(shown)) << pane.screen();
    const std::string screen = pane.screen();
    EXPECT_EQ(screen.find(shown), 0u) << screen;
    EXPECT_EQ(screen.find("Title"), std::string::npos) << screen;
    EXPECT_EQ(pane.show("#{cursor_flag}"), "1\n");
    for (int i = 0; i < 50 && dir.read("modes.after").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(dir.read("modes.before").empty());
    EXPECT_EQ(dir.read("modes.after"), dir.read("modes.before"));
}

class WindowsConsole : public ::testing::Test {
protected:
    void SetUp() override {
        if (TmuxPane::program().empty()) GTEST_SKIP() << "tmux is not installed (tools/test.sh installs it)";
        std::filesystem::create_directory(node_);
    }
    TempDir dir_;
    const std::string node_ = dir_.file("node");
};

TEST_F(WindowsConsole, TypedWrappedAndSavedAsNativelyAndTheConsoleRestored) {
    const std::string text = "Typed at the console, a line long enough to wrap at the right margin, so that the "
                             "word that does not fit moves down.";
    auto pane = console_session(dir_, node_, true);
    ASSERT_TRUE(pane->started());
    ASSERT_TRUE(pane->wait_for("[----+----1")) << pane->screen();
    EXPECT_EQ(pane->screen().find("Before the editor"), std::string::npos); // the editor's own buffer shows
    pane->type(text);
    ASSERT_TRUE(pane->wait_for("moves down.")) << pane->screen();
    pane->key("Escape");
    ASSERT_TRUE(pane->wait_for("Abort, Save, Resume")) << pane->screen();
    pane->type("S");
    expect_console_restored(*pane, dir_, "Before the editor\nThe editor: exit 0\nAfter: exit 0");

    StdioRun native = run_stdio(text + "\x1bS", false);
    EXPECT_EQ(files_of(node_), native.files);
    const std::string saved = TempDir::read_file(node_ + "/MSGTMP");
    EXPECT_NE(saved.find("\r\n"), saved.size() - 2) << saved; // wrapped: more than one line
}

// The console shows every code page 437 cell as its character and takes
// typed characters as their code page 437 bytes, whatever LANG says in the
// Windows environment: not set (as in a Windows session) or UTF-8 (as in
// Git Bash, MSYS2 and Cygwin).
TEST_F(WindowsConsole, CodePage437ShowsAndTypesWithOrWithoutLang) {
    struct Case {
        const char* what;
        const char* environment; // cmd's words before the editor
    } cases[] = {
        {"no LANG", "set LANG=& set LC_ALL=& set LC_CTYPE=& "},
        {"LANG=C.UTF-8", "set LANG=C.UTF-8& "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string node = dir.file("node");
        std::filesystem::create_directory(node);
        // Box corners and edges, accented letters, a cent sign.
        dir.write("node/MSGTMP", "\xc9\xcd\xcd\xbb caf\x82 \x81" "ber \x84 \x80" "a \x9b\r\n");
        auto pane = wine_pane(dir, node,
                              "cmd /c '" + std::string(c.environment) + windows_program("scrivlet.exe") + " MSGTMP 80 24 200'");
        ASSERT_TRUE(pane->started());
        ASSERT_TRUE(pane->wait_for("[----+----1")) << pane->screen();
        EXPECT_TRUE(pane->wait_for("\u2554\u2550\u2550\u2557 caf\u00e9 \u00fcber \u00e4 \u00c7a \u00a2"))
            << pane->screen();
        pane->type("D\u00e9j\u00e0\u4e2d!");
        ASSERT_TRUE(pane->wait_for("D\u00e9j\u00e0!")) << pane->screen();
        pane->key("Escape");
        ASSERT_TRUE(pane->wait_for("Abort, Save, Resume")) << pane->screen();
        pane->type("S");
        ASSERT_TRUE(pane->wait_for("After: exit 0")) << pane->screen();
        // The character with no code page 437 byte was refused.
        EXPECT_EQ(TempDir::read_file(node + "/MSGTMP"),
                  "\xc9\xcd\xcd\xbb caf\x82 \x81" "ber \x84 \x80" "a \x9b\r\nD\x82j\x85!\r\n");
    }
}

// The batch file would end with the editor here: the command interpreter
// takes the stop too.
TEST_F(WindowsConsole, StopFromTheConsoleLeavesTheMessageAndRestores) {
    const std::string message = "First line\r\n";
    dir_.write("node/MSGTMP", message);
    auto pane = console_session(dir_, node_, false);
    ASSERT_TRUE(pane->started());
    ASSERT_TRUE(pane->wait_for("First line")) << pane->screen();
    pane->type("Not to be kept.");
    ASSERT_TRUE(pane->wait_for("Not to be kept.")) << pane->screen();
    pane->key("C-c");
    // As a stop from outside ends it natively: the message is abandoned.
    expect_console_restored(*pane, dir_, "After: exit 1");
    EXPECT_EQ(TempDir::read_file(node_ + "/MSGTMP"), message);
}

// The zip as a sysop unpacks it: the Windows program directory, and in its
// DOS folder the DOS build's distribution, which its INSTALL.EXE installs into a
// board's directory, where the DOS program compiles every settings and key
// file it was given.
// A command batch of MACROS.LCL on a console key: written as SVMACRO.BAT
// beside the program, run by %COMSPEC% /C at the console, deleted, and
// the editor goes on where it was.
TEST_F(WindowsConsole, BatchMacroRunsThroughTheCommandInterpreter) {
    const std::string program_dir = dir_.file("program");
    std::filesystem::create_directory(program_dir);
    for (const char* name : {"scrivlet.exe", "SCRIVLET.STR", "SCRIVLET.KEY", "CONFIG"})
        std::filesystem::copy(windows_dir() + "/" + name, program_dir + "/" + name,
                              std::filesystem::copy_options::recursive);
    dir_.write("program/MACROS.LCL", "F8;\r\necho made by the batch> batch.txt\r\n;F8\r\n");
    // LOCAL.DEF turns the local macros on.
    auto pane = wine_pane(dir_, node_,
                          "'" + windows_path(program_dir + "/scrivlet.exe") + "' MSGTMP 80 24 200 -set:LOCAL -key:LOCAL");
    ASSERT_TRUE(pane->wait_for("[----+----1")) << pane->screen();
    pane->type("Before");
    ASSERT_TRUE(pane->wait_for("Before")) << pane->screen();
    pane->key("F8");
    // The command interpreter starts slowly under Wine on a loaded machine.
    for (int i = 0; i < 300 && !std::filesystem::exists(node_ + "/batch.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pane->type(" and after");
    ASSERT_TRUE(pane->wait_for("Before and after")) << pane->screen();
    pane->key("Escape");
    ASSERT_TRUE(pane->wait_for("Abort, Save, Resume")) << pane->screen();
    pane->type("S");
    ASSERT_TRUE(pane->wait_for("After: exit 0")) << pane->screen();
    EXPECT_EQ(TempDir::read_file(node_ + "/batch.txt"), "made by the batch\r\n");
    EXPECT_FALSE(std::filesystem::exists(program_dir + "/SVMACRO.BAT"));
    EXPECT_EQ(TempDir::read_file(node_ + "/MSGTMP"), "Before and after\r\n");
}

using WindowsZip = WindowsConsole; // its programs run at a console too

TEST_F(WindowsZip, InstallsTheDosBuildWhoseProgramCompilesItsConfiguration) {
    const char* zip = std::getenv("SCRIVLET_WINDOWS_ZIP");
    ASSERT_TRUE(zip && std::filesystem::exists(zip)) << "no zip: tools/build-windows.sh --zip makes it";
    const char* cmake = std::getenv("SCRIVLET_CMAKE");
    ASSERT_NE(cmake, nullptr);
    ASSERT_EQ(run_program({"-E", "tar", "xf", zip}, dir_.path(), cmake).exit_code, 0);
    const std::string folder = dir_.file("scrivlet");
    for (const char* name : {"scrivlet.exe", "scrivlet-testboard.exe", "README.TXT", "SCRIVLET.STR", "SCRIVLET.KEY",
                             "CONFIG/DEFAULT.DEF", "DICT/SCRIVLET.DIC", "DOS/INSTALL.EXE", "DOS/SCRIVLET.EXE",
                             "DOS/SCRIVLET.STR", "DOS/HASH"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(folder + "/DOS/CMakeFiles"));
    // Its text files have CR LF line ends, every one of them.
    int texts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        const bool text = name == "README.TXT" || name == "README.md" || name == "MACROS.LCL" || extension == ".DEF" ||
                          (extension == ".KEY" && name != "SCRIVLET.KEY") || extension == ".DOC";
        if (!entry.is_regular_file() || !text) continue;
        ++texts;
        const std::string bytes = TempDir::read_file(entry.path().string());
        for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
            ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << entry.path() << " at byte " << at;
        }
    }
    EXPECT_GE(texts, 25);
    // The unpacked program checks its configuration clean.
    ProgramResult check = run_program({windows_path(folder + "/scrivlet.exe"), "-f"}, "", wine());
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_NE(check.output.find("8 file(s), 0 problem(s)."), std::string::npos) << check.output;

    const std::string board = node_;
    const std::string installed = board + "/SCRIVLET";
    {
        auto pane = wine_pane(dir_, folder + "/DOS", "INSTALL.EXE");
        ASSERT_TRUE(pane->wait_for("Where is your BBS directory?")) << pane->screen();
        pane->type(windows_path(board));
        pane->key("Enter");
        ASSERT_TRUE(pane->wait_for("Where do you want to install Scrivlet?")) << pane->screen();
        pane->type(windows_path(installed));
        pane->key("Enter");
        ASSERT_TRUE(pane->wait_for("delete each file as it is copied")) << pane->screen();
        pane->type("n");
        ASSERT_TRUE(pane->wait_for("setup the SCRIVLET command lines for you?")) << pane->screen();
        pane->type("n");
        ASSERT_TRUE(pane->wait_for("Press any key to exit to DOS.")) << pane->screen();
        // The copying bars stayed inside the frame: its right edge is whole.
        std::istringstream rows(pane->screen());
        std::string line;
        for (int row = 0; std::getline(rows, line) && row < 24; ++row) {
            const std::string edge = row == 0 ? "\u2557" : "\u2551";
            EXPECT_TRUE(line.size() >= edge.size() && line.compare(line.size() - edge.size(), edge.size(), edge) == 0)
                << "row " << row << ": " << line;
        }
        pane->type("x");
        ASSERT_TRUE(pane->wait_for("After: exit 0")) << pane->screen();
        // The check run is named by the installed program's full path.
        EXPECT_TRUE(pane->wait_for(windows_path(installed) + "\\SCRIVLET.EXE -F")) << pane->screen();
    }
    for (const char* name : {"SCRIVLET.EXE", "SCRIVLET.STR", "CONFIG/DEFAULT.DEF", "CONFIG/DEFAULT.KEY",
                             "CONFIG/MODERN.KEY", "DICT/HASH"})
        EXPECT_TRUE(std::filesystem::exists(installed + "/" + name)) << name;

    // Run as the closing advice says, from where the sysop still is: the
    // installed program finds its files beside itself.
    auto pane = wine_pane(dir_, folder + "/DOS", "'" + windows_path(installed) + "\\SCRIVLET.EXE' -F");
    ASSERT_TRUE(pane->wait_for("Would you like a detailed display?")) << pane->screen();
    pane->type("N");
    ASSERT_TRUE(pane->wait_for("After: exit 0")) << pane->screen();
    EXPECT_NE(pane->screen().find("Done!"), std::string::npos) << pane->screen();
    for (const char* table : {"DEFAULT.SET", "DEFAULT.KBD", "LOCAL.SET", "LOCAL.KBD", "MODERN.KBD"})
        EXPECT_TRUE(std::filesystem::exists(installed + "/CONFIG/" + table)) << table;
    EXPECT_FALSE(std::filesystem::exists(folder + "/DOS/SCRIVLET.IDX"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/DOS/CONFIG"));
}

} // namespace
