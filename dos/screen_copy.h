// The DOS build's screen updating: instead of the editor's renderer, a copy
// of every row as the stream last left it.  A row that differs is brought
// in line cell by cell through the colour layer: the cells that changed,
// with a colour change wherever the colour changes, a few cells already
// shown sent again where that is cheaper than a cursor move, and the row
// cleared to its end when it became shorter.  With the terminal's editing
// sequences (ANSIEXT), characters and lines are also inserted, deleted and
// erased wherever that sends fewer bytes.  What the caller sees is the same
// either way; only the bytes differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "term/screen.h"

class DosColourLayer;

class DosScreenCopy {
public:
    // Everything shown is unknown (the screen was cleared or given away):
    // every row is written again, and cleared behind its text.
    void forget();
    // The caller's terminal takes the editing sequences (the ANSIEXT
    // setting).  Only a stream's bytes are counted; the local screen
    // written directly gains nothing from them.
    void set_extensions(bool on) { extensions_ = on; }

    // Brings the stream's screen to the picture (width x height cells, of
    // which the first 80 columns count) and puts the cursor at (col, row),
    // 0-based.
    void update(const Cell* cells, int width, int height, int col, int row, DosColourLayer& layer);

private:
    // Rows top..bottom (0-based) moved by `by` rows: picture row r shows
    // what the caller has at row r + by; the rows that come free are blank.
    struct RowShift {
        int top = 0;
        int bottom = 0;
        int by = 0;
    };

    const Cell* wanted_row(int row) const { return &want_[static_cast<size_t>(row) * static_cast<size_t>(width_)]; }
    // `screen`: the copy, or a trial's copy of it, width_ x height_ cells.
    void update_row(Cell* shown, int row, int cursor_col, int cursor_row, DosColourLayer& layer);
    void update_rows(Cell* screen, int cursor_col, int cursor_row, DosColourLayer& layer);
    void place_cursor(Cell* screen, int col, int row, DosColourLayer& layer);
    void shift_rows(Cell* screen, const RowShift& shift, DosColourLayer& layer);
    bool find_row_shift(RowShift& best) const;
    // With the editing sequences: the caller's rows moved where the picture
    // shows them moved, when the whole update then costs fewer bytes.
    bool move_rows(int cursor_col, int cursor_row, DosColourLayer& layer);

    int width_ = 0;
    int height_ = 0;
    bool extensions_ = false;
    std::vector<Cell> copy_;  // what the stream's screen shows
    std::vector<Cell> want_;  // the picture's first width_ columns
    std::vector<Cell> trial_; // a copy a costing works on
};

// The colour code a cell's attribute stands for ('0' to '9', 'A' to 'F'),
// or 0 when none does.
unsigned char dos_code_for_attribute(uint8_t attr);
