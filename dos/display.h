// The DOS build's two screens as one display: every picture the editor
// composes goes out as the DOS program's text stream (the colour layer over
// the chosen device filter), which reaches the caller and the local screen;
// the local screen is then drawn on the controlling terminal when there is
// one.
#pragma once

#include <functional>
#include <string>

#include "dos/local_screen.h"
#include "dos/output_chain.h"
#include "dos/screen_copy.h"
#include "term/screen.h"

class Console;
class Link;

class DosDisplay {
public:
    // device: direct video (the local screen only, in local mode), port
    // (the caller's link, copied to the local screen) or none.
    // pass_through: colour codes go to the caller as the board's codes.
    DosDisplay(DosDevice device, Link* link, int rows, bool pass_through);
    DosDisplay(const DosDisplay&) = delete;
    DosDisplay& operator=(const DosDisplay&) = delete;

    // The terminal the local screen is drawn on (null: kept in memory).
    void set_console(Console* console) { console_ = console; }
    // The screen model whose pictures come here: a full redraw it asks for
    // (its caller's screen marked unknown) writes every row again.
    void set_screen(Screen* screen) { screen_ = screen; }

    // The screen model's picture hook: brings both screens up to the picture.
    static void show(const Cell* cells, int width, int height, int col, int row, bool block, void* display);
    void show(const Cell* cells, int width, int height, int col, int row);

    // Writes a text to the stream as it stands (colour codes, Ctrl-L and the
    // rest act), e.g. the closing words; the next picture is written whole.
    void write(std::string_view text);
    // Writes a one-row text to the local screen alone, from the start of
    // the cursor's row with its colour codes acting, and blanks the rest of
    // that row: a notice for the sysop the caller never sees (the next one
    // takes its place).  The cursor and colours the stream left stay as
    // they were, so the local screen goes on following the caller's.
    void write_local(std::string_view text);
    // Rings the bell `count` times through the stream (the caller's
    // terminal and the local screen's speaker); nothing else changes.
    void bell(int count);
    // Draws the local screen on the terminal, and sounds the terminal's
    // bell for the bells the local screen rang since.
    void draw_local();

    // A note for the sysop behind the text of the bottom row, on the local
    // screen alone: after each picture `note` is asked for it, given the
    // picture's bottom row, and returns its text ("" for none) and the
    // column it starts at; it is written into the cells directly in
    // attribute 0x07.  Where a note stood, the picture's blanks come back.
    using BottomNote = std::function<std::string(const Cell* row, int width, int& column)>;
    void set_bottom_note(BottomNote note) { bottom_note_ = std::move(note); }

    DosLocalScreen& local() { return local_; }
    DosOutputChain& chain() { return chain_; }
    DosColourLayer& layer() { return layer_; }
    DosScreenCopy& copy() { return copy_; }

private:
    void write_bottom_note(const Cell* cells, int width, int height);

    DosLocalScreen local_;
    DosOutputChain chain_;
    DosColourLayer layer_;
    DosScreenCopy copy_;
    Console* console_ = nullptr;
    Screen* screen_ = nullptr;
    int bells_sounded_ = 0;
    BottomNote bottom_note_;
    bool noted_ = false; // a note stands on the local screen, in this row
    int note_row_ = 0;
};
