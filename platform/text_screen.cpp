// The full-screen text display on every system: it stands on the terminal
// device and the platform's stop flag alone, so it makes no call of its own.
#include "platform/text_screen.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J\x1b[H";
// Colours off, cursor shown in the terminal's own shape, line wrap back on,
// main screen back.
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1049l";

// No wait for a key lasts longer than this at a time, so that a stop is seen
// within it whatever the system's waits do.
constexpr int kLongestStepMs = 1000;

void restore_hook(void* screen) { static_cast<TextScreen*>(screen)->restore(); }

} // namespace

bool TextScreen::open() {
    close();
    if (!terminal_.open()) return false;
    // A stop only sets the flag: the waits below return and the program
    // winds up through close(), which gives the terminal back.  Every other
    // way out (the out-of-memory exit, a closed window) runs the hook.
    platform_catch_stop_signals();
    terminal_.set_raw();
    taken_ = true;
    platform_set_restore(restore_hook, this);
    utf8_ = terminal_.utf8();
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
    if (!terminal_.is_open()) return;
    restore();
    platform_set_restore(nullptr, nullptr);
    terminal_.close();
}

void TextScreen::write(const char* data, size_t length) { terminal_.write_all(data, length); }

int TextScreen::read_byte(int timeout_ms) {
    const uint32_t start = tick_ms();
    for (;;) {
        if (!terminal_.is_open() || platform_stop_requested()) return -2;
        unsigned char byte = 0;
        const long n = terminal_.read_some(&byte, 1);
        if (n == 1) return byte;
        if (n < 0) return -2;
        int step = kLongestStepMs;
        if (timeout_ms >= 0) {
            const uint32_t waited = tick_ms() - start;
            if (waited >= static_cast<uint32_t>(timeout_ms)) return -1;
            step = std::min(step, timeout_ms - static_cast<int>(waited));
        }
        terminal_.wait_input(step);
    }
}

void TextScreen::beep() { write("\a", 1); }

bool TextScreen::stop_requested() { return platform_stop_requested(); }
