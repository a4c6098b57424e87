/*
 * Runs cursor moves, deleting, typing, line functions and the undo of edits that pass the line
 * limit, and checks the text, cursor and status they leave. Edits return a status, and refusals
 * must leave the text alone and the document's own beep silent, because the caller's loop turns
 * the status into a beep. Soft line ends join lines into paragraphs that are wrapped again after
 * an edit, so expected positions often follow from the line width. The last tests save typed text
 * to a file and load it again, which ties the rules for refused bytes to what the file format can
 * hold.
 */
#include "core/editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_file.h"
#include "support/doc_lines.h"
#include "support/temp_dir.h"

namespace {

// The colour set used for typing: a byte 3 followed by one of these digits is read back from a
// file as a colour change, not as text.
ByteFlags digits() {
    ByteFlags set{};
    for (unsigned char c = '0'; c <= '9'; ++c) set[c] = 1;
    return set;
}

ByteFlags flags_of(std::string_view bytes) {
    ByteFlags set{};
    // The cast matters where char is signed: a byte above 127 would otherwise become a negative
    // index.
    for (char c : bytes) set[static_cast<unsigned char>(c)] = 1;
    return set;
}

// Counts beeps made by the document itself. The tests expect zero, because an edit should find out
// that something does not fit before the line store does, and report it through its status.
struct BeepCounter {
    int beeps = 0;
    void attach(Document& doc) {
        // The document keeps the address of this object, so the counter must stay alive and in
        // place while the document is edited.
        doc.set_beep([](void* self) { ++static_cast<BeepCounter*>(self)->beeps; }, this);
    }
};

struct Cursor {
    int line, column;
};

void expect_cursor(const Document& doc, Cursor want) {
    EXPECT_EQ(doc.cursor_line, want.line);
    EXPECT_EQ(doc.cursor_column, want.column);
}

// --- Cursor moves -------------------------------------------------------------

TEST(EditingMoves, VerticalMovesComeBackToTheDesiredColumnThroughShortLines) {
    Document doc;
    fill_texts(doc, {"the quick brown fox jumps", "short", "", "another fairly long line"});
    doc.set_cursor(0, 18);
    cursor_down(doc);
    expect_cursor(doc, {1, 5});
    cursor_down(doc);
    expect_cursor(doc, {2, 0});
    cursor_down(doc);
    expect_cursor(doc, {3, 18});
    cursor_up(doc);
    cursor_up(doc);
    cursor_up(doc);
    expect_cursor(doc, {0, 18});

    // Any other function forgets the column (the loop sets it to -1).
    doc.set_cursor(0, 18);
    cursor_down(doc);
    doc.desired_column = -1;
    // With the memory cleared, moving left from (1, 5) gives column 4, and the next move down
    // remembers 4 instead of 18. The empty line clamps it to 0 before it returns on the last line.
    cursor_left(doc);
    cursor_down(doc);
    cursor_down(doc);
    expect_cursor(doc, {3, 4});
}

TEST(EditingMoves, CursorUpOnTheFirstLineMovesToTheDesiredColumn) {
    Document doc;
    fill_texts(doc, {"abcdef", "ghijklmnop"});
    doc.set_cursor(0, 2);
    doc.desired_column = 5;
    // There is no line above, but the column is still applied: 5 fits in "abcdef", while 9 is
    // later cut to its length of 6.
    cursor_up(doc);
    expect_cursor(doc, {0, 5});
    doc.desired_column = 9;
    cursor_up(doc);
    expect_cursor(doc, {0, 6});
    doc.set_cursor(1, 3);
    doc.desired_column = -1;
    // On the last line the cursor stays put, yet its column is recorded when none was remembered.
    cursor_down(doc);
    expect_cursor(doc, {1, 3});
    EXPECT_EQ(doc.desired_column, 3);
}

TEST(EditingMoves, PageUpAndDown) {
    struct Case {
        const char* what;
        bool down;
        int top, line, column;
        int want_top, want_line, want_column;
    };
    // The top line and the cursor line both move by the page size and are clamped separately: from
    // 45 and 47, a page of 10 stops both at 49. In the last case column 5 is cut to 2, the length
    // of "L0", before the move, so it stays 2 on "L10" although that line has three characters.
    const Case cases[] = {
        {"down from the top", true, 0, 3, 1, 10, 13, 1},
        {"down near the end stops at the last line", true, 45, 47, 2, 49, 49, 2},
        {"up near the top stops at line 0", false, 5, 8, 2, 0, 0, 2},
        {"up in the middle", false, 20, 25, 3, 10, 15, 3},
        {"a column past a short line is clamped", true, 9, 0, 5, 19, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        fill_numbered(doc, 50); // "L0" .. "L49": lines of 2 or 3 characters
        doc.top_line = c.top;
        doc.set_cursor(c.line, c.column);
        if (c.down) {
            cursor_page_down(doc, 10);
        } else {
            cursor_page_up(doc, 10);
        }
        EXPECT_EQ(doc.top_line, c.want_top);
        expect_cursor(doc, {c.want_line, c.want_column});
    }
}

TEST(EditingMoves, WordMovesTreatOnlyTheBlankAsSeparator) {
    struct Case {
        bool right;
        Cursor from, want;
    };
    // "  hello   world  foo" then "next": words start at 2, 10 and 17.
    const Case cases[] = {
        {true, {0, 0}, {0, 2}},   {true, {0, 2}, {0, 10}},  {true, {0, 12}, {0, 17}}, {true, {0, 17}, {0, 20}},
        {true, {0, 20}, {1, 0}},  {true, {1, 4}, {1, 4}},   {false, {0, 20}, {0, 17}}, {false, {0, 17}, {0, 10}},
        {false, {0, 12}, {0, 10}}, {false, {0, 8}, {0, 2}}, {false, {0, 2}, {0, 0}},  {false, {1, 0}, {0, 20}},
        {false, {0, 0}, {0, 0}},
    };
    // Moving right goes to the next word start, then to the line's end if no word is left, and
    // from there to the next line: 17, 20, (1, 0). Moving left mirrors this, with column 0 as a
    // stop of its own, so 2 goes to 0 although no word starts there. At both ends of the document
    // the cursor stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.right ? "right" : "left") << " from " << c.from.line << ","
                                        << c.from.column);
        Document doc;
        fill_texts(doc, {"  hello   world  foo", "next"});
        doc.set_cursor(c.from.line, c.from.column);
        if (c.right) {
            cursor_word_right(doc);
        } else {
            cursor_word_left(doc);
        }
        expect_cursor(doc, c.want);
    }
}

TEST(EditingMoves, TabIsNotAWordSeparator) {
    Document doc;
    fill_texts(doc, {"one\ttwo three"});
    doc.set_cursor(0, 0);
    cursor_word_right(doc);
    // The tab at column 3 belongs to the word, so "one\ttwo" is a single word and the next one
    // starts at 8.
    expect_cursor(doc, {0, 8});
}

TEST(EditingMoves, LineAndDocumentEndsAndPage) {
    Document doc;
    fill_numbered(doc, 30);
    // A longer line in the middle lets the cursor stand in column 7, so that moving to a neighbour
    // of three characters shows the clamp.
    doc.line(12) = make_line("a longer line here");
    doc.top_line = 10;
    doc.set_cursor(12, 7);
    cursor_top_of_page(doc, 5);
    expect_cursor(doc, {10, 3});
    doc.set_cursor(12, 7);
    cursor_bottom_of_page(doc, 5);
    expect_cursor(doc, {14, 3});
    doc.top_line = 28;
    cursor_bottom_of_page(doc, 5);
    expect_cursor(doc, {29, 3});
    doc.set_cursor(12, 7);
    cursor_end_of_line(doc);
    expect_cursor(doc, {12, 18});
    cursor_start_of_line(doc);
    expect_cursor(doc, {12, 0});
    cursor_bottom_of_document(doc);
    expect_cursor(doc, {29, 3});
    cursor_top_of_document(doc);
    expect_cursor(doc, {0, 0});
    // Left and right run over the line ends.
    doc.set_cursor(1, 0);
    cursor_left(doc);
    expect_cursor(doc, {0, 2});
    cursor_right(doc);
    expect_cursor(doc, {1, 0});
    cursor_bottom_of_document(doc);
    cursor_right(doc);
    expect_cursor(doc, {29, 3});
}

TEST(EditingMoves, CursorJump) {
    struct Case {
        const char* typed;
        Cursor want;
    };
    // Typed numbers count from one, so "3" goes to index 2. Input that gives no positive number
    // goes to the first line and a number that is too large to the last, even one beyond 32 bits.
    // Empty input leaves both line and column alone.
    const Case cases[] = {
        {"", {4, 1}},  {"3", {2, 0}},   {"0", {0, 0}},  {"999", {9, 0}},
        {"-5", {0, 0}}, {"abc", {0, 0}}, {" 7", {6, 0}}, {"99999999999999", {9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Document doc;
        fill_numbered(doc, 10);
        doc.set_cursor(4, 1);
        cursor_jump(doc, c.typed);
        expect_cursor(doc, c.want);
    }
}

TEST(EditingMoves, MousePlacesTheCursorInsideTheWindowOnly) {
    struct Case {
        int top, row, column;
        bool moved;
        Cursor want;
    };
    // With a first row of 3 and a height of 20 the window covers rows 3 to 22. The line is top +
    // row - 3, so row 22 with top 10 gives 29, while row 13 with top 45 gives 55 and is cut to 49.
    // A row outside leaves the cursor alone and returns false.
    const Case cases[] = {
        {10, 2, 1, false, {5, 1}},  {10, 3, 1, true, {10, 1}}, {10, 22, 500, true, {29, 3}},
        {10, 23, 1, false, {5, 1}}, {45, 13, 0, true, {49, 0}}, {10, -4, 0, false, {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        Document doc;
        fill_numbered(doc, 50);
        doc.top_line = c.top;
        doc.set_cursor(5, 1);
        EXPECT_EQ(mouse_place(doc, c.row, c.column, 3, 20), c.moved);
        expect_cursor(doc, c.want);
    }
}

// --- Deleting ---------------------------------------------------------------

TEST(EditingDelete, DeleteLine) {
    Document doc;
    fill_texts(doc, {"only"});
    doc.set_cursor(0, 3);
    // A document keeps at least one line, so deleting the only one empties it and leaves it with a
    // hard end.
    delete_cursor_line(doc);
    EXPECT_EQ(texts(doc), std::vector<std::string>{""});
    EXPECT_EQ(doc.line(0).hard_end, 1);
    expect_cursor(doc, {0, 0});

    // A soft line goes: the line before it ends its paragraph.
    fill(doc, {make_line("a b", 0), make_line("c d", 0), make_line("e"), make_line("next")});
    doc.set_cursor(1, 2);
    // The line before was soft and ran on into the deleted one, so its end is made hard. The
    // cursor stays on index 1 and its column drops from 2 to 1, the length of "e".
    delete_cursor_line(doc);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"a b", "e", "next"}));
    EXPECT_EQ(doc.line(0).hard_end, 1);
    expect_cursor(doc, {1, 1});

    // The last line of a paragraph goes: the soft line before it must not
    // run on into the next paragraph.
    fill(doc, {make_line("a", 0), make_line("b"), make_line("c")});
    doc.set_cursor(1, 0);
    delete_cursor_line(doc);
    EXPECT_EQ(doc.line(0).hard_end, 1);
    EXPECT_EQ(paragraphs(doc), (std::vector<std::string>{"a|0", "c|0"}));

    // On the last line the cursor stays on the new last line.
    fill_numbered(doc, 3);
    doc.set_cursor(2, 1);
    doc.block_start = 1;
    doc.block_end = 2;
    delete_cursor_line(doc);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"L0", "L1"}));
    expect_cursor(doc, {1, 1});
    EXPECT_EQ(doc.block_start, 1);
    EXPECT_EQ(doc.block_end, 1);
}

TEST(EditingDelete, DeleteToStartAndEndOfLine) {
    Document doc;
    fill_texts(doc, {"hello world"});
    doc.set_cursor(0, 6);
    // Column 6 is just before the w. The six characters in front of it go, and the rest moves to
    // column 0 with the cursor.
    delete_to_start_of_line(doc);
    EXPECT_EQ(texts(doc), std::vector<std::string>{"world"});
    expect_cursor(doc, {0, 0});

    fill_texts(doc, {"hello world"});
    doc.set_cursor(0, 6);
    delete_to_end_of_line(doc);
    EXPECT_EQ(texts(doc), std::vector<std::string>{"hello "});
    expect_cursor(doc, {0, 6});

    // A soft line that got shorter takes text up from the next line.
    doc.line_width = 20;
    fill(doc, {make_line("aaaa bbbb cccc", 0), make_line("dddd eeee")});
    doc.set_cursor(0, 5);
    delete_to_end_of_line(doc);
    // The cut leaves "aaaa " with its blank. Joining the next line adds the blank that stands for
    // the soft end, hence two in a row, and the 15 characters fit the width of 20.
    EXPECT_EQ(texts(doc), std::vector<std::string>{"aaaa  dddd eeee"});
    expect_cursor(doc, {0, 5});
}

TEST(EditingDelete, EraseWord) {
    struct Case {
        bool left;
        Cursor from;
        std::vector<std::string> want;
        Cursor want_cursor;
    };
    // Left erases back to the word's start: from 8 just "wo" goes, and from 6 the whole of "hello
    // ". Right erases the rest of the word and the blank after it, or at the end of a word the
    // blank alone. At a line's start or end the neighbouring line is joined instead, and the
    // cursor stays at the seam, column 11.
    const Case cases[] = {
        {true, {0, 11}, {"hello ", "next"}, {0, 6}},
        {true, {0, 8}, {"hello rld", "next"}, {0, 6}},
        {true, {0, 6}, {"world", "next"}, {0, 0}},
        {true, {1, 0}, {"hello worldnext"}, {0, 11}},
        {false, {0, 0}, {"world", "next"}, {0, 0}},
        {false, {0, 3}, {"helworld", "next"}, {0, 3}},
        {false, {0, 5}, {"helloworld", "next"}, {0, 5}},
        {false, {0, 11}, {"hello worldnext"}, {0, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.left ? "left" : "right") << " from " << c.from.column);
        Document doc;
        fill_texts(doc, {"hello world", "next"});
        doc.set_cursor(c.from.line, c.from.column);
        EXPECT_EQ(c.left ? erase_word_left(doc) : erase_word_right(doc), EditStatus::done);
        EXPECT_EQ(texts(doc), c.want);
        expect_cursor(doc, c.want_cursor);
    }
}

TEST(EditingDelete, JoinsPast160CharactersAreRefusedWithoutTheStoresBeep) {
    Document doc;
    BeepCounter beeps;
    beeps.attach(doc);
    // Joined, the lines would have 170 characters, more than the 160 a line can hold. Each of the
    // four ways to join them must notice this before it changes the text.
    fill_texts(doc, {std::string(100, 'a'), std::string(70, 'b')});
    const auto before = texts(doc);
    doc.set_cursor(1, 0);
    EXPECT_EQ(erase_word_left(doc), EditStatus::refused);
    EXPECT_EQ(backspace(doc), EditStatus::refused);
    doc.set_cursor(0, 100);
    EXPECT_EQ(erase_word_right(doc), EditStatus::refused);
    EXPECT_EQ(delete_character(doc), EditStatus::refused);
    EXPECT_EQ(texts(doc), before);
    EXPECT_EQ(beeps.beeps, 0);
    // The refusal is still heard, but through the status: the caller asks this function whether to
    // beep.
    EXPECT_TRUE(edit_status_beeps(EditStatus::refused));
}

// A build with a shorter line sets the document's max_length; every edit
// keeps to it, and refuses (for the loop to beep) rather than leaving the
// line store to beep on its own.
TEST(EditingLimits, EveryEditKeepsToTheDocumentsLineLimit) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        Cursor cursor;
        // A plain function pointer, so edits such as backspace go in directly, and calls with
        // further arguments are wrapped in lambdas without captures.
        EditStatus (*edit)(Document&);
        EditStatus want;
    };
    // The joins would give 50 + 40 = 90 characters against a limit of 81, and centring 79 + 3 =
    // 82. An MCI code needs two places, so at 80 it does not fit either, but that case returns
    // done instead of refused and still has to keep the line within the limit.
    const Case cases[] = {
        {"typing on a full line", {std::string(81, 'a')}, {0, 81},
         [](Document& doc) { return type_byte(doc, 'b', digits()); }, EditStatus::refused},
        {"typing on a line with room", {std::string(80, 'a')}, {0, 80},
         [](Document& doc) { return type_byte(doc, 'b', digits()); }, EditStatus::done},
        {"a tab on a full line", {std::string(81, 'a')}, {0, 81},
         [](Document& doc) { return tab(doc, 8, digits()); }, EditStatus::refused},
        {"backspace joining past the limit", {std::string(50, 'a'), std::string(40, 'b')}, {1, 0}, backspace,
         EditStatus::refused},
        {"delete joining past the limit", {std::string(50, 'a'), std::string(40, 'b')}, {0, 50}, delete_character,
         EditStatus::refused},
        {"erasing a word joining past the limit", {std::string(50, 'a'), std::string(40, 'b')}, {1, 0},
         erase_word_left, EditStatus::refused},
        {"an MCI code with one place left", {std::string(80, 'a')}, {0, 80},
         [](Document& doc) { return colour_prefix(doc, '@', digits(), flags_of("@")); }, EditStatus::done},
        {"centring a line with no room for its prefix", {std::string(79, 'a')}, {0, 0},
         [](Document& doc) { return center_line(doc, 100); }, EditStatus::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        // Set before the text goes in, so that both filling the document and the edit work under
        // the shorter limit.
        doc.max_length = 81;
        doc.line_width = 100; // taken as no more than the limit
        BeepCounter beeps;
        beeps.attach(doc);
        fill_texts(doc, c.lines);
        doc.set_cursor(c.cursor.line, c.cursor.column);
        const auto before = texts(doc);
        EXPECT_EQ(c.edit(doc), c.want);
        EXPECT_EQ(beeps.beeps, 0);
        if (c.want == EditStatus::refused) {
            EXPECT_EQ(texts(doc), before);
        }
        // Checked for successful edits too, and over the whole document, since a join or re-wrap
        // can change lines other than the cursor's.
        for (int i = 0; i < doc.line_count(); ++i) EXPECT_LE(doc.line(i).length, 81) << "line " << i;
    }
}

TEST(EditingDelete, ErasingInsideAParagraphRewrapsIt) {
    Document doc;
    doc.line_width = 20;
    fill(doc, {make_line("aaaa bbbb cccc dddd", 0), make_line("eeee ffff")});
    doc.set_cursor(0, 5);
    erase_word_right(doc); // "bbbb " goes, "eeee" comes up
    // Without "bbbb " the line has 14 characters, so "eeee" fits with its blank at 19. "ffff"
    // would make 24 and stays below.
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"aaaa cccc dddd eeee", "ffff"}));
    expect_cursor(doc, {0, 5});
}

// --- Typing ------------------------------------------------------------------

TEST(EditingTyping, TabToTheNextStop) {
    struct Case {
        const char* what;
        std::string text;
        int column;
        bool insert;
        std::string want;
        int want_column;
    };
    // A tab is typed as blanks up to the next multiple of 5, so column 7 takes three and column 10
    // a full five. In overwrite mode the blanks replace "hij" and the line keeps its length.
    const Case cases[] = {
        {"column 7 types three blanks", "abcdefg", 7, true, "abcdefg   ", 10},
        {"column 10 types a full stop", "abcdefghij", 10, true, "abcdefghij     ", 15},
        {"column 0 types a full stop", "xy", 0, true, "     xy", 5},
        {"overwrite mode overwrites", "abcdefghijklmnop", 7, false, "abcdefg   klmnop", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        fill_texts(doc, {c.text});
        doc.insert_mode = c.insert;
        doc.set_cursor(0, c.column);
        EXPECT_EQ(tab(doc, 5, digits()), EditStatus::done);
        EXPECT_EQ(texts(doc), std::vector<std::string>{c.want});
        EXPECT_EQ(doc.cursor_column, c.want_column);
    }
}

TEST(EditingTyping, OnlyBytesTheFileCanCarryAreStorable) {
    std::string refused;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int c = 0; c < 256; ++c) {
        if (!byte_storable(static_cast<unsigned char>(c))) refused.push_back(static_cast<char>(c));
    }
    // The length is given because the string starts with a zero byte, where a plain literal would
    // be taken as empty. Byte 3 is refused when typed on its own, although colour_prefix does put
    // it into the text.
    EXPECT_EQ(refused, std::string("\x00\x01\x03\x0a\x0d\x1a", 6));

    const ByteFlags colours = digits();
    // Looks at two neighbouring bytes: just the combination of byte 3 and a byte of the colour set
    // is refused, so 3 followed by x and a followed by 5 both pass.
    EXPECT_FALSE(pair_storable(3, '5', colours));
    EXPECT_TRUE(pair_storable(3, 'x', colours));
    EXPECT_TRUE(pair_storable('a', '5', colours));
}

TEST(EditingTyping, CharacterBeforeLooksAcrossACutInsideAWord) {
    Document doc;
    // The third argument tells what a soft end stands for: 1 is a cut inside a word, with nothing
    // between the two lines, and 0 a blank dropped at the wrap.
    fill(doc, {make_line("abc"), make_line("def", 0, 1), make_line("ghi", 0, 0), make_line("jkl")});
    // A result of 0 means that nothing stands before this place, both at the start of the document
    // and after a hard line end.
    EXPECT_EQ(character_before(doc, 0, 0), 0);
    EXPECT_EQ(character_before(doc, 0, 2), 'b');
    EXPECT_EQ(character_before(doc, 1, 0), 0);   // after a hard line
    EXPECT_EQ(character_before(doc, 2, 0), 'f'); // after a cut inside a word
    EXPECT_EQ(character_before(doc, 3, 0), ' '); // after a dropped blank
}

TEST(EditingTyping, TypeByteRefusesWhatWouldNotComeBack) {
    const ByteFlags colours = digits();
    struct Case {
        const char* what;
        std::vector<Line> lines;
        Cursor at;
        unsigned char c;
        bool stored;
    };
    // What counts is the byte that will stand before the typed one once the paragraph is joined.
    // After a cut inside a word that is the byte 3 at the end of the line above, so the 7 is
    // refused. After a dropped blank a blank comes between them, so the 7 is allowed.
    const Case cases[] = {
        {"a plain letter", {make_line("ab")}, {0, 1}, 'x', true},
        {"a digit", {make_line("ab")}, {0, 1}, '5', true},
        {"backspace byte", {make_line("ab")}, {0, 1}, 8, true},
        {"escape", {make_line("ab")}, {0, 1}, 27, true},
        {"top byte", {make_line("ab")}, {0, 1}, 255, true},
        {"Ctrl-Z", {make_line("ab")}, {0, 1}, 0x1A, false},
        {"LF", {make_line("ab")}, {0, 1}, 0x0A, false},
        {"CR", {make_line("ab")}, {0, 2}, 0x0D, false},
        {"Ctrl-A", {make_line("ab")}, {0, 2}, 0x01, false},
        {"Ctrl-C", {make_line("ab")}, {0, 0}, 0x03, false},
        {"a colour code right after byte 3", {make_line("\x03x")}, {0, 1}, '5', false},
        {"another byte right after byte 3", {make_line("\x03x")}, {0, 1}, 'y', true},
        {"a colour code after a cut ending in byte 3", {make_line("a\x03", 0, 1), make_line("x")}, {1, 0}, '7', false},
        {"a colour code after a dropped blank", {make_line("a\x03", 0, 0), make_line("x")}, {1, 0}, '7', true},
        {"a full line", {make_line(std::string(160, 'a'))}, {0, 160}, 'x', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        BeepCounter beeps;
        beeps.attach(doc);
        // The widest line keeps a typed character from wrapping the text, so the check below can
        // look for it at the cursor's old place.
        doc.line_width = 160;
        fill(doc, c.lines);
        doc.set_cursor(c.at.line, c.at.column);
        const auto before = texts(doc);
        EXPECT_EQ(type_byte(doc, c.c, colours), c.stored ? EditStatus::done : EditStatus::refused);
        if (c.stored) {
            // The stored text is of type char, so without the cast byte 255 could compare as -1
            // where char is signed.
            EXPECT_EQ(static_cast<unsigned char>(doc.line(c.at.line).text[static_cast<size_t>(c.at.column)]), c.c);
        } else {
            EXPECT_EQ(texts(doc), before);
        }
        EXPECT_EQ(beeps.beeps, 0);
    }
}

TEST(EditingTyping, OverwriteModeOnAFullLineStillOverwrites) {
    Document doc;
    doc.line_width = 160;
    fill_texts(doc, {std::string(160, 'a')});
    doc.insert_mode = false;
    doc.set_cursor(0, 3);
    // The refusal on a full line is about growing. Overwriting a character keeps the length at 160
    // and must go through.
    EXPECT_EQ(type_byte(doc, 'x', digits()), EditStatus::done);
    EXPECT_EQ(doc.line(0).text[3], 'x');
    EXPECT_EQ(doc.line(0).length, 160);
}

TEST(EditingTyping, ColourPrefix) {
    ByteFlags colours = digits();
    colours[0x0A] = 1; // a board's set may name any byte
    // The 5 is in both sets, to show which is looked at first, and the Ctrl-Z is a listed code
    // that the file still cannot hold.
    const ByteFlags mci = flags_of("@#5\x1a");
    struct Case {
        const char* what;
        std::string text;
        int column;
        bool insert;
        unsigned char key;
        EditStatus want;
        std::string want_text;
        char want_colour;
        int want_column;
    };
    // The colour set comes first: a colour changes just the current colour, not the text. An MCI
    // code puts byte 3 and the key into the text even in overwrite mode and moves the cursor by
    // two. With 159 characters two more would pass 160, so nothing changes, yet the status is
    // done.
    const Case cases[] = {
        {"a colour changes the current colour", "ab", 1, true, '7', EditStatus::done, "ab", '7', 1},
        {"in both sets counts as a colour", "ab", 1, true, '5', EditStatus::done, "ab", '5', 1},
        {"an MCI code goes into the text", "ab", 1, true, '@', EditStatus::done, "a\x03@b", '2', 3},
        {"also in overwrite mode", "ab", 1, false, '#', EditStatus::done, "a\x03#b", '2', 3},
        {"in neither set beeps", "ab", 1, true, 'x', EditStatus::refused, "ab", '2', 1},
        {"an MCI byte the file can't carry", "ab", 1, true, 0x1A, EditStatus::refused, "ab", '2', 1},
        {"a colour code the file can't carry", "ab", 1, true, 0x0A, EditStatus::refused, "ab", '2', 1},
        {"no room on a line of 159", std::string(159, 'a'), 3, true, '@', EditStatus::done, std::string(159, 'a'),
         '2', 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.line_width = 160;
        fill_texts(doc, {c.text});
        doc.current_colour = '2';
        doc.insert_mode = c.insert;
        doc.set_cursor(0, c.column);
        EXPECT_EQ(colour_prefix(doc, c.key, colours, mci), c.want);
        EXPECT_EQ(texts(doc), std::vector<std::string>{c.want_text});
        EXPECT_EQ(doc.current_colour, c.want_colour);
        EXPECT_EQ(doc.cursor_column, c.want_column);
        // A wanted text of four characters picks out the cases where a code went in. The two new
        // bytes take the current colour 2, and the letters around them keep 0.
        if (c.want_text.size() == 4) {
            EXPECT_EQ(colours_of(doc.line(0)), "0220");
        }
    }
}

TEST(EditingTyping, AnMciCodePastTheWidthRewrapsTheParagraph) {
    Document doc;
    doc.line_width = 10;
    fill_texts(doc, {"abc defghi"});
    doc.set_cursor(0, 10);
    EXPECT_EQ(colour_prefix(doc, '@', digits(), flags_of("@")), EditStatus::done);
    // The line is full at 10, and the code makes it 12. The last word with its code, 8 characters,
    // moves down and the cursor goes with it, to the end at (1, 8).
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"abc", "defghi\x03@"}));
    expect_cursor(doc, {1, 8});
}

// --- Lines -------------------------------------------------------------------

TEST(EditingLines, InsertBlankLines) {
    Document doc;
    fill_texts(doc, {"a", "b", "c"});
    doc.block_start = 1;
    doc.block_end = 2;
    doc.set_cursor(1, 1);
    // The new line takes index 1, so both marks move down by one to stay on "b" and "c". The
    // cursor goes to the blank line, not along with its old text.
    EXPECT_EQ(insert_blank_line_before(doc, 10), EditStatus::done);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"a", "", "b", "c"}));
    expect_cursor(doc, {1, 0});
    EXPECT_EQ(doc.block_start, 2);
    EXPECT_EQ(doc.block_end, 3);

    fill_texts(doc, {"a", "b", "c"});
    doc.set_cursor(1, 1);
    EXPECT_EQ(insert_blank_line_after(doc, 10), EditStatus::done);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"a", "b", "", "c"}));
    expect_cursor(doc, {2, 0});

    fill_texts(doc, {"a", "b", "c"});
    doc.set_cursor(1, 1);
    // Three lines at a limit of three leave no room, and both functions must find that out before
    // they insert.
    EXPECT_EQ(insert_blank_line_before(doc, 3), EditStatus::no_lines);
    EXPECT_EQ(insert_blank_line_after(doc, 3), EditStatus::no_lines);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(edit_status_beeps(EditStatus::no_lines));
    EXPECT_STREQ(edit_status_text(EditStatus::no_lines), "\x03" "6You don't have enough lines left.\x03" "0");
}

TEST(EditingLines, SlashCommandCandidates) {
    struct Case {
        const char* text;
        bool candidate;
        const char* want;
    };
    // A candidate starts with a slash in column 0 and has at most eight characters, slash
    // included, once trailing blanks are dropped. So "/abcdefg" passes and "/abcdefgh" does not.
    // The result is in upper case, and a slash alone counts as well.
    const Case cases[] = {
        {"/abt", true, "/ABT"},       {"/q  ", true, "/Q"},   {"/abcdefg", true, "/ABCDEFG"},
        {"/abcdefgh", false, ""},     {"abc", false, ""},     {"", false, ""},
        {" /x", false, ""},           {"/", true, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Document doc;
        fill_texts(doc, {"first", c.text});
        doc.set_cursor(1, 0);
        char out[16] = "unchanged";
        EXPECT_EQ(slash_command_candidate(doc, out, sizeof out), c.candidate);
        if (c.candidate) {
            EXPECT_STREQ(out, c.want);
        }
    }
}

TEST(EditingLines, EnterSplitsASlashLineThatNamesNoCommandLikeAnyOtherText) {
    Document doc;
    fill_texts(doc, {"/xyz"});
    doc.set_cursor(0, 2);
    char out[16];
    // Being a candidate just means that the line could be a command. Nothing in the document
    // changes here, so if the name turns out unknown the line can still be split like other text.
    ASSERT_TRUE(slash_command_candidate(doc, out, sizeof out));
    EXPECT_EQ(enter_split(doc, 100), EditStatus::done);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"/x", "yz"}));
    expect_cursor(doc, {1, 0});

    // A recognised command empties its line.
    fill_texts(doc, {"text", "/abt"});
    doc.set_cursor(1, 4);
    // The line itself stays and keeps its place; just its text goes, with the cursor back in
    // column 0.
    empty_cursor_line(doc);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"text", ""}));
    expect_cursor(doc, {1, 0});
}

TEST(EditingLines, EnterSplit) {
    Document doc;
    doc.line_width = 20;
    // Splitting a soft line re-wraps what follows the cut.
    fill(doc, {make_line("aaaa bbbb cccc", 0), make_line("dddd eeee")});
    doc.set_cursor(0, 5);
    EXPECT_EQ(enter_split(doc, 100), EditStatus::done);
    // The blank before the cut stays on the first line. The rest joins the next line across its
    // soft end: 9 + 1 + 9 = 19 characters, within the width of 20.
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"aaaa ", "bbbb cccc dddd eeee"}));
    EXPECT_EQ(doc.line(0).hard_end, 1);
    EXPECT_EQ(doc.line(1).hard_end, 1);
    expect_cursor(doc, {1, 0});

    // Colours go with their characters.
    Line coloured = make_line("abcd");
    coloured.colour[2] = '1';
    coloured.colour[3] = '1';
    fill(doc, {coloured});
    // Splits between the two colours, so a mistake of one column in copying them would show on one
    // of the halves.
    doc.set_cursor(0, 2);
    enter_split(doc, 100);
    EXPECT_EQ(colours_of(doc.line(0)), "00");
    EXPECT_EQ(colours_of(doc.line(1)), "11");

    fill_texts(doc, {"ab", "cd"});
    doc.set_cursor(0, 1);
    // A split adds a line, so with two lines and a limit of two it is refused and the text stays
    // whole.
    EXPECT_EQ(enter_split(doc, 2), EditStatus::no_lines);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"ab", "cd"}));
}

TEST(EditingLines, CenterLine) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        int line;
        int max_lines;
        EditStatus want;
        std::vector<std::string> want_texts;
        Cursor want_cursor;
    };
    const std::string l76(76, 'a');
    const std::string l77(77, 'a');
    // The prefix takes three characters: 76 + 3 = 79 just fits the width, and 77 + 3 = 80 is
    // refused. An existing prefix is kept in either letter case. At the line limit the prefix
    // still goes in, but no line can be added to move to, so the status is no_lines and the cursor
    // moves from 0 to 3 to stay on its character.
    const Case cases[] = {
        {"a plain line gets the prefix", {make_line("Title"), make_line("x")}, 0, 10, EditStatus::done,
         {"/C:Title", "x"}, {1, 0}},
        {"a lower-case prefix is kept", {make_line("/c:Title"), make_line("x")}, 0, 10, EditStatus::done,
         {"/c:Title", "x"}, {1, 0}},
        {"two characters are no prefix", {make_line("/C"), make_line("x")}, 0, 10, EditStatus::done,
         {"/C:/C", "x"}, {1, 0}},
        {"the last line gets a line after it", {make_line("abc")}, 0, 10, EditStatus::done, {"/C:abc", ""}, {1, 0}},
        {"no line after the last at max lines, the cursor on its character", {make_line("abc")}, 0, 1,
         EditStatus::no_lines, {"/C:abc"}, {0, 3}},
        {"a line that just fits the width", {make_line(l76)}, 0, 10, EditStatus::done, {"/C:" + l76, ""}, {1, 0}},
        {"a line with no room is refused, not cut", {make_line(l77)}, 0, 10, EditStatus::refused, {l77}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.line_width = 79;
        fill(doc, c.lines);
        doc.set_cursor(c.line, 0);
        EXPECT_EQ(center_line(doc, c.max_lines), c.want);
        EXPECT_EQ(texts(doc), c.want_texts);
        expect_cursor(doc, c.want_cursor);
    }

    // The centred line stands alone, its prefix in the normal colour.
    Document doc;
    fill(doc, {make_line("aaa bbb", 0, 0, '4'), make_line("ccc", 0, 0, '4'), make_line("ddd")});
    doc.set_cursor(1, 1);
    EXPECT_EQ(center_line(doc, 10), EditStatus::done);
    EXPECT_EQ(doc.line(0).hard_end, 1);
    EXPECT_EQ(doc.line(1).hard_end, 1);
    EXPECT_EQ(colours_of(doc.line(1)), "000444");

    // Up to 157 characters at the widest line width.
    doc.line_width = 160;
    fill_texts(doc, {std::string(157, 'a'), std::string(158, 'b')});
    doc.set_cursor(0, 0);
    EXPECT_EQ(center_line(doc, 10), EditStatus::done);
    EXPECT_EQ(doc.line(0).length, 160);
    EXPECT_EQ(center_line(doc, 10), EditStatus::refused);
    EXPECT_EQ(doc.line(1).length, 158);
}

// The DOS build's rule: the prefix only on a line with text and room to
// spare, no look for one already there, a line without room passed over;
// the cursor always leaves the centred line (the last line gets a line
// after it), and never stands in front of the prefix.
TEST(Editing, CenterLineWithTheDosRule) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int column;
        int max_lines;
        EditStatus want;
        std::vector<std::string> want_texts;
        Cursor want_cursor;
    };
    const std::string l75(75, 'a');
    const std::string l76(76, 'a');
    // This rule needs one more free place than the other: 75 + 3 = 78 is below the width of 79 and
    // goes through, while 76 + 3 = 79 is passed over. A line passed over still returns done and
    // moves the cursor on, where the other rule refuses. An existing prefix gets a second one in
    // front.
    const Case cases[] = {
        {"the last line gets a line after it", {"Title"}, 5, 10, EditStatus::done, {"/C:Title", ""}, {1, 0}},
        {"a line before another", {"Title", "x"}, 0, 10, EditStatus::done, {"/C:Title", "x"}, {1, 0}},
        {"a prefix is not looked for", {"/C:a"}, 4, 10, EditStatus::done, {"/C:/C:a", ""}, {1, 0}},
        {"an empty line is passed over", {"", "a"}, 0, 10, EditStatus::done, {"", "a"}, {1, 0}},
        {"the longest line centred", {l75}, 0, 10, EditStatus::done, {"/C:" + l75, ""}, {1, 0}},
        {"a line with no room is passed over", {l76}, 0, 10, EditStatus::done, {l76, ""}, {1, 0}},
        {"at max lines the cursor keeps its character", {"Title"}, 0, 1, EditStatus::no_lines, {"/C:Title"},
         {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.line_width = 79;
        fill_texts(doc, c.lines);
        doc.set_cursor(0, c.column);
        EXPECT_EQ(center_line(doc, c.max_lines, Centring::dos), c.want);
        EXPECT_EQ(texts(doc), c.want_texts);
        expect_cursor(doc, c.want_cursor);
    }
}

// --- Rollback ----------------------------------------------------------------

// Lines "L0".. and a last paragraph of exactly the width, so that one more
// character wraps it onto a new line.
void fill_for_rollback(Document& doc, int lines) {
    doc.line_width = 20;
    std::vector<Line> made;
    for (int i = 0; i < lines - 1; ++i) made.push_back(make_line("L" + std::to_string(i)));
    // Exactly 20 characters, the width set above, with the cursor placed at its end.
    made.push_back(make_line("aaaa bbbb cccc ddddd"));
    fill(doc, made);
    doc.set_cursor(lines - 1, 20);
    // The marks and the top line get values of their own, so that a test can change them and see
    // whether they come back.
    doc.block_start = 1;
    doc.block_end = 2;
    doc.top_line = 3;
}

TEST(EditingRollback, AWrapPastMaxLinesIsUndone) {
    Document doc;
    fill_for_rollback(doc, 10);
    const auto before = texts(doc);
    // The copy must be made before the edit. Typing does not look at the line limit itself; the
    // limit is applied afterwards by undo_if_over.
    RollbackCopy rollback(doc, 10);
    EXPECT_TRUE(rollback.taken());
    EXPECT_EQ(type_byte(doc, 'x', digits()), EditStatus::done);
    ASSERT_EQ(doc.line_count(), 11);
    // Changed on purpose after the edit, to show that the marks and the top line are restored
    // together with the text and the cursor.
    doc.block_start = 0;
    doc.top_line = 8;
    EXPECT_TRUE(rollback.undo_if_over(doc));
    EXPECT_EQ(texts(doc), before);
    expect_cursor(doc, {9, 20});
    EXPECT_EQ(doc.block_start, 1);
    EXPECT_EQ(doc.block_end, 2);
    EXPECT_EQ(doc.top_line, 3);
    // The copy can be used once: after the undo it is gone, and a second call does nothing and
    // returns false.
    EXPECT_FALSE(rollback.taken());
    EXPECT_FALSE(rollback.undo_if_over(doc));
}

TEST(EditingRollback, TakenOnlyWithinTwoLinesOfMaxLines) {
    struct Case {
        int lines;
        bool taken;
    };
    // With a limit of 10 the copy is made from 8 lines upward. At 7 lines one typed character
    // gives 8, far enough below the limit to do without it.
    for (const Case c : {Case{7, false}, Case{8, true}, Case{9, true}, Case{10, true}}) {
        SCOPED_TRACE(c.lines);
        Document doc;
        fill_for_rollback(doc, c.lines);
        RollbackCopy rollback(doc, 10);
        EXPECT_EQ(rollback.taken(), c.taken);
        type_byte(doc, 'x', digits());
        EXPECT_EQ(doc.line_count(), c.lines + 1);
        // Ending at max lines is allowed; only above it is undone.
        EXPECT_EQ(rollback.undo_if_over(doc), c.lines == 10);
        // Of the four, just the document of 10 lines goes over, to 11, and comes back to 10. The
        // others keep their extra line, and 9 may grow to exactly 10.
        EXPECT_EQ(doc.line_count(), c.lines == 10 ? 10 : c.lines + 1);
    }
}

// --- What is typed survives its own save ------------------------------------

Settings settings_for(bool ctrl_a) {
    Settings s;
    settings_reset(s);
    for (unsigned char c = '0'; c <= '9'; ++c) s.COLORS.add(c);
    s.MCI.add('@');
    // COLORFMT selects the form in which colours are written. Soft ends are kept just with the
    // byte 3 form, so the caller puts a wrapped paragraph in for that form alone.
    s.COLORFMT = ctrl_a ? 1 : 0;
    s.SOFTCR = ctrl_a ? 0 : 1;
    return s;
}

// Hard lines to type into, and (where the file keeps soft line ends) a
// wrapped paragraph.
void fill_for_typing(Document& doc, bool with_paragraph) {
    doc.line_width = 30;
    fill_texts(doc, {"first line", "middle 0f this", "end here", "mci here", "overwrite me", "last"});
    if (with_paragraph) {
        doc.insert_line(3, make_line("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda"));
        doc.reflow(3); // three lines at width 30, the first two soft
    }
    doc.current_colour = '0';
}

struct Place {
    int line, column;
    bool overwrite;
    char colour;
};

TEST(EditingTyping, EveryTypedByteSurvivesASaveAndReloadOrIsRefused) {
    TempDir dir;
    const std::string path = dir.file("MSG.TXT");
    for (bool ctrl_a : {false, true}) {
        const Settings settings = settings_for(ctrl_a);
        // Byte 0 is left out here; the test for storable bytes covers it.
        for (int b = 1; b < 256; ++b) {
            SCOPED_TRACE(testing::Message() << (ctrl_a ? "Ctrl-A form, " : "byte 3 form, ") << "byte " << b);
            const auto c = static_cast<unsigned char>(b);
            Document doc;
            fill_for_typing(doc, !ctrl_a);
            // The line "mci here" is at 3, or at 3 + 3 = 6 when the paragraph's three lines stand
            // above it.
            const int mci = ctrl_a ? 3 : 6;
            doc.set_cursor(mci, 3);
            // Puts byte 3 in column 3 and the @ in column 4, so that typing at column 4 later
            // lands between the two. A digit there would form a colour code and has to be refused.
            ASSERT_EQ(colour_prefix(doc, '@', settings.COLORS.member, settings.MCI.member), EditStatus::done);
            // From the bottom up, so that a re-wrap never moves a later place.
            std::vector<Place> places = {
                {mci + 1, 3, true, '0'}, // overwrite
                {mci, 4, false, '0'},    // right after the byte 3 of the MCI code
                {2, 8, false, '4'},      // end of a line, another colour
                {1, 7, false, '0'},      // middle, before a digit
                {0, 0, false, '0'},      // start
            };
            if (!ctrl_a) {
                places.insert(places.begin() + 2, {{4, 0, false, '0'},   // start of a wrapped line
                                                   {3, 22, false, '0'}}); // end of a soft line
            }
            for (const Place& place : places) {
                doc.insert_mode = !place.overwrite;
                doc.current_colour = place.colour;
                doc.set_cursor(place.line, place.column);
                const auto before = paragraphs(doc);
                // A refusal is a valid result here. The test asks that a byte either leaves the
                // text and colours alone or comes back from the file, not that it is accepted.
                if (type_byte(doc, c, settings.COLORS.member) != EditStatus::done) {
                    EXPECT_EQ(paragraphs(doc), before) << "a refused byte changed the text";
                }
            }

            char status[200] = "";
            ASSERT_TRUE(message_file_save(path.c_str(), doc, settings, SaveOptions{}, status, sizeof status));
            Document reloaded;
            reloaded.line_width = doc.line_width;
            ASSERT_GT(message_file_load_document(path.c_str(), reloaded, settings), 0);
            // Compares paragraphs and not lines, because text and colours have to survive the file
            // while the places of the soft breaks may differ.
            EXPECT_EQ(paragraphs(reloaded), paragraphs(doc));
        }
    }
}

TEST(EditingTyping, TheRefusedBytesWouldNotHaveSurvived) {
    // Typed past the check, each of these comes back different: the check
    // refuses nothing the file could carry.
    TempDir dir;
    const std::string path = dir.file("MSG.TXT");
    const Settings settings = settings_for(false);
    for (unsigned char c : {0x01, 0x03, 0x0A, 0x1A}) {
        SCOPED_TRACE(static_cast<int>(c));
        Document doc;
        fill_texts(doc, {"one", "two", "three"});
        // Byte 3 goes to the start of "two", where a character follows it; the other bytes go to
        // the end of the line.
        doc.set_cursor(1, c == 0x03 ? 0 : 3);
        // Stores the byte straight into the document, past the check in type_byte, so that the
        // save has to deal with a byte that typing would refuse.
        doc.type_character(static_cast<char>(c));
        // Byte 3 does harm just in front of a colour code, so the t behind it is changed into a
        // digit to make such a pair.
        if (c == 0x03) doc.line(1).text[1] = '5'; // "\x035wo": a colour code on reload
        char status[200] = "";
        ASSERT_TRUE(message_file_save(path.c_str(), doc, settings, SaveOptions{}, status, sizeof status));
        Document reloaded;
        message_file_load_document(path.c_str(), reloaded, settings);
        EXPECT_NE(paragraphs(reloaded), paragraphs(doc));
    }
}

} // namespace
