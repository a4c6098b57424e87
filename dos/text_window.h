// The DOS build's text window: instead of keeping a picture of the caller's
// screen and sending changed cells, it keeps a copy of every window line as
// last shown and rewrites a line from its first difference to its end.  The
// window follows the cursor with a three-line margin.
#pragma once

#include <string>
#include <vector>

class DosColourLayer;
class Document;

class DosTextWindow {
public:
    static constexpr int kMaxRows = 50;
    // The margin the cursor keeps from the window's edge after a jump.
    static constexpr int kMargin = 3;

    // The window's first screen row (1-based) and its number of rows;
    // scroll: SCROLL on, a one-line move past an edge scrolls the window.
    DosTextWindow(int first_row, int rows, bool scroll);

    int top_line() const { return top_; }
    int rows() const { return rows_; }
    void set_top_line(int top) { top_ = top < 0 ? 0 : top; }

    // Places the window so that the cursor line is inside it.  Returns the
    // lines it moved by (negative upwards); a one-line move with SCROLL on
    // scrolls the local screen's rows and the copies with it.
    int follow(int cursor_line, DosColourLayer& layer);

    // Writes every window line that differs from its copy, then puts the
    // cursor at the document's cursor.
    void update(const Document& doc, DosColourLayer& layer);

    // Everything shown is unknown (the screen was cleared or taken over):
    // the next update writes every line that is not empty.
    void forget();

private:
    struct Shown {
        std::string text;
        std::string colour;
    };
    void write_row(int index, const Shown& wanted, DosColourLayer& layer);

    int first_row_;
    int rows_;
    bool scroll_;
    int top_ = 0;
    std::vector<Shown> copies_;
};

// The ruler row: "[", then for columns 2 to width - 1 the digit of
// column / 10 at multiples of 10, "|" at other multiples of 5 and "."
// elsewhere, and "]" at the line width.
std::string dos_ruler(int line_width);

// The header clock: hour 1 to 12 without a leading zero, minutes and
// seconds in two digits, and " AM" or " PM" (midnight is 12 AM, noon 12 PM).
std::string dos_clock_text(int hour, int minute, int second);
