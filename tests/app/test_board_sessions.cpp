// The writing aids on a caller's whole road: a telnet caller connects to the
// test board, which starts the real editor from a program directory laid
// out as the build ships it, and the board reports what was saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

namespace {

namespace fs = std::filesystem;

// A program directory of the built editor with the shipped CONFIG/, help
// file and dictionary, a node directory for the board, and the board.
class BoardRun {
public:
    BoardRun() {
        const fs::path built = fs::path(editor_program()).parent_path();
        fs::copy_file(editor_program(), program_.file("scrivlet"));
        fs::copy(built / "CONFIG", program_.file("CONFIG"), fs::copy_options::recursive);
        fs::copy_file(built / "SCRIVLET.HLP", program_.file("SCRIVLET.HLP"));
        fs::create_directory_symlink(built / "DICT", program_.file("DICT"));
        samples_ = built / "SAMPLES";
    }
    TempDir& program() { return program_; }
    std::string sample(const std::string& name) const { return (samples_ / name).string(); }

    // Starts the board for one caller and connects the caller.
    bool start(std::vector<std::string> switches) {
        switches.insert(switches.end(), {"-port:0", "-nodes:" + nodes_.file("nodes"),
                                         "-editor:" + program_.file("scrivlet"), "-sessions:1"});
        board_ = std::make_unique<Board>(switches);
        int port = board_->port();
        if (port <= 0) return false;
        caller_ = std::make_unique<TelnetCaller>(port);
        caller_->terminal(utf8_, answers_);
        return caller_->connected() && caller_->wait_for("Max Lines");
    }
    // The caller's terminal for the next start (see TelnetCaller::terminal).
    void terminal(bool utf8, bool answers) {
        utf8_ = utf8;
        answers_ = answers;
    }
    TelnetCaller& caller() { return *caller_; }

    // After the editor has ended: the board's report of its exit code, as
    // the caller reads it.
    int editor_exit() {
        const std::string seen = caller_->read_all();
        board_->wait_exit();
        const std::string report = "Node 1: the editor ended with exit code ";
        size_t at = seen.find(report);
        return at == std::string::npos ? -1 : seen[at + report.size()] - '0';
    }
    // The caller's screen, for a failure's message.
    std::string screen() const {
        std::string text;
        for (int r = 0; r < 24; ++r) text += caller_->row(r) + "\n";
        return text;
    }
    std::string saved() const { return TempDir::read_file(nodes_.file("nodes/NODE1/MSGTMP")); }

private:
    TempDir program_;
    TempDir nodes_;
    fs::path samples_;
    std::unique_ptr<Board> board_;
    std::unique_ptr<TelnetCaller> caller_;
    bool utf8_ = false;
    bool answers_ = true;
};

TEST(BoardSession, SpellCheckPicksASuggestionFromTheSystemDictionary) {
    BoardRun run;
    run.program().write("message.txt", "I wrote a mesage today.\r\n");
    ASSERT_TRUE(run.start({"-message:" + run.program().file("message.txt")}));
    TelnetCaller& caller = run.caller();
    ASSERT_TRUE(caller.leave("C"));
    ASSERT_TRUE(caller.wait_for("[mesage] >"));
    caller.type("S");
    ASSERT_TRUE(caller.wait_for("Suggestions:"));
    // The suggestion's number, from its row: " n) message".
    std::string number;
    const std::regex suggestion(R"((\d+)\) message\b)");
    for (int r = 0; r < 24 && number.empty(); ++r) {
        std::smatch match;
        const std::string row = caller.row(r);
        if (std::regex_search(row, match, suggestion)) number = match[1];
    }
    ASSERT_FALSE(number.empty()) << "no suggestion \"message\" on the screen";
    caller.type(number + "\r");
    ASSERT_TRUE(caller.wait_for("Spell check complete (3 words checked).")) << run.screen();
    ASSERT_TRUE(caller.leave("S"));
    EXPECT_EQ(run.editor_exit(), 0);
    EXPECT_EQ(run.saved(), "I wrote a message today.\r\n");
}

TEST(BoardSession, QuotesFromTheMessageBeingAnswered) {
    BoardRun run;
    ASSERT_TRUE(run.start({"-quotes:" + run.sample("QUOTES.TXT")}));
    TelnetCaller& caller = run.caller();
    caller.type("/Q\r");
    ASSERT_TRUE(caller.wait_for("Quote from line (1-"));
    EXPECT_TRUE(caller.screen_shows("  1: Hi all,"));
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("Through line"));
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for(">Hi all,"));
    caller.type("Hello Dana.\r/S\r");
    EXPECT_EQ(run.editor_exit(), 0);
    EXPECT_EQ(run.saved(), ">Hi all,\r\nHello Dana.\r\n");
}

TEST(BoardSession, SavedMessageCarriesPersonalAndBoardTaglines) {
    BoardRun run;
    fs::copy_file(run.sample("BBSMAIN.TAG"), run.program().file("BBSMAIN.TAG"));
    fs::create_directory(run.program().file("USERS"));
    run.program().write("USERS/1.INI", "TAGMODE=1\r\nT1=Dana, writing from the porch\r\n");
    ASSERT_TRUE(run.start({}));
    TelnetCaller& caller = run.caller();
    caller.type("See you Friday.");
    ASSERT_TRUE(caller.wait_for("See you Friday."));
    ASSERT_TRUE(caller.leave("S"));
    EXPECT_EQ(run.editor_exit(), 0);
    // Each tagline line is marked optional (byte 4 and a level), the board's
    // lines counting down so that a board trims the last first.
    EXPECT_EQ(run.saved(),
              "See you Friday.\r\n"
              "\r\n"
              "\x04" "9Dana, writing from the porch\r\n"
              "\x04" "8\x03" "3*\x03" "5 Written with \x03" "2Scrivlet\x03" "5, the full-screen editor\x03" "0\r\n"
              "\x04" "7\x03" "3*\x03" "0 Posted on a board that runs it\r\n");
}

TEST(BoardSession, HelpViewerShowsATopicAndReturns) {
    BoardRun run;
    ASSERT_TRUE(run.start({}));
    TelnetCaller& caller = run.caller();
    caller.type("\x0f");  // Ctrl-O
    ASSERT_TRUE(caller.wait_for("Available Help Topics:"));
    EXPECT_TRUE(caller.screen_shows("Spell Checking"));
    EXPECT_FALSE(caller.screen_shows("Sysop Keys"));  // the sysop's topics stay local
    caller.type("\r");
    ASSERT_TRUE(caller.wait_for("Scrivlet 2.5/Win32 r1"));
    caller.type(" ");
    ASSERT_TRUE(caller.wait_for("Available Help Topics:"));
    caller.type("q");
    ASSERT_TRUE(caller.wait_for("Max Lines"));
    caller.type("/ABT\r");
    EXPECT_EQ(run.editor_exit(), 1);
}

// Callers whose terminals speak UTF-8, and the board that asks each
// terminal: accented letters typed in UTF-8 are saved in code page 437 and
// shown as typed, one column each; a terminal that does not answer, or
// answers as a code page 437 terminal, gets code page 437 both ways.
TEST(BoardSession, Utf8TerminalsTypeAndSeeAccentedLetters) {
    const std::string typed_utf8 = "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e";
    const std::string typed_cp437 = "Caf\x82 cr\x8Ame br\x96l\x82" "e";
    struct Case {
        const char* name;
        const char* setting;
        bool utf8_terminal;
        bool answers;
    } cases[] = {
        {"UTF-8 on", "UTF8: [1]\r\n", true, false},
        {"asked, UTF-8 terminal", "UTF8: [2]\r\n", true, true},
        {"asked, no answer", "UTF8: [2]\r\n", false, false},
        {"asked, code page 437 terminal", "UTF8: [2]\r\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardRun run;
        run.program().write("CONFIG/DEFAULT.DEF", c.setting);
        run.terminal(c.utf8_terminal, c.answers);
        ASSERT_TRUE(run.start({}));
        TelnetCaller& caller = run.caller();
        caller.type(c.utf8_terminal ? typed_utf8 : typed_cp437);
        ASSERT_TRUE(caller.wait_for("br"));
        // The message's first row is the fourth of the screen.
        if (c.utf8_terminal) {
            EXPECT_EQ(caller.row_utf8(3), typed_utf8) << run.screen();
            EXPECT_EQ(caller.data_so_far().find(typed_cp437), std::string::npos);
            // A character that code page 437 lacks is refused with a bell.
            size_t before = caller.data_so_far().size();
            caller.type("\xE2\x82\xAC");
            ASSERT_TRUE(caller.read_until("\x07"));
            EXPECT_NE(caller.data_so_far().find('\x07', before), std::string::npos);
        } else {
            EXPECT_EQ(caller.row(3), typed_cp437) << run.screen();
        }
        EXPECT_EQ(caller.cursor(), std::make_pair(17, 3));
        ASSERT_TRUE(caller.leave("S"));
        EXPECT_EQ(run.editor_exit(), 0);
        EXPECT_EQ(run.saved(), typed_cp437 + "\r\n");
    }
}

}  // namespace
