// Drafts in the DOS program end to end: the caller on a real socket the
// board hands over as COM1, the line dropped, the caller back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "config/draft_file.h"
#include "dos_caller.h"

namespace {

using namespace dos_test;
namespace fs = std::filesystem;

// The third line, 7, is the user number; the draft's name USERS/7.DFT follows from it.
constexpr const char kCaller7[] = "First words\r\nAll\r\n7\r\nRobin\r\nRobin Hood\r\n50\r\n1\r\n";
// DIRECTVIDEO stays N because with Y the caller on the port is sent nothing, and these tests read
// what the caller receives.
const std::map<std::string, std::string> kOverSocket = {
    {"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"TAG", "Y"}, {"BBSTAG", "Y"}};

// The map comes in by value, so kOverSocket stays as it is for the other tests.
std::map<std::string, std::string> with(std::map<std::string, std::string> settings, const std::string& name,
                                        const std::string& value) {
    settings[name] = value;
    return settings;
}

// The caller types and the line drops: the run ends as without drafts.
void type_and_drop(DosBoard& board, const std::string& text) {
    DosCaller caller(board, false);
    caller.type(text);
    caller.hang_up();
    // Exit status 1 means not saved; a saved message ends with 0.
    EXPECT_EQ(caller.finish(), 1);
    EXPECT_EQ(board.message(), "the board's text\r\n");
}

TEST(DosDrafts, DroppedLineThenResumeAndSave) {
    DosBoard board(with(kOverSocket, "DRAFTS", "Y"));
    board.node.write("MSGTMP", "the board's text\r\n");
    type_and_drop(board, "typed, then the line dropped");
    const std::string path = board.program.file("USERS/7.DFT");
    ASSERT_TRUE(fs::exists(path));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, so a regular file's 0100600 compares as 0600: the owner
    // alone may read the draft.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The board writes its caller file again for the next run.
    board.node.write("EDITOR.INF", kCaller7);
    // The question comes ahead of the editing, so its words are what this run waits for at the
    // start.
    DosCaller caller(board, false, "", "You have an unsent message, written");
    EXPECT_TRUE(caller.wait_for("Resume it? [Yn]"));
    caller.type("Y");
    ASSERT_TRUE(caller.wait_for("typed, then the line dropped"));
    caller.type("\x1b");
    ASSERT_TRUE(caller.wait_for("[ASRDC] >"));
    caller.type("S");
    EXPECT_EQ(caller.finish(), 0);
    // The board's line stands here once: resuming doesn't put the draft after a second copy of it.
    EXPECT_EQ(board.message(), "the board's text\r\ntyped, then the line dropped\r\n");
    EXPECT_FALSE(fs::exists(path));
}

TEST(DosDrafts, AnotherCallerIsNotAsked) {
    DosBoard board(with(kOverSocket, "DRAFTS", "Y"));
    board.node.write("MSGTMP", "the board's text\r\n");
    type_and_drop(board, "Robin's words");
    const std::string path = board.program.file("USERS/7.DFT");
    const std::string kept = TempDir::read_file(path);
    // An empty text would let the comparison at the end pass without proving anything.
    ASSERT_FALSE(kept.empty());

    board.node.write("EDITOR.INF", "First words\r\nAll\r\n8\r\nMarian\r\nMaid Marian\r\n50\r\n1\r\n");
    DosCaller caller(board, false);
    caller.type("Marian's words");
    // Looked for after a typed key has been answered, when a question at the start would already
    // have arrived.
    EXPECT_EQ(caller.received_text().find("unsent message"), std::string::npos);
    caller.type("\x1b");
    ASSERT_TRUE(caller.wait_for("[ASRDC] >"));
    caller.type("S");
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), "the board's text\r\nMarian's words\r\n");
    // A save removes the caller's own draft, as the first test shows, but must leave user 7's byte
    // for byte.
    EXPECT_EQ(TempDir::read_file(path), kept);
}

TEST(DosDrafts, NothingIsKeptWithDraftsOff) {
    DosBoard board(with(kOverSocket, "DRAFTS", "N"));
    board.node.write("MSGTMP", "the board's text\r\n");
    type_and_drop(board, "typed, then the line dropped");
    // The whole directory is checked, so a draft under another name would fail too.
    EXPECT_FALSE(fs::exists(board.program.file("USERS")));
}

} // namespace
