/*
 * Strips telnet commands from received bytes and finds where outgoing bytes must be cut so that a
 * 0xFF can be doubled. The filter is a state machine whose position lives in state_ between calls,
 * while the count of kept bytes and the memory of a CR start afresh in each call. The chunk helper
 * keeps no state.
 */
#include "link/telnet.h"

#include <cstring>

namespace {

constexpr unsigned char kSubBegin = 0xFA; // SB
constexpr unsigned char kSubEnd = 0xF0;   // SE
constexpr unsigned char kWill = 0xFB;     // WILL, WONT, DO, DONT are 0xFB..0xFE
constexpr unsigned char kDont = 0xFE;
constexpr unsigned char kCr = 0x0D;

} // namespace

size_t TelnetFilter::filter(unsigned char* data, size_t length, bool& telnet) {
    if (data == nullptr) return 0;
    // kept never passes i, so storing at data[kept] cannot overwrite a byte still to be read.
    size_t kept = 0;
    bool after_cr = false; // the byte just before was a CR that was kept
    for (size_t i = 0; i < length; ++i) {
        unsigned char byte = data[i];
        bool was_after_cr = after_cr;
        after_cr = false;
        switch (state_) {
        case State::Data:
            if (byte == kTelnetIac) {
                telnet = true;
                state_ = State::Command;
            } else if (byte == 0 && was_after_cr) {
                // the NUL of a telnet CR NUL pair
            } else {
                data[kept++] = byte;
                after_cr = byte == kCr;
            }
            break;
        case State::Command:
            // FF FF is an escaped data byte: one 0xFF is kept.
            if (byte == kTelnetIac) {
                data[kept++] = byte;
                state_ = State::Data;
            } else if (byte >= kWill && byte <= kDont) {
                state_ = State::Option;
            } else if (byte == kSubBegin) {
                state_ = State::Sub;
            } else {
                state_ = State::Data;
            }
            break;
        case State::Option:
            state_ = State::Data;
            break;
        case State::Sub:
            if (byte == kTelnetIac) state_ = State::SubIac;
            break;
        case State::SubIac:
            // Only IAC SE ends the block; after any other byte the filter is back inside it.
            state_ = byte == kSubEnd ? State::Data : State::Sub;
            break;
        }
    }
    return kept;
}

size_t telnet_chunk_length(const unsigned char* data, size_t length, bool telnet) {
    if (!telnet || data == nullptr) return length;
    const void* iac = std::memchr(data, kTelnetIac, length);
    if (iac == nullptr) return length;
    // The + 1 takes in the 0xFF itself: 41 FF 42 gives 2.
    return static_cast<size_t>(static_cast<const unsigned char*>(iac) - data) + 1;
}
