/*
 * Brings a terminal to a new picture by comparing its cells with a shadow of the last one and
 * appending output for those that differ. The tracked cursor position and attribute let render
 * leave out moves and attribute changes that the terminal does not need. The shadow counts cells
 * as shown once their bytes are in the string, so the caller must deliver that output whole and in
 * order.
 */
#include "link/console_render.h"

#include <algorithm>

#include "link/cp437.h"
#include "util/pc_colours.h"

// Terminal positions count from 1 with the row first: column 4, row 0 goes out as ESC[1;5H.
void ConsoleRenderer::append_move(int col, int row, std::string& out) {
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(col + 1);
    out += 'H';
    term_col_ = col;
    term_row_ = row;
}

void ConsoleRenderer::append_attribute(uint8_t attr, std::string& out) {
    char sequence[kAttributeSequenceMax];
    out.append(sequence, static_cast<size_t>(attribute_sequence(attr, sequence)));
    term_attr_ = attr;
}

void ConsoleRenderer::append_glyph(unsigned char ch, std::string& out) const { append_cp437_glyph(ch, utf8_, out); }

size_t ConsoleRenderer::render(const ConsoleCell* cells, int width, int height, int col, int row, bool block,
                               int window_columns, int window_rows, std::string& out) {
    if (!cells || width <= 0 || height <= 0 || window_columns <= 0 || window_rows <= 0) return 0;
    const size_t start = out.size();
    const int shown_columns = std::min(window_columns, width);
    const int shown_rows = std::min(window_rows, height);
    // The attribute reset goes before the clear because many terminals erase with the current
    // background. The blank screen then matches a shadow of default cells.
    if (!valid_ || shown_columns != shown_columns_ || shown_rows != shown_rows_) {
        shown_columns_ = shown_columns;
        shown_rows_ = shown_rows;
        shadow_.assign(static_cast<size_t>(shown_columns) * static_cast<size_t>(shown_rows), ConsoleCell{});
        out += "\x1b[0m\x1b[2J";
        term_attr_ = -1;
        term_col_ = -1;
        term_row_ = -1;
        valid_ = true;
    }
    const size_t hide_at = out.size();
    bool drew = false;
    for (int r = 0; r < shown_rows; ++r) {
        // The strides differ: with a 100-column picture in an 80-column window, row 2 starts at
        // cell 200 here but at 160 in the shadow.
        const ConsoleCell* source = cells + static_cast<size_t>(r) * static_cast<size_t>(width);
        ConsoleCell* seen = shadow_.data() + static_cast<size_t>(r) * static_cast<size_t>(shown_columns);
        for (int c = 0; c < shown_columns; ++c) {
            if (source[c] == seen[c]) continue;
            if (!drew) {
                // No cursor flying over the screen while it is drawn.
                out.insert(hide_at, "\x1b[?25l");
                drew = true;
            }
            // Neighbouring changes share one move: for columns 5, 6 and 9 the cursor is moved to 5
            // and to 9, as drawing 5 leaves it on 6.
            if (term_col_ != c || term_row_ != r) append_move(c, r, out);
            if (term_attr_ != source[c].attr) append_attribute(source[c].attr, out);
            append_glyph(source[c].ch, out);
            seen[c] = source[c];
            // Without automatic wrap the cursor stays put at the window's
            // last column.
            term_col_ = c + 1 < window_columns ? c + 1 : -1;
        }
    }
    const int cursor_col = std::max(0, std::min(col, shown_columns - 1));
    const int cursor_row = std::max(0, std::min(row, shown_rows - 1));
    if (term_col_ != cursor_col || term_row_ != cursor_row) append_move(cursor_col, cursor_row, out);
    const int shape = block ? 1 : 0;
    // A repaint leaves cursor_shape_ alone, so a terminal that lost its shape needs
    // forget_cursor_shape as well as invalidate.
    if (shape != cursor_shape_) {
        out += block ? "\x1b[2 q" : "\x1b[4 q"; // steady block, steady underline
        cursor_shape_ = shape;
    }
    if (drew) out += "\x1b[?25h";
    return out.size() - start;
}
