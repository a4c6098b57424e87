// The controlling terminal on POSIX systems.
#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix_io.h"

// Drives the controlling terminal through one descriptor. open() saves the modes as raw bytes, and
// set_raw(), restore_modes() and close() work from that copy. A SIGWINCH handler raises a
// process-wide count, which resized() compares with the last one this object saw. After set_raw()
// reads return at once, so wait_input() is where a caller pauses before read_some().
static_assert(sizeof(termios) <= 128, "saved terminal modes do not fit");
// Both structures are copied into fixed byte arrays in the header, so these limits must change
// together with the array sizes there.
static_assert(sizeof(struct sigaction) <= 256, "saved signal action does not fit");

namespace {

// Window size changes, counted by the signal handler; each terminal compares
// against the count it saw last.
volatile sig_atomic_t g_resize_count = 0;

void on_resize(int) { g_resize_count = g_resize_count + 1; }

} // namespace

bool TerminalDevice::open() {
    if (fd_ >= 0) return true;
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios modes{};
    // fd_ is set only after the modes are read, so a failure leaves the object closed.
    if (tcgetattr(fd, &modes) != 0) {
        ::close(fd);
        return false;
    }
    std::memcpy(saved_modes_, &modes, sizeof modes);
    modes_saved_ = true;
    fd_ = fd;

    struct sigaction current {};
    // If on_resize is already in place, it is not saved as the former action; only the object that
    // installed it puts the old one back.
    if (sigaction(SIGWINCH, nullptr, &current) == 0 && current.sa_handler != on_resize) {
        struct sigaction action {};
        action.sa_handler = on_resize;
        sigemptyset(&action.sa_mask);
        // Lets system calls that can be restarted, such as read, carry on after a resize instead
        // of failing with EINTR.
        action.sa_flags = SA_RESTART;
        if (sigaction(SIGWINCH, &action, nullptr) == 0) {
            std::memcpy(saved_action_, &current, sizeof current);
            handler_installed_ = true;
        }
    }
    // Resizes from before this open are not reported.
    resize_seen_ = static_cast<unsigned long>(g_resize_count);
    return true;
}

bool TerminalDevice::utf8() const { return locale_is_utf8(); }

void TerminalDevice::close() {
    if (fd_ < 0) return;
    // Must come before the descriptor is closed and modes_saved_ is cleared, as it needs both.
    restore_modes();
    if (handler_installed_) {
        struct sigaction previous {};
        std::memcpy(&previous, saved_action_, sizeof previous);
        sigaction(SIGWINCH, &previous, nullptr);
        handler_installed_ = false;
    }
    ::close(fd_);
    fd_ = -1;
    modes_saved_ = false;
}

bool TerminalDevice::set_raw() {
    if (fd_ < 0 || !modes_saved_) return false;
    termios modes{};
    // Starting from the saved modes, not the current ones, makes repeated calls give the same
    // result.
    std::memcpy(&modes, saved_modes_, sizeof modes);
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    // With both at 0, read returns 0 when nothing has been typed, which read_some() has to tell
    // from a hang-up.
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return tcsetattr(fd_, TCSANOW, &modes) == 0;
}

bool TerminalDevice::restore_modes() {
    if (fd_ < 0 || !modes_saved_) return false;
    termios modes;
    std::memcpy(&modes, saved_modes_, sizeof modes);
    return tcsetattr(fd_, TCSANOW, &modes) == 0;
}

bool TerminalDevice::window_size(int& columns, int& rows) {
    if (fd_ < 0) return false;
    winsize size{};
    // A size of zero counts as unknown, and the caller's variables stay untouched.
    if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

bool TerminalDevice::resized() {
    auto now = static_cast<unsigned long>(g_resize_count);
    if (now == resize_seen_) return false;
    // Changes between two calls merge: a count going from 3 to 5 gives a single true.
    resize_seen_ = now;
    return true;
}

bool TerminalDevice::write_all(const void* data, size_t length) {
    return fd_ >= 0 && posix_io::write_every_byte(static_cast<int>(fd_), data, length);
}

long TerminalDevice::read_some(void* buffer, size_t size) {
    if (fd_ < 0) return -1;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        if (n > 0) return static_cast<long>(n);
        if (n == 0) {
            // Nothing to read, or a terminal that was hung up: that one
            // reads as empty for ever, and only poll tells.
            pollfd entry{static_cast<int>(fd_), POLLIN, 0};
            if (poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL))) return -1;
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

void TerminalDevice::discard_input() {
    // Drops input only; output still on its way to the terminal is kept.
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

int TerminalDevice::wait_input(int ms) {
    // A negative ms is taken as 0, a check without waiting.
    if (fd_ < 0) return 0;
    // A descriptor that can't be waited on counts as ready: the read tells.
    return posix_io::wait_readable(static_cast<int>(fd_), ms < 0 ? 0 : ms) != 0 ? 1 : 0;
}

// A failed tcgetpgrp gives -1, which matches no group, so the answer is false.
bool TerminalDevice::is_foreground() { return fd_ >= 0 && tcgetpgrp(fd_) == getpgrp(); }

void TerminalDevice::take_foreground() {
    if (fd_ >= 0) posix_io::set_foreground(fd_, getpgrp());
}
