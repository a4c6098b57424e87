// POSIX implementation of the full-screen text display, on the controlling
// terminal as TerminalDevice opens it.
#include "platform/text_screen.h"

#include "platform/platform.h"

namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J\x1b[H";
// Colours off, cursor shown in the terminal's own shape, line wrap back on,
// main screen back.
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1049l";

} // namespace

bool TextScreen::open() {
    close();
    if (!terminal_.open()) return false;
    // A stop signal only sets the flag: the waits below return at once and
    // the program winds up through close(), which gives the terminal back.
    platform_catch_stop_signals();
    terminal_.set_raw();
    taken_ = true;
    utf8_ = locale_is_utf8();
    write(kEnter, sizeof kEnter - 1);
    return true;
}

void TextScreen::restore() {
    if (!taken_) return;
    taken_ = false;
    terminal_.write_all(kLeave, sizeof kLeave - 1);
    terminal_.restore_modes();
}

void TextScreen::close() {
    restore();
    terminal_.close();
}

void TextScreen::write(const char* data, size_t length) { terminal_.write_all(data, length); }

int TextScreen::read_byte(int timeout_ms) {
    if (!terminal_.is_open() || platform_stop_requested()) return -2;
    const uint32_t start = tick_ms();
    for (;;) {
        int left = -1;
        if (timeout_ms >= 0) {
            const uint32_t waited = tick_ms() - start;
            left = waited >= static_cast<uint32_t>(timeout_ms) ? 0 : timeout_ms - static_cast<int>(waited);
        }
        const int ready = terminal_.wait_input(left);
        if (ready < 0 || platform_stop_requested()) return -2;
        if (ready == 0) {
            if (left >= 0) return -1;
            continue;
        }
        unsigned char byte = 0;
        const long n = terminal_.read_some(&byte, 1);
        if (n == 1) return byte;
        if (n < 0) return -2;
        // Ready but nothing to take: the wait goes on for what is left.
        if (left == 0) return -1;
    }
}

void TextScreen::beep() { write("\a", 1); }

bool TextScreen::stop_requested() { return platform_stop_requested(); }
