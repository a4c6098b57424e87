// The message being written: an ordered array of lines, the cursor and the
// marked block.  Paragraphs live in two flag bytes per line rather than in
// the text, and word wrap re-flows a whole paragraph at a time: its lines are
// glued back into one text and cut again at the current line width.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kMaxLineLength = 160;

// Lines the store builds keep a 0 byte after the text and colours, but only
// the first `length` bytes count.
struct Line {
    int16_t length = 0;        // characters in use, 0..160
    uint8_t hard_end = 1;      // 1: ends its paragraph; 0: wrapped (soft end)
    uint8_t split_in_word = 0; // soft lines only: 1 when the wrap cut a word
    std::array<char, 162> text{};
    std::array<char, 162> colour{}; // one colour code per character
};

Line new_line();

class Document {
public:
    Document();

    int line_count() const { return static_cast<int>(lines_.size()); }
    // Slots allocated for lines (the growth rule is part of the store's behaviour).
    int capacity() const { return static_cast<int>(lines_.capacity()); }
    // An index outside the document is clamped to it, so a stray index
    // reaches the first or last line instead of foreign memory.
    Line& line(int index) { return lines_[slot(index)]; }
    const Line& line(int index) const { return lines_[slot(index)]; }

    // Inserts at index (clamped to 0..count); block marks at or after it move down.
    void insert_line(int index, const Line& line);
    // Removes the line (ignored when out of range) and adjusts the block
    // marks, unmarking a block whose lines are all gone; the document never
    // becomes empty.
    void delete_line(int index);
    // Inserts the lines in order at the cursor line; the cursor moves to the
    // line after the last one inserted, column 0.  The lines may come from
    // this document.
    void insert_lines_at_cursor(const Line* lines, int count);
    // Stores the cursor, clamping the line and then the column.
    void set_cursor(int line, int column);
    void clamp_cursor();

    // Re-wraps the paragraph holding line n (nothing when n is outside) at
    // line_width, taken as 1..160 whatever the member holds.
    void reflow(int n);
    // Inserts or overwrites at the cursor in the current colour; beeps
    // instead of letting a line pass 160 characters.
    void type_character(char c);
    // Backspace: deletes before the cursor or joins with the previous line.
    // A join past 160 characters beeps and changes nothing.
    void delete_left();
    // Deletes under the cursor or joins the next line to this one (same limit).
    void delete_right();

    // Replaces the whole document by one empty line and resets the cursor.
    void clear();

    // Called whenever an edit is refused (a join or insert past 160
    // characters); start-up points it at the link's beep.
    void set_beep(void (*callback)(void*), void* context) {
        beep_ = callback;
        beep_context_ = context;
    }

    int cursor_line = 0;
    int cursor_column = 0;
    int desired_column = -1;
    int top_line = 0;
    int block_start = -1;
    int block_end = -1;
    char current_colour = '0';
    bool insert_mode = true;
    int line_width = 79;

private:
    size_t slot(int index) const {
        return static_cast<size_t>(std::clamp(index, 0, line_count() - 1));
    }
    int width() const;
    void beep();
    void grow_for_insert(size_t added);
    bool wants_reflow(int index) const;

    std::vector<Line> lines_;
    void (*beep_)(void*) = nullptr;
    void* beep_context_ = nullptr;
};
