/*
 * Keeps a text screen as one vector of cells, row after row, and changes it either by direct cell
 * operations or by interpreting a byte stream. feed runs each byte through a parser whose state
 * outlives the call; a finished sequence goes to control_sequence, other bytes to the control
 * characters or to glyph. Both routes share the cells, the cursor and the colour flags, from which
 * current_attribute composes the PC attribute. After a glyph in the last column the cursor column
 * rests at 80 until the next glyph wraps it, so code that uses the column as a cell index limits
 * it first.
 */
#include "dos/local_screen.h"

#include <algorithm>
#include <cstddef>

#include "util/pc_colours.h"

namespace {

constexpr int kTabWidth = 8;
constexpr int kParameterMax = 9999;
constexpr uint8_t kBlankAttribute = 0x07;

} // namespace

// rows_ is declared before cells_ and so is initialised first; the cell count relies on the
// limited value.
DosLocalScreen::DosLocalScreen(int rows)
    : rows_(std::clamp(rows, kMinRows, kMaxRows)),
      cells_(static_cast<size_t>(rows_) * kColumns, ConsoleCell{' ', kBlankAttribute}) {}

const ConsoleCell& DosLocalScreen::cell(int column, int row) const {
    // Reading outside the screen gives the nearest edge cell, whereas put ignores such a position.
    column = std::clamp(column, 0, kColumns - 1);
    row = std::clamp(row, 0, rows_ - 1);
    return cells_[static_cast<size_t>(row) * kColumns + static_cast<size_t>(column)];
}

std::string DosLocalScreen::row_text(int row) const {
    std::string text;
    if (row < 0 || row >= rows_) return text;
    for (int c = 0; c < kColumns; ++c) text += static_cast<char>(cell(c, row).ch);
    // For a blank row the search returns npos, and npos + 1 is 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool DosLocalScreen::take_changed() {
    const bool was = changed_;
    changed_ = false;
    return was;
}

uint8_t DosLocalScreen::current_attribute() const {
    int fg = foreground_;
    int bg = background_;
    // The swap comes before concealing, so concealed text takes the background that reverse has
    // produced. Bright and blink are added afterwards and stay with the new foreground: foreground
    // 7 on background 1, bright and reversed, gives 0x79.
    if (reverse_) std::swap(fg, bg);
    if (concealed_) fg = bg;
    int attr = (fg & 7) | ((bg & 7) << 4);
    if (bright_) attr |= 0x08;
    if (blink_) attr |= 0x80;
    return static_cast<uint8_t>(attr);
}

// Splits the byte into the driver's flags, so that later colour sequences build on it. Reverse and
// concealed are cleared, otherwise current_attribute would not give the same byte back.
void DosLocalScreen::set_attribute(uint8_t attr) {
    foreground_ = attr & 7;
    bright_ = (attr & 0x08) != 0;
    background_ = (attr >> 4) & 7;
    blink_ = (attr & 0x80) != 0;
    reverse_ = false;
    concealed_ = false;
}

void DosLocalScreen::put(int column, int row, unsigned char ch, uint8_t attr) {
    if (column < 0 || column >= kColumns || row < 0 || row >= rows_) return;
    at(column, row) = ConsoleCell{ch, attr};
    changed_ = true;
}

void DosLocalScreen::set_cursor(int column, int row) {
    column_ = std::clamp(column, 0, kColumns - 1);
    row_ = std::clamp(row, 0, rows_ - 1);
    changed_ = true;
}

void DosLocalScreen::clear_to_end_of_row(int column, int row, uint8_t attr) {
    for (int c = std::max(column, 0); c < kColumns; ++c) put(c, row, ' ', attr);
}

void DosLocalScreen::fill(uint8_t attr) {
    std::fill(cells_.begin(), cells_.end(), ConsoleCell{' ', attr});
    changed_ = true;
}

void DosLocalScreen::scroll_up(int first, int last, uint8_t attr) {
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (first > last) return;
    // Copies from the top down, so each row is read before it is overwritten. With first equal to
    // last nothing is copied and the row is only blanked.
    for (int r = first; r < last; ++r)
        std::copy_n(&at(0, r + 1), kColumns, &at(0, r));
    clear_to_end_of_row(0, last, attr);
    changed_ = true;
}

void DosLocalScreen::scroll_down(int first, int last, uint8_t attr) {
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (first > last) return;
    // Copies from the bottom up, for the same reason as scroll_up goes the other way.
    for (int r = last; r > first; --r)
        std::copy_n(&at(0, r - 1), kColumns, &at(0, r));
    clear_to_end_of_row(0, first, attr);
    changed_ = true;
}

void DosLocalScreen::insert_cells(int column, int row, int count, uint8_t attr) {
    if (column < 0 || column >= kColumns || row < 0 || row >= rows_) return;
    // Without this limit the fill below would run on into the next row, since the rows lie
    // directly behind each other.
    count = std::clamp(count, 0, kColumns - column);
    ConsoleCell* start = &at(column, row);
    ConsoleCell* end = &at(0, row) + kColumns;
    // Source and target overlap with the target further right, so the copy has to start at the
    // end. With column 78 and count 1, cell 78 moves to 79 and the old cell 79 is lost.
    std::copy_backward(start, end - count, end);
    std::fill(start, start + count, ConsoleCell{' ', attr});
    changed_ = true;
}

void DosLocalScreen::delete_cells(int column, int row, int count, uint8_t attr) {
    if (column < 0 || column >= kColumns || row < 0 || row >= rows_) return;
    count = std::clamp(count, 0, kColumns - column);
    ConsoleCell* start = &at(column, row);
    ConsoleCell* end = &at(0, row) + kColumns;
    // Here the cells move left, so a forward copy reads each one before it is overwritten.
    std::copy(start + count, end, start);
    std::fill(end - count, end, ConsoleCell{' ', attr});
    changed_ = true;
}

void DosLocalScreen::erase_cells(int column, int row, int count, uint8_t attr) {
    if (column < 0 || column >= kColumns || row < 0 || row >= rows_) return;
    count = std::clamp(count, 0, kColumns - column);
    std::fill_n(&at(column, row), count, ConsoleCell{' ', attr});
    changed_ = true;
}

void DosLocalScreen::insert_rows(int row, int count, uint8_t attr) {
    if (row < 0 || row >= rows_) return;
    count = std::clamp(count, 0, rows_ - row);
    auto start = cells_.begin() + static_cast<std::ptrdiff_t>(row) * kColumns;
    // The same backward copy as in insert_cells, but over whole rows: on 25 rows, one row inserted
    // at row 23 moves that row to 24 and drops the old row 24.
    std::copy_backward(start, cells_.end() - static_cast<std::ptrdiff_t>(count) * kColumns, cells_.end());
    std::fill_n(start, static_cast<size_t>(count) * kColumns, ConsoleCell{' ', attr});
    changed_ = true;
}

void DosLocalScreen::delete_rows(int row, int count, uint8_t attr) {
    if (row < 0 || row >= rows_) return;
    count = std::clamp(count, 0, rows_ - row);
    auto start = cells_.begin() + static_cast<std::ptrdiff_t>(row) * kColumns;
    std::copy(start + static_cast<std::ptrdiff_t>(count) * kColumns, cells_.end(), start);
    std::fill(cells_.end() - static_cast<std::ptrdiff_t>(count) * kColumns, cells_.end(), ConsoleCell{' ', attr});
    changed_ = true;
}

void DosLocalScreen::restore(const Picture& picture) {
    // A picture taken at another row count leaves the cells alone; its cursor is still applied,
    // limited to this screen. set_cursor also marks the screen changed.
    if (picture.cells.size() == cells_.size()) cells_ = picture.cells;
    set_cursor(picture.column, picture.row);
}

void DosLocalScreen::line_feed() {
    if (row_ + 1 < rows_) {
        ++row_;
    } else {
        // The cursor stays on the last row, and the new row is grey on black whatever the current
        // colours are.
        scroll_up(0, rows_ - 1, kBlankAttribute);
    }
}

void DosLocalScreen::glyph(unsigned char ch) {
    if (column_ >= kColumns) {
        // The driver wraps before the character that no longer fits.
        column_ = 0;
        line_feed();
    }
    at(column_, row_) = ConsoleCell{ch, current_attribute()};
    // This may leave the column at 80. A full row followed by CR LF therefore moves down one row,
    // not two.
    ++column_;
}

int DosLocalScreen::parameter(int index, int fallback) const {
    // A parameter that is missing or 0 takes the fallback, so "ESC [ A" and "ESC [ 0 A" both move
    // one row.
    if (index >= parameter_count_ || parameters_[index] == 0) return fallback;
    return parameters_[index];
}

void DosLocalScreen::select_graphic_rendition() {
    // A sequence without parameters counts as a single 0, the reset. The values are read directly,
    // not through parameter(), because 0 has a meaning of its own here.
    const int count = std::max(parameter_count_, 1);
    for (int i = 0; i < count; ++i) {
        const int p = i < parameter_count_ ? parameters_[i] : 0;
        if (p == 0) {
            foreground_ = 7;
            background_ = 0;
            bright_ = blink_ = reverse_ = concealed_ = false;
        } else if (p == 1) {
            bright_ = true;
        } else if (p == 5) {
            blink_ = true;
        } else if (p == 7) {
            reverse_ = true;
        } else if (p == 8) {
            concealed_ = true;
        } else if (p >= 30 && p <= 37) {
            // The sequences number colours in ANSI order, where 1 is red; in a PC attribute 1 is
            // blue, so the number is converted.
            foreground_ = pc_ansi_colour(p - 30);
        } else if (p >= 40 && p <= 47) {
            background_ = pc_ansi_colour(p - 40);
        }
    }
}

void DosLocalScreen::control_sequence(unsigned char final) {
    // Column and row as written in the sequences are 1-based.
    switch (final) {
    case 'H':
    // The row comes first in the sequence: "ESC [ 5 ; 10 H" sets column 9, row 4.
    case 'f': set_cursor(parameter(1, 1) - 1, parameter(0, 1) - 1); break;
    case 'A': row_ = std::max(row_ - parameter(0, 1), 0); break;
    case 'B': row_ = std::min(row_ + parameter(0, 1), rows_ - 1); break;
    // A column resting at 80 counts as 79 before the move, so one step left from a full row lands
    // on 78.
    case 'C': column_ = std::min(std::min(column_, kColumns - 1) + parameter(0, 1), kColumns - 1); break;
    case 'D': column_ = std::max(std::min(column_, kColumns - 1) - parameter(0, 1), 0); break;
    case 'J':
        if (parameter_count_ > 0 && parameters_[0] == 2) {
            std::fill(cells_.begin(), cells_.end(), ConsoleCell{' ', current_attribute()});
            column_ = row_ = 0;
        }
        break;
    case 'K': clear_to_end_of_row(std::min(column_, kColumns - 1), row_, current_attribute()); break;
    case '@': insert_cells(std::min(column_, kColumns - 1), row_, parameter(0, 1), current_attribute()); break;
    case 'P': delete_cells(std::min(column_, kColumns - 1), row_, parameter(0, 1), current_attribute()); break;
    case 'X': erase_cells(std::min(column_, kColumns - 1), row_, parameter(0, 1), current_attribute()); break;
    case 'L': insert_rows(row_, parameter(0, 1), current_attribute()); break;
    case 'M': delete_rows(row_, parameter(0, 1), current_attribute()); break;
    case 'm': select_graphic_rendition(); break;
    case 's':
        saved_column_ = column_;
        saved_row_ = row_;
        break;
    case 'u':
        column_ = saved_column_;
        row_ = saved_row_;
        break;
    default: break; // modes (h, l) and reports change nothing shown
    }
}

void DosLocalScreen::feed(std::string_view bytes) {
    if (!bytes.empty()) changed_ = true;
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (state_ == State::escape) {
            if (b == '[') {
                state_ = State::sequence;
                parameter_count_ = 0;
                private_mode_ = false;
                std::fill(std::begin(parameters_), std::end(parameters_), 0);
                continue;
            }
            // ESC without "[" starts nothing; the byte stands as itself.
            state_ = State::text;
        } else if (state_ == State::sequence) {
            if (b >= '0' && b <= '9') {
                if (parameter_count_ == 0) parameter_count_ = 1;
                if (parameter_count_ <= kMaxParameters) {
                    int& p = parameters_[parameter_count_ - 1];
                    // The cap keeps a long run of digits from overflowing the int.
                    p = std::min(p * 10 + (b - '0'), kParameterMax);
                }
                continue;
            }
            if (b == ';') {
                if (parameter_count_ == 0) parameter_count_ = 1;
                // The count may reach one past kMaxParameters, which makes the digits of surplus
                // parameters fall away instead of running into the last one. It is brought back
                // into range when the sequence ends.
                if (parameter_count_ <= kMaxParameters) ++parameter_count_;
                continue;
            }
            if ((b == '=' || b == '?') && parameter_count_ == 0) {
                private_mode_ = true;
                continue;
            }
            state_ = State::text;
            parameter_count_ = std::min(parameter_count_, kMaxParameters);
            if (b >= 0x40 && b <= 0x7E) {
                // A private sequence is still read to its final byte, so none of it shows as text,
                // but it has no effect.
                if (!private_mode_) control_sequence(b);
                continue;
            }
            // Anything else breaks the sequence off and is taken as text.
        }
        switch (b) {
        case 0x1B: state_ = State::escape; break;
        case '\r': column_ = 0; break;
        case '\n': line_feed(); break;
        case '\b':
            // From the resting column 80 this goes to 79, the last cell.
            if (column_ > 0) column_ = std::min(column_, kColumns) - 1;
            break;
        case '\t': {
            // A tab writes blanks up to the next multiple of 8, overwriting what stood there: from
            // column 3 it stops at 8. It never wraps, as the stop is at most 80.
            const int stop = std::min((column_ / kTabWidth + 1) * kTabWidth, kColumns);
            while (column_ < stop) glyph(' ');
            break;
        }
        case 0x07: ++bells_; break;
        default: glyph(b); break;
        }
    }
}
