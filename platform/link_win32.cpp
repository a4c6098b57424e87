// Handle-level calls of the caller link on Windows: a socket inherited from
// the board, a COM port, or the standard input and output pipes.
#include "platform/link_io.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "platform/win32_text.h"

namespace {

HANDLE as_handle(IoHandle handle) { return reinterpret_cast<HANDLE>(handle); }
SOCKET as_socket(IoHandle handle) { return static_cast<SOCKET>(handle); }

bool would_block() { return WSAGetLastError() == WSAEWOULDBLOCK; }

// Readiness of one socket: 1 ready (or failed), 0 not, -1 not a socket.
int socket_ready(IoHandle handle, bool write, int timeout_ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(as_socket(handle), &set);
    fd_set errors;
    FD_ZERO(&errors);
    FD_SET(as_socket(handle), &errors);
    timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    int result = select(0, write ? nullptr : &set, write ? &set : nullptr, &errors, &wait);
    if (result == SOCKET_ERROR) return -1;
    return result > 0 ? 1 : 0;
}

// Bytes in a pipe: count, or -1 when the writer has gone or it is no pipe.
long pipe_waiting(HANDLE pipe) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return -1;
    return static_cast<long>(available);
}

// Bytes waiting in a COM port's driver, or -1.
long port_waiting(HANDLE port) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status)) return -1;
    return static_cast<long>(status.cbInQue);
}

// A write to the pipe a board gave as standard output that never waits.  A
// pipe whose reader has stopped takes nothing, and a plain write to it
// would wait for ever; there is no asking a pipe how much room it has, so
// for the write itself it is made one that does not wait (its mode is the
// board's too, so it goes back at once).  Such a write takes what fits, or
// on some systems all or nothing, so a piece too big is tried again in
// smaller ones before the pipe counts as full.  kIoAgain when it is.
long pipe_write(HANDLE pipe, const void* data, size_t length) {
    DWORD state = 0;
    if (!GetNamedPipeHandleState(pipe, &state, nullptr, nullptr, nullptr, nullptr, 0)) state = PIPE_WAIT;
    const DWORD read_mode = state & PIPE_READMODE_MESSAGE;
    bool made_nowait = false;
    if (!(state & PIPE_NOWAIT)) {
        DWORD mode = read_mode | PIPE_NOWAIT;
        made_nowait = SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr) != 0;
    }
    // A pipe that can't be made so is written as before, waiting.
    DWORD room = 0;
    if (!GetNamedPipeInfo(pipe, nullptr, &room, nullptr, nullptr) || room == 0) room = 4096;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>({length, room, 65536}));
    long result = kIoAgain;
    for (; chunk > 0; chunk /= 2) {
        DWORD written = 0;
        if (!WriteFile(pipe, data, chunk, &written, nullptr)) {
            result = kIoFailed;
            break;
        }
        if (written > 0) {
            result = static_cast<long>(written);
            break;
        }
        if (!made_nowait && !(state & PIPE_NOWAIT)) break;
    }
    if (made_nowait) {
        DWORD mode = read_mode | PIPE_WAIT;
        SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    }
    return result;
}

// 1 ready, 0 not, -1 can't be tested; looks only.
int ready_now(IoHandle handle) {
    if (handle == kNoHandle) return -1;
    if (win32_is_socket(handle)) return socket_ready(handle, false, 0);
    HANDLE h = as_handle(handle);
    switch (GetFileType(h)) {
    case FILE_TYPE_PIPE: {
        DWORD available = 0;
        if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE ? 1 : -1;
        return available > 0 ? 1 : 0;
    }
    case FILE_TYPE_CHAR: {
        DWORD mode = 0;
        if (GetConsoleMode(h, &mode)) {
            // The handle's own signal, not a count of events: a console
            // whose input comes from a terminal device may fetch it only
            // once somebody waits.
            switch (WaitForSingleObject(h, 0)) {
            case WAIT_OBJECT_0: return 1;
            case WAIT_TIMEOUT: return 0;
            default: return -1;
            }
        }
        long waiting = port_waiting(h);
        return waiting < 0 ? -1 : (waiting > 0 ? 1 : 0);
    }
    case FILE_TYPE_DISK:
        return 1;
    default:
        return -1;
    }
}

} // namespace

IoHandle linkio_stdin() { return reinterpret_cast<IoHandle>(GetStdHandle(STD_INPUT_HANDLE)); }
IoHandle linkio_stdout() { return reinterpret_cast<IoHandle>(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool linkio_valid(IoHandle handle) {
    if (handle == kNoHandle || handle == 0) return false;
    if (win32_is_socket(handle)) return true;
    DWORD flags = 0;
    return GetHandleInformation(as_handle(handle), &flags) != 0;
}

bool linkio_is_terminal(IoHandle handle) {
    DWORD mode = 0;
    return handle != kNoHandle && GetConsoleMode(as_handle(handle), &mode) != 0;
}

bool linkio_is_socket(IoHandle handle) { return handle != kNoHandle && win32_is_socket(handle); }

// A port's name (COM1, \\.\COM10) names no file; one that does is none.
bool linkio_may_be_port(const char* path) {
    return path != nullptr && *path != '\0' && !path_is_dir(path) && !path_is_regular_file(path);
}

// A console as standard input is the sysop's (the local console's), never a
// caller's: it is not taken over as a link.
bool linkio_is_controlling_terminal(IoHandle) { return false; }
bool linkio_make_raw(IoHandle, TerminalModes&) { return false; }
void linkio_restore_modes(IoHandle, TerminalModes& saved) { saved.held = false; }

// Windows has no broken-pipe signal: a write to a pipe whose reader is gone
// fails with an error already.
void linkio_guard_broken_pipe() {}

IoHandle linkio_adopt_socket(IoHandle handle) {
    if (handle == kNoHandle || !win32_sockets_ready()) return handle;
    // The board's handle is made this process's own socket, with the same
    // connection: some socket providers let an inherited handle receive but
    // not send (or not even answer as a socket) until it is re-created from
    // its protocol information.
    WSAPROTOCOL_INFOW info{};
    if (WSADuplicateSocketW(as_socket(handle), GetCurrentProcessId(), &info) != 0) return handle;
    SOCKET own = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                            WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (own == INVALID_SOCKET) return handle;
    // Only this process's handle to the connection closes; the board keeps its own.
    closesocket(as_socket(handle));
    return static_cast<IoHandle>(own);
}

long linkio_recv(IoHandle handle, void* buffer, size_t size) {
    // A look first, so that the receive never waits (the socket's blocking
    // mode is shared with the board and stays as the board set it).
    int ready = socket_ready(handle, false, 0);
    if (ready < 0) return kIoFailed;
    if (ready == 0) return kIoAgain;
    int chunk = size > 65536 ? 65536 : static_cast<int>(size);
    int got = recv(as_socket(handle), static_cast<char*>(buffer), chunk, 0);
    if (got >= 0) return got;
    return would_block() ? kIoAgain : kIoFailed;
}

long linkio_send(IoHandle handle, const void* data, size_t length) {
    int ready = socket_ready(handle, true, 0);
    if (ready < 0) return kIoFailed;
    if (ready == 0) return kIoAgain;
    // A writable socket takes at least this much without waiting.
    int chunk = length > 4096 ? 4096 : static_cast<int>(length);
    int sent = send(as_socket(handle), static_cast<const char*>(data), chunk, 0);
    if (sent > 0) return sent;
    if (sent == 0) return kIoFailed;
    return would_block() ? kIoAgain : kIoFailed;
}

long linkio_read(IoHandle handle, void* buffer, size_t size) {
    if (win32_is_socket(handle)) return linkio_recv(handle, buffer, size);
    HANDLE h = as_handle(handle);
    DWORD want = size > 65536 ? 65536 : static_cast<DWORD>(size);
    if (GetFileType(h) == FILE_TYPE_PIPE) {
        // An anonymous pipe has no non-blocking mode: take only what is there.
        DWORD available = 0;
        if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : kIoFailed;
        if (available == 0) return kIoAgain;
        if (available < want) want = available;
    }
    DWORD got = 0;
    if (!ReadFile(h, buffer, want, &got, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF ? 0 : kIoFailed;
    return static_cast<long>(got);
}

long linkio_write(IoHandle handle, const void* data, size_t length) {
    if (win32_is_socket(handle)) return linkio_send(handle, data, length);
    HANDLE h = as_handle(handle);
    if (GetFileType(h) == FILE_TYPE_PIPE) return pipe_write(h, data, length);
    DWORD chunk = length > 4096 ? 4096 : static_cast<DWORD>(length);
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr)) return kIoFailed;
    return written > 0 ? static_cast<long>(written) : kIoAgain;
}

long linkio_serial_read(IoHandle handle, void* buffer, size_t size) {
    // The port's time-outs (set at open) make the read return at once.
    DWORD got = 0;
    DWORD want = size > 65536 ? 65536 : static_cast<DWORD>(size);
    if (!ReadFile(as_handle(handle), buffer, want, &got, nullptr)) return kIoFailed;
    return got > 0 ? static_cast<long>(got) : kIoAgain;
}

long linkio_serial_write(IoHandle handle, const void* data, size_t length) {
    DWORD written = 0;
    DWORD chunk = length > 4096 ? 4096 : static_cast<DWORD>(length);
    if (!WriteFile(as_handle(handle), data, chunk, &written, nullptr)) return kIoFailed;
    return written > 0 ? static_cast<long>(written) : kIoAgain;
}

int linkio_poll_readable(IoHandle handle, int timeout_ms) {
    if (timeout_ms < 0) timeout_ms = 0;
    if (win32_is_socket(handle)) return socket_ready(handle, false, timeout_ms);
    const uint32_t start = tick_ms();
    for (;;) {
        int ready = ready_now(handle);
        if (ready != 0) return ready;
        const uint32_t spent = tick_ms() - start;
        if (spent >= static_cast<uint32_t>(timeout_ms) || platform_stop_requested()) return 0;
        sleep_ms(static_cast<int>(std::min<uint32_t>(10, static_cast<uint32_t>(timeout_ms) - spent)));
    }
}

int linkio_poll_writable(IoHandle handle, int timeout_ms) {
    if (timeout_ms < 0) timeout_ms = 0;
    if (win32_is_socket(handle)) return socket_ready(handle, true, timeout_ms);
    if (handle == kNoHandle) return -1;
    // A pipe can't be asked for room (see pipe_write): a short pause, after
    // which another write may find some.  Files and ports take a write of a
    // few kilobytes at once.
    if (GetFileType(as_handle(handle)) == FILE_TYPE_PIPE) sleep_ms(std::min(timeout_ms, 10));
    return 1;
}

int linkio_wait_input(IoHandle a, IoHandle b, int timeout_ms) {
    if (timeout_ms < 0) timeout_ms = 0;
    const uint32_t start = tick_ms();
    // Sockets, pipes, ports and the console have no one wait in common:
    // they are looked at in turn, with short pauses between.
    for (;;) {
        for (IoHandle handle : {a, b}) {
            if (handle == kNoHandle) continue;
            if (ready_now(handle) != 0) return 1;
        }
        const uint32_t spent = tick_ms() - start;
        if (spent >= static_cast<uint32_t>(timeout_ms) || platform_stop_requested()) return 0;
        sleep_ms(static_cast<int>(std::min<uint32_t>(5, static_cast<uint32_t>(timeout_ms) - spent)));
    }
}

long linkio_bytes_waiting(IoHandle handle) {
    if (handle == kNoHandle) return -1;
    if (win32_is_socket(handle)) {
        int ready = socket_ready(handle, false, 0);
        if (ready < 0) return -1;
        if (ready == 0) return 0;
        u_long waiting = 0;
        if (ioctlsocket(as_socket(handle), FIONREAD, &waiting) != 0 || waiting == 0) return -1;
        return static_cast<long>(waiting);
    }
    HANDLE h = as_handle(handle);
    switch (GetFileType(h)) {
    case FILE_TYPE_PIPE:
        return pipe_waiting(h);
    case FILE_TYPE_DISK: {
        LARGE_INTEGER size{};
        LARGE_INTEGER here{};
        LARGE_INTEGER zero{};
        if (!GetFileSizeEx(h, &size) || !SetFilePointerEx(h, zero, &here, FILE_CURRENT)) return -1;
        const long long left = size.QuadPart - here.QuadPart;
        return left > 0 ? static_cast<long>(std::min<long long>(left, 1L << 30)) : -1;
    }
    default:
        return port_waiting(h);
    }
}

bool linkio_serial_device(int port, char* out, size_t size) {
    if (port < 1 || out == nullptr || size == 0) return false;
    int length = std::snprintf(out, size, "\\\\.\\COM%d", port);
    return length > 0 && static_cast<size_t>(length) < size;
}

IoHandle linkio_open_serial(const char* path, long bps) {
    if (path == nullptr || *path == '\0') return kNoHandle;
    // No sharing: no other program may use the port meanwhile.
    HANDLE port = CreateFileW(win32_wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE) return kNoHandle;
    SetupComm(port, 4096, 4096);
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (GetCommState(port, &settings)) {
        settings.fBinary = TRUE;
        settings.fParity = FALSE;
        settings.ByteSize = 8;
        settings.Parity = NOPARITY;
        settings.StopBits = ONESTOPBIT;
        settings.fOutxCtsFlow = FALSE;
        settings.fOutxDsrFlow = FALSE;
        settings.fDsrSensitivity = FALSE;
        settings.fOutX = FALSE;
        settings.fInX = FALSE;
        settings.fNull = FALSE;
        settings.fAbortOnError = FALSE;
        // The modem lines stay up, also when the port closes: the caller
        // goes back to the board.
        settings.fDtrControl = DTR_CONTROL_ENABLE;
        settings.fRtsControl = RTS_CONTROL_ENABLE;
        if (bps > 0) settings.BaudRate = static_cast<DWORD>(bps);
        SetCommState(port, &settings);
    }
    // Reads return at once with what the driver holds; a write gives up
    // after a while rather than hold the editor on a stalled line.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 200;
    SetCommTimeouts(port, &timeouts);
    return reinterpret_cast<IoHandle>(port);
}

int linkio_carrier(IoHandle handle) {
    DWORD lines = 0;
    if (GetCommModemStatus(as_handle(handle), &lines)) return (lines & MS_RLSD_ON) ? 1 : 0;
    // No modem lines to read: present while the device itself answers.
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(as_handle(handle), &errors, &status) && GetLastError() == ERROR_INVALID_HANDLE) return 0;
    return 1;
}

void linkio_close(IoHandle handle) {
    if (handle == kNoHandle) return;
    if (win32_is_socket(handle)) {
        closesocket(as_socket(handle));
        return;
    }
    CloseHandle(as_handle(handle));
}
