// What a board settles with a caller's telnet client before it starts the
// editor.  The editor stands behind a board and only filters telnet
// commands out, so every question a client asks must have been answered by
// the time the editor gets the connection: some clients (C-Kermit among
// them) wait for their answers before they show anything.
//
// The board offers to echo, to go without go-aheads and to send 8-bit
// bytes, and asks the client for the same, for its window size (NAWS) and
// its terminal type.  Everything else either side asks for is refused.
// Each option runs the loop-free negotiation of RFC 1143 (the "Q method"):
// a request is answered once, an answer is never answered, and a client
// that changes its mind gets the answer the method gives.  The board asks
// only at the opening and only to turn options on, so of the method's
// states only "no", "yes" and "want yes" with an empty queue ever arise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace telnet_byte {
constexpr unsigned char kSubEnd = 240;   // SE
constexpr unsigned char kSubBegin = 250; // SB
constexpr unsigned char kWill = 251;
constexpr unsigned char kWont = 252;
constexpr unsigned char kDo = 253;
constexpr unsigned char kDont = 254;
constexpr unsigned char kIac = 255;
} // namespace telnet_byte

namespace telnet_option {
constexpr unsigned char kBinary = 0;
constexpr unsigned char kEcho = 1;
constexpr unsigned char kSuppressGoAhead = 3;
constexpr unsigned char kTerminalType = 24;
constexpr unsigned char kWindowSize = 31; // NAWS
} // namespace telnet_option

class CallerNegotiation {
public:
    // One side of one option, as RFC 1143 keeps it: off, on, or waiting for
    // the answer to the board's request to turn it on.
    enum class Q : uint8_t { no, yes, want_yes };
    // Where the reader stands in the byte stream.
    enum class Read : uint8_t { data, command, option, sub_option, sub, sub_iac };

    // The board's opening offers and requests, to be sent first.
    std::string opening();
    // Takes bytes the client sent; the answers to send back are appended to
    // `replies`.  Data bytes among them are dropped (the editor has not
    // started yet).
    void receive(const unsigned char* data, size_t length, std::string& replies);

    // Every request of either side is answered, and what the client agreed
    // to tell (its window size, its terminal type) it has told.
    bool settled() const;

    // The window size the client told (0 for a side it left unknown or
    // never told).
    int width() const { return width_; }
    int height() const { return height_; }
    // The terminal type the client told, letters, digits and "-_.+/" only,
    // at most kMostTerminalType characters; empty when none.
    const std::string& terminal_type() const { return terminal_type_; }
    static constexpr size_t kMostTerminalType = 40;

    // The state of the board's side (WILL) and the client's side (DO).
    Q board_side(unsigned char option) const { return us_[option]; }
    Q client_side(unsigned char option) const { return him_[option]; }
    Read reading() const { return read_; }

private:
    void negotiate(unsigned char verb, unsigned char option, std::string& replies);
    void ask(std::array<Q, 256>& side, unsigned char verb, unsigned char option, std::string& replies);
    void subnegotiation();
    void client_turned_on(unsigned char option, std::string& replies);

    std::array<Q, 256> us_{};  // the board's side of each option
    std::array<Q, 256> him_{}; // the client's side
    Read read_ = Read::data;
    unsigned char verb_ = 0;
    unsigned char sub_option_ = 0;
    std::string sub_;       // the subnegotiation being read
    bool sub_overlong_ = false;
    bool window_told_ = false;
    bool type_asked_ = false;
    bool type_told_ = false;
    int width_ = 0;
    int height_ = 0;
    std::string terminal_type_;
};
