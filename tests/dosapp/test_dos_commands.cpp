// The DOS program's own forms of the editor's commands, end to end: the
// commands typed as a line, CENTER LINE, find and block status texts, and
// the names offered for INSERT FILE, with the caller on a real socket and
// the message file read byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dos/tagline_store.h"
#include "dos_caller.h"
#include "util/text.h"

namespace {

using namespace dos_test;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kBoard = {
    {"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"RESULT", "1"}};

// Leaves through the exit menu with S.
void exit_and_save(DosCaller& caller) {
    caller.type("\x1b");
    ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
    caller.type("S");
}

TEST(DosCommands, LinesTypedAsCommands) {
    struct Case {
        const char* name;
        std::string keys;
        bool then_save; // leave through the exit menu afterwards
        int exit_code;
        std::string message; // the message file afterwards
        std::string result;  // RESULT.ED afterwards, "" none
    };
    const std::string untouched = "the board's text\r\n";
    const std::vector<Case> cases = {
        {"save", "Hello\r/s \r", false, 0, "the board's text\r\nHello\r\n", ""},
        {"anonymous", "Hello\r/ESY\r", false, 0, "the board's text\r\nHello\r\n", "1\r\nFirst words\r\n"},
        // Typed between two lines, the command is left out all the same.
        {"between lines", "first\rlast\x15\x1b[K\r/s\r", false, 0, "the board's text\r\nfirst\r\nlast\r\n", ""},
        {"abandon", "Hello\r/abt\r", false, 1, untouched, ""},
        {"clear without asking", "Hello\r/clr\rBye\r", true, 0, "Bye\r\n", ""},
        // Too long for a save, and no command of its own: text.
        {"five characters", "/SAVE\rx", true, 0, "the board's text\r\n/SAVE\r\nx\r\n", ""},
        {"retype the line above", "Hello\r/rl\rAgain", true, 0, "the board's text\r\nAgain\r\n", ""},
    };
    for (const Case& c : cases) {
        DosBoard board(kBoard);
        board.node.write("MSGTMP", untouched);
        DosCaller caller(board, false);
        caller.type(c.keys);
        if (c.then_save) exit_and_save(caller);
        EXPECT_EQ(caller.finish(), c.exit_code) << c.name;
        EXPECT_EQ(board.message(), c.message) << c.name;
        EXPECT_EQ(fs::exists(board.node.file("RESULT.ED")) ? board.node.read("RESULT.ED").substr(0, 14) : "",
                  c.result.substr(0, 14))
            << c.name;
    }
}

TEST(DosCommands, TitleCommandOnlyWhereTheTitleMayChange) {
    struct Case {
        const char* result_setting;
        bool asks;
        std::string message;
    };
    const std::vector<Case> cases = {
        // No result file, so no title to change: the line is text.
        {"0", false, "/ti\r\n"},
        {"1", true, ""},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> settings = kBoard;
        settings["RESULT"] = c.result_setting;
        DosBoard board(settings);
        DosCaller caller(board, false);
        caller.type("/ti\r");
        if (c.asks) {
            ASSERT_TRUE(caller.wait_for("Title :"));
            for (int i = 0; i < 5; ++i) caller.type("\x08");
            caller.type("Arrows\r");
        }
        exit_and_save(caller);
        EXPECT_EQ(caller.finish(), 0);
        EXPECT_EQ(board.message(), c.message) << c.result_setting;
        if (c.asks) {
            EXPECT_EQ(board.node.read("RESULT.ED").substr(0, 17), "0\r\nFirst Arrows\r\n");
        }
    }
}

TEST(DosCommands, CenterLine) {
    struct Case {
        const char* name;
        std::string keys;
        std::string message;
    };
    const std::string long_line(76, 'x');
    const std::vector<Case> cases = {
        // On the last line the line store adds a line, and what is typed
        // next goes there, never in front of the prefix.
        {"last line", "Title\x03x", "/C:Title\r\nx\r\n"},
        {"moves down", "Title\rx\x15\x03y", "/C:Title\r\nyx\r\n"},
        {"no room", long_line + "\x03x", long_line + "\r\nx\r\n"},
        {"empty line", "\ra\x15\x03" "b", "\r\nba\r\n"},
        // An existing prefix is not looked for.
        {"prefix again", "/C:a\x03x", "/C:/C:a\r\nx\r\n"},
    };
    for (const Case& c : cases) {
        DosBoard board(kBoard);
        DosCaller caller(board, false);
        caller.type(c.keys);
        exit_and_save(caller);
        EXPECT_EQ(caller.finish(), 0) << c.name;
        EXPECT_EQ(board.message(), c.message) << c.name;
    }
}

TEST(DosCommands, FindAndBlockStatusTexts) {
    DosBoard board(kBoard);
    DosCaller caller(board, false);
    caller.type("alpha beta\rgamma\r");
    caller.type("\x11" "f");
    ASSERT_TRUE(caller.wait_for("Find:"));
    caller.type("zeta\r");
    EXPECT_TRUE(caller.wait_for("No match found"));
    caller.type("\x0bs");
    EXPECT_TRUE(caller.wait_for("No block marked."));
    // Lines 1 and 2 marked.
    caller.type("\x15\x15\x0b" "b\x1b[B\x0bk");
    caller.type("\x0bs");
    EXPECT_TRUE(caller.wait_for("Block Begin Line 1, Block Ending Line 2"));
    caller.type("\x1b");
    ASSERT_TRUE(caller.wait_for("[ASRDCT] >"));
    caller.type("A");
    caller.type("Y");
    EXPECT_EQ(caller.finish(), 1);
}

TEST(DosCommands, InsertFileOffersTheMatchingNames) {
    struct Case {
        const char* name;
        const char* level;    // the caller's security level
        std::string keys;     // in the list
        std::string shown;    // on the caller's screen
        std::string message;
    };
    const std::vector<Case> cases = {
        {"below the level", "50", "", "Not available.", "Hello\r\n"},
        // The second name, to the right of the first.
        {"second name", "100", "\x1b[C\r", "", "Hello\r\nbee\r\n"},
        // Up from the first wraps round to the last.
        {"wrapping", "100", "\x15\r", "", "Hello\r\nsea\r\n"},
        {"left with a key", "100", "q", "", "Hello\r\n"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> settings = kBoard;
        settings["INSDIR"] = "FILES/*.TXT";
        DosBoard board(settings);
        // INSERT FILE on ^KR, in the board's key file.
        board.program.write("CONFIG/DEFAULT.KEY",
                            board.program.read("CONFIG/DEFAULT.KEY") + "\r\n:Insert File:\r\n^KR\r\n\r\n");
        board.node.write("EDITOR.INF",
                         std::string("First words\r\nAll\r\n7\r\nRobin\r\nRobin Hood\r\n") + c.level + "\r\n1\r\n");
        fs::create_directory(board.node.file("FILES"));
        board.node.write("FILES/A.TXT", "ay\r\n");
        board.node.write("FILES/B.TXT", "bee\r\n");
        board.node.write("FILES/C.TXT", "sea\r\n");
        fs::create_directory(board.node.file("FILES/D.TXT"));
        DosCaller caller(board, false);
        caller.type("Hello\r");
        caller.type("\x0bR");
        if (c.keys.empty()) {
            EXPECT_TRUE(caller.wait_for(c.shown)) << c.name;
        } else {
            ASSERT_TRUE(caller.wait_for("Files in")) << c.name;
            // Files only: the directory that matches is not offered.
            EXPECT_NE(caller.terminal().row_text(2).find("A.TXT"), std::string::npos) << c.name;
            EXPECT_EQ(caller.terminal().row_text(2).find("D.TXT"), std::string::npos) << c.name;
            caller.type(c.keys);
        }
        exit_and_save(caller);
        EXPECT_EQ(caller.finish(), 0) << c.name;
        EXPECT_EQ(board.message(), c.message) << c.name;
    }
}

TEST(DosCommands, KeyFileTheCallerMayNotUseGivesWayToDefault) {
    struct Case {
        const char* local_only;
        const char* minimum_level;
        bool used; // the caller's own file is in force
    };
    // The caller is remote at level 50.
    const std::vector<Case> cases = {
        {"N", "0", true},
        {"N", "50", true},
        {"Y", "0", false},
        {"N", "51", false},
    };
    for (const Case& c : cases) {
        DosBoard board(kBoard);
        // SYSOP.KEY: the default keys, and Ctrl-\ abandons the message.
        std::string keys = board.program.read("CONFIG/DEFAULT.KEY");
        keys.replace(keys.find("LOCALONLY: [N]"), 14, std::string("LOCALONLY: [") + c.local_only + "]");
        keys.replace(keys.find("MINSL: [0]"), 10, std::string("MINSL: [") + c.minimum_level + "]");
        board.program.write("CONFIG/SYSOP.KEY", keys + "\r\n:Abort Document:\r\n^\\\r\n\r\n");
        // The caller chose it in an earlier run.
        ASSERT_EQ(tag_store_create(board.program.path().c_str()), 0);
        TagRecord record;
        copy_text(record.name, "Robin Hood", static_cast<int>(sizeof record.name));
        copy_text(record.key_file, "SYSOP", static_cast<int>(sizeof record.key_file));
        TagRecordBytes bytes{};
        tag_record_encode(record, bytes);
        ASSERT_EQ(tag_store_add(board.program.path().c_str(), 7, "Robin Hood", bytes), 1);
        DosCaller caller(board, false);
        caller.type("x\x1c");
        if (!c.used) exit_and_save(caller);
        EXPECT_EQ(caller.finish(), c.used ? 1 : 0) << c.local_only << c.minimum_level;
        EXPECT_EQ(board.message(), c.used ? "" : "x\r\n") << c.local_only << c.minimum_level;
    }
}

TEST(DosCommands, SerialLineHangUpIsALostCarrier) {
    DosBoard board(kBoard);
    board.node.write("MSGTMP", "the board's text\r\n");
    DosCaller caller(board, DosCaller::OnSerialLine{});
    caller.type("typed over the line");
    EXPECT_TRUE(caller.terminal().shows("typed over the line"));
    caller.hang_up();
    EXPECT_EQ(caller.finish(), 1);
    EXPECT_EQ(board.message(), "the board's text\r\n");
}

// The dictionary the build packed from the word list, as installed.
void install_dictionary(DosBoard& board) {
    const std::string built = std::string(std::getenv("SCRIVLET_BUILD_DIR")) + "/dos/DICT/";
    fs::create_directory(board.program.file("DICT"));
    fs::copy_file(built + "HASH", board.program.file("DICT/HASH"));
    fs::copy_file(built + "SCRIVLET.DIC", board.program.file("DICT/SCRIVLET.DIC"));
}

// The number a suggestion is listed under, 0 when it is not listed.
int suggestion_number(const DosCaller& caller, const std::string& word) {
    for (int row = 0; row < 25; ++row) {
        const std::string text = caller.terminal().row_text(row);
        for (size_t column = 0; column < text.size(); column += 40) {
            const std::string entry = text.substr(column, 40);
            const size_t dot = entry.find(". ");
            if (dot == std::string::npos || dot > 3) continue;
            std::string listed = entry.substr(dot + 2);
            listed.erase(listed.find_last_not_of(' ') + 1);
            if (listed == word) return std::stoi(entry.substr(0, dot));
        }
    }
    return 0;
}

// The first row that starts with the text, -1 when none does.
int row_starting(const DosCaller& caller, const std::string& text) {
    for (int row = 0; row < 25; ++row) {
        if (caller.terminal().row_text(row).rfind(text, 0) == 0) return row;
    }
    return -1;
}

TEST(DosCommands, SpellCheckDialogue) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"PERSONALDICT", "N"}});
    install_dictionary(board);
    DosCaller caller(board, false);
    caller.type("Xyzzy walks quickly to the tesst zqxj and the wrod\r");
    caller.type("/spell\r");
    // Known words, inflected ones among them ("walks", "quickly"), pass.
    ASSERT_TRUE(caller.wait_for("Word : Xyzzy"));
    EXPECT_TRUE(caller.terminal().shows("Scrivlet Version 2.5A Spell Checker"));
    // The question comes right under the line the word stands in.
    const int context = row_starting(caller, "In Context:");
    ASSERT_GT(context, 0);
    EXPECT_EQ(row_starting(caller, "Xyzzy walks"), context + 1);
    EXPECT_EQ(row_starting(caller, "Choice [S]>"), context + 2);
    caller.type("A"); // added to the shared list
    ASSERT_TRUE(caller.wait_for("Word : tesst"));
    caller.type("S");
    ASSERT_TRUE(caller.wait_for("Which Spelling?"));
    const int test = suggestion_number(caller, "test");
    ASSERT_GT(test, 0);
    caller.type(std::to_string(test) + "\r");
    ASSERT_TRUE(caller.wait_for("Correct?"));
    EXPECT_EQ(row_starting(caller, "Correct?"), row_starting(caller, "New Spelling is :test") + 1);
    caller.type("Y");
    ASSERT_TRUE(caller.wait_for("Word : zqxj"));
    caller.type("I");
    ASSERT_TRUE(caller.wait_for("Ignore from now on?"));
    caller.type("Y");
    // A spelling typed by the caller is checked again: "wrdo" is asked
    // about at once, then "word" passes.
    ASSERT_TRUE(caller.wait_for("Word : wrod"));
    caller.type("E");
    ASSERT_TRUE(caller.wait_for("Edit spelling:"));
    caller.type("\x08");
    caller.type("\x08");
    caller.type("do\r");
    ASSERT_TRUE(caller.wait_for("Word : wrdo"));
    caller.type("E");
    ASSERT_TRUE(caller.wait_for("Edit spelling:"));
    for (int i = 0; i < 3; ++i) caller.type("\x08");
    caller.type("ord\r");
    exit_and_save(caller);
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), "Xyzzy walks quickly to the test zqxj and the word\r\n");
    EXPECT_EQ(board.program.read("DICT/TEMP.DIC"), "Xyzzy\r\n");
    // The words ignored in a run go with it.
    EXPECT_FALSE(fs::exists(board.program.file("DICT/IGNORE.DIC")));
}

// An installation fault costs the caller nothing: the check says which file
// it could not open, and editing goes on to a save.
TEST(DosCommands, SpellCheckWithoutADictionaryGoesBackToEditing) {
    DosBoard board(kBoard);
    DosCaller caller(board, false);
    caller.type("Some wrods\r");
    caller.type("/check\r");
    ASSERT_TRUE(caller.wait_for("Could not open"));
    EXPECT_TRUE(caller.terminal().shows("HASH."));
    EXPECT_TRUE(caller.terminal().shows("Please notify your sysop"));
    EXPECT_FALSE(caller.terminal().shows("Program halted."));
    caller.type(" ");
    caller.type("more\r");
    exit_and_save(caller);
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), "Some wrods\r\nmore\r\n");
}

// E and Enter on a long unknown word keeps it whole, and a word that can't
// be added to the caller's list is said so.
TEST(DosCommands, SpellCheckKeepsLongWordsAndSaysWhatWasNotAdded) {
    DosBoard board({{"BBS", "0"}, {"COMPORT", "1"}, {"DIRECTVIDEO", "N"}, {"REPLY", "0"}, {"PERSONALDICT", "N"}});
    install_dictionary(board);
    // The shared list of added words can't be written.
    fs::create_directories(board.program.file("DICT/TEMP.DIC/x"));
    const std::string long_word = "Pneumonoultramicroscopicsilicovolcanoconiosisx"; // 46 characters
    DosCaller caller(board, false);
    caller.type(long_word + " zqxj\r");
    caller.type("/spell\r");
    ASSERT_TRUE(caller.wait_for("Word : " + long_word));
    caller.type("E");
    ASSERT_TRUE(caller.wait_for("Edit spelling:"));
    caller.type("\r");
    // Unchanged, and checked again.
    ASSERT_TRUE(caller.wait_for("Word : " + long_word));
    caller.type("A");
    EXPECT_TRUE(caller.wait_for("The word could not be added to the dictionary."));
    caller.type(" ");
    ASSERT_TRUE(caller.wait_for("Word : " + long_word));
    caller.type("I");
    ASSERT_TRUE(caller.wait_for("Ignore from now on?"));
    caller.type("Y");
    ASSERT_TRUE(caller.wait_for("Word : zqxj"));
    caller.type("Q");
    exit_and_save(caller);
    EXPECT_EQ(caller.finish(), 0);
    EXPECT_EQ(board.message(), long_word + " zqxj\r\n");
}

TEST(DosCommands, QuoterDialogue) {
    struct Case {
        const char* name;
        const char* lines;      // the LINES setting
        bool list;              // see the lines with their numbers first
        std::string first;      // answers to the range to quote
        std::string last;
        std::string inserted;   // what goes into the message
        const char* notice;     // shown on the way, "" none
    };
    const std::vector<Case> cases = {
        // A last line past the end is moved to it.
        {"every line", "0,0,0,0,0,0,0,0,0,0,-1", true, "", "9",
         ">First quoted line\r\n>\r\n>Second quoted line\r\n>Third\r\n", ""},
        // Eight lines allowed, one used: two may be quoted.
        {"allowance", "8,8,8,8,8,8,8,8,8,8,8", false, "2", "", ">\r\n>Second quoted line\r\n",
         "You may only quote 2 lines."},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> settings = kBoard;
        settings["LINES"] = c.lines;
        DosBoard board(settings);
        // The board's two header lines are never offered, nor its own
        // control lines.
        board.node.write("QUOTES.TXT", "Robin wrote:\r\nTo: All\r\nFirst quoted line\r\n\x04hidden\r\n"
                                       "with \x1b[0m escape\r\n\r\nSecond quoted line\r\nThi\x08\x08hird\r\n");
        DosCaller caller(board, false);
        caller.type("Reply\r");
        caller.type("/q\r");
        ASSERT_TRUE(caller.wait_for("There are 4 lines available for quoting.")) << c.name;
        ASSERT_TRUE(caller.wait_for("with line numbers?")) << c.name;
        caller.type(c.list ? "Y" : "N");
        if (c.list) {
            ASSERT_TRUE(caller.wait_for("First line to list")) << c.name;
            caller.type("\r");
            ASSERT_TRUE(caller.wait_for("Last line to list")) << c.name;
            caller.type("\r");
            EXPECT_TRUE(caller.wait_for("4:Third")) << c.name;
        }
        ASSERT_TRUE(caller.wait_for("First line to quote")) << c.name;
        caller.type(c.first + "\r");
        ASSERT_TRUE(caller.wait_for("Last line to quote")) << c.name;
        caller.type(c.last + "\r");
        if (c.notice[0] != '\0') {
            EXPECT_TRUE(caller.wait_for(c.notice)) << c.name;
        }
        ASSERT_TRUE(caller.wait_for("Quote lines")) << c.name;
        caller.type("Y");
        exit_and_save(caller);
        EXPECT_EQ(caller.finish(), 0) << c.name;
        EXPECT_EQ(board.message(), "Reply\r\n" + c.inserted) << c.name;
        EXPECT_FALSE(fs::exists(board.node.file("QUOTES.OUT"))) << c.name;
    }
}

TEST(DosCommands, HelpViewer) {
    struct Case {
        const char* local;   // the LOCAL setting
        std::string keys;    // in the menu, to reach the topic
        std::string topic;   // its title
        std::string shown;   // a line of its text
    };
    const std::vector<Case> cases = {
        {"N", "\r", "Topic : Keys", "Press 2.5A keys."},
        // A field the viewer does not know ends the topic, not the edit.
        {"N", "\x1b[C\r", "Topic : Blocks", "Problem with help file"},
        // The sysop's topics, under a heading ending in ";", only with LOCAL.
        {"Y", "\x1b[C\x1b[C\r", "Topic : Sysop", "Only for the sysop."},
        // Left from the first wraps round to the last.
        {"N", "\x1b[D\r", "Topic : Blocks", "Mark with ^KB."},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> settings = kBoard;
        settings["LOCAL"] = c.local;
        DosBoard board(settings);
        board.program.write("SCRIVLET.HLP", "START\r\nKeys\r\nBlocks\r\nEND\r\nLOCAL\r\nSysop\r\nEND\r\nSOT\r\n"
                                           "KEYS:\r\nSOT\r\nPress %version% keys. \x01\r\nEOT\r\n"
                                           "BLOCKS:\r\nSOT\r\nMark with ^KB.\r\nBad %FIELD% here\r\nEOT\r\n"
                                           "SYSOP;\r\nSOT\r\nOnly for the sysop.\r\nEOT\r\nEOF\r\n");
        DosCaller caller(board, false);
        caller.type("Text\r");
        caller.type("\x0f");
        ASSERT_TRUE(caller.wait_for("Available Help Topics")) << c.topic;
        EXPECT_EQ(caller.terminal().row_text(2).find("Sysop") != std::string::npos, c.local[0] == 'Y') << c.topic;
        caller.type(c.keys);
        EXPECT_TRUE(caller.wait_for(c.topic)) << c.topic;
        EXPECT_TRUE(caller.wait_for(c.shown)) << c.topic;
        // A key back to the menu, any plain key out of it.
        caller.type(" ");
        ASSERT_TRUE(caller.wait_for("Available Help Topics")) << c.topic;
        caller.type("q");
        exit_and_save(caller);
        EXPECT_EQ(caller.finish(), 0) << c.topic;
        EXPECT_EQ(board.message(), "Text\r\n") << c.topic;
    }
}

// A centred line of a help text stands where the DOS colour layer puts a
// centred line: a 20-character line after 30 blanks.
TEST(DosCommands, HelpViewerCentresAsTheColourLayerDoes) {
    DosBoard board(kBoard);
    board.program.write("SCRIVLET.HLP", "START\r\nKeys\r\nEND\r\nSOT\r\n"
                                       "KEYS:\r\nSOT\r\n\x02\x03" "1twenty characters...\r\nEOT\r\nEOF\r\n");
    DosCaller caller(board, false);
    caller.type("\x0f");
    ASSERT_TRUE(caller.wait_for("Available Help Topics"));
    caller.type("\r");
    ASSERT_TRUE(caller.wait_for("twenty characters..."));
    int column = -1;
    for (int r = 0; r < 25; ++r) {
        const size_t at = caller.terminal().row_text(r).find("twenty characters...");
        if (at != std::string::npos) column = static_cast<int>(at);
    }
    EXPECT_EQ(column, 30);
    caller.type(" ");
    ASSERT_TRUE(caller.wait_for("Available Help Topics"));
    caller.type("q");
    exit_and_save(caller);
    EXPECT_EQ(caller.finish(), 0);
}

} // namespace
