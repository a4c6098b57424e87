// How a run of the DOS program ends, end to end: the tagline question and
// the caller's tagline under the message, what the tagline store keeps
// afterwards, the result file, and the caller's menus whose choices the
// store keeps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/tagline_store.h"
#include "dos_caller.h"
#include "support/pty_program.h"
#include "util/text.h"

namespace {

using namespace dos_test;

// The caller's record (Robin Hood, user 7 in the board's EDITOR.INF) as the
// store holds it; false when the store has none.
bool stored_record(const DosBoard& board, TagRecord& record) {
    TagStore store;
    store.directory = board.program.path();
    if (tag_store_open_caller(store, "Robin Hood", 7) < 0) return false;
    tag_record_decode(store.record, record);
    return true;
}

// The board's caller file for a caller whose flags leave taglines on.
const char kTaglinesOn[] = "First words\r\nAll\r\n7\r\nRobin\r\nRobin Hood\r\n50\r\n0\r\n";

// Opens the exit menu; false when it never shows.
bool exit_menu(DosCaller& caller) {
    caller.type("\x1b");
    return caller.wait_for("[ASRDCT] >");
}

void store_record(const DosBoard& board, const TagRecord& record) {
    ASSERT_EQ(tag_store_create(board.program.path().c_str()), 0);
    TagRecordBytes bytes{};
    tag_record_encode(record, bytes);
    ASSERT_EQ(tag_store_add(board.program.path().c_str(), 7, "Robin Hood", bytes), 1);
}

TEST(DosFinishing, TaglineQuestionAndTheRotationKept) {
    struct Case {
        std::string answer;
        std::string message;
        int rotation_after; // the store's rotation byte after the run
    };
    const std::vector<Case> cases = {
        // Enter takes the tagline: rotation goes on to tagline 3.
        {"\r", "Body\r\n-----\r\nMerry men\r\nof Sherwood\r\n", 3},
        // N leaves it off this once; the rotation stays.
        {"N", "Body\r\n", 1},
    };
    for (const Case& c : cases) {
        DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"RESULT", "1"}});
        TagRecord record;
        copy_text(record.name, "Robin Hood", static_cast<int>(sizeof record.name));
        copy_text(record.taglines[2], "Merry men\rof Sherwood", static_cast<int>(sizeof record.taglines[2]));
        record.mode = 4;
        record.rotation = 1;
        record.tag_prompt = 1;
        store_record(board, record);
        board.node.write("EDITOR.INF", kTaglinesOn);

        DosCaller caller(board, false);
        caller.type("Body\r");
        ASSERT_TRUE(exit_menu(caller));
        caller.type("S");
        ASSERT_TRUE(caller.wait_for("Do want your tagline on this message? [Y]"));
        caller.type(c.answer);
        EXPECT_EQ(caller.finish(), 0);
        EXPECT_EQ(board.message(), c.message) << c.answer;
        TagRecord after;
        ASSERT_TRUE(stored_record(board, after));
        EXPECT_EQ(after.rotation, c.rotation_after) << c.answer;
        EXPECT_STREQ(after.taglines[2], "Merry men\rof Sherwood");
        // Neither anonymous nor retitled: the board gets no result file.
        EXPECT_FALSE(fs::exists(board.node.file("RESULT.ED")));
    }
}

// Whether a terminal fed the bytes showed the text after some picture.
bool ever_shown(const std::string& bytes, const std::string& text) {
    VTermTerminal terminal(80, 25);
    terminal.enable_altscreen();
    const std::string end = "\x1b[?25h";
    for (size_t at = 0; at < bytes.size();) {
        const size_t next = bytes.find(end, at);
        const size_t stop = next == std::string::npos ? bytes.size() : next + end.size();
        terminal.feed(std::string_view(bytes).substr(at, stop - at));
        if (terminal.shows(text)) return true;
        at = stop;
    }
    return false;
}

TEST(DosFinishing, TaglineNoticesShowOnTheLocalScreenAlone) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}});
    TagRecord record;
    copy_text(record.name, "Robin Hood", static_cast<int>(sizeof record.name));
    copy_text(record.taglines[0], "Merry men", static_cast<int>(sizeof record.taglines[0]));
    record.mode = 1;
    store_record(board, record);
    board.node.write("EDITOR.INF", kTaglinesOn);
    board.program.write("BBS1.TAG", "Sherwood BBS\r\n");
    // The sysop watches at the terminal while the caller is on COM1.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fcntl(pair[0], F_SETFD, FD_CLOEXEC);
    setenv("SCRIVLET_COM1", ("fd:" + std::to_string(pair[1])).c_str(), 1);
    InstallRun sysop(board.node.path(), false, board.program.file("scrivlet-dos"), board.arguments());
    unsetenv("SCRIVLET_COM1");
    close(pair[1]);
    ASSERT_TRUE(sysop.wait_for("First words"));
    sysop.send("Body\r\x1b");
    ASSERT_TRUE(sysop.wait_for("[ASRDCT] >"));
    sysop.send("S");
    EXPECT_EQ(sysop.finish(), 0);
    EXPECT_EQ(board.message(), "Body\r\n-----\r\nMerry men\r\n\r\nSherwood BBS\r\n");
    // Each picture of the local screen ends by showing the cursor: the
    // terminal's bytes replayed picture by picture show every notice.
    for (const char* notice : {"Writing Personal Tag Line...", "Writing BBS tagline..."}) {
        EXPECT_TRUE(ever_shown(sysop.raw(), notice)) << notice;
    }
    std::string received;
    fcntl(pair[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(pair[0], buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<size_t>(n));
    close(pair[0]);
    EXPECT_NE(received.find("First words"), std::string::npos);
    EXPECT_EQ(received.find("Writing"), std::string::npos);
}

TEST(DosFinishing, LastLineSlashSNSaysMinusOne) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"RESULT", "1"}});
    board.node.write("MSGTMP", "Quoted text here\r\n/SN\r\n");
    DosCaller caller(board, false);
    // A file of 20 bytes or more loads under a progress bar.
    const std::string received = caller.received_text();
    const size_t loading = received.find("Loading message ");
    ASSERT_NE(loading, std::string::npos);
    EXPECT_NE(received.find(std::string(20, '\xdb'), loading), std::string::npos);
    ASSERT_TRUE(exit_menu(caller));
    caller.type("S");
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), "Quoted text here\r\n");
    EXPECT_EQ(board.node.read("RESULT.ED"), "-1\r\nFirst words\r\n");
}

TEST(DosFinishing, MessagePathThatIsNoFileEndsTheRun) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}});
    fs::create_directory(board.node.file("MSGTMP"));
    DosCaller caller(board, false, "", "MSGTMP is not a valid filename, Check the command line!");
    EXPECT_EQ(caller.finish(), 1);
    // The board's caller file stays for another try.
    EXPECT_TRUE(fs::exists(board.node.file("EDITOR.INF")));
}

TEST(DosFinishing, TaglineMenuMakesChoosesAndStores) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}});
    board.node.write("EDITOR.INF", kTaglinesOn);
    DosCaller caller(board, true);
    caller.type("Body\r");
    ASSERT_TRUE(exit_menu(caller));
    caller.type("T");
    ASSERT_TRUE(caller.wait_for("Tagline number two: <<<None Entered>>>"));
    // A tagline of two lines, typed key by key up to Ctrl-Z, kept as the
    // second.
    caller.type("M");
    caller.type("Little\rJohn\x1a");
    ASSERT_TRUE(caller.wait_for("Which Tagline do you want to save this under?"));
    caller.type("2");
    ASSERT_TRUE(caller.wait_for("Tagline number two: Little"));
    EXPECT_TRUE(caller.terminal().shows("John"));
    // The highlight moves from the current mode two down: always tagline 2.
    caller.type("C");
    caller.type("\x1b[B");
    caller.type("\x1b[B");
    caller.type("\r");
    EXPECT_TRUE(caller.terminal().shows("Always use Tagline #2" + std::string(19, ' ') + " <-- Currently Selected"));
    caller.type("Q");
    ASSERT_TRUE(caller.wait_for("Do you want to save your changes?"));
    caller.type("Y");
    ASSERT_TRUE(caller.wait_for("Saved."));
    // Stored at once, before the message is.
    TagRecord stored;
    ASSERT_TRUE(stored_record(board, stored));
    EXPECT_STREQ(stored.taglines[1], "Little\rJohn");
    EXPECT_EQ(stored.mode, 2);
    EXPECT_EQ(stored.rotation, 2);

    ASSERT_TRUE(exit_menu(caller));
    caller.type("S");
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), "Body\r\n-----\r\nLittle\r\nJohn\r\n");
}

TEST(DosFinishing, LetteredSetupMenuKeepsTheChoicesInTheStore) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}});
    DosCaller caller(board, false);
    ASSERT_TRUE(exit_menu(caller));
    caller.type("D");
    ASSERT_TRUE(caller.wait_for("Choice > [ABCDEFGQ]"));
    EXPECT_TRUE(caller.terminal().shows("A>Lines of message header  : All"));
    caller.type("C");
    ASSERT_TRUE(caller.wait_for("C>Default Insert State     : Overwrite Mode"));
    // The key speed in hundreds.
    caller.type("D");
    ASSERT_TRUE(caller.wait_for("New Value>"));
    caller.type("5\r");
    ASSERT_TRUE(caller.wait_for("D>Key Speed                : 5"));
    caller.type("F");
    ASSERT_TRUE(caller.wait_for("Choice > [123]"));
    caller.type("3");
    ASSERT_TRUE(caller.wait_for("F>Reply Requested Prompt   : Always"));
    caller.type("Q");
    ASSERT_TRUE(caller.wait_for("Do you want to save your changes?"));
    caller.type("Y");
    // Abandoning the message keeps them all the same.
    ASSERT_TRUE(exit_menu(caller));
    caller.type("A");
    caller.type("Y");
    EXPECT_EQ(caller.finish(), 1);
    TagRecord stored;
    ASSERT_TRUE(stored_record(board, stored));
    EXPECT_EQ(stored.overwrite, 1);
    EXPECT_EQ(stored.key_speed, 5);
    EXPECT_EQ(stored.reply, 2);
}

// A save that fails leaves the text as it was: the reply line goes into the
// bytes written, never into the message, so a second try writes it once.
TEST(DosFinishing, FailedSaveKeepsTheReplyLineOutOfTheText) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "2"}});
    TagRecord record;
    copy_text(record.name, "Robin Hood", static_cast<int>(sizeof record.name));
    record.reply = 2;
    store_record(board, record);
    DosCaller caller(board, false);
    caller.type("Body text\r");
    // The message file can't be replaced while a directory stands there.
    fs::create_directories(board.node.file("MSGTMP/x"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(exit_menu(caller));
        caller.type("S");
        ASSERT_TRUE(caller.wait_for("reply"));
        caller.type("Y");
        ASSERT_TRUE(caller.wait_for("Could not open")) << attempt;
        caller.type(" ");
        // The text is as the caller left it.
        EXPECT_EQ(caller.terminal().row_text(3), "Body text") << attempt;
    }
    fs::remove_all(board.node.file("MSGTMP"));
    ASSERT_TRUE(exit_menu(caller));
    caller.type("S");
    ASSERT_TRUE(caller.wait_for("reply"));
    caller.type("Y");
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), "\x03" "2Reply \x03" "3: \x03" "1Requested\x03" "0\r\n\r\nBody text\r\n");
}

// A result file that can't be written, or an older one that can't be
// deleted, is told to the caller; the message is saved all the same.
TEST(DosFinishing, ResultFileThatCannotBeWrittenIsTold) {
    struct Case {
        const char* what;
        std::string keys; // the message, and how it is saved
    };
    const Case cases[] = {
        {"anonymous: RESULT.ED can't be written", "Body text\r/SY\r"},
        {"nothing to tell: the old RESULT.ED can't go", "Body text\r/S\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"RESULT", "1"}});
        fs::create_directories(board.node.file("RESULT.ED/x"));
        DosCaller caller(board, false);
        caller.type(c.keys);
        EXPECT_TRUE(caller.wait_for("The message is saved, but the result file could not be written."));
        caller.type(" ");
        EXPECT_EQ(caller.finish(), 0);
        EXPECT_EQ(board.message(), "Body text\r\n");
    }
}

} // namespace
