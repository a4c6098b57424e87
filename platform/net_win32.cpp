// Loopback TCP on Windows.
#include "platform/net.h"

#include <winsock2.h>
#include <windows.h>

#include "platform/win32_text.h"

namespace {

// Does loopback TCP through Winsock on blocking sockets, with select run ahead of accept, send and
// recv so that they start only once the socket is reported ready. An IoHandle carries the SOCKET
// value itself and is converted back at each call. A connection from net_accept outlives both
// shutdown calls and is released by net_close.
SOCKET as_socket(IoHandle handle) { return static_cast<SOCKET>(handle); }

} // namespace

IoHandle net_listen_local(int port, int& port_out) {
    // The range is checked before the cast to 16 bits, which would turn 65536 into 0, meaning any
    // free port.
    if (port < 0 || port > 65535 || !win32_sockets_ready()) return kNoHandle;
    // Not inherited: only the connection handed to an editor goes to it.
    SOCKET listener = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (listener == INVALID_SOCKET) return kNoHandle;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // The chain stops at its first failure, so one closesocket serves all three calls. getsockname
    // comes last because port 0 gets its real number only at bind.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(listener);
        return kNoHandle;
    }
    port_out = ntohs(address.sin_port);
    return static_cast<IoHandle>(listener);
}

IoHandle net_accept(IoHandle listener) {
    if (net_wait_readable(listener, 0) != 1) return kNoHandle;
    SOCKET connection = accept(as_socket(listener), nullptr, nullptr);
    if (connection == INVALID_SOCKET) return kNoHandle;
    // accept takes no inheritance flag, so it is cleared afterwards; a child holding a copy would
    // keep the connection open after net_close.
    SetHandleInformation(reinterpret_cast<HANDLE>(connection), HANDLE_FLAG_INHERIT, 0);
    return static_cast<IoHandle>(connection);
}

int net_wait_readable(IoHandle connection, int ms) {
    if (connection == kNoHandle) return 0;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(as_socket(connection), &set);
    if (ms < 0) ms = 0;
    // For example, 1500 ms becomes 1 second and 500000 microseconds.
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &wait) > 0 ? 1 : 0;
}

bool net_send_all(IoHandle connection, const void* data, size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    int stalls = 0;
    while (length > 0) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(as_socket(connection), &set);
        timeval wait{0, 100000};
        int ready = select(0, nullptr, &set, nullptr, &wait);
        if (ready == SOCKET_ERROR) return false;
        if (ready == 0) {
            // Fifty waits of 100 ms in a row, about five seconds, end the attempt; any progress
            // starts the count again.
            if (++stalls >= 50) return false;
            continue;
        }
        int chunk = length > 4096 ? 4096 : static_cast<int>(length);
        int n = send(as_socket(connection), bytes, chunk, 0);
        if (n <= 0) return false;
        // send may take less than it was offered, so the position follows n. 10000 bytes go as
        // 4096, 4096 and 1808 when each chunk is taken whole.
        bytes += n;
        length -= static_cast<size_t>(n);
        stalls = 0;
    }
    return true;
}

long net_receive(IoHandle connection, void* buffer, size_t size) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(as_socket(connection), &set);
    timeval wait{0, 0};
    int ready = select(0, &set, nullptr, nullptr, &wait);
    if (ready == SOCKET_ERROR) return -1;
    if (ready == 0) return 0;
    int chunk = size > 65536 ? 65536 : static_cast<int>(size);
    int n = recv(as_socket(connection), static_cast<char*>(buffer), chunk, 0);
    return n > 0 ? n : -1;
}

void net_close(IoHandle connection) {
    if (connection != kNoHandle) closesocket(as_socket(connection));
}

void net_shutdown_send(IoHandle connection) {
    if (connection != kNoHandle) shutdown(as_socket(connection), SD_SEND);
}

void net_hang_up(IoHandle connection) {
    if (connection != kNoHandle) shutdown(as_socket(connection), SD_BOTH);
}
