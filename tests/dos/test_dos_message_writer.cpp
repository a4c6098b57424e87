// What the DOS program takes from the board's screen at start and what it
// leaves in the message file at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/line_store.h"
#include "dos/board_screen.h"
#include "dos/message_load.h"
#include "dos/message_writer.h"
#include "support/doc_lines.h"
#include "support/temp_dir.h"

namespace {

// Each case gives guess_header a board type and the rows of a screen, top first, and checks the
// two fields it fills in. With nothing to match, board 1 takes the last row as the title and
// "Message Base" as the destination, while board 2 answers "Can't Tell" for both. A title prompt
// on board 2 with no row beneath it gives an empty title instead, because the prompt was found.
TEST(DosBoardScreen, GuessesTitleAndDestination) {
    struct Case {
        int bbs;
        std::vector<std::string> rows; // top first, the last just above the cursor
        std::string title;
        std::string destination;
    };
    const std::vector<Case> cases = {
        // This board's screens.
        {1, {"Post to Sysop?"}, "Post to Sysop?", "Sysop"},
        {1, {"Title: Meeting", "Post in General?"}, "Meeting", "General"},
        {1, {"<Alice Smith>", "Subject line"}, "Subject line", "Alice Smith"},
        {1, {"Just some text", "Hello there"}, "Hello there", "Message Base"},
        {1, {}, "", "Message Base"},
        {1, {"Multi-mail to three", "Title: Three"}, "Three", "Multi-Mail"},
        {1, {"File name:NOTES.TXT"}, "Text File", "NOTES.TXT"},
        {1, {"[Conf 1] [General] >"}, "[Conf 1] [General] >", "General"},
        {1, {"E-mail to Bob", "Title: Hi"}, "Hi", "Bob"},
        // The nearest matching row counts.
        {1, {"Post to First?", "Title: One", "Post to Second?", "Title: Two"}, "Two", "Second"},
        // The other board's screens.
        {2, {"Enter message title:", " Weekend plans", "To: Carol"}, "Weekend plans", "Carol"},
        {2, {"Enter user name", " Dave"}, "Can't Tell", "Dave"},
        {2, {"nothing", "here"}, "Can't Tell", "Can't Tell"},
        {2, {"Enter message title:"}, "", "Can't Tell"},
    };
    for (const Case& c : cases) {
        // A fresh header for each case, so a value left by the case before can't make this one
        // pass.
        GuessedHeader got;
        ASSERT_TRUE(guess_header(c.bbs, c.rows, got));
        EXPECT_EQ(got.title, c.title) << c.bbs << " " << (c.rows.empty() ? "" : c.rows.back());
        EXPECT_EQ(got.destination, c.destination) << c.bbs << " " << (c.rows.empty() ? "" : c.rows.back());
    }
    // Types 0 and 3 have no screens to guess from: the result is false even for a row that board 1
    // would take as a title.
    GuessedHeader none;
    EXPECT_FALSE(guess_header(0, {"Title: x"}, none));
    EXPECT_FALSE(guess_header(3, {"Title: x"}, none));
}

// Rows lose their trailing blanks and everything past column 80, and a line may end in LF alone or
// in CR LF. A missing file, a null path and a directory all give no rows, so a caller sees one
// kind of "no screen".
TEST(DosBoardScreen, ReadsTheScreenFile) {
    TempDir dir;
    dir.write("SCREEN", "Welcome   \r\n" + std::string(90, 'x') + "\nPost to Sysop?\n");
    const std::vector<std::string> rows = read_board_screen(dir.file("SCREEN").c_str());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "Welcome");
    EXPECT_EQ(rows[1], std::string(80, 'x'));
    EXPECT_EQ(rows[2], "Post to Sysop?");
    EXPECT_TRUE(read_board_screen(dir.file("MISSING").c_str()).empty());
    EXPECT_TRUE(read_board_screen(nullptr).empty());
    EXPECT_TRUE(read_board_screen(dir.path().c_str()).empty());

    // More lines than fit above the cursor: the last ones, nearest it.
    std::string tall;
    // Of 100 rows the last 59 stay, so the first one kept is 100 - 59 + 1 = 42.
    for (int i = 1; i <= 100; ++i) tall += "row " + std::to_string(i) + "\r\n";
    dir.write("TALL", tall);
    const std::vector<std::string> kept = read_board_screen(dir.file("TALL").c_str());
    ASSERT_EQ(kept.size(), 59u);
    EXPECT_EQ(kept.front(), "row 42");
    EXPECT_EQ(kept.back(), "row 100");
}

// The second argument of make_line tells the wrapped lines from the closing one: "one" and "two"
// carry 0 and get the soft line ends expected below, "three" carries 1 and gets a plain CR LF.
Document paragraph_document() {
    // A paragraph of three wrapped lines, a coloured word, a closing line.
    Document doc;
    Line coloured = make_line("a red word");
    // Columns 2 to 9 are "red word"; the "a " before them keeps the colour make_line gave it.
    for (int i = 2; i < 10; ++i) coloured.colour[static_cast<size_t>(i)] = '6';
    fill(doc, {make_line("one", 0), make_line("two", 0), make_line("three", 1), coloured, make_line("bye")});
    return doc;
}

// The board type decides how a wrapped line ends: plain CR LF for 0, a 0x01 before the CR LF for 1
// and 3, and a single 0x8D with no line end for 2. Colour codes and paragraph ends come out the
// same for all four.
TEST(DosMessageWriter, BytesForEachBoardType) {
    const Document doc = paragraph_document();
    // The literals are split after \x03 because a hex escape takes every hex digit that follows:
    // "\x036" would be the one byte 0x36. The line goes back to colour 0 before its line end.
    const std::string coloured = "a \x03" "6red word\x03" "0";
    struct Case {
        int bbs;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {0, "one\r\ntwo\r\nthree\r\n" + coloured + "\r\nbye\r\n"},
        {1, "one\x01\r\ntwo\x01\r\nthree\r\n" + coloured + "\r\nbye\r\n"},
        {3, "one\x01\r\ntwo\x01\r\nthree\r\n" + coloured + "\r\nbye\r\n"},
        // The three wrapped lines become one text line joined by two 0x8D.
        {2, "one\x8dtwo\x8dthree\r\n" + coloured + "\r\nbye\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_message_bytes(doc, c.bbs, -1, ""), c.bytes) << c.bbs;
    // Lines count from 0, so 4 is "bye": it is left out and the tail text follows the coloured
    // line directly.
    EXPECT_EQ(dos_message_bytes(doc, 0, 4, "--- tag\r\n"), "one\r\ntwo\r\nthree\r\n" + coloured + "\r\n--- tag\r\n");
}

// The ending is read from the last line that isn't empty, and dos_message_bytes then needs its
// left_out index to drop that line. Control lines further up are dropped by the writer itself.
TEST(DosMessageWriter, ControlLinesAndTheLastLineDecide) {
    Document doc;
    fill(doc, {make_line("text"), make_line("\\S"), make_line("\\xS note"), make_line("\\SIGNATURE"),
               make_line("\\s"), make_line("/sy "), make_line("")});
    const DosMessageEnding ending = dos_message_ending(doc);
    EXPECT_EQ(ending.anonymous, 1);
    EXPECT_EQ(ending.left_out, 5);
    // "\S" and "\xS note" are control lines; a ten-character one and a
    // lower-case s are text.
    EXPECT_EQ(dos_message_bytes(doc, 0, ending.left_out, ""), "text\r\n\\SIGNATURE\r\n\\s\r\n");

    struct Case {
        std::string last;
        int anonymous;
        bool left_out;
    };
    // An S after the slash makes the line a command to leave out; Y with it gives 1, N gives -1,
    // neither gives 0. "/X" has no S and "Sure" has no slash, so both stay in the message as text.
    const std::vector<Case> cases = {
        {"/S", 0, true},  {"/ESY", 1, true}, {"/ESN", -1, true}, {"/SN", -1, true},
        {"/es", 0, true}, {"/X", 0, false},  {"Sure", 0, false},
    };
    for (const Case& c : cases) {
        Document d;
        fill(d, {make_line("body"), make_line(c.last), make_line("")});
        const DosMessageEnding e = dos_message_ending(d);
        EXPECT_EQ(e.anonymous, c.anonymous) << c.last;
        EXPECT_EQ(e.left_out, c.left_out ? 1 : -1) << c.last;
    }
}

TEST(DosMessageWriter, EmptyLinesBehindTheTextAreNotWritten) {
    struct Case {
        std::vector<std::string> lines;
        int left_out;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        // The board's text as it was given, and the caller's empty line
        // below it.
        {{"the board's text", ""}, -1, "the board's text\r\n"},
        {{"one", "", "two", "", ""}, -1, "one\r\n\r\ntwo\r\n"},
        {{"", ""}, -1, ""},
        // Lines not written don't hold the empty ones before them in.
        {{"body", "", "/S", ""}, 2, "body\r\n"},
        {{"body", "", "\\S", ""}, -1, "body\r\n"},
    };
    for (const Case& c : cases) {
        Document doc;
        std::vector<Line> lines;
        for (const std::string& text : c.lines) lines.push_back(make_line(text));
        fill(doc, lines);
        // The tag behind the text shows up any empty line that was kept: it would stand between
        // the two. A document of empty lines alone leaves just the tag.
        EXPECT_EQ(dos_message_bytes(doc, 0, c.left_out, "-- tag\r\n"), c.bytes + "-- tag\r\n") << c.bytes;
    }
}

TEST(DosMessageWriter, ReplacesTheFileWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.write("MSGTMP", "old text\r\n");
    // The new text is shorter than the old one, so bytes left over from the old file would show in
    // the comparison.
    ASSERT_TRUE(dos_write_message(path.c_str(), "new\r\n"));
    EXPECT_EQ(dir.read("MSGTMP"), "new\r\n");
    // Missing directories are not created; the failure comes back as false.
    EXPECT_FALSE(dos_write_message(dir.file("NO/SUCH/MSGTMP").c_str(), "x"));
}

// Setting 1 gives two text lines, the anonymous value and the title. Setting 2 gives a fixed
// record: the title's length in byte 0, the title from byte 1, zeros behind it, and the anonymous
// value in bytes 82 and 83, low byte first. Setting 0 gives no bytes.
TEST(DosResultFile, TwoLinesOrAnEightyFourByteRecord) {
    const std::string long_title(90, 't');
    std::string fedit_sn(84, '\0');
    fedit_sn.replace(0, 3, "\x02Hi");
    // -1 as a 16-bit value is FF FF.
    fedit_sn[82] = '\xff';
    fedit_sn[83] = '\xff';
    std::string fedit_long(84, '\0');
    // The 90-character title is cut to 80, which fills bytes 1 to 80; byte 81 stays zero.
    fedit_long[0] = 80;
    fedit_long.replace(1, 80, std::string(80, 't'));
    fedit_long[82] = 1;
    struct Case {
        int setting;
        std::string title;
        int anonymous;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {1, "Hi", 1, "1\r\nHi\r\n"},
        {1, "Hi", 0, "0\r\nHi\r\n"},
        // "/SN" says so in the file.
        {1, "Hi", -1, "-1\r\nHi\r\n"},
        {2, "Hi", -1, fedit_sn},
        {2, long_title, 1, fedit_long},
        {0, "Hi", 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_result_bytes(c.setting, c.title.c_str(), c.anonymous), c.bytes) << c.setting;
}

TEST(DosResultFile, WrittenOnlyWhenSomethingChanged) {
    TempDir dir;
    // Neither anonymous nor a new title: an older file goes.
    dir.write("RESULT.ED", "1\r\nold\r\n");
    // With nothing to report the old file must go, or the board would take the last message's
    // result for this one's.
    dos_write_result_file(dir.path(), 1, "Same", 0, false);
    EXPECT_FALSE(std::filesystem::exists(dir.file("RESULT.ED")));
    dos_write_result_file(dir.path(), 1, "New title", 0, true);
    EXPECT_EQ(dir.read("RESULT.ED"), "0\r\nNew title\r\n");
    // The title is the same, but -1 is also something to report. Setting 2 writes under its own
    // file name.
    dos_write_result_file(dir.path(), 2, "Same", -1, false);
    EXPECT_EQ(dir.read("FEDIT.INF"), dos_result_bytes(2, "Same", -1));
}

// The bar takes the amount done and the total, and has 20 cells; a total under 20 gets no bar.
TEST(DosMessageLoad, ProgressBarAndWhatCantBeLoaded) {
    const std::string filled(1, '\xdb');
    const std::string shaded(1, '\xb0');
    auto cells = [&](int full) {
        std::string bar;
        for (int i = 0; i < 20; ++i) bar += i < full ? filled : shaded;
        return bar;
    };
    EXPECT_EQ(dos_progress_bar(0, 19), "");
    EXPECT_EQ(dos_progress_bar(0, 20), cells(0));
    EXPECT_EQ(dos_progress_bar(50, 100), cells(10));
    // 99 * 20 / 100 is 19.8 and is rounded down, so the bar is full only once everything is done.
    // 200 of 100 would be 40 cells and is held at 20.
    EXPECT_EQ(dos_progress_bar(99, 100), cells(19));
    EXPECT_EQ(dos_progress_bar(200, 100), cells(20));

    TempDir dir;
    dir.write("MSGTMP", "text\r\n");
    std::filesystem::create_directory(dir.file("SUB"));
    struct Case {
        std::string path;
        DosLoadFailure failure;
    };
    // The message file itself may be missing, since a new message has none yet, but its directory
    // must exist and the path must not name a directory.
    const std::vector<Case> cases = {
        {dir.file("MSGTMP"), DosLoadFailure::none},
        {dir.file("NEWMSG"), DosLoadFailure::none},
        {dir.file("SUB/NEWMSG"), DosLoadFailure::none},
        {dir.file("NODIR/MSGTMP"), DosLoadFailure::invalid_path},
        {dir.file("SUB"), DosLoadFailure::invalid_path},
        {dir.file("SUB/"), DosLoadFailure::invalid_path},
        {"", DosLoadFailure::invalid_path},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_check_message_path(c.path.c_str()), c.failure) << c.path;

    EXPECT_EQ(dos_load_failure_lines(DosLoadFailure::invalid_path, "X/MSG"),
              std::vector<std::string>{"X/MSG is not a valid filename, Check the command line!"});
    EXPECT_EQ(dos_load_failure_lines(DosLoadFailure::unreadable, "MSG"),
              (std::vector<std::string>{"Unable to read from \"MSG\".",
                                        "Access was denied by DOS.  Check your command line to make",
                                        "sure %1 is the first parameter."}));
    EXPECT_TRUE(dos_load_failure_lines(DosLoadFailure::none, "MSG").empty());
}

} // namespace
