#include "term/screen.h"

#include <algorithm>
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
        const int width = s.width;
        int rc = s.remote_col;
        int rr = s.remote_row;
        for (int r = 0; r < s.height; ++r) {
            const Cell* want = &s.desired[static_cast<size_t>(r) * static_cast<size_t>(width)];
            Cell* shown = &s.shadow[static_cast<size_t>(r) * static_cast<size_t>(width)];
            // Writing the bottom-right cell would scroll most terminals.
            int columns = (r == s.height - 1) ? width - 1 : width;
            // Most rows of most updates are unchanged; compare them whole.
            if (std::memcmp(want, shown, static_cast<size_t>(columns) * sizeof(Cell)) == 0) continue;
            for (int c = 0; c < columns; ++c) {
                if (want[c] == shown[c]) continue;
                w.reserve_cell();
                if (rc != c || rr != r) {
                    if (rr == r && rc >= c - 3 && rc < c) {
                        // A few cells already on the caller's screen are
                        // cheaper to send again than a cursor sequence.
                        for (int k = rc; k < c; ++k) w.cell(shown[k]);
                    } else if (c == 0 && rr >= 0 && r == rr + 1) {
                        w.bytes("\r\n", 2);
                    } else {
                        w.cursor_move(c, r);
                    }
                    rc = c;
                    rr = r;
                }
                w.cell(want[c]);
                shown[c] = want[c];
                if (++rc == width) {
                    // The terminal now waits to wrap; where its cursor
                    // stands differs between terminals.
                    rc = -1;
                    rr = -1;
                }
            }
        }

        int col = std::clamp(s.cursor_col, 0, width - 1);
        int row = std::clamp(s.cursor_row, 0, s.height - 1);
        if (rc != col || rr != row) {
            w.reserve_cell();
            if (rr == row && rc >= col - 3 && rc < col) {
                // As between changed cells: a blank or two that the caller
                // already shows are cheaper than a cursor sequence, which is
                // what typing a blank between words would otherwise cost.
                const Cell* shown = &s.shadow[static_cast<size_t>(row) * static_cast<size_t>(width)];
                for (int k = rc; k < col; ++k) w.cell(shown[k]);
            } else {
                w.cursor_move(col, row);
            }
            rc = col;
            rr = row;
        }
        s.remote_col = rc;
        s.remote_row = rr;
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

