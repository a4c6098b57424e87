// The installer's 80 x 25 text screen: a frame with a title, an inner
// window that scrolls, colours by PC attribute, and a renderer that brings
// an ANSI terminal up to date with only the rows that changed.  Characters
// are code page 437; a UTF-8 terminal gets the same glyphs as Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

// PC attributes used by the installer.
constexpr uint8_t kFrameAttr = 0x1E;    // yellow on blue
constexpr uint8_t kTextAttr = 0x1F;     // white on blue
constexpr uint8_t kQuestionAttr = 0x1E; // yellow on blue
constexpr uint8_t kErrorAttr = 0x1C;    // light red on blue
constexpr uint8_t kValueAttr = 0x4F;    // white on red: a default not yet touched
constexpr uint8_t kAbortAttr = 0x8C;    // blinking light red on black
constexpr uint8_t kPlainAttr = 0x07;    // light grey on black

enum class CursorShape { hidden, underline, block };

// The ANSI sequence for a PC attribute: ESC [0, ";1" bright, ";5" blink,
// the foreground, the background, "m".
std::string attribute_sequence_for(uint8_t attr);

struct Cell80 {
    unsigned char ch = ' ';
    uint8_t attr = kPlainAttr;
    friend bool operator==(const Cell80&, const Cell80&) = default;
};

class TextWindow {
public:
    // Inner window (0-based, inclusive): columns 2-77, rows 2-22.
    static constexpr int kLeft = 2, kTop = 2, kRight = 77, kBottom = 22;

    explicit TextWindow(bool utf8) : utf8_(utf8) {}

    void draw_frame(std::string_view title);
    void clear_window();
    void set_attr(uint8_t attr) { attr_ = attr; }
    uint8_t attr() const { return attr_; }

    // Writes at the cursor, wrapping at the window's right edge and
    // scrolling the window at its bottom.
    void write(std::string_view text);
    void put(unsigned char ch);
    void new_line();
    // Puts a cell without moving the cursor; outside the screen is skipped.
    void put_at(int col, int row, unsigned char ch, uint8_t attr);

    int col() const { return col_; }
    int row() const { return row_; }
    void move_to(int col, int row);
    void set_cursor_shape(CursorShape shape) { shape_ = shape; }

    // The bytes that bring the terminal up to date; appends to out.
    void render(std::string& out);
    const Cell80& cell(int col, int row) const { return cells_[static_cast<size_t>(row * kScreenCols + col)]; }

private:
    void scroll_window();

    bool utf8_;
    std::array<Cell80, kScreenCols * kScreenRows> cells_{};
    std::array<Cell80, kScreenCols * kScreenRows> shown_{};
    bool shown_known_ = false;
    uint8_t attr_ = kTextAttr;
    int col_ = kLeft;
    int row_ = kTop;
    CursorShape shape_ = CursorShape::underline;
    CursorShape shown_shape_ = CursorShape::underline;
    bool shape_known_ = false;
};
