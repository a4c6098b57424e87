// POSIX implementation of the local keyboard.
#include "platform/keyboard.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

// One byte from the descriptor; when it is a terminal, read in raw mode so
// that a single key press is enough, and put the modes back afterwards.
int read_one(int fd) {
    termios saved{};
    bool is_terminal = tcgetattr(fd, &saved) == 0;
    if (is_terminal) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
    }
    unsigned char byte = 0;
    ssize_t n;
    do {
        n = read(fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (is_terminal) tcsetattr(fd, TCSANOW, &saved);
    return n == 1 ? byte : -1;
}

} // namespace

int local_keyboard_read() {
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return read_one(STDIN_FILENO);
    int key = read_one(tty);
    close(tty);
    return key;
}
