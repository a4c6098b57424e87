// Telnet handling of the caller link.  A board that talks telnet to its
// callers hands the editor the connection as it is, so option negotiation and
// escaped 0xFF bytes reach us mixed with the caller's keys; the filter keeps
// only the keys.  The editor never negotiates anything itself.
#pragma once

#include <cstddef>

constexpr unsigned char kTelnetIac = 0xFF;

class TelnetFilter {
public:
    enum class State { Data, Command, Option, Sub, SubIac };

    // Removes telnet commands from `length` received bytes in place, in one
    // pass, and returns how many bytes were kept.  The position inside a
    // command survives from one call to the next, so a command split across
    // two reads is removed just the same.  `telnet` is set when a command
    // byte is seen (the peer evidently speaks telnet).
    //
    // A NUL directly after a CR kept in the same call is dropped (telnet sends
    // a bare CR as CR NUL); one that starts a call is kept, because whoever
    // reads the link folds line ends across reads anyway.
    size_t filter(unsigned char* data, size_t length, bool& telnet);

    State state() const { return state_; }
    void reset() { state_ = State::Data; }

private:
    State state_ = State::Data;
};

// Length of the piece of `data` that may go out in one send: everything, or
// when 0xFF must be doubled (`telnet`), everything up to and including the
// first 0xFF, after which the writer sends the extra 0xFF itself.
size_t telnet_chunk_length(const unsigned char* data, size_t length, bool telnet);
