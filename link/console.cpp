#include "link/console.h"

#include <algorithm>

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

} // namespace

int Console::console_open() {
    if (active_) return 1;
    if (!terminal_.open()) return 0;
    renderer_.set_utf8(terminal_.utf8());
    parser_.set_utf8(renderer_.utf8());
    parser_.set_mouse(mouse_);
    parser_.reset();
    parser_.clear_modifiers();
    active_ = true;
    restored_ = false;
    input_failed_ = false;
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
    renderer_.invalidate();
    renderer_.forget_cursor_shape();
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
    renderer_.invalidate();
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

void Console::note_resize() {
    if (!active_ || !terminal_.resized()) return;
    read_window_size();
    renderer_.invalidate();
}

void Console::console_window_size(int& columns, int& rows) {
    note_resize();
    columns = columns_;
    rows = rows_;
}

void Console::console_write_cells(const ConsoleCell* cells, int width, int height, int col, int row, bool block) {
    if (!active_ || !cells || width <= 0 || height <= 0) return;
    note_resize();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (cells != picture_.data()) {
        picture_.assign(cells, cells + count);
        picture_width_ = width;
        picture_height_ = height;
    }
    picture_col_ = col;
    picture_row_ = row;
    picture_block_ = block;

    out_.clear();
    if (renderer_.render(cells, width, height, col, row, block, columns_, rows_, out_) > 0) send(out_);
}

void Console::repaint() {
    renderer_.invalidate();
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
        if (ch >= 0x80 && ch < 0xA0 && !renderer_.utf8()) continue;
        renderer_.append_glyph(ch, out_);
    }
    out_ += '\x07';
    send(out_);
}

void Console::console_show_prior() {
    if (!active_) return;
    send("\x1b[0m\x1b[?1049l");
    renderer_.invalidate();
}

void Console::console_show_own() {
    if (!active_) return;
    send("\x1b[?1049h");
    repaint();
}

int Console::console_run_command(const char* command) { return console_run_command(command, nullptr); }

int Console::console_run_command(const char* command, const char* banner) {
    bool was_foreground = false;
    if (active_) {
        send(kGiveBack);
        if (banner) send(banner);
        terminal_.restore_modes();
        was_foreground = terminal_.is_foreground();
    }
    int status = process_run_command(command, active_ ? terminal_.fd() : kNoHandle);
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
    if (!active_ || input_failed_ || !buffer || size <= 0) return 0;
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
        if (n < 0) input_failed_ = true;
        if (n > 0) {
            parser_.feed(raw, static_cast<int>(n), out, seen);
            held_since_ = tick_ms();
        }
    }
    if (parser_.holding() && tick_ms() - held_since_ >= static_cast<uint32_t>(kSequenceWaitMs)) parser_.flush(out);
    // A character the editor has no byte for is refused as a caller's is:
    // with a beep, on the terminal it was typed at.
    if (parser_.take_refused() > 0) send("\a");
    if (seen.clicked && mouse_ && seen.column < renderer_.shown_columns() && seen.row < renderer_.shown_rows())
        click = seen;
    return out.fill;
}
