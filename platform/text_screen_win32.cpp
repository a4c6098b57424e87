// The full-screen text display on Windows: the console, driven through the
// same key_byte stream as on a terminal.
#include "platform/text_screen.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/console_win32.h"

namespace {

// The console and what the control handler needs to give it back; the
// handler runs on a thread of its own and can reach nothing else.
Win32Console g_console;
std::atomic<bool> g_active{false};
std::atomic<bool> g_stop{false};

constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1049l";
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J\x1b[H";

void restore_saved() {
    if (!g_active.exchange(false)) return;
    g_console.write(kLeave, sizeof kLeave - 1);
    g_console.restore_modes();
}

BOOL WINAPI on_control(DWORD kind) {
    g_stop = true;
    restore_saved();
    // Closing the window or logging off ends the process once this returns:
    // give the program a moment to remove what it was half-way through.
    if (kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT) Sleep(2000);
    return TRUE;
}

} // namespace

bool TextScreen::open() {
    close();
    if (!g_console.open()) return false;
    g_console.set_raw();
    SetConsoleCtrlHandler(on_control, TRUE);
    g_active = true;
    fd_ = reinterpret_cast<IoHandle>(g_console.input());
    utf8_ = false;
    g_console.write(kEnter, sizeof kEnter - 1);
    return true;
}

void TextScreen::restore() {
    if (fd_ == kNoHandle) return;
    restore_saved();
}

void TextScreen::close() {
    if (fd_ == kNoHandle) return;
    restore();
    SetConsoleCtrlHandler(on_control, FALSE);
    g_console.close();
    fd_ = kNoHandle;
}

void TextScreen::write(const char* data, size_t length) {
    if (fd_ != kNoHandle) g_console.write(data, length);
}

int TextScreen::read_byte(int timeout_ms) {
    if (fd_ == kNoHandle || g_stop) return -2;
    const DWORD start = GetTickCount();
    for (;;) {
        unsigned char key_byte = 0;
        long n = g_console.read(&key_byte, 1);
        if (n < 0) return -2;
        if (n == 1) return key_byte;
        if (g_stop) return -2;
        DWORD spent = GetTickCount() - start;
        if (timeout_ms >= 0 && spent >= static_cast<DWORD>(timeout_ms)) return -1;
        int wait = timeout_ms < 0 ? 100 : static_cast<int>(static_cast<DWORD>(timeout_ms) - spent);
        g_console.wait_input(wait > 100 ? 100 : wait);
    }
}

void TextScreen::beep() { MessageBeep(0xFFFFFFFF); }

bool TextScreen::stop_requested() { return g_stop; }

void TextScreen::end_by_pending_signal() {
    // As Windows ends a console program on Ctrl-C.
    if (g_stop) ExitProcess(STATUS_CONTROL_C_EXIT);
}
