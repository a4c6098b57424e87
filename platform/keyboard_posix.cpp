// POSIX implementation of the local keyboard.
#include "platform/keyboard.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_io.h"

namespace {

// One byte from the descriptor.  A terminal is read a key at a time without
// echo; the signal keys keep their meaning, so Ctrl-C still interrupts the
// question.  Whatever ends the wait (a key, the end of the input, a
// termination, hang-up or interrupt signal), the terminal's modes and the
// signals' actions are put back before this returns; after a signal the stop
// flag is set and the result is -1.
int read_one(int fd) {
    posix_io::SavedStopActions previous{};
    posix_io::catch_stop_signals(&previous);
    termios saved{};
    const bool is_terminal = tcgetattr(fd, &saved) == 0;
    if (is_terminal) {
        termios keys = saved;
        keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        keys.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &keys);
    }
    int key = -1;
    while (!platform_stop_requested()) {
        const int ready = posix_io::wait_readable(fd, -1);
        if (ready == 0) continue; // the flag decides
        if (ready < 0) break;
        unsigned char byte = 0;
        const ssize_t n = read(fd, &byte, 1);
        if (n == 1) {
            key = byte;
            break;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
    }
    if (is_terminal) tcsetattr(fd, TCSANOW, &saved);
    posix_io::release_stop_signals(previous);
    return key;
}

} // namespace

int local_keyboard_read() {
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return read_one(STDIN_FILENO);
    int key = read_one(tty);
    close(tty);
    return key;
}
