#include "link/console.h"

#include <algorithm>
#include <cctype>

#include "link/cp437.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace {

// Taking the terminal: the alternate screen (the editor's own buffer), no
// automatic wrap (so that the bottom-right cell can be written without a
// scroll), a clear screen.
constexpr char kTake[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J\x1b[H";
// Giving it back: mouse reports off, plain attributes, the terminal's own
// cursor shape, cursor shown, wrap on, the main screen.
constexpr char kGiveBack[] = "\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";
// The window title is saved on the terminal's title stack before the first
// change and taken back from it at the end.
constexpr char kTitlePush[] = "\x1b[22;0t";
constexpr char kTitlePop[] = "\x1b[23;0t";

bool locale_is_utf8() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        value = get_env(name);
        if (value && value[0]) break;
        value = nullptr;
    }
    if (!value) return false;
    std::string lower;
    for (const char* p = value; *p; ++p) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

} // namespace

int Console::console_open() {
    if (active_) return 1;
    if (!terminal_.open()) return 0;
    utf8_ = locale_is_utf8();
    parser_.set_utf8(utf8_);
    parser_.set_mouse(mouse_);
    parser_.reset();
    parser_.clear_modifiers();
    active_ = true;
    restored_ = false;
    title_pushed_ = false;
    read_window_size();
    take_terminal();
    return 1;
}

void Console::take_terminal() {
    terminal_.set_raw();
    std::string bytes = kTake;
    if (mouse_) bytes += kMouseOn;
    send(bytes);
    shadow_valid_ = false;
    cursor_shape_ = -1;
}

void Console::restore_now() {
    if (!active_ || restored_) return;
    restored_ = true;
    terminal_.write_all(kGiveBack, sizeof kGiveBack - 1);
    if (title_pushed_) terminal_.write_all(kTitlePop, sizeof kTitlePop - 1);
    terminal_.restore_modes();
}

void Console::console_close() {
    if (!active_) return;
    restore_now();
    terminal_.close();
    active_ = false;
    shadow_valid_ = false;
    picture_.clear();
}

void Console::console_set_mouse(bool on) {
    mouse_ = on;
    parser_.set_mouse(on);
    if (active_) send(on ? kMouseOn : kMouseOff);
}

void Console::read_window_size() {
    int columns = 0;
    int rows = 0;
    if (terminal_.window_size(columns, rows)) {
        columns_ = std::max(columns, kMinColumns);
        rows_ = std::max(rows, kMinRows);
    } else {
        columns_ = kDefaultColumns;
        rows_ = kDefaultRows;
    }
}

void Console::console_window_size(int& columns, int& rows) {
    if (active_ && terminal_.resized()) {
        read_window_size();
        shadow_valid_ = false;
    }
    columns = columns_;
    rows = rows_;
}

void Console::append_move(int col, int row) {
    out_ += "\x1b[";
    out_ += std::to_string(row + 1);
    out_ += ';';
    out_ += std::to_string(col + 1);
    out_ += 'H';
    term_col_ = col;
    term_row_ = row;
}

void Console::append_attribute(uint8_t attr) {
    static constexpr char kAnsiOrder[] = "04261537";
    out_ += "\x1b[0";
    if (attr & 0x08) out_ += ";1";
    if (attr & 0x80) out_ += ";5";
    out_ += ";3";
    out_ += kAnsiOrder[attr & 7];
    out_ += ";4";
    out_ += kAnsiOrder[(attr >> 4) & 7];
    out_ += 'm';
    term_attr_ = attr;
}

void Console::append_glyph(unsigned char ch) {
    if (utf8_) {
        char bytes[3];
        int n = utf8_encode(kCp437Glyphs[ch], bytes);
        out_.append(bytes, static_cast<size_t>(n));
        return;
    }
    // A terminal that is not in UTF-8 gets the bytes, except those it would
    // take as controls (C0, DEL and C1): a message must not be able to
    // steer the sysop's terminal.
    if (ch == 0) out_ += ' ';
    else if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) out_ += '?';
    else out_ += static_cast<char>(ch);
}

void Console::console_write_cells(const ConsoleCell* cells, int width, int height, int col, int row, bool block) {
    if (!active_ || !cells || width <= 0 || height <= 0) return;
    if (terminal_.resized()) {
        read_window_size();
        shadow_valid_ = false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (cells != picture_.data()) {
        picture_.assign(cells, cells + count);
        picture_width_ = width;
        picture_height_ = height;
    }
    picture_col_ = col;
    picture_row_ = row;
    picture_block_ = block;

    const int shown_columns = std::min(columns_, width);
    const int shown_rows = std::min(rows_, height);
    out_.clear();
    if (!shadow_valid_ || shown_columns != shown_columns_ || shown_rows != shown_rows_) {
        shown_columns_ = shown_columns;
        shown_rows_ = shown_rows;
        shadow_.assign(static_cast<size_t>(shown_columns) * static_cast<size_t>(shown_rows), ConsoleCell{});
        out_ += "\x1b[0m\x1b[2J";
        term_attr_ = -1;
        term_col_ = -1;
        term_row_ = -1;
        shadow_valid_ = true;
    }
    const size_t hide_at = out_.size();
    bool drew = false;
    for (int r = 0; r < shown_rows; ++r) {
        const ConsoleCell* source = cells + static_cast<size_t>(r) * static_cast<size_t>(width);
        ConsoleCell* seen = shadow_.data() + static_cast<size_t>(r) * static_cast<size_t>(shown_columns);
        for (int c = 0; c < shown_columns; ++c) {
            if (source[c] == seen[c]) continue;
            if (!drew) {
                out_.insert(hide_at, "\x1b[?25l");
                drew = true;
            }
            if (term_col_ != c || term_row_ != r) append_move(c, r);
            if (term_attr_ != source[c].attr) append_attribute(source[c].attr);
            append_glyph(source[c].ch);
            seen[c] = source[c];
            // At the window's last column the cursor does not move on.
            term_col_ = c + 1 < columns_ ? c + 1 : -1;
        }
    }
    const int cursor_col = std::max(0, std::min(col, shown_columns - 1));
    const int cursor_row = std::max(0, std::min(row, shown_rows - 1));
    if (term_col_ != cursor_col || term_row_ != cursor_row) append_move(cursor_col, cursor_row);
    const int shape = block ? 1 : 0;
    if (shape != cursor_shape_) {
        out_ += block ? "\x1b[2 q" : "\x1b[4 q";
        cursor_shape_ = shape;
    }
    if (drew) out_ += "\x1b[?25h";
    if (!out_.empty()) send(out_);
}

void Console::repaint() {
    shadow_valid_ = false;
    if (!picture_.empty())
        console_write_cells(picture_.data(), picture_width_, picture_height_, picture_col_, picture_row_, picture_block_);
}

void Console::console_set_title(const char* text) {
    if (!active_ || !text) return;
    out_.clear();
    if (!title_pushed_) {
        out_ += kTitlePush;
        title_pushed_ = true;
    }
    out_ += "\x1b]2;";
    for (int i = 0; i < kTitleMax && text[i]; ++i) {
        auto ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x20 || ch == 0x7F) continue;
        if (ch >= 0x80) {
            if (!utf8_) {
                if (ch < 0xA0) continue;
                out_ += static_cast<char>(ch);
                continue;
            }
            char bytes[3];
            int n = utf8_encode(kCp437Glyphs[ch], bytes);
            out_.append(bytes, static_cast<size_t>(n));
            continue;
        }
        out_ += static_cast<char>(ch);
    }
    out_ += '\x07';
    send(out_);
}

void Console::console_show_prior() {
    if (!active_) return;
    send("\x1b[0m\x1b[?1049l");
    shadow_valid_ = false;
}

void Console::console_show_own() {
    if (!active_) return;
    send("\x1b[?1049h");
    repaint();
}

int Console::console_run_command(const char* command) {
    bool was_foreground = false;
    if (active_) {
        send(kGiveBack);
        terminal_.restore_modes();
        was_foreground = terminal_.is_foreground();
    }
    int status = process_run_command(command, active_ ? terminal_.fd() : -1);
    if (active_) {
        if (was_foreground) terminal_.take_foreground();
        take_terminal();
        terminal_.discard_input();
        parser_.reset();
        repaint();
    }
    // Keys held when the command started may have been let go in it.
    parser_.clear_modifiers();
    return status;
}

int Console::read_keys(unsigned char* buffer, int size, ConsoleClick& click) {
    click = ConsoleClick{};
    if (!active_ || !buffer || size <= 0) return 0;
    if (terminal_.resized()) {
        read_window_size();
        repaint();
    }
    KeyBytes out{buffer, size, 0};
    // A held escape can add one byte to what the new bytes make, and no
    // byte makes more than one; so this many bytes always fit.
    unsigned char raw[256];
    const int room = std::min(static_cast<int>(sizeof raw), size - 2);
    ConsoleClick seen;
    if (room > 0) {
        long n = terminal_.read_some(raw, static_cast<size_t>(room));
        if (n > 0) {
            parser_.feed(raw, static_cast<int>(n), out, seen);
            held_since_ = tick_ms();
        }
    }
    if (parser_.holding() && tick_ms() - held_since_ >= static_cast<uint32_t>(kSequenceWaitMs)) parser_.flush(out);
    if (seen.clicked && mouse_ && seen.column < shown_columns_ && seen.row < shown_rows_) click = seen;
    return out.fill;
}
