// Descriptor-level calls of the caller link on POSIX systems.
#include "platform/link_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A handle that does not fit a descriptor names none.
int fd_of(IoHandle handle) {
    return handle >= 0 && handle <= INT_MAX ? static_cast<int>(handle) : -1;
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void ignore_signal(int) {}

// Waits on up to two descriptors; revents of each ready one are returned
// through `events`.  Interrupted waits count as "nothing yet".
int poll_fds(pollfd* fds, int count, int timeout_ms) {
    if (timeout_ms < 0) timeout_ms = 0;
    int result = poll(fds, static_cast<nfds_t>(count), timeout_ms);
    if (result < 0 && errno == EINTR) return 0;
    return result;
}

int poll_one(int fd, short events, int timeout_ms) {
    if (fd < 0) return -1;
    pollfd entry{fd, events, 0};
    int result = poll_fds(&entry, 1, timeout_ms);
    if (result < 0) return -1;
    if (result == 0) return 0;
    if (entry.revents & POLLNVAL) return -1;
    return 1;
}

speed_t speed_for(long bps) {
    struct Rate {
        long bps;
        speed_t code;
    };
    static const Rate rates[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
        {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    };
    for (const Rate& rate : rates)
        if (rate.bps == bps) return rate.code;
    return B0;
}

} // namespace

IoHandle linkio_stdin() { return STDIN_FILENO; }
IoHandle linkio_stdout() { return STDOUT_FILENO; }

bool linkio_valid(IoHandle handle) {
    const int fd = fd_of(handle);
    return fd >= 0 && fcntl(fd, F_GETFD) != -1;
}

bool linkio_is_terminal(IoHandle handle) {
    const int fd = fd_of(handle);
    return fd >= 0 && isatty(fd) == 1;
}

bool linkio_is_socket(IoHandle handle) {
    const int fd = fd_of(handle);
    struct stat info {};
    return fd >= 0 && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

bool linkio_may_be_port(const char* path) {
    struct stat info {};
    return path != nullptr && stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

bool linkio_is_controlling_terminal(IoHandle handle) {
    // Only the controlling terminal of the process's own session names
    // that session (/dev/tty itself is a device of its own, not this one).
    const int fd = fd_of(handle);
    if (fd < 0 || isatty(fd) != 1) return false;
    const pid_t session = tcgetsid(fd);
    return session != -1 && session == getsid(0);
}

bool linkio_make_raw(IoHandle handle, TerminalModes& saved) {
    static_assert(sizeof(termios) <= sizeof saved.bytes);
    const int fd = fd_of(handle);
    termios modes {};
    if (fd < 0 || isatty(fd) != 1 || tcgetattr(fd, &modes) != 0) return false;
    std::memcpy(saved.bytes, &modes, sizeof modes);
    saved.held = true;
    cfmakeraw(&modes);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &modes) == 0;
}

void linkio_restore_modes(IoHandle handle, TerminalModes& saved) {
    const int fd = fd_of(handle);
    if (!saved.held || fd < 0) return;
    termios modes {};
    std::memcpy(&modes, saved.bytes, sizeof modes);
    tcsetattr(fd, TCSANOW, &modes);
    saved.held = false;
}

void linkio_guard_broken_pipe() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) != 0) return;
    // Someone else already decided what the signal does.
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
    struct sigaction quiet {};
    quiet.sa_handler = ignore_signal;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &quiet, nullptr);
}

IoHandle linkio_adopt_socket(IoHandle handle) { return handle; }

long linkio_recv(IoHandle handle, void* buffer, size_t size) {
    const int fd = fd_of(handle);
    for (;;) {
        ssize_t got = recv(fd, buffer, size, MSG_DONTWAIT);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;
        return would_block(errno) ? kIoAgain : kIoFailed;
    }
}

long linkio_send(IoHandle handle, const void* data, size_t length) {
    const int fd = fd_of(handle);
    for (;;) {
        ssize_t sent = send(fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) return static_cast<long>(sent);
        if (sent == 0) return kIoFailed;
        if (errno == EINTR) continue;
        return would_block(errno) ? kIoAgain : kIoFailed;
    }
}

long linkio_read(IoHandle handle, void* buffer, size_t size) {
    const int fd = fd_of(handle);
    for (;;) {
        ssize_t got = read(fd, buffer, size);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;
        return would_block(errno) ? kIoAgain : kIoFailed;
    }
}

long linkio_write(IoHandle handle, const void* data, size_t length) {
    const int fd = fd_of(handle);
    // Standard output comes from the board as it is, usually in blocking
    // mode, and its mode is shared with the board, so it is not changed here.
    // A blocking write to a reader that has stopped would never return;
    // instead the descriptor is asked first whether it takes anything now,
    // and a pipe is given no more than it takes in one piece.
    struct stat info {};
    bool known = fstat(fd, &info) == 0;
    if (known && S_ISSOCK(info.st_mode)) return linkio_send(fd, data, length);
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1 && (flags & O_NONBLOCK) == 0) {
        int ready = poll_one(fd, POLLOUT, 0);
        if (ready < 0) return kIoFailed;
        if (ready == 0) return kIoAgain;
        if (known && S_ISFIFO(info.st_mode)) length = std::min<size_t>(length, PIPE_BUF);
    }
    for (;;) {
        ssize_t written = write(fd, data, length);
        if (written > 0) return static_cast<long>(written);
        if (written == 0) return kIoFailed;
        if (errno == EINTR) continue;
        return would_block(errno) ? kIoAgain : kIoFailed;
    }
}

int linkio_poll_readable(IoHandle handle, int timeout_ms) { return poll_one(fd_of(handle), POLLIN, timeout_ms); }

int linkio_poll_writable(IoHandle handle, int timeout_ms) { return poll_one(fd_of(handle), POLLOUT, timeout_ms); }

int linkio_wait_input(IoHandle a, IoHandle b, int timeout_ms) {
    const int fd_a = fd_of(a);
    const int fd_b = fd_of(b);
    pollfd fds[2];
    int count = 0;
    if (fd_a >= 0) fds[count++] = pollfd{fd_a, POLLIN, 0};
    if (fd_b >= 0) fds[count++] = pollfd{fd_b, POLLIN, 0};
    if (count == 0) {
        if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
        return 0;
    }
    int result = poll_fds(fds, count, timeout_ms);
    return result != 0 ? 1 : 0; // readiness, hang-up and errors all wake the caller
}

long linkio_bytes_waiting(IoHandle handle) {
    const int fd = fd_of(handle);
    int ready = poll_one(fd, POLLIN, 0);
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) return -1;
    // Readable with nothing to read: the writer has gone or the file ended.
    if (waiting == 0) return -1;
    return waiting;
}

bool linkio_serial_device(int port, char* out, size_t size) {
    if (port < 1 || out == nullptr || size == 0) return false;
    int length = std::snprintf(out, size, "/dev/ttyS%d", port - 1);
    return length > 0 && static_cast<size_t>(length) < size;
}

IoHandle linkio_open_serial(const char* path, long bps) {
    if (path == nullptr || *path == '\0') return -1;
    // Non-blocking, so that neither the open nor any later transfer waits for
    // the modem; the descriptor is ours alone, so the flag troubles no one.
    int fd;
    do {
        fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;

    // A file or another device would take the caller's screen as data.
    if (isatty(fd) != 1) {
        close(fd);
        return -1;
    }
    ioctl(fd, TIOCEXCL); // no other program may open the port meanwhile
    termios mode{};
    if (tcgetattr(fd, &mode) == 0) {
        cfmakeraw(&mode);
        mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        // The modem lines are watched by the link itself (linkio_carrier);
        // the driver must not act on them.  Nor may closing the port lower
        // them: the caller stays connected to the board after the editor.
        mode.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        mode.c_cflag |= CS8 | CREAD | CLOCAL;
        mode.c_cc[VMIN] = 0;
        mode.c_cc[VTIME] = 0;
        if (bps > 0) {
            speed_t speed = speed_for(bps);
            if (speed != B0) {
                cfsetispeed(&mode, speed);
                cfsetospeed(&mode, speed);
            }
        }
        tcsetattr(fd, TCSANOW, &mode);
    }
    return fd;
}

int linkio_carrier(IoHandle handle) {
    const int fd = fd_of(handle);
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) == 0) return (lines & TIOCM_CD) ? 1 : 0;
    pollfd entry{fd, POLLIN, 0};
    if (poll_fds(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLNVAL))) return 0;
    return 1;
}

void linkio_close(IoHandle handle) {
    const int fd = fd_of(handle);
    if (fd >= 0) close(fd);
}

// A serial device is a descriptor like a pipe's here; the Windows build reads
// and writes its ports with their own time-outs.
long linkio_serial_read(IoHandle handle, void* buffer, size_t size) { return linkio_read(handle, buffer, size); }
long linkio_serial_write(IoHandle handle, const void* data, size_t length) { return linkio_write(handle, data, length); }
