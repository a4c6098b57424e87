// Where the DOS build's COM port n is on this system: the environment
// variable SCRIVLET_COM<n> names a serial device or pseudo-terminal (a
// path), an inherited connected socket carrying raw bytes ("fd:<k>"), or
// one speaking telnet ("telnet:<k>").  Without it, COM1 to COM4 are the
// system's first four serial ports.
#pragma once

#include <string>
#include <string_view>

class Link;

struct ComPortPlace {
    enum class Kind { serial_port, device, socket };
    Kind kind = Kind::serial_port;
    int port = 0;       // serial_port: the port number (1 = the first)
    std::string path;   // device, and the system's device of a serial_port
    int handle = -1;    // socket
    bool telnet = false;
};

// The environment variable's name for COM port n.
std::string com_port_variable(int port);

// Reads the variable's value (null: not set) for COM port n; false when the
// value is set but names nothing usable (an empty path, a handle that is no
// number).
bool com_port_place(int port, const char* value, ComPortPlace& out);

// Whether the place can be a caller's port at all: a socket the board left
// open, or a path that may be a serial port or a pseudo-terminal.  A handle
// that is no open socket, a file, a pipe, a directory or nothing at the
// path: false, and the board's command line is wrong, not the port busy.
bool com_port_usable(const ComPortPlace& place);

// Opens the link there; 1 opened, 0 not.
int com_port_open(Link& link, const ComPortPlace& place);
