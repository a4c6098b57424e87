// The DOS build's local screen: 80 columns of character cells (a code page
// 437 byte and a PC attribute each) for the chosen number of rows, as the
// machine's text video memory holds them.  Two kinds of writer reach it, as
// they reach a PC's screen: the program's standard output, which a DOS ANSI
// driver interprets (feed), and direct video writes (put, scroll, fill),
// which set cells as they are.  What it holds is drawn on the controlling
// terminal when there is one, and kept in memory otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/console_render.h"

class DosLocalScreen {
public:
    static constexpr int kColumns = 80;
    static constexpr int kMinRows = 25;
    static constexpr int kMaxRows = 60;
    static constexpr int kMaxParameters = 16;

    explicit DosLocalScreen(int rows = kMinRows);

    int rows() const { return rows_; }
    int cursor_column() const { return column_; } // 0-based
    int cursor_row() const { return row_; }
    uint8_t attribute() const { return current_attribute(); }
    const ConsoleCell& cell(int column, int row) const;
    const std::vector<ConsoleCell>& cells() const { return cells_; }
    // The row's characters with its trailing blanks removed.
    std::string row_text(int row) const;
    // Bells rung since the screen was made.
    int bells() const { return bells_; }
    // True once something changed since the last take_changed().
    bool take_changed();

    // The standard output stream, as a DOS ANSI driver shows it: ESC "["
    // sequences for cursor moves (H f A B C D), clearing (2J, K), colours
    // (m: 0 1 5 7 8 30-37 40-47) and saving the cursor (s u); the enhanced
    // drivers' editing sequences, inserting and deleting characters (@ P)
    // and lines (L M) and erasing characters (X); CR, LF (which scrolls at
    // the bottom), BS, TAB and BEL; every other byte is a glyph and wraps at
    // the right edge.  A sequence may arrive split over calls.
    void feed(std::string_view bytes);

    // Direct video: the cell as given, nothing interpreted, the cursor kept.
    void put(int column, int row, unsigned char ch, uint8_t attr);
    void set_cursor(int column, int row);
    // Blanks in the attribute from the cell to the end of its row.
    void clear_to_end_of_row(int column, int row, uint8_t attr);
    void fill(uint8_t attr);
    // Rows first..last (0-based, inclusive) move one line up (or down); the
    // row that comes free is blank in attr.
    void scroll_up(int first, int last, uint8_t attr);
    void scroll_down(int first, int last, uint8_t attr);
    // The editing operations at a cell, blanks in attr coming free: count
    // blanks pushed in at the cell (the row's last cells fall off its end),
    // count cells taken out (the rest of the row moves left), count cells
    // blanked; count rows pushed in at the row (the screen's last rows fall
    // off) or taken out (the rows below move up).  The cursor stays.
    void insert_cells(int column, int row, int count, uint8_t attr);
    void delete_cells(int column, int row, int count, uint8_t attr);
    void erase_cells(int column, int row, int count, uint8_t attr);
    void insert_rows(int row, int count, uint8_t attr);
    void delete_rows(int row, int count, uint8_t attr);
    // The driver's current colours, as a direct video writer sets them.
    void set_attribute(uint8_t attr);
    // The speaker, as a direct video writer sounds it.
    void ring_bell() { ++bells_; }

    // The whole picture and cursor, for saving and putting back.
    struct Picture {
        std::vector<ConsoleCell> cells;
        int column = 0;
        int row = 0;
    };
    Picture save() const { return Picture{cells_, column_, row_}; }
    void restore(const Picture& picture);

private:
    ConsoleCell& at(int column, int row) {
        return cells_[static_cast<size_t>(row) * kColumns + static_cast<size_t>(column)];
    }
    uint8_t current_attribute() const;
    void glyph(unsigned char ch);
    void line_feed();
    void control_sequence(unsigned char final);
    void select_graphic_rendition();
    int parameter(int index, int fallback) const;

    int rows_;
    std::vector<ConsoleCell> cells_;
    int column_ = 0;
    int row_ = 0;
    int saved_column_ = 0;
    int saved_row_ = 0;
    // The driver's colours: PC colours, kept apart so that reverse and
    // bright combine as they do in the driver.
    int foreground_ = 7;
    int background_ = 0;
    bool bright_ = false;
    bool blink_ = false;
    bool reverse_ = false;
    bool concealed_ = false;
    int bells_ = 0;
    bool changed_ = true;

    enum class State { text, escape, sequence };
    State state_ = State::text;
    int parameters_[kMaxParameters] = {};
    int parameter_count_ = 0;
    bool private_mode_ = false;
};
