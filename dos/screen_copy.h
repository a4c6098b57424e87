// The DOS build's screen updating: instead of a picture of the caller's
// screen diffed cell by cell, a copy of every row as last written; a row
// that differs is written again from its first difference to its end, with
// a colour change wherever the colour changes, and cleared to its end when
// it became shorter.
#pragma once

#include <cstddef>
#include <vector>

#include "term/screen.h"

class DosColourLayer;

class DosScreenCopy {
public:
    // Everything shown is unknown (the screen was cleared or given away):
    // every row is written again, and cleared behind its text.
    void forget();

    // Brings the stream's screen to the picture (width x height cells, of
    // which the first 80 columns count) and puts the cursor at (col, row),
    // 0-based.
    void update(const Cell* cells, int width, int height, int col, int row, DosColourLayer& layer);

private:
    void write_row(int row, const Cell* cells, int length, DosColourLayer& layer);

    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> copy_;
    std::vector<int> lengths_; // cells up to the last that is not blank
};

// The colour code a cell's attribute stands for ('0' to '9', 'A' to 'F'),
// or 0 when none does.
unsigned char dos_code_for_attribute(uint8_t attr);
