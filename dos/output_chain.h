// The DOS build's output: everything it shows is a text stream.  The colour
// layer on top turns colour codes and screen operations into ANSI text (or
// Ctrl-C codes for a board that reads them) in stream mode, or acts on the
// local screen directly in local mode; below it exactly one device filter
// sends the stream on: straight into the local screen's cells (direct
// video), to the caller's port and standard output both, or to standard
// output alone.  Standard output is the local screen's ANSI driver.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class DosLocalScreen;
class Link;

// The 256 attributes colour codes map to, one per code byte.  The table
// sits in the program file behind its marker, so that a sysop's patch of
// the program file changes the colours.
const std::array<uint8_t, 256>& dos_colour_map();

enum class DosDevice { direct_video, port, none };

// The device filter and DOS standard output below the colour layer.
class DosOutputChain {
public:
    // What the chain does when the caller's carrier is found gone before a
    // byte is sent: it ends the run (the program's emergency exit, or a
    // test's recorder).  Nothing more is sent afterwards.
    using CarrierLost = void (*)(void* context);

    DosOutputChain(DosDevice device, DosLocalScreen& screen, Link* link) : device_(device), screen_(screen), link_(link) {}
    void on_carrier_lost(CarrierLost callback, void* context) {
        lost_ = callback;
        lost_context_ = context;
    }

    DosDevice device() const { return device_; }
    DosLocalScreen& screen() { return screen_; }
    void write(std::string_view bytes);
    // Sends what is queued for the caller.
    void flush();
    bool carrier_lost() const { return carrier_gone_; }
    // Bytes handed to the caller's link so far.
    uint64_t sent() const { return sent_; }

private:
    void direct_video(std::string_view bytes);
    bool check_carrier();

    DosDevice device_;
    DosLocalScreen& screen_;
    Link* link_;
    CarrierLost lost_ = nullptr;
    void* lost_context_ = nullptr;
    bool carrier_gone_ = false;
    bool writing_ = false; // the filters do not re-enter themselves
    uint64_t sent_ = 0;
};

// The colour layer: the stream's top, which tracks the cursor as the stream
// leaves it (1-based, 80 columns) and knows the screen operations.
class DosColourLayer {
public:
    static constexpr int kWidth = 80;

    // local: operations act on the local screen (with direct video);
    // stream: they become ANSI text.  pass_through: colour changes go out
    // as Ctrl-C and the code (a board that reads its own colour codes).
    DosColourLayer(DosOutputChain& chain, int rows, bool local, bool pass_through);

    // Writes the stream text: Ctrl-C and a code change the colour, Ctrl-L
    // clears the screen, Ctrl-B at column 1 centres the rest of the line up
    // to CR; CR, LF and BS move as they do on the screen; every other byte
    // is shown and moves the column on, wrapping past the line width.
    void write(std::string_view text);

    // 1-based; nothing is sent when the stream's cursor is known to be there.
    void move_to(int column, int row);
    void clear_screen();
    void clear_to_end_of_line();
    void cursor_left(int count);
    void set_colour(unsigned char code);
    // A PC attribute that no colour code stands for (marked text, shown
    // control bytes): sent as the colour change's ANSI sequence even with
    // pass-through, as a board's codes can't say it.  colour() becomes 0.
    void set_attribute(uint8_t attr);
    void reverse(bool on);
    // The rows first..last (1-based) of the local screen move one line; the
    // caller's screen is not touched (stream mode has no such operation).
    void scroll_window_up(int first, int last);
    void scroll_window_down(int first, int last);

    int column() const { return column_; }
    int row() const { return row_; }
    unsigned char colour() const { return colour_; }
    uint8_t attribute() const { return attribute_; }
    bool local() const { return local_; }
    bool pass_through() const { return pass_through_; }
    DosOutputChain& chain() { return chain_; }

private:
    void emit(std::string_view bytes) { chain_.write(bytes); }
    void send_colour_sequence();
    void advance(unsigned char b);
    void centre(const std::string& text);

    DosOutputChain& chain_;
    int rows_;
    bool local_;
    bool pass_through_;
    int column_ = 1;
    int row_ = 1;
    bool known_ = false; // the caller's cursor is where column_ and row_ say
    unsigned char colour_ = '0';
    uint8_t attribute_ = 0x07;
    bool after_ctrl_c_ = false;
    bool centring_ = false;
    std::string centred_;
};
