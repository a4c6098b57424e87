// POSIX implementation of the full-screen text display.
#include "platform/text_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// What the signal handlers need to give the terminal back.  Signal handlers
// can reach nothing else, so this one record is the process's; it is set
// only while a TextScreen holds the terminal.
struct SavedTerminal {
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t stop_signal = 0;
    int fd = -1;
    termios modes{};
    struct sigaction old_actions[3]{};
};
SavedTerminal g_saved;

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Colours off, cursor shown in the terminal's own shape, line wrap back on,
// main screen back.
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1049l";
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J\x1b[H";

void write_all(int fd, const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

// Only async-signal-safe calls: write and tcsetattr.
void restore_saved() {
    if (!g_saved.active) return;
    g_saved.active = 0;
    write_all(g_saved.fd, kLeave, sizeof kLeave - 1);
    tcsetattr(g_saved.fd, TCSANOW, &g_saved.modes);
}

// The terminal goes back at once, whatever the program is doing; the
// program itself winds up at its next read or copy step, so that it can
// remove a half-made copy before it ends.
void on_signal(int signal_number) {
    int saved_errno = errno;
    restore_saved();
    if (g_saved.stop_signal == 0) g_saved.stop_signal = signal_number;
    errno = saved_errno;
}

bool locale_is_utf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        // The first one set decides, as in the C library.
        for (const char* p = value; *p; ++p) {
            if ((p[0] == 'U' || p[0] == 'u') && (p[1] == 'T' || p[1] == 't') && (p[2] == 'F' || p[2] == 'f')) {
                const char* digits = p[3] == '-' ? p + 4 : p + 3;
                if (digits[0] == '8') return true;
            }
        }
        return false;
    }
    return false;
}

} // namespace

bool TextScreen::open() {
    close();
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios modes{};
    if (tcgetattr(fd, &modes) != 0) {
        ::close(fd);
        return false;
    }
    g_saved.fd = fd;
    g_saved.modes = modes;
    termios raw = modes;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for a key returns at once and sees the stop.
    action.sa_flags = 0;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &g_saved.old_actions[i]);
    g_saved.active = 1;
    tcsetattr(fd, TCSANOW, &raw);
    fd_ = fd;
    utf8_ = locale_is_utf8();
    write_all(fd_, kEnter, sizeof kEnter - 1);
    return true;
}

void TextScreen::restore() {
    if (fd_ < 0 || !g_saved.active) return;
    restore_saved();
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_saved.old_actions[i], nullptr);
}

void TextScreen::close() {
    if (fd_ < 0) return;
    restore();
    ::close(fd_);
    fd_ = -1;
    g_saved.fd = -1;
}

void TextScreen::write(const char* data, size_t length) {
    if (fd_ >= 0) write_all(fd_, data, length);
}

int TextScreen::read_byte(int timeout_ms) {
    if (fd_ < 0 || g_saved.stop_signal != 0) return -2;
    pollfd wait{static_cast<int>(fd_), POLLIN, 0};
    for (;;) {
        int ready = poll(&wait, 1, timeout_ms);
        if (g_saved.stop_signal != 0) return -2;
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -2;
        if (ready == 0) return -1;
        unsigned char byte = 0;
        ssize_t n = ::read(fd_, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return -2;
    }
}

void TextScreen::beep() { write("\a", 1); }

bool TextScreen::stop_requested() { return g_saved.stop_signal != 0; }

void TextScreen::end_by_pending_signal() {
    int signal_number = g_saved.stop_signal;
    if (signal_number == 0) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    raise(signal_number);
}
