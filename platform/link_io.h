// Descriptor-level calls behind the caller link (link/link.h).  The link's
// own rules (telnet filtering, 0xFF doubling, the output queue, when a link
// counts as lost) live in link/; this header only reaches the system.
//
// Unless a call says that it waits, it returns at once: nothing here may hold
// the editor while a caller's connection is slow or silent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/handle.h"

// Results of the transfer calls besides a byte count.
constexpr long kIoAgain = -2;  // nothing can move right now; try again later
constexpr long kIoFailed = -1; // the descriptor is broken or the peer is gone

// The process's standard input and output.
IoHandle linkio_stdin();
IoHandle linkio_stdout();

// True when `handle` names an open descriptor.
bool linkio_valid(IoHandle handle);
// True when `handle` is a terminal.
bool linkio_is_terminal(IoHandle handle);
// True when `handle` is an open socket.
bool linkio_is_socket(IoHandle handle);
// False when `path` can't name a serial port or a pseudo-terminal: nothing
// is there, or a file, a directory or a pipe is.  (Only opening it tells a
// port from another device.)
bool linkio_may_be_port(const char* path);
// True when `handle` is the process's controlling terminal (the one a
// local console would open).
bool linkio_is_controlling_terminal(IoHandle handle);

// A terminal's modes, kept to be given back.
struct TerminalModes {
    bool held = false;
    alignas(8) unsigned char bytes[256] = {};
};
// Sets a terminal that a caller is on to pass bytes through unchanged both
// ways: no echo, no line editing, no keys turned into signals, no output
// processing.  Its modes are kept in `saved` first.  False when it is no
// terminal, its modes can't be read or set, or the system's terminals are
// never a caller's (a Windows console).
bool linkio_make_raw(IoHandle handle, TerminalModes& saved);
// Gives the terminal back the modes kept by linkio_make_raw, once.
void linkio_restore_modes(IoHandle handle, TerminalModes& saved);

// A write to a pipe whose reader went away must fail with an error rather
// than end the process.  Installs a do-nothing handler for the broken-pipe
// signal when none is set (a handler, unlike ignoring the signal, is reset for
// programs the editor starts later).
void linkio_guard_broken_pipe();

// Makes a socket handle the board left open for this process its own, for
// the transfers below, and returns the handle to use from then on: the same
// one where the system needs nothing more, else a new handle on the same
// connection (the board's own handle stays open in the board).
IoHandle linkio_adopt_socket(IoHandle handle);

// Socket transfers.  recv: count, 0 when the peer closed the connection,
// kIoAgain, kIoFailed.  send: count above 0, kIoAgain, kIoFailed (never raises
// the broken-pipe signal).
long linkio_recv(IoHandle handle, void* buffer, size_t size);
long linkio_send(IoHandle handle, const void* data, size_t length);

// Transfers on pipes and files.  read: count, 0 at the end of the input,
// kIoAgain, kIoFailed.  write: count, kIoAgain, kIoFailed.
long linkio_read(IoHandle handle, void* buffer, size_t size);
long linkio_write(IoHandle handle, const void* data, size_t length);
// The same on a serial device opened by linkio_open_serial.
long linkio_serial_read(IoHandle handle, void* buffer, size_t size);
long linkio_serial_write(IoHandle handle, const void* data, size_t length);

// Waits at most timeout_ms (0: only looks) until `handle` can be read (data, end
// of input, or a pending error all count).  1 ready, 0 not ready, -1 the
// descriptor can't be tested.
int linkio_poll_readable(IoHandle handle, int timeout_ms);
// The same for writing.
int linkio_poll_writable(IoHandle handle, int timeout_ms);
// Waits at most timeout_ms until either descriptor can be read; a descriptor
// of -1 is left out, and with both left out the call simply pauses.  1 input
// may be waiting (or a descriptor failed), 0 time up.
int linkio_wait_input(IoHandle a, IoHandle b, int timeout_ms);

// Number of bytes that can be read from a pipe, socket or file without
// waiting, without taking them.  -1 when that can't be learned or when the
// input has ended (the writer closed its end, the file is read to the end).
long linkio_bytes_waiting(IoHandle handle);

// Device name of serial port number `port` (1 is the first port) into
// `out`; false when the number is out of range or the name does not fit.
bool linkio_serial_device(int port, char* out, size_t size);
// Opens an existing serial device (a terminal device: a serial port or a
// pseudo-terminal) for exclusive reading and writing and sets it to raw 8
// data bits, no parity, 1 stop bit, no flow control, reads that
// return at once, and a close that leaves the modem lines as they are (the
// caller goes back to the board).  bps above 0 sets that speed when the
// system knows it; otherwise the device keeps its speed.  Errors after the
// device opened are ignored.  Returns the descriptor, or -1 when the device
// can't be opened or is no terminal device.
IoHandle linkio_open_serial(const char* path, long bps);
// Carrier of a serial device: 1 present, 0 gone.  When the modem lines can't
// be read (a pseudo-terminal standing in for a port, a device without them),
// the carrier counts as present unless the device reports a hang-up, which is
// how a pseudo-terminal tells that its other side was closed.
int linkio_carrier(IoHandle handle);

void linkio_close(IoHandle handle);
