/*
 * Checks the drawing primitives of a text screen, the bytes its renderer produces for a remote
 * terminal, and what an update hands to a remote and a console callback. Drawing changes the
 * desired cells; rendering compares them with the shadow, which holds what the terminal already
 * shows, produces bytes for the differences and brings the shadow up to date. Each render
 * therefore starts from the cells, colour and cursor the last one left, so the order of calls in a
 * test matters. Many tests settle the screen first, change a few cells, then compare the next
 * output byte for byte. A new allocation or a requested redraw makes the next output begin with a
 * full clear.
 */
#include "term/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>


namespace {

// Resets the colours, erases the display and homes the cursor. Rendering after it can rely on
// attribute 0x07 and position (0, 0), so expected strings add no colour sequence before text in
// 0x07.
const std::string kClear = "\x1b[0m\x1b[2J\x1b[H";

// The length comes from the return value, so the buffer needs no terminator. The longest sequence
// expected below, for 0xFF, takes 14 of the 16 bytes.
std::string attr_seq(uint8_t attr) {
    char buffer[16];
    return std::string(buffer, static_cast<size_t>(attribute_sequence(attr, buffer)));
}

// Cells count from 0 with the column first, the terminal counts from 1 with the row first: (10, 5)
// becomes ESC [6;11H.
std::string move_to(int col, int row) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

class ScreenTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no drawing or shadow carries over from one
    // test to the next.
    void SetUp() override { screen_alloc(screen, 80, 24); }

    // The bytes the next update would send.
    std::string render() {
        std::string out;
        // Rendering also commits the new state, so an extra call here would swallow the output
        // that a later check expects.
        size_t n = screen_render_remote(screen, out);
        EXPECT_EQ(n, out.size());
        return out;
    }

    std::string row_text(int row, int from, int count) {
        std::string text;
        for (int c = from; c < from + count; ++c) text.push_back(static_cast<char>(screen.at(c, row).ch));
        return text;
    }

    // Brings the caller up to date with the picture so far, so that the
    // next render shows only what a test changes afterwards.
    void settle() { render(); }

    Screen screen;
};

// The PC attribute keeps blue in bit 0 and red in bit 2, ANSI the other way round, so colours 1
// and 4 swap, as do 3 and 6. For 0x1F, background 1 becomes 44 and foreground 15 becomes bold plus
// 37; bit 7, as in 0x8C, adds 5 for blink. The leading 0 drops bold or blink left from an earlier
// sequence.
TEST(AttributeSequence, BuildsFromPcAttribute) {
    struct Case {
        uint8_t attr;
        const char* expected;
    } cases[] = {
        {0x07, "\x1b[0;37;40m"},    {0x1F, "\x1b[0;1;37;44m"},  {0x8C, "\x1b[0;1;5;31;40m"},
        {0x70, "\x1b[0;30;47m"},    {0x1E, "\x1b[0;1;33;44m"},  {0x00, "\x1b[0;30;40m"},
        {0xFF, "\x1b[0;1;5;37;47m"}, {0x63, "\x1b[0;36;43m"},    {0x2D, "\x1b[0;1;35;42m"},
    };
    for (const Case& c : cases) EXPECT_EQ(attr_seq(c.attr), c.expected) << std::hex << int(c.attr);
}

// Widths are held to 40..161 and heights to 10..100, so 10 by 3 becomes 40 by 10.
TEST_F(ScreenTest, AllocClampsSizeAndStartsBlankAndUnknown) {
    struct Case {
        int w, h, want_w, want_h;
    } cases[] = {{80, 24, 80, 24}, {10, 3, 40, 10}, {500, 500, 161, 100}, {-5, 0, 40, 10}, {161, 100, 161, 100}};
    for (const Case& c : cases) {
        // Leaves a mark for the allocation to wipe; without it the blank checks would pass even if
        // old cells survived.
        screen_put(screen, 0, 0, 'x', 0x1F);
        screen_alloc(screen, c.w, c.h);
        const Screen& s = screen;
        EXPECT_EQ(s.width, c.want_w);
        EXPECT_EQ(s.height, c.want_h);
        // Stops the test on a wrong size, since the loop over the desired cells would pass on an
        // empty vector.
        ASSERT_EQ(s.desired.size(), static_cast<size_t>(c.want_w * c.want_h));
        for (const Cell& cell : s.desired) ASSERT_EQ(cell, kBlankCell);
        for (const Cell& cell : s.shadow) ASSERT_EQ(cell, kBlankCell);
        EXPECT_FALSE(s.remote_known);
    }
}

TEST_F(ScreenTest, PrimitivesClipCellByCell) {
    screen_put(screen, -1, 0, 'a', 0x07);
    screen_put(screen, 80, 0, 'a', 0x07);
    screen_put(screen, 0, 24, 'a', 0x07);
    screen_put(screen, 0, -1, 'a', 0x07);
    for (const Cell& cell : screen.desired) ASSERT_EQ(cell, kBlankCell);

    // Off-screen cells are skipped but still take their column.
    EXPECT_EQ(screen_put_text(screen, -2, 1, "abcd", 0x0E), 2);
    // From column -2, "a" and "b" fall off the left edge, "c" and "d" land in columns 0 and 1, and
    // the returned column is 2.
    EXPECT_EQ(row_text(1, 0, 3), "cd ");
    EXPECT_EQ(screen.at(0, 1).attr, 0x0E);
    // The row's end stops the text.
    EXPECT_EQ(screen_put_text(screen, 77, 2, "wxyz", 0x07), 80);
    EXPECT_EQ(row_text(2, 77, 3), "wxy");
    // The "z" that did not fit is dropped and does not wrap to the next row.
    EXPECT_EQ(screen.at(0, 3), kBlankCell);
    EXPECT_EQ(screen_put_text(screen, 5, 30, "ab", 0x07), 7);
    EXPECT_EQ(screen_put_text(screen, 5, 3, nullptr, 0x07), 5);
}

TEST_F(ScreenTest, FillAndClearRows) {
    screen_fill(screen, 0x1F);
    for (const Cell& cell : screen.desired) ASSERT_EQ(cell, (Cell{' ', 0x1F}));
    struct Case {
        int first, last;
    } cases[] = {{-3, 1}, {22, 40}, {10, 9}, {5, 5}};
    for (const Case& c : cases) {
        screen_fill(screen, 0x1F);
        screen_clear_rows(screen, c.first, c.last, 0x07);
        for (int r = 0; r < 24; ++r) {
            bool cleared = r >= c.first && r <= c.last;
            for (int col = 0; col < 80; ++col) {
                ASSERT_EQ(screen.at(col, r).attr, cleared ? 0x07 : 0x1F) << c.first << ".." << c.last << " row " << r;
            }
        }
    }
}

// Ctrl-C takes the next byte as a colour code and uses no cell. The literals are split after \x03
// because a hex escape would otherwise swallow a following digit or letter such as "2" or "A".
TEST_F(ScreenTest, ColouredText) {
    struct Case {
        const char* text;
        // A limit on drawn cells, not on bytes read; -1 means no limit and 0 draws nothing.
        int max;
        const char* colour_in; // null: no colour argument
        // May run past the drawn text: the trailing blank in "abc " proves that "d" was held back
        // by the limit of 3.
        const char* chars;     // expected cells from column 0
        std::vector<uint8_t> attrs;
        int end;
        char colour_out;
    } cases[] = {
        {"\x03" "2Title: \x03" "1x", -1, "0", "Title: x", {0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0B}, 8, '1'},
        {"ab", -1, nullptr, "ab", {0x07, 0x07}, 2, 0},
        {"ab", -1, "4", "ab", {0x1F, 0x1F}, 2, '4'},
        // A Ctrl-C at the very end and other control bytes show as letters.
        {"a\x01" "b\x03", -1, "0", "aAbC", {0x07, 0x70, 0x07, 0x70}, 4, '0'},
        // Codes after the last cell that fits are still taken.
        {"abc\x03" "5", 3, "0", "abc", {0x07, 0x07, 0x07}, 3, '5'},
        {"abc\x03" "5d", 3, "0", "abc ", {0x07, 0x07, 0x07, 0x07}, 3, '5'},
        {"abc", 0, "6", "   ", {0x07, 0x07, 0x07}, 0, '6'},
        // Letters and other bytes as codes.
        {"\x03" "Ax\x03" "cy\x03\x1Ez\x03\x11w", -1, "0", "xyzw", {0x0A, 0x0C, 0x1E, 0x07}, 4, '\x11'},
        {"", -1, "3", " ", {0x07}, 0, '3'},
    };
    for (const Case& c : cases) {
        screen_fill(screen, 0x07);
        // The colour goes in as the starting code and comes back as the last code taken, so each
        // case needs a fresh copy.
        char colour = c.colour_in ? c.colour_in[0] : 0;
        int end = screen_put_coloured(screen, 0, 5, c.text, c.max, c.colour_in ? &colour : nullptr);
        EXPECT_EQ(end, c.end) << c.text;
        EXPECT_EQ(row_text(5, 0, static_cast<int>(std::strlen(c.chars))), c.chars) << c.text;
        for (size_t i = 0; i < c.attrs.size(); ++i) {
            EXPECT_EQ(screen.at(static_cast<int>(i), 5).attr, c.attrs[i]) << c.text << " cell " << i;
        }
        if (c.colour_in) {
            EXPECT_EQ(colour, c.colour_out) << c.text;
        }
    }
    // Off the left edge the column still advances, and null text draws nothing.
    screen_fill(screen, 0x07);
    // "a" falls at column -1 and "b" at column 0, already in the colour of code 2.
    EXPECT_EQ(screen_put_coloured(screen, -1, 0, "\x03" "2ab", -1, nullptr), 1);
    EXPECT_EQ(screen.at(0, 0), (Cell{'b', 0x0E}));
    EXPECT_EQ(screen_put_coloured(screen, 3, 0, nullptr, -1, nullptr), 3);
}

// Agrees with what the coloured drawing shows: a code pair counts 0, a control byte counts 1, and
// so does a Ctrl-C with nothing after it. In two Ctrl-Cs in a row the second is the code of the
// first, which gives 0.
TEST(VisibleLength, CountsCellsNotCodes) {
    struct Case {
        const char* text;
        int cells;
    } cases[] = {{"", 0},          {"abc", 3},       {"\x03" "1abc", 3}, {"abc\x03", 4},
                 {"\x03\x03", 0},  {"\x03\x03" "a", 1}, {"a\x01" "b", 3},   {"\x03" "1\x03" "2", 0}};
    for (const Case& c : cases) EXPECT_EQ(visible_length(c.text), c.cells) << c.text;
    EXPECT_EQ(visible_length(nullptr), 0);
}

// A blank screen needs nothing beyond the clear, which also leaves the cursor at home. Moving the
// cursor alone costs one position sequence, and repeating the render costs nothing.
TEST_F(ScreenTest, FirstUpdateClearsAndSecondSendsNothing) {
    EXPECT_EQ(render(), kClear);
    EXPECT_EQ(render(), "");
    set_cursor(screen, 10, 5);
    EXPECT_EQ(render(), move_to(10, 5));
    EXPECT_EQ(render(), "");
}

TEST_F(ScreenTest, TypingAtLineEndSendsTheCharacterOnly) {
    screen_put_text(screen, 0, 3, "Hello", 0x07);
    set_cursor(screen, 5, 3);
    settle();
    screen_put(screen, 5, 3, 'x', 0x07);
    // The terminal steps to column 6 by itself after printing "x", so a cursor wanted there needs
    // no move.
    set_cursor(screen, 6, 3);
    EXPECT_EQ(render(), "x");
    // In another colour, one attribute sequence goes first; the next
    // character in that colour needs none.
    screen_put(screen, 6, 3, 'y', 0x0E);
    set_cursor(screen, 7, 3);
    EXPECT_EQ(render(), attr_seq(0x0E) + "y");
    screen_put(screen, 7, 3, 'z', 0x0E);
    set_cursor(screen, 8, 3);
    EXPECT_EQ(render(), "z");
}

// Up to three unchanged cells between two changes are sent again; four make the renderer position
// instead. From column 11, a change at 14 resends columns 11 to 13, while one at 15 gets a move.
TEST_F(ScreenTest, ShortGapsResendTheShadowInsteadOfMoving) {
    const char row[] = "0123456789abcdefghij";
    struct Case {
        int first, second;   // changed cells on row 4
        std::string between; // what takes the cursor from after the first to the second
    } cases[] = {
        {10, 11, ""},
        // Column 11 is on the caller's screen in its own colour.
        {10, 12, attr_seq(0x1F) + "B" + attr_seq(0x07)},
        {10, 14, attr_seq(0x1F) + "B" + attr_seq(0x07) + "cd"},
        {10, 15, move_to(15, 4)},
        {2, 5, "34"},
    };
    for (const Case& c : cases) {
        screen_alloc(screen, 80, 24);
        // The cells after the "B" are in 0x07, so settling leaves that colour in force and the
        // first "*" needs no sequence.
        screen_put_text(screen, 0, 4, row, 0x07);
        screen_put(screen, 11, 4, 'B', 0x1F);
        screen_put(screen, 19, 4, 'j', 0x07);
        set_cursor(screen, 0, 0);
        settle();
        screen_put(screen, c.first, 4, '*', 0x07);
        screen_put(screen, c.second, 4, '*', 0x07);
        EXPECT_EQ(render(), move_to(c.first, 4) + "*" + c.between + "*" + move_to(0, 0)) << c.first << "," << c.second;
    }
}

// CR LF is expected just for column 0 of the row directly below; one column further or one row
// lower is reached by position.
TEST_F(ScreenTest, NextRowStartIsReachedWithCrLf) {
    struct Case {
        int col, row;     // second change; the first is at (5, 7)
        std::string move; // how the cursor gets from (6, 7) to it
    } cases[] = {{0, 8, "\r\n"}, {1, 8, move_to(1, 8)}, {0, 9, move_to(0, 9)}};
    for (const Case& c : cases) {
        screen_alloc(screen, 80, 24);
        settle();
        screen_put(screen, 5, 7, 'a', 0x07);
        screen_put(screen, c.col, c.row, 'b', 0x07);
        EXPECT_EQ(render(), move_to(5, 7) + "a" + c.move + "b" + move_to(0, 0)) << c.col << "," << c.row;
    }
}

TEST_F(ScreenTest, FullRowLeavesTheCursorUnknown) {
    // Settling leaves the cursor at home, two rows above the first change, so the expected output
    // positions to row 2.
    settle();
    for (int c = 0; c < 80; ++c) screen_put(screen, c, 2, 'r', 0x07);
    screen_put(screen, 0, 3, 's', 0x07);
    // Row 2 is reached by CR LF twice from home; after its last column the
    // terminal's cursor waits to wrap, so row 3 is reached by position.
    EXPECT_EQ(render(), move_to(0, 2) + std::string(80, 'r') + move_to(0, 3) + "s" + move_to(0, 0));
}

// Printing in the last cell can make a terminal scroll, so 1919 of the 1920 cells are sent. The
// shadow stays blank there, and the lasting difference must not produce output on later renders.
TEST_F(ScreenTest, BottomRightCellNeverReachesTheCaller) {
    screen_fill(screen, 0x07);
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 80; ++c) screen_put(screen, c, r, 'X', 0x07);
    std::string got = render();
    EXPECT_EQ(static_cast<size_t>(std::count(got.begin(), got.end(), 'X')), 80u * 24u - 1u);
    EXPECT_EQ(screen.shadow.back(), kBlankCell);
    EXPECT_EQ(render(), "");
    request_full_redraw(screen);
    got = render();
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // output begins with the clear.
    EXPECT_EQ(got.rfind(kClear, 0), 0u);
    EXPECT_EQ(static_cast<size_t>(std::count(got.begin(), got.end(), 'X')), 80u * 24u - 1u);
}

TEST_F(ScreenTest, FullRedrawSendsOnlyNonBlankCells) {
    screen_put_text(screen, 3, 1, "Hi", 0x07);
    screen_put(screen, 70, 20, ' ', 0x10); // a space in another colour is not blank
    set_cursor(screen, 5, 1);
    settle();
    request_full_redraw(screen);
    // The move comes before the colour change. Attribute 0x10 stays in force afterwards, and the
    // next render sends nothing to restore 0x07.
    EXPECT_EQ(render(), kClear + move_to(3, 1) + "Hi" + move_to(70, 20) + attr_seq(0x10) + " " + move_to(5, 1));
    EXPECT_EQ(render(), "");
}

// Each control byte goes out as one "?", so it still takes one column and the cursor stays in
// step: 7 marks and 4 glyphs end at column 11 without a move.
TEST_F(ScreenTest, BytesThatSteerTheTerminalAreNotSent) {
    settle();
    const unsigned char controls[] = {0x00, 0x07, 0x08, 0x0A, 0x0D, 0x1B, 0x7F};
    int col = 0;
    for (unsigned char ch : controls) screen_put(screen, col++, 0, ch, 0x07);
    // Code page 437 letters above 0x7F are glyphs and go out as they are.
    const unsigned char glyphs[] = {0x80, 0x9B, 0xC4, 0xFF};
    for (unsigned char ch : glyphs) screen_put(screen, col++, 0, ch, 0x07);
    set_cursor(screen, col, 0);
    EXPECT_EQ(render(), "???????" + std::string("\x80\x9b\xc4\xff"));
    // Were "?" stored instead, the cell would differ from the desired one and be sent again on
    // each render.
    EXPECT_EQ(screen.shadow[0].ch, 0x00); // the shadow keeps what was drawn
}

TEST_F(ScreenTest, CursorIsHeldInsideTheScreen) {
    settle();
    set_cursor(screen, 200, 50);
    EXPECT_EQ(render(), move_to(79, 23));
    set_cursor(screen, -4, -1);
    EXPECT_EQ(render(), move_to(0, 0));
}

// Keeps copies of what the callbacks receive, so a test can look at it after the update has
// returned. A column and row of -1 mean the console has not been called yet.
struct Captured {
    std::vector<std::string> writes;
    int console_calls = 0;
    std::vector<Cell> console_cells;
    int col = -1, row = -1;
    bool block = false;
};

void capture_remote(const char* data, size_t length, void* context) {
    static_cast<Captured*>(context)->writes.emplace_back(data, length);
}

void capture_console(const Cell* cells, int width, int height, int col, int row, bool block, void* context) {
    auto* c = static_cast<Captured*>(context);
    ++c->console_calls;
    // The cells arrive as one block of width times height, row after row.
    c->console_cells.assign(cells, cells + width * height);
    c->col = col;
    c->row = row;
    c->block = block;
}

TEST_F(ScreenTest, UpdateSendsOneWriteAndShowsTheConsole) {
    Captured captured;
    // With neither side present nothing is made and the shadow stays unknown.
    EXPECT_EQ(screen_update(screen), 0u);
    EXPECT_FALSE(screen.remote_known);

    // The screen holds a bare pointer to the local record, which must stay alive for each update
    // that uses it.
    screen_set_remote(screen, capture_remote, &captured);
    screen_set_console(screen, capture_console, &captured);
    screen_put_text(screen, 0, 0, "abc", 0x0E);
    screen_put_text(screen, 10, 12, "def", 0x07);
    set_cursor(screen, 3, 0);
    set_cursor_block(screen, true);
    size_t sent = screen_update(screen);
    ASSERT_EQ(captured.writes.size(), 1u);
    EXPECT_EQ(captured.writes[0].size(), sent);
    EXPECT_EQ(captured.writes[0].rfind(kClear, 0), 0u);
    EXPECT_EQ(captured.console_calls, 1);
    // The console gets the whole desired picture, whereas the remote side gets differences.
    EXPECT_EQ(captured.console_cells, screen.desired);
    EXPECT_EQ(captured.col, 3);
    EXPECT_EQ(captured.row, 0);
    EXPECT_TRUE(captured.block);

    // Nothing changed: no write at all, but the console is shown again.
    EXPECT_EQ(screen_update(screen), 0u);
    EXPECT_EQ(captured.writes.size(), 1u);
    EXPECT_EQ(captured.console_calls, 2);
}

// The caption sits right-aligned in the bottom row with the last column left free. At width 40, 18
// characters start at column 21 and end at 38; 19 are too many and none of them is shown.
TEST_F(ScreenTest, CaptionShowsOnTheConsoleOnlyWhenItFits) {
    struct Case {
        int width;
        int length;
        bool shown;
    } cases[] = {{40, 20, false}, {40, 18, true}, {40, 19, false}, {80, 38, true}, {80, 39, false}, {161, 127, false},
                 {161, 79, true}};
    Captured captured;
    screen_set_remote(screen, capture_remote, &captured);
    screen_set_console(screen, capture_console, &captured);
    for (const Case& c : cases) {
        // The callbacks set before the loop survive the new allocation, and the shadow becomes
        // unknown again, so each case sends exactly one write.
        screen_alloc(screen, c.width, 24);
        screen_put_text(screen, 0, 23, "status", 0x07);
        std::string caption(static_cast<size_t>(c.length), 'N');
        set_caption(screen, caption.c_str());
        captured.writes.clear();
        screen_update(screen);
        const std::vector<Cell>& shown = captured.console_cells;
        int start = c.width - c.length - 1;
        size_t last_row = static_cast<size_t>(23 * c.width);
        for (int col = 0; col < c.width; ++col) {
            bool in_caption = c.shown && col >= start && col < c.width - 1;
            Cell want = in_caption ? Cell{'N', 0x1E} : screen.at(col, 23);
            ASSERT_EQ(shown[last_row + static_cast<size_t>(col)], want) << c.width << "/" << c.length << " col " << col;
        }
        // The caller never sees it.
        ASSERT_EQ(captured.writes.size(), 1u);
        // Neither "status" nor the escape sequences contain an "N", so a single one would mean the
        // caption had leaked to the remote side.
        EXPECT_EQ(captured.writes[0].find('N'), std::string::npos);
        // The caption is laid over the console's picture and leaves the desired cells alone.
        EXPECT_EQ(screen.at(c.width - 2, 23), kBlankCell);
    }

    // The caption is cut to 127 characters; null or empty removes it.
    std::string long_caption(300, 'L');
    set_caption(screen, long_caption.c_str());
    EXPECT_EQ(std::strlen(screen.caption), 127u);
    set_caption(screen, nullptr);
    EXPECT_EQ(screen.caption[0], '\0');
    screen_alloc(screen, 80, 24);
    // Without a caption the desired cells themselves are handed out, so the pointers must be
    // equal, not just the contents.
    EXPECT_EQ(screen_console_picture(screen), screen.desired.data());
}

} // namespace
