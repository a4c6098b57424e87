#include "term/screen.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "util/text.h"
#include "term/colour.h"

// Rows are compared with memcmp, which needs cells without padding.
static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>);

namespace {

constexpr unsigned char kCtrlC = 0x03;
constexpr uint8_t kControlAttr = 0x70; // black on grey: a control byte shown as a letter
constexpr uint8_t kCaptionAttr = 0x1E; // yellow on blue
constexpr char kResetClearHome[] = "\x1b[0m\x1b[2J\x1b[H";

// Longest attribute sequence: ESC [0;1;5;3x;4xm.
constexpr size_t kMaxAttributeSequence = 14;
// The most one changed cell can cost: three re-sent cells each behind an
// attribute sequence (longer than any cursor sequence), then its own
// attribute sequence and byte.
constexpr size_t kMaxCellCost = 3 * (kMaxAttributeSequence + 1) + kMaxAttributeSequence + 1;
// Reset, clear and home, and the closing cursor sequence ESC [rrr;cccH.
constexpr size_t kMaxUpdateOverhead = sizeof kResetClearHome - 1 + 10;

bool inside(const Screen& s, int col, int row) {
    return col >= 0 && row >= 0 && col < s.width && row < s.height;
}

// The byte that goes to the caller for a cell's character.  Bytes that steer
// a terminal instead of showing a glyph (C0 controls and DEL) would move the
// caller's cursor behind the renderer's back and garble everything after
// them, so such a byte, wherever it came from, goes out as a "?".
char wire_byte(unsigned char ch) {
    if (ch < 0x20 || ch == 0x7F) return '?';
    return static_cast<char>(ch);
}

// Gathers an update's bytes in a small local buffer that goes into the
// output string in large pieces, and keeps the remote state in locals while
// it works, so that the per-cell path is a few stores.
class Writer {
public:
    Writer(std::string& out, int last_attribute) : out_(out), last_attribute_(last_attribute) {}
    ~Writer() { flush(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    int last_attribute() const { return last_attribute_; }
    void set_last_attribute(int attr) { last_attribute_ = attr; }

    void flush() {
        // insert rather than append: g++ 12 warns falsely (-Wrestrict) about
        // an inlined append here.
        out_.insert(out_.end(), buffer_, buffer_ + used_);
        used_ = 0;
    }

    // Room for the most one changed cell can cost, its way there included.
    void reserve_cell() {
        if (used_ + kMaxCellCost > sizeof buffer_) flush();
    }
    void bytes(const char* data, size_t length) {
        if (used_ + length > sizeof buffer_) {
            flush();
            if (length > sizeof buffer_) {
                out_.insert(out_.end(), data, data + length);
                return;
            }
        }
        std::memcpy(buffer_ + used_, data, length);
        used_ += length;
    }
    // One cell at the remote cursor, behind an attribute sequence when its
    // attribute is not the one in force.  The caller has reserved room.
    void cell(const Cell& cell) {
        if (cell.attr != last_attribute_) {
            used_ += static_cast<size_t>(attribute_sequence(cell.attr, buffer_ + used_));
            last_attribute_ = cell.attr;
        }
        buffer_[used_++] = wire_byte(cell.ch);
    }
    void cursor_move(int col, int row) {
        char sequence[32];
        int n = format_text(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, col + 1);
        bytes(sequence, static_cast<size_t>(n));
    }

private:
    std::string& out_;
    int last_attribute_;
    size_t used_ = 0;
    char buffer_[4096];
};


// Where the caller's cursor is believed to be; -1, -1 when unknown.
struct Remote {
    int col;
    int row;
};

template <class C>
C* row_of(C* cells, const Screen& s, int r) {
    return cells + static_cast<size_t>(r) * static_cast<size_t>(s.width);
}

// Cells of row r that the renderer may write: the bottom-right cell never
// (writing it would scroll most terminals).
int writable_columns(const Screen& s, int r) { return r == s.height - 1 ? s.width - 1 : s.width; }

int decimal_digits(int n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// ESC [ row ; col H.
int cursor_move_cost(int col, int row) { return 4 + decimal_digits(row + 1) + decimal_digits(col + 1); }

// Moves the caller's cursor to (c, r), the cheapest of the three ways: a few
// cells already shown sent again, CR LF to the start of the next row, or a
// cursor sequence.
void move_to(Writer& w, Remote& at, const Cell* shown, int c, int r) {
    if (at.col == c && at.row == r) return;
    if (at.row == r && at.col >= c - 3 && at.col < c) {
        // A few cells already on the caller's screen are cheaper to send
        // again than a cursor sequence.
        for (int k = at.col; k < c; ++k) w.cell(shown[k]);
    } else if (c == 0 && at.row >= 0 && r == at.row + 1) {
        w.bytes("\r\n", 2);
    } else {
        w.cursor_move(c, r);
    }
    at.col = c;
    at.row = r;
}

// What move_to would send from `at` to column c of row r.
int move_cost(const Remote& at, int last_attribute, const Cell* shown, int c, int r) {
    if (at.col == c && at.row == r) return 0;
    if (at.row == r && at.col >= c - 3 && at.col < c) {
        int cost = 0;
        char sequence[kMaxAttributeSequence + 1];
        for (int k = at.col; k < c; ++k) {
            if (shown[k].attr != last_attribute) {
                cost += attribute_sequence(shown[k].attr, sequence);
                last_attribute = shown[k].attr;
            }
            ++cost;
        }
        return cost;
    }
    if (c == 0 && at.row >= 0 && r == at.row + 1) return 2;
    return cursor_move_cost(c, r);
}

// The end of an update: the cursor where the editor wants it.
void place_cursor(Writer& w, Remote& at, const Cell* shown, int col, int row) {
    if (at.col == col && at.row == row) return;
    w.reserve_cell();
    if (at.row == row && at.col >= col - 3 && at.col < col) {
        // As between changed cells: a blank or two that the caller
        // already shows are cheaper than a cursor sequence, which is
        // what typing a blank between words would otherwise cost.
        for (int k = at.col; k < col; ++k) w.cell(shown[k]);
    } else {
        w.cursor_move(col, row);
    }
    at.col = col;
    at.row = row;
}

// The erasing sequences leave blanks in the colours in force, so before
// one the colours go back to the plain ones that a blank cell has.
constexpr char kResetAttributes[] = "\x1b[0m";

int reset_cost(const Writer& w) { return w.last_attribute() == kBlankCell.attr ? 0 : sizeof kResetAttributes - 1; }

// ESC [ n <final>, the count left out when it is 1.
void counted_sequence(Writer& w, int n, char final) {
    char sequence[24];
    int length = n == 1 ? format_text(sequence, sizeof sequence, "\x1b[%c", final)
                        : format_text(sequence, sizeof sequence, "\x1b[%d%c", n, final);
    if (w.last_attribute() != kBlankCell.attr) {
        w.bytes(kResetAttributes, sizeof kResetAttributes - 1);
        w.set_last_attribute(kBlankCell.attr);
    }
    w.bytes(sequence, static_cast<size_t>(length));
}

int counted_cost(int n) { return n == 1 ? 3 : 3 + decimal_digits(n); }

// Brings one row of the shadow in line with the desired row, sending the
// changed cells.  With `erase`, a stretch of cells that are to become blank
// is erased with one sequence where that is cheaper; `next_col` is where the
// cursor goes after this row when that is on this row (-1: elsewhere).
void send_row(Writer& w, Remote& at, const Screen& s, int r, const Cell* want, Cell* shown, int next_col, bool erase) {
    const int width = s.width;
    const int columns = writable_columns(s, r);
    // Most rows of most updates are unchanged; compare them whole.
    if (std::memcmp(want, shown, static_cast<size_t>(columns) * sizeof(Cell)) == 0) return;
    for (int c = 0; c < columns; ++c) {
        if (want[c] == shown[c]) continue;
        w.reserve_cell();
        if (erase && want[c] == kBlankCell) {
            // The stretch of blanks from c, and its last changed cell.
            int last = c;
            for (int j = c; j < columns && want[j] == kBlankCell; ++j) {
                if (shown[j] != kBlankCell) last = j;
            }
            // Where the cursor goes next: the next change on this row, or
            // where it is to stand when this row is the cursor's.
            int next = -1;
            for (int j = last + 1; j < columns && next < 0; ++j) {
                if (want[j] != shown[j]) next = j;
            }
            if (next < 0) next = next_col;
            // Sending the blanks: their colour once, each changed one, the
            // unchanged ones between them as move_to would cross them.
            char sequence[kMaxAttributeSequence + 1];
            int plain = w.last_attribute() == kBlankCell.attr ? 0 : attribute_sequence(kBlankCell.attr, sequence);
            Remote after{c, r};
            for (int j = c; j <= last; ++j) {
                if (shown[j] == kBlankCell) continue;
                plain += move_cost(after, kBlankCell.attr, shown, j, r) + 1;
                after = Remote{j + 1, r};
            }
            int erased = reset_cost(w) + counted_cost(last - c + 1);
            Remote stays{c, r};
            if (next >= 0) {
                if (after.col == width) after = Remote{-1, -1};
                plain += move_cost(after, kBlankCell.attr, shown, next, r);
                erased += move_cost(stays, kBlankCell.attr, shown, next, r);
            }
            if (erased < plain) {
                move_to(w, at, shown, c, r);
                counted_sequence(w, last - c + 1, 'X');
                std::fill(shown + c, shown + last + 1, kBlankCell);
                c = last;
                continue;
            }
        }
        move_to(w, at, shown, c, r);
        w.cell(want[c]);
        shown[c] = want[c];
        if (++at.col == width) {
            // The terminal now waits to wrap; where its cursor
            // stands differs between terminals.
            at = Remote{-1, -1};
        }
    }
}

// The renderer for terminals that also insert and delete characters and
// lines and erase characters.  It sends what the plain renderer sends,
// except where one of those sequences and the cells still to be sent after
// it cost fewer bytes: every choice is tried on a copy of the shadow first
// and measured in the bytes it would send.
class ExtendedRenderer {
public:
    explicit ExtendedRenderer(Screen& s) : s_(s) {}

    void render(Writer& w, Remote& at, Cell* shadow, int col, int row) {
        Scroll scroll;
        if (find_scroll(scroll) && scrolled_cost(w, at, scroll, col, row) < scrolled_cost(w, at, Scroll{}, col, row)) {
            apply_scroll(w, at, shadow, scroll);
        }
        rows(w, at, shadow, col, row);
    }

private:
    // Rows top..bottom move up by shift (above 0) or down by -shift; the
    // rows that come free are blank.  shift 0: nothing moves.
    struct Scroll {
        int top = 0;
        int bottom = 0;
        int shift = 0;
    };

    enum class Shift { none, insert, remove };

    void rows(Writer& w, Remote& at, Cell* shadow, int col, int row) {
        for (int r = 0; r < s_.height; ++r) send_changed_row(w, at, r, row_of(shadow, s_, r), r == row ? col : -1);
    }

    // The bytes of the whole update with the scroll first.
    size_t scrolled_cost(const Writer& w, const Remote& at, const Scroll& scroll, int col, int row) {
        std::copy(s_.shadow.begin(), s_.shadow.end(), s_.trial_screen.begin());
        s_.trial_screen_bytes.clear();
        Writer trial(s_.trial_screen_bytes, w.last_attribute());
        Remote where = at;
        if (scroll.shift != 0) apply_scroll(trial, where, s_.trial_screen.data(), scroll);
        rows(trial, where, s_.trial_screen.data(), col, row);
        place_cursor(trial, where, row_of(s_.trial_screen.data(), s_, row), col, row);
        trial.flush();
        return s_.trial_screen_bytes.size();
    }

    // The longest stretch of rows that the caller's terminal already shows
    // a few rows higher or lower, when any.  The bottom row takes no part:
    // moving lines through it would reach the bottom-right cell, which the
    // renderer leaves alone.
    bool find_scroll(Scroll& best) const {
        const int usable = s_.height - 1;
        std::array<uint64_t, kMaxScreenHeight> want{};
        std::array<uint64_t, kMaxScreenHeight> shown{};
        for (int r = 0; r < usable; ++r) {
            want[static_cast<size_t>(r)] = row_hash(row_of(s_.desired.data(), s_, r));
            shown[static_cast<size_t>(r)] = row_hash(row_of(s_.shadow.data(), s_, r));
        }
        auto same = [&](int desired_row, int shadow_row) {
            return want[static_cast<size_t>(desired_row)] == shown[static_cast<size_t>(shadow_row)] &&
                   std::memcmp(row_of(s_.desired.data(), s_, desired_row), row_of(s_.shadow.data(), s_, shadow_row),
                               static_cast<size_t>(s_.width) * sizeof(Cell)) == 0;
        };
        int best_score = 0;
        for (int shift = 1; shift < usable; ++shift) {
            for (int direction : {1, -1}) {
                // Desired row r shows shadow row r + shift * direction.
                int first = direction > 0 ? 0 : shift;
                int last = direction > 0 ? usable - 1 - shift : usable - 1;
                int run_start = -1;
                int score = 0;
                for (int r = first; r <= last + 1; ++r) {
                    if (r <= last && same(r, r + shift * direction)) {
                        if (run_start < 0) {
                            run_start = r;
                            score = 0;
                        }
                        if (!same(r, r)) ++score;
                        continue;
                    }
                    if (run_start >= 0 && score > best_score) {
                        best_score = score;
                        best = direction > 0 ? Scroll{run_start, r - 1 + shift, shift}
                                             : Scroll{run_start - shift, r - 1, -shift};
                    }
                    run_start = -1;
                }
            }
        }
        return best_score > 0;
    }

    static uint64_t row_hash(const Cell* row_cells, int width) {
        uint64_t h = 1469598103934665603ull;
        for (int c = 0; c < width; ++c) {
            h = (h ^ row_cells[c].ch) * 1099511628211ull;
            h = (h ^ row_cells[c].attr) * 1099511628211ull;
        }
        return h;
    }
    uint64_t row_hash(const Cell* row_cells) const { return row_hash(row_cells, s_.width); }

    // Deleting lines pulls everything below up and inserting pushes it down
    // again, so the rows below the stretch, the bottom row among them, end
    // where they were.
    void apply_scroll(Writer& w, Remote& at, Cell* shadow, const Scroll& scroll) const {
        const int n = std::abs(scroll.shift);
        const int remove_at = scroll.shift > 0 ? scroll.top : scroll.bottom - n + 1;
        const int insert_at = scroll.shift > 0 ? scroll.bottom - n + 1 : scroll.top;
        w.reserve_cell();
        move_to(w, at, row_of(shadow, s_, remove_at), 0, remove_at);
        counted_sequence(w, n, 'M');
        at = Remote{-1, -1}; // terminals differ in where the cursor goes
        w.reserve_cell();
        move_to(w, at, row_of(shadow, s_, insert_at), 0, insert_at);
        counted_sequence(w, n, 'L');
        at = Remote{-1, -1};

        const size_t width = static_cast<size_t>(s_.width);
        Cell* top = row_of(shadow, s_, scroll.top);
        Cell* end = row_of(shadow, s_, scroll.bottom + 1);
        if (scroll.shift > 0) {
            std::copy(top + n * width, end, top);
            std::fill(end - n * width, end, kBlankCell);
        } else {
            std::copy_backward(top, end - n * width, end);
            std::fill(top, top + n * width, kBlankCell);
        }
    }

    // One row: sent cell by cell, or after inserting or deleting characters
    // at its first change when that is cheaper.  The bottom row never
    // shifts, for the bottom-right cell's sake.
    void send_changed_row(Writer& w, Remote& at, int r, Cell* shown, int next_col) {
        const Cell* want = row_of(s_.desired.data(), s_, r);
        const int width = s_.width;
        const int columns = writable_columns(s_, r);
        if (std::memcmp(want, shown, static_cast<size_t>(columns) * sizeof(Cell)) == 0) return;
        if (r == s_.height - 1) {
            send_row(w, at, s_, r, want, shown, next_col, true);
            return;
        }
        int first = 0;
        while (want[first] == shown[first]) ++first;

        // Inserting pushes the row's last cells past the screen's right
        // edge.  On a terminal as wide as the screen they are gone; on a
        // wider one they stay there, out of the shadow's sight, and a later
        // delete would pull them back into view.  So only blanks may be
        // pushed out: then everything right of the screen stays blank, as
        // the clear left it, and a delete pulls in the blanks the shadow
        // expects.
        int blank_tail = 0;
        while (blank_tail < width && shown[width - 1 - blank_tail] == kBlankCell) ++blank_tail;

        // The shifts that would bring the most cells into place.
        int insert_by = 0;
        int remove_by = 0;
        int insert_score = 0;
        int remove_score = 0;
        for (int k = 1; first + k < width; ++k) {
            if (k <= blank_tail && want[first + k] == shown[first]) {
                int score = 0;
                for (int j = first + k; j < width; ++j) score += want[j] == shown[j - k] && want[j] != shown[j];
                if (score > insert_score) {
                    insert_score = score;
                    insert_by = k;
                }
            }
            if (want[first] == shown[first + k]) {
                int score = 0;
                for (int j = first; j + k < width; ++j) score += want[j] == shown[j + k] && want[j] != shown[j];
                if (score > remove_score) {
                    remove_score = score;
                    remove_by = k;
                }
            }
        }

        Shift choice = Shift::none;
        int by = 0;
        size_t cheapest = row_cost(w, at, r, shown, next_col, first, Shift::none, 0);
        if (insert_score > 0) {
            size_t cost = row_cost(w, at, r, shown, next_col, first, Shift::insert, insert_by);
            if (cost < cheapest) {
                cheapest = cost;
                choice = Shift::insert;
                by = insert_by;
            }
        }
        if (remove_score > 0 && row_cost(w, at, r, shown, next_col, first, Shift::remove, remove_by) < cheapest) {
            choice = Shift::remove;
            by = remove_by;
        }
        shift_row(w, at, r, shown, first, choice, by);
        send_row(w, at, s_, r, want, shown, next_col, true);
    }

    size_t row_cost(const Writer& w, const Remote& at, int r, const Cell* shown, int next_col, int first, Shift shift,
                    int by) {
        Cell* copy = s_.trial_row.data();
        std::copy(shown, shown + s_.width, copy);
        s_.trial_row_bytes.clear();
        Writer trial(s_.trial_row_bytes, w.last_attribute());
        Remote where = at;
        shift_row(trial, where, r, copy, first, shift, by);
        send_row(trial, where, s_, r, row_of(s_.desired.data(), s_, r), copy, next_col, true);
        if (next_col >= 0) place_cursor(trial, where, copy, next_col, r);
        trial.flush();
        return s_.trial_row_bytes.size();
    }

    // Inserts or deletes `by` characters at column `first`; the cells pushed
    // past the right edge are blanks, and those pulled in from it are blank.
    void shift_row(Writer& w, Remote& at, int r, Cell* shown, int first, Shift shift, int by) const {
        if (shift == Shift::none) return;
        w.reserve_cell();
        move_to(w, at, shown, first, r);
        counted_sequence(w, by, shift == Shift::insert ? '@' : 'P');
        Cell* end = shown + s_.width;
        if (shift == Shift::insert) {
            std::copy_backward(shown + first, end - by, end);
            std::fill(shown + first, shown + first + by, kBlankCell);
        } else {
            std::copy(shown + first + by, end, shown + first);
            std::fill(end - by, end, kBlankCell);
        }
    }

    Screen& s_;
};
} // namespace

void screen_alloc(Screen& s, int width, int height) {
    s.width = std::clamp(width, kMinScreenWidth, kMaxScreenWidth);
    s.height = std::clamp(height, kMinScreenHeight, kMaxScreenHeight);
    size_t cells = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
    // Fresh vectors instead of resize: the old arrays are given back now.
    s.desired = std::vector<Cell>(cells, kBlankCell);
    s.shadow = std::vector<Cell>(cells, kBlankCell);
    s.console_copy = std::vector<Cell>(cells, kBlankCell);
    s.output = std::string();
    s.output.reserve(cells * kMaxCellCost + kMaxUpdateOverhead);
    s.trial_screen = std::vector<Cell>(cells, kBlankCell);
    s.trial_row = std::vector<Cell>(static_cast<size_t>(s.width), kBlankCell);
    s.trial_screen_bytes = std::string();
    s.trial_screen_bytes.reserve(s.output.capacity());
    s.trial_row_bytes = std::string();
    s.trial_row_bytes.reserve(static_cast<size_t>(s.width) * kMaxCellCost + kMaxUpdateOverhead);
    s.remote_known = false;
    s.remote_col = -1;
    s.remote_row = -1;
    s.cursor_col = std::min(s.cursor_col, s.width - 1);
    s.cursor_row = std::min(s.cursor_row, s.height - 1);
}

void screen_set_remote(Screen& s, RemoteSend send, void* context) {
    s.remote_send = send;
    s.remote_context = context;
}

void screen_set_ansi_extensions(Screen& s, bool on) { s.ansi_extensions = on; }

void screen_set_console(Screen& s, ConsoleShow show, void* context) {
    s.console_show = show;
    s.console_context = context;
}

void screen_fill(Screen& s, uint8_t attr) {
    std::fill(s.desired.begin(), s.desired.end(), Cell{' ', attr});
}

void screen_clear_rows(Screen& s, int first, int last, uint8_t attr) {
    first = std::max(first, 0);
    last = std::min(last, s.height - 1);
    if (first > last) return;
    auto begin = s.desired.begin() + static_cast<std::ptrdiff_t>(first) * s.width;
    auto end = s.desired.begin() + static_cast<std::ptrdiff_t>(last + 1) * s.width;
    std::fill(begin, end, Cell{' ', attr});
}

void screen_put(Screen& s, int col, int row, unsigned char ch, uint8_t attr) {
    if (inside(s, col, row)) s.at(col, row) = Cell{ch, attr};
}

Cell* screen_row(Screen& s, int row) {
    if (row < 0 || row >= s.height) return nullptr;
    return &s.desired[static_cast<size_t>(row) * static_cast<size_t>(s.width)];
}

int screen_put_text(Screen& s, int col, int row, const char* text, uint8_t attr) {
    if (text == nullptr) return col;
    for (; *text != '\0' && col < s.width; ++text, ++col) {
        screen_put(s, col, row, static_cast<unsigned char>(*text), attr);
    }
    return col;
}

int screen_put_coloured(Screen& s, int col, int row, const char* text, int max, char* colour) {
    unsigned char code = (colour != nullptr) ? static_cast<unsigned char>(*colour) : '0';
    int drawn = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p != nullptr && *p != '\0'; ++p) {
        if (*p == kCtrlC && p[1] != '\0') {
            code = *++p;
            continue;
        }
        if (max >= 0 && drawn >= max) break;
        if (inside(s, col, row)) s.at(col, row) = visible_cell(*p, code_to_attribute(code));
        ++col;
        ++drawn;
    }
    if (colour != nullptr) *colour = static_cast<char>(code);
    return col;
}

Cell visible_cell(unsigned char ch, uint8_t attr) {
    if (ch < 0x20) return Cell{static_cast<unsigned char>(ch + 0x40), kControlAttr};
    if (ch == 0x7F) return Cell{'?', kControlAttr};
    return Cell{ch, attr};
}

int visible_length(const char* text) {
    int count = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p == kCtrlC && p[1] != '\0') {
            ++p;
            continue;
        }
        ++count;
    }
    return count;
}

void set_cursor(Screen& s, int col, int row) {
    s.cursor_col = col;
    s.cursor_row = row;
}

void set_cursor_block(Screen& s, bool block) {
    s.block_cursor = block;
}

void request_full_redraw(Screen& s) {
    s.remote_known = false;
}

void set_caption(Screen& s, const char* text) {
    copy_text(s.caption, text != nullptr ? text : "", sizeof s.caption);
}

size_t screen_render_remote(Screen& s, std::string& out) {
    size_t start = out.size();
    if (s.width <= 0 || s.height <= 0) return 0;

    if (!s.remote_known) {
        out.append(kResetClearHome, sizeof kResetClearHome - 1);
        s.last_attribute = 0x07;
        s.remote_col = 0;
        s.remote_row = 0;
        std::fill(s.shadow.begin(), s.shadow.end(), kBlankCell);
        s.remote_known = true;
    }

    {
        Writer w(out, s.last_attribute);
        Remote at{s.remote_col, s.remote_row};
        const int col = std::clamp(s.cursor_col, 0, s.width - 1);
        const int row = std::clamp(s.cursor_row, 0, s.height - 1);
        if (s.ansi_extensions) {
            ExtendedRenderer(s).render(w, at, s.shadow.data(), col, row);
        } else {
            for (int r = 0; r < s.height; ++r) {
                send_row(w, at, s, r, row_of(s.desired.data(), s, r), row_of(s.shadow.data(), s, r), -1, false);
            }
        }
        place_cursor(w, at, row_of(s.shadow.data(), s, row), col, row);
        s.remote_col = at.col;
        s.remote_row = at.row;
        s.last_attribute = w.last_attribute();
    }
    return out.size() - start;
}

const Cell* screen_console_picture(Screen& s) {
    int length = static_cast<int>(std::strlen(s.caption));
    int start = s.width - length - 1;
    if (length == 0 || start <= s.width / 2 || s.console_copy.size() != s.desired.size()) return s.desired.data();
    std::copy(s.desired.begin(), s.desired.end(), s.console_copy.begin());
    Cell* row = &s.console_copy[static_cast<size_t>(s.height - 1) * static_cast<size_t>(s.width)];
    for (int i = 0; i < length; ++i) row[start + i] = Cell{static_cast<unsigned char>(s.caption[i]), kCaptionAttr};
    return s.console_copy.data();
}

size_t screen_update(Screen& s) {
    size_t sent = 0;
    if (s.remote_send != nullptr) {
        s.output.clear();
        sent = screen_render_remote(s, s.output);
        if (sent > 0) s.remote_send(s.output.data(), sent, s.remote_context);
    }
    if (s.console_show != nullptr && s.width > 0) {
        int col = std::clamp(s.cursor_col, 0, s.width - 1);
        int row = std::clamp(s.cursor_row, 0, s.height - 1);
        s.console_show(screen_console_picture(s), s.width, s.height, col, row, s.block_cursor, s.console_context);
    }
    return sent;
}

