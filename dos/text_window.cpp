/*
 * Shows part of a document in a band of screen rows, sending the colour layer only the part of a
 * row from its first difference on. follow() settles top_ from the cursor line; update() then
 * compares each row with its entry in copies_, rewrites it where needed and places the cursor.
 * update() never moves the window, so follow() has to come first. The copies belong to screen
 * rows, not document lines. Two free functions build the ruler and clock texts.
 */
#include "dos/text_window.h"

#include <algorithm>

#include "core/line_store.h"
#include "dos/output_chain.h"
#include "util/text.h"

// copies_ is sized from the clamped rows_, so rows_ must stay declared before it. The copies start
// empty, which treats the rows as blank.
DosTextWindow::DosTextWindow(int first_row, int rows, bool scroll)
    : first_row_(std::max(first_row, 1)), rows_(std::clamp(rows, 1, kMaxRows)), scroll_(scroll),
      copies_(static_cast<size_t>(rows_)) {}

void DosTextWindow::forget() {
    // A copy full of blanks differs from every line, an empty one too: the
    // whole row is then written and the rest cleared.
    for (Shown& shown : copies_) {
        shown.text.assign(DosColourLayer::kWidth, ' ');
        shown.colour.assign(DosColourLayer::kWidth, '0');
    }
}

int DosTextWindow::follow(int cursor_line, DosColourLayer& layer) {
    const int old_top = top_;
    if (cursor_line >= top_ + rows_) {
        const bool one_line = cursor_line == top_ + rows_;
        top_ = scroll_ && one_line ? top_ + 1 : cursor_line - kMargin;
    } else if (cursor_line < top_) {
        const bool one_line = cursor_line == top_ - 1;
        top_ = scroll_ && one_line ? top_ - 1 : cursor_line - (rows_ - 1 - kMargin);
    }
    top_ = std::clamp(top_, 0, std::max(cursor_line, 0));
    const int moved = top_ - old_top;
    // The one-line scroll moves the local screen's rows.  The caller's
    // screen has no such operation in the stream, so there the lines are
    // written again instead, and the copies stay with the rows.
    if (scroll_ && layer.local() && (moved == 1 || moved == -1)) {
        const int last_row = first_row_ + rows_ - 1;
        if (moved == 1) {
            layer.scroll_window_up(first_row_, last_row);
            std::rotate(copies_.begin(), copies_.begin() + 1, copies_.end());
            // The row scrolled in counts as blank, so update() writes whatever text belongs there.
            copies_.back() = Shown{};
        } else {
            layer.scroll_window_down(first_row_, last_row);
            std::rotate(copies_.rbegin(), copies_.rbegin() + 1, copies_.rend());
            copies_.front() = Shown{};
        }
    }
    return moved;
}

void DosTextWindow::write_row(int index, const Shown& wanted, DosColourLayer& layer) {
    Shown& shown = copies_[static_cast<size_t>(index)];
    const size_t common = std::min(wanted.text.size(), shown.text.size());
    size_t first = 0;
    while (first < common && wanted.text[first] == shown.text[first] && wanted.colour[first] == shown.colour[first])
        ++first;
    if (first == wanted.text.size() && first == shown.text.size()) return;

    layer.move_to(static_cast<int>(first) + 1, first_row_ + index);
    std::string run;
    for (size_t i = first; i < wanted.text.size(); ++i) {
        const unsigned char code = static_cast<unsigned char>(wanted.colour[i]);
        if (code != layer.colour()) {
            // The pending run goes out before the colour changes, or its characters would take the
            // new colour.
            layer.write(run);
            run.clear();
            layer.set_colour(code);
        }
        unsigned char ch = static_cast<unsigned char>(wanted.text[i]);
        // A control byte in the text would act on the stream: it shows as
        // its letter instead, holding its place.
        if (ch < 0x20) ch = static_cast<unsigned char>(ch + 0x40);
        run += static_cast<char>(ch);
    }
    layer.write(run);
    // Going from "hello world" to "hello" in the same colours writes no characters, only this
    // clear from column 6.
    if (wanted.text.size() < shown.text.size()) {
        if (layer.colour() != '0') layer.set_colour('0');
        layer.clear_to_end_of_line();
    }
    // The copy keeps the document's raw bytes, not the substituted letters, so an unchanged
    // control byte compares equal next time.
    shown = wanted;
}

void DosTextWindow::update(const Document& doc, DosColourLayer& layer) {
    for (int i = 0; i < rows_; ++i) {
        const int index = top_ + i;
        Shown wanted;
        if (index < doc.line_count()) {
            const Line& line = doc.line(index);
            const size_t length = static_cast<size_t>(std::min(line_length(line), DosColourLayer::kWidth));
            wanted.text.assign(line.text.data(), length);
            wanted.colour.assign(line.colour.data(), length);
        }
        // Past the document's end wanted is empty, which clears what the row still showed.
        write_row(i, wanted, layer);
    }
    const int cursor_row = first_row_ + std::clamp(doc.cursor_line - top_, 0, rows_ - 1);
    layer.move_to(std::min(doc.cursor_column + 1, DosColourLayer::kWidth), cursor_row);
}

std::string dos_ruler(int line_width) {
    // At least 2 leaves room for both brackets; width 12 gives "[...|....1.]".
    line_width = std::clamp(line_width, 2, DosColourLayer::kWidth);
    std::string ruler = "[";
    for (int column = 2; column < line_width; ++column) {
        if (column % 10 == 0) {
            ruler += static_cast<char>('0' + (column / 10) % 10);
        } else if (column % 5 == 0) {
            ruler += '|';
        } else {
            ruler += '.';
        }
    }
    ruler += ']';
    return ruler;
}

std::string dos_clock_text(int hour, int minute, int second) {
    // Hours 0 and 12 both leave remainder 0 and show as 12; 13 shows as 1.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    char text[16];
    format_text(text, static_cast<int>(sizeof text), "%d:%02d:%02d %s", shown, minute, second, hour < 12 ? "AM" : "PM");
    return text;
}
