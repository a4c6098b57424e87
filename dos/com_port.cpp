/*
 * Turns a COM port number and its variable's value into a ComPortPlace, which can then be checked
 * and opened. com_port_place has to succeed first, since the other two steps choose by the kind it
 * stored and use the path, port or handle that goes with it.
 */
#include "dos/com_port.h"

#include <charconv>

#include "link/link.h"
#include "platform/link_io.h"

namespace {

bool parse_handle(std::string_view text, int& handle) {
    if (text.empty()) return false;
    int value = -1;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number of at least 0 that fits an int: "5" passes, while "5x",
    // "-1" and an overflowing number fail and leave `handle` as it was.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0) return false;
    handle = value;
    return true;
}

} // namespace

std::string com_port_variable(int port) { return "SCRIVLET_COM" + std::to_string(port); }

bool com_port_place(int port, const char* value, ComPortPlace& out) {
    // Clears what an earlier call left; after a failure `out` may still be partly filled.
    out = ComPortPlace{};
    out.port = port;
    if (value == nullptr) {
        char device[64];
        if (port < 1 || !linkio_serial_device(port, device, sizeof device)) return false;
        out.path = device;
        return true;
    }
    const std::string_view text(value);
    // Prefixes match in lower case only, so "FD:5" is taken as a device path.
    if (text.substr(0, 3) == "fd:") {
        out.kind = ComPortPlace::Kind::socket;
        return parse_handle(text.substr(3), out.handle);
    }
    if (text.substr(0, 7) == "telnet:") {
        out.kind = ComPortPlace::Kind::socket;
        out.telnet = true;
        return parse_handle(text.substr(7), out.handle);
    }
    out.kind = ComPortPlace::Kind::device;
    out.path = text;
    return !text.empty();
}

bool com_port_usable(const ComPortPlace& place) {
    if (place.kind == ComPortPlace::Kind::socket) return linkio_is_socket(place.handle);
    return linkio_may_be_port(place.path.c_str());
}

int com_port_open(Link& link, const ComPortPlace& place) {
    switch (place.kind) {
    // Opens by number; the path stored for this kind serves com_port_usable.
    case ComPortPlace::Kind::serial_port: return link.open_serial(place.port, 0);
    case ComPortPlace::Kind::device: return link.open_serial_path(place.path.c_str(), 0);
    case ComPortPlace::Kind::socket: return link.open_socket(place.handle, place.telnet);
    }
    return 0;
}
