/*
 * Draws documents into an in-memory Screen and compares its cells, cursor and scroll position with
 * tables of expected results. The fixture holds one Screen and one Document for each test; a case
 * sets the document's cursor and top line, fills an EditorView, calls draw_editor_screen and reads
 * the cells back. Drawing also writes to the document, since it moves top_line to keep the cursor
 * in view, so loops set the top line again where it matters. The typing test goes one step further
 * and checks the bytes screen_render_remote produces between two draws.
 */
#include "term/editor_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/colour.h"
#include "term/screen.h"

namespace {

// Gives each character the same colour code; tests that need mixed colours overwrite entries of
// colour afterwards. Nothing checks the length here, so the text must fit the arrays of a Line.
Line make_line(const std::string& text, char code = '0') {
    Line line = new_line();
    for (char ch : text) {
        line.text[static_cast<size_t>(line.length)] = ch;
        line.colour[static_cast<size_t>(line.length)] = code;
        ++line.length;
    }
    return line;
}

// A document of `count` lines reading "line 0", "line 1", ...
void fill_document(Document& doc, int count) {
    doc.clear();
    // Each insert goes in front of the empty line, pushing it down, so after the loop that line
    // sits at index count.
    for (int i = 0; i < count; ++i) doc.insert_line(i, make_line("line " + std::to_string(i)));
    doc.delete_line(count); // the empty line clear() left behind
}

// Records which prompt row was asked for where, and marks it on the screen.
struct RowLog {
    // Must be set before drawing, because log_row dereferences it on each call.
    Screen* screen = nullptr;
    std::vector<std::pair<EditorRow, int>> calls;
};

void log_row(EditorRow which, int row, void* context) {
    // The view's context pointer has to be a RowLog here; the cast cannot check it.
    auto* log = static_cast<RowLog*>(context);
    log->calls.emplace_back(which, row);
    const char* mark = which == EditorRow::Title ? "TITLE" : which == EditorRow::Destination ? "DEST" : "STATUS";
    screen_put_text(*log->screen, 0, row, mark, 0x0E);
}

class EditorScreenTest : public ::testing::Test {
protected:
    void SetUp() override { screen_alloc(screen, 80, 24); }
    // Trailing blanks are kept, so callers can also assert that nothing follows the text.
    std::string row_text(int row, int from, int count) {
        std::string text;
        for (int c = from; c < from + count; ++c) text.push_back(static_cast<char>(screen.at(c, row).ch));
        return text;
    }
    Screen screen;
    Document doc;
};

TEST(EditorLayout, HeaderRowsPerMode) {
    struct Case {
        // Modes outside 0 to 4 agree with wrapping modulo five, also below zero: 5 and -5 give the
        // 3 rows of mode 0, 7 gives the 2 rows of mode 2, and -1 gives the 1 row of mode 4.
        int mode, rows;
    } cases[] = {{0, 3}, {1, 0}, {2, 2}, {3, 1}, {4, 1}, {5, 3}, {7, 2}, {-1, 1}, {-5, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(header_rows(c.mode), c.rows) << c.mode;
        // One row is reserved for the bottom line: 24 rows in mode 0 leave 24 - 1 - 3 = 20 for
        // text.
        EXPECT_EQ(text_window_rows(24, c.mode), 23 - c.rows) << c.mode;
    }
    // Three rows less the bottom line and three header rows would be -1; the result is held at a
    // minimum of one.
    EXPECT_EQ(text_window_rows(3, 0), 1);
}

TEST_F(EditorScreenTest, RowsFollowTheHeaderMode) {
    fill_document(doc, 40);
    struct Case {
        int mode;
        // Compared as a sequence, so the order of the callbacks counts too: header rows from the
        // top, then the bottom row.
        std::vector<std::pair<EditorRow, int>> calls;
        int ruler_row; // -1: none
        int first_text_row;
    } cases[] = {
        {0, {{EditorRow::Title, 0}, {EditorRow::Destination, 1}, {EditorRow::Bottom, 23}}, 2, 3},
        {1, {{EditorRow::Bottom, 23}}, -1, 0},
        {2, {{EditorRow::Title, 0}, {EditorRow::Bottom, 23}}, 1, 2},
        {3, {{EditorRow::Bottom, 23}}, 0, 1},
        {4, {{EditorRow::Title, 0}, {EditorRow::Bottom, 23}}, -1, 1},
    };
    for (const Case& c : cases) {
        RowLog log;
        log.screen = &screen;
        EditorView view;
        view.header_mode = c.mode;
        view.draw_row = log_row;
        view.context = &log;
        doc.top_line = 0;
        doc.set_cursor(0, 0);
        // The return value is the screen row of the first text line, which equals the number of
        // header rows.
        EXPECT_EQ(draw_editor_screen(screen, doc, view), c.first_text_row);
        EXPECT_EQ(log.calls, c.calls) << c.mode;
        if (c.ruler_row >= 0) {
            EXPECT_EQ(screen.at(0, c.ruler_row), (Cell{'[', 0x0B})) << c.mode;
        }
        // The text window runs from below the header to the row above the bottom one.
        EXPECT_EQ(row_text(c.first_text_row, 0, 6), "line 0") << c.mode;
        int last_text_row = 22;
        EXPECT_EQ(row_text(last_text_row, 0, 7), "line " + std::to_string(last_text_row - c.first_text_row)) << c.mode;
        EXPECT_EQ(row_text(23, 0, 6), "STATUS");
        EXPECT_EQ(screen.cursor_row, c.first_text_row);
    }
}

TEST_F(EditorScreenTest, Ruler) {
    struct Case {
        // The closing bracket sits at the smaller of the two widths, less one: a line width of 160
        // on an 80-column screen closes at column 79, and 40 on the same screen closes at 39.
        int width, line_width, close_col;
    } cases[] = {{80, 79, 78}, {40, 39, 38}, {80, 40, 39}, {161, 160, 159}, {80, 160, 79}};
    for (const Case& c : cases) {
        screen_alloc(screen, c.width, 24);
        draw_ruler(screen, 0, c.line_width);
        EXPECT_EQ(row_text(0, 0, 13), "[----+----1--") << c.line_width;
        for (int i = 1; i < c.close_col; ++i) {
            // Tens show their last digit only, so column 100 reads 0 and column 150 reads 5. The
            // test for ten has to come before the one for five, as each multiple of ten is also
            // one of five.
            char want = i % 10 == 0 ? static_cast<char>('0' + (i / 10) % 10) : i % 5 == 0 ? '+' : '-';
            ASSERT_EQ(screen.at(i, 0).ch, static_cast<unsigned char>(want)) << i;
            ASSERT_EQ(screen.at(i, 0).attr, i % 5 == 0 ? 0x0B : 0x03) << i;
        }
        EXPECT_EQ(screen.at(c.close_col, 0), (Cell{']', 0x0B})) << c.line_width;
        // A ruler that reaches the screen's edge has no cell after its bracket to look at.
        if (c.close_col + 1 < c.width) {
            EXPECT_EQ(screen.at(c.close_col + 1, 0), kBlankCell);
        }
    }
}

TEST_F(EditorScreenTest, WindowFollowsTheCursor) {
    // Header mode 1 on 21 rows: a 20-row text window.
    screen_alloc(screen, 80, 21);
    fill_document(doc, 60);
    struct Case {
        int top, cursor; // before
        bool scroll;
        int want_top;
    } cases[] = {
        {0, 20, false, 10}, {0, 20, true, 1},   // one line past the bottom
        {0, 19, false, 0},  {0, 19, true, 0},   // still inside
        {0, 45, false, 35}, {0, 45, true, 26},  // far below
        {10, 9, true, 9},   {10, 9, false, 0},  // one line above
        {30, 12, false, 2}, {30, 12, true, 12}, // far above
        {0, 59, false, 49}, {0, 59, true, 40},  // the last line
        {58, 59, false, 58}, {75, 59, true, 59}, // a top past the end comes back
        {-4, 0, false, 0},
    };
    for (const Case& c : cases) {
        EditorView view;
        view.header_mode = 1;
        view.scroll = c.scroll;
        doc.top_line = c.top;
        doc.set_cursor(c.cursor, 3);
        draw_editor_screen(screen, doc, view);
        EXPECT_EQ(doc.top_line, c.want_top) << c.top << " -> " << c.cursor << (c.scroll ? " scroll" : " jump");
        EXPECT_EQ(screen.cursor_row, c.cursor - c.want_top);
        EXPECT_EQ(screen.cursor_col, 3);
        std::string shown = "line " + std::to_string(c.cursor);
        EXPECT_EQ(row_text(screen.cursor_row, 0, static_cast<int>(shown.size()) + 1), shown + " ");
    }
}

TEST_F(EditorScreenTest, TextWindowShowsCharactersInTheirColours) {
    doc.clear();
    // The literal is split because a hex escape swallows any hex digits after it, so the c and d
    // would otherwise join the escapes. The control bytes land at indexes 2 and 4, which puts c at
    // 3 and d at 5.
    Line line = make_line("ab\x01" "c\x7f" "d");
    line.colour[1] = '4';
    line.colour[3] = 'B';
    doc.insert_line(0, line);
    // Colour code 2 is what gives the attribute 0x0E expected for this row below.
    Line wide = make_line(std::string(120, 'w'), '2');
    doc.insert_line(1, wide);
    EditorView view;
    view.header_mode = 1;
    draw_editor_screen(screen, doc, view);
    const Cell want[] = {{'a', code_to_attribute('0')}, {'b', code_to_attribute('4')}, {'A', 0x70},
                         {'c', code_to_attribute('B')}, {'?', 0x70},                   {'d', 0x07},
                         kBlankCell};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(screen.at(i, 0), want[i]) << i;
    // A line wider than the screen is cut at its edge.
    for (int c = 0; c < 80; ++c) ASSERT_EQ(screen.at(c, 1), (Cell{'w', 0x0E})) << c;
    // Rows below the last line stay blank.
    for (int c = 0; c < 80; ++c) ASSERT_EQ(screen.at(c, 3), kBlankCell);
}

// Works out the expected cell for the whole width of six rows and compares them all, so a band
// that spills over a line or a column fails as well.
TEST_F(EditorScreenTest, MarkedBlockShowsAsABlueBand) {
    fill_document(doc, 6);
    Line coloured = make_line("x\x02y", '6'); // blinking light red
    doc.line(2) = coloured;
    // The band runs on past the text up to this column, so cells from 60 onwards must stay blank.
    doc.line_width = 60;
    struct Case {
        int start, end;
    } cases[] = {{1, 3}, {2, 2}, {-1, 3}, {1, -1}, {4, 2}};
    for (const Case& c : cases) {
        doc.block_start = c.start;
        doc.block_end = c.end;
        EditorView view;
        view.header_mode = 1;
        draw_editor_screen(screen, doc, view);
        for (int i = 0; i < 6; ++i) {
            // Both ends belong to the block. A missing end (-1) or an end before the start, as in
            // 4 to 2, marks nothing.
            bool marked = c.start >= 0 && c.end >= 0 && c.start <= i && i <= c.end;
            const Line& line = doc.line(i);
            for (int col = 0; col < 80; ++col) {
                Cell want = kBlankCell;
                if (col < line.length) {
                    unsigned char ch = static_cast<unsigned char>(line.text[static_cast<size_t>(col)]);
                    want = ch < 0x20 ? Cell{static_cast<unsigned char>(ch + 0x40), 0x70}
                                     : Cell{ch, code_to_attribute(static_cast<unsigned char>(line.colour[static_cast<size_t>(col)]))};
                    // The mask keeps the blink bit and the foreground and replaces the background
                    // with blue, so normal text goes from 0x07 to 0x17.
                    if (marked) want.attr = static_cast<uint8_t>((want.attr & 0x8F) | 0x10);
                } else if (marked && col < 60) {
                    want = Cell{' ', 0x10};
                }
                ASSERT_EQ(screen.at(col, i), want) << c.start << ".." << c.end << " line " << i << " col " << col;
            }
        }
    }
    // The blink and foreground survive the band: code 6 becomes 0x9C.
    doc.block_start = 2;
    doc.block_end = 2;
    draw_editor_screen(screen, doc, EditorView{1});
    EXPECT_EQ(screen.at(0, 2).attr, 0x9C);
    EXPECT_EQ(screen.at(1, 2).attr, 0x10); // a control character's grey background turns blue
}

TEST_F(EditorScreenTest, CursorPlaceAndShape) {
    doc.clear();
    doc.insert_line(0, make_line(std::string(150, 'q')));
    struct Case {
        int column;
        // The block shape needs both overwrite mode and the view's setting; either one alone
        // leaves the normal cursor.
        bool insert, cursor_setting, block;
        int want_col;
    } cases[] = {
        {10, true, true, false, 10}, {10, false, true, true, 10}, {10, false, false, false, 10}, {120, true, false, false, 79},
    };
    for (const Case& c : cases) {
        doc.set_cursor(0, c.column);
        doc.insert_mode = c.insert;
        EditorView view;
        view.header_mode = 0;
        view.block_cursor = c.cursor_setting;
        draw_editor_screen(screen, doc, view);
        EXPECT_EQ(screen.cursor_col, c.want_col);
        EXPECT_EQ(screen.cursor_row, 3);
        EXPECT_EQ(screen.block_cursor, c.block);
    }
}

// What a caller on a slow line receives while typing: one byte per key.
TEST_F(EditorScreenTest, TypingSendsOneBytePerKey) {
    doc.clear();
    doc.insert_line(0, make_line("Dear board, "));
    // Removes the empty line left by clear(), leaving one line whose 12 characters end right where
    // the cursor is put.
    doc.delete_line(1);
    doc.set_cursor(0, 12);
    EditorView view;
    view.header_mode = 0;
    auto status = [](EditorRow which, int row, void* context) {
        if (which == EditorRow::Bottom)
            screen_put_coloured(*static_cast<Screen*>(context), 0, row, "\x03" "2ESC\x03" "5 to Save\x03" "0", -1, nullptr);
    };
    view.draw_row = status;
    view.context = &screen;
    draw_editor_screen(screen, doc, view);
    std::string out;
    // This first output is not checked. It brings the remote side up to date, so that later
    // renders hold just the differences.
    screen_render_remote(screen, out);
    // The status line went out last, in green; the first key brings the
    // normal colour back, the rest are one byte each.
    std::string prefix = "\x1b[0;37;40m";
    for (char ch : std::string("hello")) {
        doc.type_character(ch);
        draw_editor_screen(screen, doc, view);
        out.clear();
        screen_render_remote(screen, out);
        EXPECT_EQ(out, prefix + ch);
        // From the second key on the colour is already right and the cursor already in place, so
        // the character alone is expected.
        prefix.clear();
    }
    // A character in another colour brings its attribute sequence.
    doc.current_colour = '2';
    doc.type_character('!');
    draw_editor_screen(screen, doc, view);
    out.clear();
    screen_render_remote(screen, out);
    EXPECT_EQ(out, "\x1b[0;1;33;40m!");
}

} // namespace
