// The DOS program end to end, as a board on this system runs it: a program
// directory with its string file and configuration, a node directory with
// the caller file, the caller on a real socket (SCRIVLET_COM1=fd:<k> or
// telnet:<k>) or the sysop at a pseudo-terminal; what the caller receives
// is read on a terminal emulator, and the message file byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dos/tagline_store.h"
#include "support/pty_program.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/vterm_terminal.h"
#include "util/text.h"

namespace {

namespace fs = std::filesystem;

std::string dos_program() {
    const char* path = std::getenv("SCRIVLET_DOS_EXE");
    return path ? path : "scrivlet-dos";
}

// A program directory laid out as the installer leaves it, with one more
// settings file NODE.DEF: the shipped DEFAULT.DEF with the given settings
// changed.
struct DosBoard {
    explicit DosBoard(const std::map<std::string, std::string>& changes) {
        const std::string dist = std::string(std::getenv("SCRIVLET_SOURCE_DIR")) + "/dos/dist/";
        fs::copy_file(dos_program(), program.file("scrivlet-dos"));
        fs::copy_file(dist + "SCRIVLET.STR", program.file("SCRIVLET.STR"));
        fs::create_directory(program.file("CONFIG"));
        fs::copy_file(dist + "DEFAULT.KEY", program.file("CONFIG/DEFAULT.KEY"));
        std::ifstream in(dist + "DEFAULT.DEF", std::ios::binary);
        std::string text, line;
        while (std::getline(in, line)) {
            for (const auto& [name, value] : changes) {
                if (line.rfind(name + ":", 0) == 0) line = name + ": [" + value + "]\r";
            }
            text += line + "\n";
        }
        program.write("CONFIG/NODE.DEF", text);
        // The caller: title, destination, user number, alias, real name, level.
        node.write("EDITOR.INF", "First words\r\nAll\r\n7\r\nRobin\r\nRobin Hood\r\n50\r\n1\r\n");
    }
    std::vector<std::string> arguments() const { return {"MSGTMP", "79", "25", "0", "-SET:NODE"}; }
    std::string message() const { return node.read("MSGTMP"); }

    TempDir program;
    TempDir node;
};

std::string without_codes(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x03') {
            ++i;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// The caller at the far end of a socket the board hands over as COM1.
class DosCaller {
public:
    // Started, the caller waits until the editor shows `ready`.
    DosCaller(DosBoard& board, bool telnet, const std::string& screen_file = "",
              const std::string& ready = "First words")
        : terminal_(80, 25) {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        fcntl(pair[0], F_SETFD, FD_CLOEXEC);
        setenv("SCRIVLET_COM1", ((telnet ? "telnet:" : "fd:") + std::to_string(pair[1])).c_str(), 1);
        if (!screen_file.empty()) setenv("SCRIVLET_SCREEN", screen_file.c_str(), 1);
        running_ = start_program(board.arguments(), board.node.path(), board.program.file("scrivlet-dos"));
        unsetenv("SCRIVLET_COM1");
        unsetenv("SCRIVLET_SCREEN");
        close(pair[1]);
        socket_ = pair[0];
        wait_for(ready);
    }
    ~DosCaller() {
        if (socket_ >= 0) close(socket_);
        if (running_.pid > 0 && exit_code_ == -2) {
            kill(running_.pid, SIGKILL);
            finish_program(running_);
        }
    }

    // Reads what arrives for ms; false once the program closed its side.
    bool pump(int ms) {
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char buffer[8192];
        const ssize_t n = read(socket_, buffer, sizeof buffer);
        if (n <= 0) return false;
        const std::string bytes(buffer, static_cast<size_t>(n));
        received_ += bytes;
        terminal_.feed(bytes);
        return true;
    }
    // Shown on the caller's terminal, or sent with the board's colour codes
    // in it (which a terminal would show as characters).
    bool wait_for(const std::string& text) {
        for (int i = 0; i < 200; ++i) {
            if (terminal_.shows(text) || without_codes(received_).find(text) != std::string::npos) return true;
            if (!pump(50)) break;
        }
        ADD_FAILURE() << "never shown: " << text << "\nreceived: " << received_.size() << " bytes, top row: "
                      << terminal_.row_text(0) << "\nbottom row: " << terminal_.row_text(24);
        return false;
    }
    // Everything that arrives until nothing more comes for a while.
    std::string settle() {
        const size_t from = received_.size();
        for (int quiet = 0; quiet < 4;) {
            const size_t before = received_.size();
            if (!pump(60)) break;
            quiet = received_.size() == before ? quiet + 1 : 0;
        }
        return received_.substr(from);
    }
    std::string type(const std::string& keys) {
        EXPECT_EQ(write(socket_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        return settle();
    }
    void hang_up() {
        close(socket_);
        socket_ = -1;
    }
    int finish() {
        ProgramResult result = finish_program(running_);
        exit_code_ = result.exit_code;
        output_ = result.output;
        return exit_code_;
    }
    const VTermTerminal& terminal() const { return terminal_; }
    // Everything received, the board's colour codes taken out.
    std::string received_text() const { return without_codes(received_); }
    pid_t pid() const { return running_.pid; }

private:
    RunningProgram running_;
    int socket_ = -1;
    std::string received_;
    VTermTerminal terminal_;
    int exit_code_ = -2;
    std::string output_;
};

const std::string kParagraph =
    "Scrivlet takes a whole paragraph of text from the caller and wraps it at the line width as it goes.";

TEST(DosEditor, RoadOfOneMessageForEachBoardType) {
    struct Case {
        const char* bbs;
        bool telnet;
        std::string bytes;
    };
    const std::string first = "Scrivlet takes a whole paragraph of text from the caller and wraps it at the";
    const std::string second = "line width as it goes.";
    const std::vector<Case> cases = {
        {"0", false, "Hello\r\n" + first + "\r\n" + second + "\r\n\r\n"},
        {"1", true, "Hello\r\n" + first + "\x01\r\n" + second + "\r\n\r\n"},
        {"2", false, "Hello\r\n" + first + "\x8d" + second + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        DosBoard board({{"BBS", c.bbs}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}});
        DosCaller caller(board, c.telnet);
        caller.type("Hello\r" + kParagraph + "\r");
        caller.type("\x1b");
        ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
        caller.type("S");
        EXPECT_EQ(caller.finish(), 0) << c.bbs;
        EXPECT_EQ(board.message(), c.bytes) << "BBS " << c.bbs;
        // EDITOR.INF is the board's for one run only.
        EXPECT_FALSE(fs::exists(board.node.file("EDITOR.INF")));
    }
}

TEST(DosEditor, ColourChangeAsTheCallerReceivesIt) {
    struct Case {
        const char* bbs;
        std::string sent; // what the typed letter arrives with
    };
    const std::vector<Case> cases = {
        {"0", "\x1b[0m\x1b[1;36;40mx"},
        // The board reads its own codes: the code goes through as it is.
        {"1", "\x03" "1x"},
    };
    for (const Case& c : cases) {
        DosBoard board({{"BBS", c.bbs}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}});
        DosCaller caller(board, false);
        caller.type("\x10");
        const std::string reply = caller.type("1x");
        EXPECT_NE(reply.find(c.sent), std::string::npos) << c.bbs << ": " << reply;
        // Cursor moves stay ANSI either way.
        EXPECT_NE(reply.find("\x1b[4;"), std::string::npos) << reply;
        caller.type("\x1b");
        caller.type("S");
        EXPECT_EQ(caller.finish(), 0);
        EXPECT_EQ(board.message(), "\x03" "1x\x03" "0\r\n");
    }
}

TEST(DosEditor, OneTypedKeyIsOneShortLineCopy) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}});
    DosCaller caller(board, false);
    caller.type("a");
    const std::string reply = caller.type("b");
    // The row is written from the typed key's column to its end, where the
    // cursor already stands, and the cursor is then where it belongs: the
    // key alone goes out.  (The clock's row may come first, when the
    // second turns over; it moves the cursor there and back.)
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply.back(), 'b');
    const size_t clock = reply.find("\x1b[2;");
    if (clock == std::string::npos) {
        EXPECT_EQ(reply, "b");
    } else {
        EXPECT_EQ(reply.substr(reply.size() - 7), "\x1b[4;2Hb");
    }
    EXPECT_EQ(caller.terminal().row_text(3), "ab");
}

TEST(DosEditor, WindowJumpsWithAThreeLineMargin) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"SCROLL", "N"}});
    DosCaller caller(board, false);
    // Three header rows and the status row leave 21 text rows (rows 4-24).
    for (int i = 1; i <= 21; ++i) caller.type("line " + std::to_string(i) + "\r");
    // The 22nd line passes the window's bottom: it becomes the fourth row.
    EXPECT_EQ(caller.terminal().row_text(3), "line 19");
    EXPECT_EQ(caller.terminal().row_text(6), "");
    EXPECT_EQ(caller.terminal().cursor(), std::make_pair(0, 6));
    caller.type("\x1b");
    caller.type("A");
    caller.type("Y");
    EXPECT_EQ(caller.finish(), 1);
}

TEST(DosEditor, GuessesTheHeaderFromTheBoardsScreen) {
    struct Case {
        const char* bbs;
        std::string screen; // the board's rows, the last just above the cursor
        std::string title;
        std::string destination;
    };
    const std::vector<Case> cases = {
        {"1", "Main menu\r\nPost to Sysop?\r\n", "Post to Sysop?", "Sysop"},
        {"1", "<Maid Marian>\r\nTitle: Arrows\r\n", "Arrows", "Maid Marian"},
        {"1", "Just text\r\nThe title\r\n", "The title", "Message Base"},
        {"2", "Enter message title:\r\n Weekend\r\nTo: Little John\r\n", "Weekend", "Little John"},
        {"2", "nothing to see\r\n", "Can't Tell", "Can't Tell"},
    };
    for (const Case& c : cases) {
        // SETUP 3: no caller file, so the board's screen is all there is.
        DosBoard board({{"BBS", c.bbs}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"SETUP", "3"}});
        const std::string screen = board.node.write("SCREEN.TXT", c.screen);
        DosCaller caller(board, false, screen, c.destination);
        // With BBS 1 the caller's stream carries the board's codes, which a
        // terminal would show; the text is read with them taken out.
        const std::string shown = caller.received_text();
        const size_t title = shown.find(c.title);
        const size_t destination_label = shown.find("Dest");
        ASSERT_NE(title, std::string::npos) << shown.substr(0, 200);
        EXPECT_LT(title, destination_label);
        const size_t destination = shown.find(c.destination, destination_label);
        ASSERT_NE(destination, std::string::npos) << shown.substr(0, 200);
        EXPECT_LT(destination, shown.find("Time", destination_label)) << shown.substr(0, 200);
        caller.type("\x1b");
        caller.type("A");
        caller.type("Y");
        EXPECT_EQ(caller.finish(), 1);
    }
}

TEST(DosEditor, ExitMenuAndTheReplyLineAtTheTop) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "2"}});
    // The caller always wants the question: the caller's own choice, kept
    // in the tagline store.
    ASSERT_EQ(tag_store_create(board.program.path().c_str()), 0);
    TagRecord record;
    copy_text(record.name, "Robin", static_cast<int>(sizeof record.name));
    record.reply = 2;
    TagRecordBytes bytes{};
    tag_record_encode(record, bytes);
    ASSERT_EQ(tag_store_add(board.program.path().c_str(), 7, "Robin", bytes), 1);
    DosCaller caller(board, false);
    caller.type("Body text\r");
    caller.type("\x1b");
    ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
    const std::string menu = caller.terminal().row_text(24);
    EXPECT_NE(menu.find("Abort, Save, Resume, Defaults, Check Spelling, Taglines [ASRDCT] >"), std::string::npos)
        << menu;
    // R goes back to editing; the text is still there.
    caller.type("R");
    EXPECT_EQ(caller.terminal().row_text(3), "Body text");
    caller.type("\x1b");
    const std::string after = caller.type("S");
    ASSERT_TRUE(caller.wait_for("reply")) << after;
    caller.type("Y");
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), "\x03" "2Reply \x03" "3: \x03" "1Requested\x03" "0\r\n\r\nBody text\r\n\r\n");
}

TEST(DosEditor, LostCallerEndsTheRunWithoutSaving) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}});
    board.node.write("MSGTMP", "the board's text\r\n");
    DosCaller caller(board, false);
    caller.type("typed but never saved");
    caller.hang_up();
    EXPECT_EQ(caller.finish(), 1);
    EXPECT_EQ(board.message(), "the board's text\r\n");
}

TEST(DosEditor, IdleTimeOutShowsItsTextAndSavesNothing) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"WARNTIME", "1"}, {"ABORTTIME", "2"}});
    board.node.write("MSGTMP", "the board's text\r\n");
    DosCaller caller(board, false);
    caller.type("typed, then nothing");
    // The time-out's words come from the string file's line that holds
    // them, and the board reads "not saved".
    ASSERT_TRUE(caller.wait_for("Editor Time-Out"));
    EXPECT_EQ(caller.finish(), 1);
    EXPECT_EQ(board.message(), "the board's text\r\n");
}

TEST(DosEditor, TerminationSignalMidEditRestoresTheTerminal) {
    // The sysop's own run at the console: no port, the local screen only.
    DosBoard board({{"BBS", "0"}, {"COMPORT", "0"}, {"DIRECTVIDEO", "Y"}});
    board.node.write("MSGTMP", "the board's text\r\n");
    InstallRun sysop(board.node.path(), true, board.program.file("scrivlet-dos"), board.arguments());
    ASSERT_TRUE(sysop.wait_for("First words"));
    sysop.send("typed");
    ASSERT_TRUE(sysop.wait_for("typed"));
    kill(sysop.pid(), SIGTERM);
    EXPECT_EQ(sysop.finish(), 1);
    EXPECT_EQ(board.message(), "the board's text\r\n");
    // The terminal is back on its own screen: the editor's is gone.
    EXPECT_LT(sysop.find_row("First words"), 0);
}

TEST(DosEditor, DirectVideoWithAPortSendsTheCallerNothing) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "Y"}});
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fcntl(pair[0], F_SETFD, FD_CLOEXEC);
    setenv("SCRIVLET_COM1", ("fd:" + std::to_string(pair[1])).c_str(), 1);
    InstallRun sysop(board.node.path(), true, board.program.file("scrivlet-dos"), board.arguments());
    unsetenv("SCRIVLET_COM1");
    close(pair[1]);
    ASSERT_TRUE(sysop.wait_for("First words"));
    sysop.send("local words\r");
    ASSERT_TRUE(sysop.wait_for("local words"));
    sysop.send("\x1b");
    ASSERT_TRUE(sysop.wait_for("[ASRDCT] >"));
    sysop.send("S");
    EXPECT_EQ(sysop.finish(), 0);
    EXPECT_EQ(board.message(), "local words\r\n\r\n");
    fcntl(pair[0], F_SETFL, O_NONBLOCK);
    char byte;
    EXPECT_EQ(read(pair[0], &byte, 1), 0); // closed with nothing sent
    close(pair[0]);
}

TEST(DosEditor, SpellCheckWithThePackedDictionary) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"PERSONALDICT", "N"}});
    // The dictionary the build packed from the word list, as installed.
    const std::string built = std::string(std::getenv("SCRIVLET_BUILD_DIR")) + "/dos/";
    fs::create_directory(board.program.file("DICT"));
    fs::copy_file(built + "HASH", board.program.file("DICT/HASH"));
    fs::copy_file(built + "SCRIVLET.DIC", board.program.file("DICT/SCRIVLET.DIC"));
    DosCaller caller(board, false);
    caller.type("Xyzzy message walks quickly to the tesst\r");
    caller.type("\x1b");
    ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
    caller.type("C");
    // Known words, inflected ones among them ("walks", "quickly"), pass;
    // the first unknown one is asked about.
    ASSERT_TRUE(caller.wait_for("[Xyzzy]"));
    caller.type("A"); // added to the shared list
    ASSERT_TRUE(caller.wait_for("[tesst]"));
    caller.type("S");
    ASSERT_TRUE(caller.wait_for("test"));
    caller.type("\r");
    caller.type("\x1b");
    ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
    caller.type("S");
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), "Xyzzy message walks quickly to the tesst\r\n\r\n");
    EXPECT_EQ(board.program.read("DICT/TEMP.DIC"), "Xyzzy\r\n");
    // The words ignored in a run go with it.
    EXPECT_FALSE(fs::exists(board.program.file("DICT/IGNORE.DIC")));
}

} // namespace
