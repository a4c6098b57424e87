// The console's drawing: what brings a terminal from the picture it shows to
// a new one.  Like the caller's renderer it keeps a copy of what the terminal
// shows and sends only the cells that changed, the cursor moves between them
// and the attribute changes they need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One cell as the console shows it: a code page 437 byte and a PC text
// attribute (bits 0-2 foreground, bit 3 bright, bits 4-6 background, bit 7
// blink).
struct ConsoleCell {
    unsigned char ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

class ConsoleRenderer {
public:
    // Cells go out as their PC glyphs in UTF-8, or else as bytes (with those
    // a terminal would take as controls shown as "?").
    void set_utf8(bool on) { utf8_ = on; }
    bool utf8() const { return utf8_; }

    // What the terminal shows is unknown (it was opened, resized, or given
    // away): the next render clears it and draws every cell that is not
    // blank.
    void invalidate() { valid_ = false; }
    // The cursor shape is unknown: the next render sets it.
    void forget_cursor_shape() { cursor_shape_ = -1; }

    // Appends to `out` the bytes that show the top-left min(window, screen)
    // part of a width x height picture, with the cursor at (col, row) held
    // inside it, as a block or an underline.  Returns the count appended.
    size_t render(const ConsoleCell* cells, int width, int height, int col, int row, bool block, int window_columns,
                  int window_rows, std::string& out);

    int shown_columns() const { return shown_columns_; }
    int shown_rows() const { return shown_rows_; }

    // The glyph of one cell byte as this renderer sends it.
    void append_glyph(unsigned char ch, std::string& out) const;

private:
    void append_move(int col, int row, std::string& out);
    void append_attribute(uint8_t attr, std::string& out);

    bool utf8_ = false;
    bool valid_ = false;
    std::vector<ConsoleCell> shadow_; // shown_columns_ wide
    int shown_columns_ = 0;
    int shown_rows_ = 0;
    int term_col_ = -1; // where the terminal's cursor is; -1 unknown
    int term_row_ = -1;
    int term_attr_ = -1;    // the attribute last set; -1 unknown
    int cursor_shape_ = -1; // 1 block, 0 underline, -1 unknown
};
