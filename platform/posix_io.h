// Shared by the POSIX sources of this directory only: the loop that writes
// every byte, and the handling of the stop signals.  Nothing outside
// platform/ includes it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "platform/platform.h"

namespace posix_io {

// A descriptor that takes nothing is waited on in steps of this long, for at
// most this many steps in a row (five seconds in all) or until a stop is
// asked for.
constexpr int kStallWaitMs = 50;
constexpr int kMostStalls = 100;

// Hands the bytes to put(bytes, count), which returns what write() would,
// until every byte is out.  An interrupted call is repeated; a descriptor
// that would block is waited on as above.  Only async-signal-safe calls, so
// that a signal handler may give a terminal back through it.
template <typename Put>
bool put_every_byte(int fd, const void* data, size_t length, Put put) {
    const auto* bytes = static_cast<const char*>(data);
    int stalls = 0;
    while (length > 0) {
        const ssize_t n = put(bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<size_t>(n);
            stalls = 0;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++stalls < kMostStalls &&
            !platform_stop_requested()) {
            pollfd entry{fd, POLLOUT, 0};
            poll(&entry, 1, kStallWaitMs);
            continue;
        }
        return false;
    }
    return true;
}

// write() until every byte is out, as above.
bool write_every_byte(int fd, const void* data, size_t length);

// The signals that ask for a stop: termination, hang-up and interrupt.
constexpr int kStopSignals[3] = {SIGTERM, SIGHUP, SIGINT};
using SavedStopActions = struct sigaction[3];

// Points the stop signals at the handler that sets the stop flag (no
// SA_RESTART, so that a blocked wait returns at once and sees it); the
// actions found are kept in `saved` when it is given.
void catch_stop_signals(SavedStopActions* saved);
// Puts back the actions kept by catch_stop_signals.
void release_stop_signals(const SavedStopActions& saved);

// Makes `group` the foreground process group of the terminal `fd`.  A
// process of a background group that sets the foreground is stopped by
// SIGTTOU unless it holds the signal back for the call, which this does.
// Only async-signal-safe calls, so that a child may call it before exec.
void set_foreground(int fd, pid_t group);

// Waits at most ms (negative: without end) for `fd` to have input, in steps
// of at most a second, so that a stop asked for just before a step began
// still ends the wait within a second.  1 input (or hang-up) is there, 0 time
// up or a stop was asked for, -1 the descriptor can't be waited on.
int wait_readable(int fd, int ms);

} // namespace posix_io
