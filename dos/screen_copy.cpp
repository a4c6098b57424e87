#include "dos/screen_copy.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/output_chain.h"
#include "term/colour.h"

namespace {

constexpr int kWidth = DosColourLayer::kWidth;
// A cell the stream's screen may show anything in: it differs from every
// cell of a picture.
constexpr Cell kUnknownCell{0, 0};
// A row's worth of cells for a costing to work on.
using RowCells = std::array<Cell, kWidth>;

bool differs(const Cell& want, const Cell& shown) { return want != shown || shown == kUnknownCell; }

// Cells up to the last that is not blank.
int row_length(const Cell* cells, int width) {
    int length = width;
    while (length > 0 && cells[length - 1] == kBlankCell) --length;
    return length;
}

// A control byte would act on the stream: it shows as its letter, and DEL,
// which terminals pass over, as "?".
char stream_byte(unsigned char ch) {
    if (ch < 0x20) return static_cast<char>(ch + 0x40);
    if (ch == 0x7F) return '?';
    return static_cast<char>(ch);
}

// Whether the colours in force show the attribute already.
bool in_colour(const DosColourLayer& layer, uint8_t attr) {
    const unsigned char code = dos_code_for_attribute(attr);
    return code != 0 ? layer.colour() == code : layer.colour() == 0 && layer.attribute() == attr;
}

// The erasing and moving sequences leave blanks in the colours in force,
// which must be those of a blank cell.
void plain_colours(DosColourLayer& layer) {
    if (layer.colour() != '0') layer.set_colour('0');
}

// Writes cells through the layer, the bytes of one colour gathered into
// one write.
class Pen {
public:
    explicit Pen(DosColourLayer& layer) : layer_(layer) {}
    ~Pen() { flush(); }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    void cell(const Cell& c) {
        if (!in_colour(layer_, c.attr)) {
            flush();
            const unsigned char code = dos_code_for_attribute(c.attr);
            if (code != 0) {
                layer_.set_colour(code);
            } else {
                layer_.set_attribute(c.attr);
            }
        }
        run_ += stream_byte(c.ch);
    }
    // The layer with everything written: for its operations and its cursor.
    DosColourLayer& layer() {
        flush();
        return layer_;
    }
    // Whether the cursor will stand at column col of row `row` (0-based)
    // once the cells gathered are written.
    bool reaches(int col, int row) const {
        return layer_.cursor_known() && layer_.row() == row + 1 &&
               layer_.column() + static_cast<int>(run_.size()) == col + 1;
    }

private:
    void flush() {
        if (run_.empty()) return;
        layer_.write(run_);
        run_.clear();
    }

    DosColourLayer& layer_;
    std::string run_;
};

// The cursor to column col of a row (0-based) whose cells `shown` are on
// the caller's screen: by a cursor move, or by sending again the few cells
// between where it stands and col when they are in the colours in force
// and cost fewer bytes than the move.
void reach(Pen& pen, const Cell* shown, int row, int col) {
    if (pen.reaches(col, row)) return;
    DosColourLayer& layer = pen.layer();
    const int at = layer.column() - 1;
    if (!layer.local() && layer.cursor_known() && layer.row() == row + 1 && at < col &&
        col - at < layer.move_cost(col + 1, row + 1)) {
        bool same = true;
        for (int k = at; k < col && same; ++k) same = shown[k] != kUnknownCell && in_colour(layer, shown[k].attr);
        if (same) {
            for (int k = at; k < col; ++k) pen.cell(shown[k]);
            return;
        }
    }
    layer.move_to(col + 1, row + 1);
}

// One row of the stream's screen on its way to the picture's.
struct Row {
    int row;          // 0-based
    const Cell* want; // width cells
    Cell* shown;      // width cells, kept in step with what is sent
    int width;
    int columns;      // cells that may be written: the bottom-right one never is
    int length;       // want's cells up to its last that is not blank
    bool erase;       // erase characters where that is cheaper
    int next_col;     // where the cursor goes after this row, when on it; -1 elsewhere

    Row on(Cell* cells) const {
        Row copy = *this;
        copy.shown = cells;
        return copy;
    }
};

void write_changes(Pen& pen, const Row& r, int from);

// Writes the changes of a copy of the row from `from` on and puts the
// cursor where it goes next, for a costing; `before` acts on the copy first.
template <typename Before>
size_t cost_of_row(DosColourLayer& layer, const Row& r, int from, Before before) {
    return layer.cost_of([&] {
        RowCells cells;
        std::copy_n(r.shown, r.width, cells.begin());
        const Row trial = r.on(cells.data());
        Pen pen(layer);
        before(pen, trial);
        write_changes(pen, trial, from);
        if (trial.next_col >= 0) reach(pen, trial.shown, trial.row, trial.next_col);
    });
}

// At a cell that is to become blank, with text after it: the stretch of
// blanks from col erased with one sequence, when that and the rest of the
// row cost fewer bytes than sending them.  True when done; col is then the
// stretch's last changed cell.
bool erase_stretch(Pen& pen, const Row& r, int& col) {
    int last = col;
    for (int j = col; j < r.length && r.want[j] == kBlankCell; ++j) {
        if (differs(r.want[j], r.shown[j])) last = j;
    }
    const int first = col;
    auto erased = [&](Pen& p, const Row& on) {
        reach(p, on.shown, on.row, first);
        DosColourLayer& layer = p.layer();
        plain_colours(layer);
        layer.erase_chars(last - first + 1);
        std::fill(on.shown + first, on.shown + last + 1, kBlankCell);
    };
    DosColourLayer& layer = pen.layer();
    // The rest of the row is costed without erasing further stretches.
    Row without = r;
    without.erase = false;
    const size_t sent = cost_of_row(layer, without, first, [](Pen&, const Row&) {});
    const size_t cheaper = cost_of_row(layer, without, first, erased);
    if (cheaper >= sent) return false;
    erased(pen, r);
    col = last;
    return true;
}

// The cells from the text's end to the row's end become blank: cleared to
// the end of the line, or sent as blanks where they were shown otherwise
// when that is cheaper.
void clear_tail(Pen& pen, const Row& r) {
    bool shown_beyond = false; // a cell that may not be written needs the clearing
    bool dirty = false;
    for (int j = r.length; j < r.width; ++j) {
        if (r.shown[j] == kBlankCell) continue;
        dirty = true;
        if (j >= r.columns) shown_beyond = true;
    }
    if (!dirty) return;
    auto cleared = [](Pen& p, const Row& on) {
        reach(p, on.shown, on.row, on.length);
        DosColourLayer& layer = p.layer();
        plain_colours(layer);
        layer.clear_to_end_of_line();
        std::fill(on.shown + on.length, on.shown + on.width, kBlankCell);
    };
    auto blanks = [](Pen& p, const Row& on) {
        for (int j = on.length; j < on.columns; ++j) {
            if (on.shown[j] == kBlankCell) continue;
            reach(p, on.shown, on.row, j);
            p.cell(kBlankCell);
            on.shown[j] = kBlankCell;
        }
    };
    DosColourLayer& layer = pen.layer();
    auto cost = [&](auto how) {
        return layer.cost_of([&] {
            RowCells cells;
            std::copy_n(r.shown, r.width, cells.begin());
            Pen p(layer);
            const Row trial = r.on(cells.data());
            how(p, trial);
            if (trial.next_col >= 0) reach(p, trial.shown, trial.row, trial.next_col);
        });
    };
    if (shown_beyond || layer.local() || cost(cleared) <= cost(blanks)) {
        cleared(pen, r);
    } else {
        blanks(pen, r);
    }
}

void write_changes(Pen& pen, const Row& r, int from) {
    for (int c = from; c < r.length; ++c) {
        if (!differs(r.want[c], r.shown[c])) continue;
        if (r.erase && r.want[c] == kBlankCell && erase_stretch(pen, r, c)) continue;
        reach(pen, r.shown, r.row, c);
        pen.cell(r.want[c]);
        r.shown[c] = r.want[c];
    }
    clear_tail(pen, r);
}

// Characters inserted (count above 0) or taken out (below 0) at col.
void shift_cells(Pen& pen, const Row& r, int col, int count) {
    reach(pen, r.shown, r.row, col);
    DosColourLayer& layer = pen.layer();
    plain_colours(layer);
    // The cells pushed past the row's end are gone; those pulled in from
    // it are blank.
    Cell* end = r.shown + r.width;
    if (count > 0) {
        layer.insert_chars(count);
        std::rotate(r.shown + col, end - count, end);
        std::fill_n(r.shown + col, count, kBlankCell);
    } else {
        layer.delete_chars(-count);
        std::rotate(r.shown + col, r.shown + col - count, end);
        std::fill(end + count, end, kBlankCell);
    }
}

// How far the shown row's cells from col would have to move right (above
// 0) or left (below 0) to stand where the picture wants them: the move that
// brings the most characters into place, counted along the cells that
// follow col; 0 when none brings any.
int best_shift(const Row& r, int col) {
    int best = 0;
    int best_score = 0;
    auto try_shift = [&](int by) {
        int score = 0;
        for (int j = col + std::max(by, 0); j < r.columns; ++j) {
            const int from = j - by;
            if (from >= r.width || r.shown[from] == kUnknownCell || r.want[j] != r.shown[from]) break;
            if (r.want[j] != kBlankCell) ++score;
        }
        if (score > best_score) {
            best_score = score;
            best = by;
        }
    };
    for (int by = 1; col + by < r.columns; ++by) {
        try_shift(by);
        try_shift(-by);
    }
    return best;
}

} // namespace

unsigned char dos_code_for_attribute(uint8_t attr) {
    static const char kCodes[] = "0123456789ABCDEF";
    for (const char* c = kCodes; *c != '\0'; ++c)
        if (code_to_attribute(static_cast<unsigned char>(*c)) == attr) return static_cast<unsigned char>(*c);
    return 0;
}

void DosScreenCopy::forget() { std::fill(copy_.begin(), copy_.end(), kUnknownCell); }

void DosScreenCopy::update_row(Cell* shown, int r, int cursor_col, int cursor_row, DosColourLayer& layer) {
    const Cell* want = wanted_row(r);
    bool same = true;
    for (int c = 0; c < width_ && same; ++c) same = !differs(want[c], shown[c]);
    if (same) return;
    const bool stream = extensions_ && !layer.local();
    Row row{r, want, shown, width_, 0, 0, stream, r == cursor_row ? cursor_col : -1};
    // The bottom-right cell is never written: a DOS screen scrolls when its
    // last cell is.
    row.columns = r == height_ - 1 && width_ == kWidth ? width_ - 1 : width_;
    row.length = row_length(want, row.columns);

    Pen pen(layer);
    // Shifting the row's cells sideways pushes some off its end, which
    // must be the caller's right edge; the bottom row is left alone, as
    // moving cells through it would reach the bottom-right cell.
    if (stream && width_ == kWidth && r != height_ - 1) {
        int first = 0;
        while (!differs(want[first], shown[first])) ++first;
        const int by = best_shift(row, first);
        if (by != 0) {
            const size_t sent = cost_of_row(layer, row, 0, [](Pen&, const Row&) {});
            const size_t shifted =
                cost_of_row(layer, row, 0, [&](Pen& p, const Row& on) { shift_cells(p, on, first, by); });
            if (shifted < sent) shift_cells(pen, row, first, by);
        }
    }
    write_changes(pen, row, 0);
}

void DosScreenCopy::update_rows(Cell* screen, int cursor_col, int cursor_row, DosColourLayer& layer) {
    for (int r = 0; r < height_; ++r) {
        update_row(screen + static_cast<size_t>(r) * static_cast<size_t>(width_), r, cursor_col, cursor_row, layer);
    }
}

void DosScreenCopy::place_cursor(Cell* screen, int col, int row, DosColourLayer& layer) {
    Pen pen(layer);
    reach(pen, screen + static_cast<size_t>(row) * static_cast<size_t>(width_), row, col);
}

void DosScreenCopy::shift_rows(Cell* screen, const RowShift& shift, DosColourLayer& layer) {
    const int n = std::abs(shift.by);
    // Taking lines out pulls everything below up, and putting as many in
    // again pushes it back down: the rows below the stretch, the bottom row
    // among them, end where they were.
    const int take_at = shift.by > 0 ? shift.top : shift.bottom - n + 1;
    const int put_at = shift.by > 0 ? shift.bottom - n + 1 : shift.top;
    plain_colours(layer);
    layer.move_to(1, take_at + 1);
    layer.delete_lines(n);
    layer.move_to(1, put_at + 1);
    layer.insert_lines(n);

    const std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(n) * width_;
    Cell* top = screen + static_cast<std::ptrdiff_t>(shift.top) * width_;
    Cell* end = screen + static_cast<std::ptrdiff_t>(shift.bottom + 1) * width_;
    if (shift.by > 0) {
        std::rotate(top, top + moved, end);
        std::fill(end - moved, end, kBlankCell);
    } else {
        std::rotate(top, end - moved, end);
        std::fill(top, top + moved, kBlankCell);
    }
}

bool DosScreenCopy::find_row_shift(RowShift& best) const {
    // The bottom row never moves: moving lines through it would reach the
    // bottom-right cell.
    const int usable = height_ - 1;
    const size_t width = static_cast<size_t>(width_);
    auto same = [&](int want_row, int shown_row) {
        const Cell* w = wanted_row(want_row);
        const Cell* s = &copy_[static_cast<size_t>(shown_row) * width];
        return std::memcmp(w, s, width * sizeof(Cell)) == 0;
    };
    auto blank = [&](int want_row) { return row_length(wanted_row(want_row), width_) == 0; };
    int changed = 0;
    for (int r = 0; r < usable; ++r) changed += !same(r, r);
    // A typed key changes a row or two; rows move only when many change.
    if (changed < 2) return false;
    int best_score = 0;
    for (int n = 1; n < usable; ++n) {
        for (const int by : {n, -n}) {
            // Picture row r shows what the caller has at row r + by.
            int score = 0;
            int first = -1;
            int last = -1;
            for (int r = std::max(0, -by); r < usable && r + by < usable; ++r) {
                if (blank(r) || same(r, r) || !same(r, r + by)) continue;
                ++score;
                if (first < 0) first = r;
                last = r;
            }
            if (score > best_score) {
                best_score = score;
                best = by > 0 ? RowShift{first, last + by, by} : RowShift{first + by, last, by};
            }
        }
    }
    return best_score > 0;
}

bool DosScreenCopy::move_rows(int cursor_col, int cursor_row, DosColourLayer& layer) {
    if (!extensions_ || layer.local()) return false;
    RowShift shift;
    if (!find_row_shift(shift)) return false;
    auto whole = [&](bool shifted) {
        return layer.cost_of([&] {
            trial_ = copy_;
            if (shifted) shift_rows(trial_.data(), shift, layer);
            update_rows(trial_.data(), cursor_col, cursor_row, layer);
            place_cursor(trial_.data(), cursor_col, cursor_row, layer);
        });
    };
    if (whole(true) >= whole(false)) return false;
    shift_rows(copy_.data(), shift, layer);
    return true;
}

void DosScreenCopy::update(const Cell* cells, int width, int height, int col, int row, DosColourLayer& layer) {
    const int columns = std::min(width, kWidth);
    if (columns != width_ || height != height_) {
        width_ = columns;
        height_ = height;
        copy_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kBlankCell);
        // A new size starts on a cleared screen.
        layer.set_colour('0');
        layer.clear_screen();
    }
    want_.resize(copy_.size());
    for (int r = 0; r < height_; ++r) {
        std::copy_n(cells + static_cast<size_t>(r) * static_cast<size_t>(width), width_,
                    want_.begin() + static_cast<std::ptrdiff_t>(r) * width_);
    }
    // The bottom-right cell is never written, so it stays as the clearing
    // left it.
    if (width_ == kWidth) want_.back() = kBlankCell;
    const int cursor_col = std::clamp(col, 0, width_ - 1);
    const int cursor_row = std::clamp(row, 0, height_ - 1);
    move_rows(cursor_col, cursor_row, layer);
    update_rows(copy_.data(), cursor_col, cursor_row, layer);
    place_cursor(copy_.data(), cursor_col, cursor_row, layer);
}
