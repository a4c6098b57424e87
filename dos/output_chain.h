// The DOS build's output: everything it shows is a text stream.  The colour
// layer on top turns colour codes and screen operations into ANSI text (or
// Ctrl-C codes for a board that reads them) in stream mode, or acts on the
// local screen directly in local mode; below it exactly one device filter
// sends the stream on: straight into the local screen's cells (direct
// video), to the caller's port and standard output both, or to standard
// output alone.  Standard output is the local screen's ANSI driver.
#pragma once

#include <array>
#include <cstddef>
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

    // 1-based.  Where the stream's cursor is known to stand, the cheapest
    // way there from it: nothing, CR LF to the next row's start, a move
    // along its row or column (ESC "[" n C, D, A or B); else ESC "[" row ";"
    // column "H".
    void move_to(int column, int row);
    // The bytes move_to would send from here (none in local mode).
    int move_cost(int column, int row) const;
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
    // The editing sequences of terminals that take them (the ANSIEXT
    // setting), at the cursor, blanks coming free in the current colours:
    // count blanks pushed in (the row's end falls off), count characters
    // taken out (the rest of the row moves left), count characters blanked
    // (ESC "[" n "@", "P", "X"; the cursor stays); count lines pushed in at
    // the cursor's row or taken out (ESC "[" n "L", "M"; terminals differ
    // in where the cursor goes, so the next move is sent in full).
    void insert_chars(int count);
    void delete_chars(int count);
    void erase_chars(int count);
    void insert_lines(int count);
    void delete_lines(int count);

    // The bytes that `write` (any of the operations above) would send,
    // while nothing is sent and the layer ends as it was; 0 in local mode,
    // where nothing costs the caller a byte.
    // A costing may hold costings of its own, whose bytes are not its.
    template <typename Write>
    size_t cost_of(Write write) {
        if (local_) return 0;
        const Position saved = position_;
        const bool was_counting = counting_;
        const size_t before = counted_;
        counting_ = true;
        write();
        const size_t cost = counted_ - before;
        counting_ = was_counting;
        counted_ = before;
        position_ = saved;
        return cost;
    }

    bool cursor_known() const { return position_.known; }
    int column() const { return position_.column; }
    int row() const { return position_.row; }
    unsigned char colour() const { return position_.colour; }
    uint8_t attribute() const { return position_.attribute; }
    bool local() const { return local_; }
    bool pass_through() const { return pass_through_; }
    DosOutputChain& chain() { return chain_; }

private:
    // Where the stream leaves the cursor and the colours in force.
    struct Position {
        int column = 1;
        int row = 1;
        bool known = false; // the caller's cursor is where column and row say
        unsigned char colour = '0';
        uint8_t attribute = 0x07;
    };

    void emit(std::string_view bytes) {
        if (counting_) {
            counted_ += bytes.size();
        } else {
            chain_.write(bytes);
        }
    }
    // The cheapest move from the known cursor, written to out; its length.
    int move_bytes(int column, int row, char* out) const;
    void editing_sequence(int count, char final);
    // An editing sequence at the cursor, or in local mode the local
    // screen's operation of the same effect.
    using CellEdit = void (DosLocalScreen::*)(int column, int row, int count, uint8_t attr);
    using RowEdit = void (DosLocalScreen::*)(int row, int count, uint8_t attr);
    void edit_cells(int count, char final, CellEdit local_edit);
    void edit_rows(int count, char final, RowEdit local_edit);
    void send_colour_sequence();
    void advance(unsigned char b);
    void centre(const std::string& text);

    DosOutputChain& chain_;
    int rows_;
    bool local_;
    bool pass_through_;
    Position position_;
    bool after_ctrl_c_ = false;
    bool centring_ = false;
    std::string centred_;
    bool counting_ = false;
    size_t counted_ = 0;
};
