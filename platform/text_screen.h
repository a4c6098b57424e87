// The process's own terminal as a full-screen text display: raw keys, the
// alternate screen, and a restore that runs on every way out, including the
// termination signals.
#pragma once

#include <cstddef>

#include "platform/terminal.h"

class TextScreen {
public:
    TextScreen() = default;
    TextScreen(const TextScreen&) = delete;
    TextScreen& operator=(const TextScreen&) = delete;
    ~TextScreen() { close(); }

    // Takes the controlling terminal: raw input, no echo, the alternate
    // screen, no line wrap.  False when the process has no terminal.
    bool open();
    // Gives the terminal back as it was found (modes, cursor, main screen);
    // later writes still reach it.  Safe to call more than once.
    void restore();
    // Restores and lets the terminal go.
    void close();

    bool is_open() const { return terminal_.is_open(); }
    // The terminal takes UTF-8 (see TerminalDevice::utf8).
    bool utf8() const { return utf8_; }

    void write(const char* data, size_t length);
    // One byte of input: waits up to timeout_ms (negative: for ever).
    // -1 when nothing came in time, -2 when the terminal is gone or a stop
    // was asked for.
    int read_byte(int timeout_ms);
    void beep();

    // A termination, hang-up or interrupt signal came while the screen was
    // open (the platform's one stop flag): every wait of the screen ends at
    // once, and the program is to wind up (removing what it was half-way
    // through), close the screen and then call
    // platform_end_by_stop_signal().
    static bool stop_requested();

private:
    TerminalDevice terminal_;
    bool taken_ = false;
    bool utf8_ = false;
};
