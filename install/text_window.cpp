/*
 * Drawing changes only an in-memory grid of character and attribute cells; a terminal sees nothing
 * until render appends bytes to the caller's string. render compares that grid with a second one
 * recording what it has already emitted, so its output must be delivered complete and in order or
 * the two drift apart from the real screen. Text runs from write through put to put_at, while
 * new_line and scroll_window keep the cursor's row inside the inner window.
 */
#include "install/text_window.h"

#include "link/cp437.h"
#include "util/pc_colours.h"
#include "util/text.h"

std::string attribute_sequence_for(uint8_t attr) {
    char sequence[kAttributeSequenceMax];
    return std::string(sequence, static_cast<size_t>(attribute_sequence(attr, sequence)));
}

void TextWindow::draw_frame(std::string_view title) {
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenCols; ++c) put_at(c, r, ' ', kTextAttr);
    }
    for (int c = 1; c < kScreenCols - 1; ++c) {
        put_at(c, 0, 205, kFrameAttr);
        put_at(c, kScreenRows - 1, 205, kFrameAttr);
    }
    for (int r = 1; r < kScreenRows - 1; ++r) {
        put_at(0, r, 186, kFrameAttr);
        put_at(kScreenCols - 1, r, 186, kFrameAttr);
    }
    put_at(0, 0, 201, kFrameAttr);
    put_at(kScreenCols - 1, 0, 187, kFrameAttr);
    put_at(0, kScreenRows - 1, 200, kFrameAttr);
    put_at(kScreenCols - 1, kScreenRows - 1, 188, kFrameAttr);
    // A title of 10 characters starts at column (80 - 10) / 2 = 35. One of 84 starts at -2, and
    // put_at drops two characters at each end.
    int start = (kScreenCols - static_cast<int>(title.size())) / 2;
    for (size_t i = 0; i < title.size(); ++i) {
        put_at(start + static_cast<int>(i), 0, static_cast<unsigned char>(title[i]), kFrameAttr);
    }
    col_ = kLeft;
    row_ = kTop;
}

void TextWindow::clear_window() {
    for (int r = kTop; r <= kBottom; ++r) {
        for (int c = kLeft; c <= kRight; ++c) put_at(c, r, ' ', attr_);
    }
    col_ = kLeft;
    row_ = kTop;
}

void TextWindow::put_at(int col, int row, unsigned char ch, uint8_t attr) {
    if (col < 0 || col >= kScreenCols || row < 0 || row >= kScreenRows) return;
    cells_[static_cast<size_t>(row * kScreenCols + col)] = Cell80{ch, attr};
}

void TextWindow::move_to(int col, int row) {
    col_ = col < kLeft ? kLeft : (col > kRight ? kRight : col);
    row_ = row < kTop ? kTop : (row > kBottom ? kBottom : row);
}

void TextWindow::scroll_window() {
    // Goes from the top down so that each row is copied up before it is overwritten.
    for (int r = kTop; r < kBottom; ++r) {
        for (int c = kLeft; c <= kRight; ++c) {
            cells_[static_cast<size_t>(r * kScreenCols + c)] = cells_[static_cast<size_t>((r + 1) * kScreenCols + c)];
        }
    }
    for (int c = kLeft; c <= kRight; ++c) put_at(c, kBottom, ' ', attr_);
}

void TextWindow::new_line() {
    col_ = kLeft;
    if (row_ < kBottom) {
        ++row_;
    } else {
        scroll_window();
    }
}

void TextWindow::put(unsigned char ch) {
    // The wrap waits for the next character: after column 77 is filled, col_ rests at 78. Filling
    // the bottom row therefore doesn't scroll by itself.
    if (col_ > kRight) new_line();
    put_at(col_, row_, ch, attr_);
    ++col_;
}

void TextWindow::write(std::string_view text) {
    for (char c : text) put(static_cast<unsigned char>(c));
}

void TextWindow::render(std::string& out) {
    if (!shown_known_) {
        out += "\x1b[0m\x1b[2J";
        // Matches the terminal after the reset and clear, so plain blanks needn't be sent.
        shown_.fill(Cell80{' ', kPlainAttr});
        shown_known_ = true;
    }
    // No attribute equals -1, so the first cell sent in each call sets its colours.
    int last_attr = -1;
    for (int r = 0; r < kScreenRows; ++r) {
        int first = -1, last = -1;
        for (int c = 0; c < kScreenCols; ++c) {
            if (cell(c, r) == shown_[static_cast<size_t>(r * kScreenCols + c)]) continue;
            if (first < 0) first = c;
            last = c;
        }
        if (first < 0) continue;
        char move[24];
        format_text(move, sizeof move, "\x1b[%d;%dH", r + 1, first + 1);
        out += move;
        // Unchanged cells inside the span are sent too: differences at columns 5 and 9 send five
        // cells after one move.
        for (int c = first; c <= last; ++c) {
            const Cell80& want = cell(c, r);
            if (want.attr != last_attr) {
                out += attribute_sequence_for(want.attr);
                last_attr = want.attr;
            }
            append_cp437_glyph(want.ch, utf8_, out);
            shown_[static_cast<size_t>(r * kScreenCols + c)] = want;
        }
    }
    if (!shape_known_ || shape_ != shown_shape_) {
        switch (shape_) {
        case CursorShape::hidden: out += "\x1b[?25l"; break;
        case CursorShape::underline: out += "\x1b[3 q\x1b[?25h"; break;
        case CursorShape::block: out += "\x1b[1 q\x1b[?25h"; break;
        }
        shown_shape_ = shape_;
        shape_known_ = true;
    }
    char move[24];
    // A pending wrap (col_ 78) shows the cursor on column 77, the window's last.
    int c = col_ > kRight ? kRight : col_;
    format_text(move, sizeof move, "\x1b[%d;%dH", row_ + 1, c + 1);
    out += move;
}
