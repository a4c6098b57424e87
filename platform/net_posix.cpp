// Loopback TCP on POSIX systems.
#include "platform/net.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/posix_io.h"

// Opens a listening TCP socket on the loopback address, takes connections from it one at a time
// and moves bytes over them. A caller listens once, then polls net_accept, which asks
// net_wait_readable first, and sends or receives on the descriptor it gets. The two shutdown calls
// leave that descriptor open, so net_close must still follow.
IoHandle net_listen_local(int port, int& port_out) {
    if (port < 0 || port > 65535) return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    // With port 0 the system picks the port at bind, so the address is read back to learn it.
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port_out = ntohs(address.sin_port);
    return fd;
}

IoHandle net_accept(IoHandle listener) {
    if (net_wait_readable(listener, 0) != 1) return kNoHandle;
    for (;;) {
        int fd = accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

int net_wait_readable(IoHandle connection, int ms) {
    // A negative ms would make the shared wait endless, so it becomes 0. An error or a stop asked
    // for also reads as 0.
    return posix_io::wait_readable(static_cast<int>(connection), ms < 0 ? 0 : ms) > 0 ? 1 : 0;
}

bool net_send_all(IoHandle connection, const void* data, size_t length) {
    const int fd = static_cast<int>(connection);
    return posix_io::put_every_byte(fd, data, length, [fd](const char* bytes, size_t count) {
        // A vanished peer gives EPIPE instead of raising SIGPIPE, and a full buffer gives EAGAIN
        // instead of blocking.
        return send(fd, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

long net_receive(IoHandle connection, void* buffer, size_t size) {
    for (;;) {
        ssize_t n = recv(static_cast<int>(connection), buffer, size, MSG_DONTWAIT);
        if (n > 0) return static_cast<long>(n);
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

void net_close(IoHandle connection) {
    if (connection >= 0) close(static_cast<int>(connection));
}

void net_shutdown_send(IoHandle connection) {
    if (connection >= 0) shutdown(static_cast<int>(connection), SHUT_WR);
}

void net_hang_up(IoHandle connection) {
    if (connection >= 0) shutdown(static_cast<int>(connection), SHUT_RDWR);
}
