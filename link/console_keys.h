// What a local terminal sends for its keys, turned into the bytes a DOS
// keyboard gives: the character, or NUL and an extended scan code for the
// function, cursor and Alt keys, so that local keys share the bindings of
// the caller's DOS-style keys.
//
// Terminals send the special keys as escape sequences (xterm's CSI and SS3
// forms with their modifier codes, the ~ forms, the Linux console's and
// rxvt's own), Alt with a character as ESC and the character, and mouse
// clicks as SGR reports.  A sequence may arrive split over reads; its start
// is held until the rest comes or the console decides that the wait is over
// (flush), which is how a lone ESC becomes the Escape key.
#pragma once

#include <cstdint>

#include "link/cp437.h"

// A left-button click in the terminal, in cells from 0.
struct ConsoleClick {
    bool clicked = false;
    int column = 0;
    int row = 0;
};

// A place for key bytes: a pair goes in whole or not at all.
struct KeyBytes {
    unsigned char* data;
    int size;
    int fill;
};

class ConsoleKeyParser {
public:
    // Longest sequence held; anything longer is no key and is skipped.
    static constexpr int kHeldMax = 32;

    // Typed characters beyond ASCII arrive as UTF-8 and become their code
    // page 437 bytes (else each byte stands for itself).
    void set_utf8(bool on) { utf8_ = on; }
    // Characters refused since the last call: one that code page 437 has no
    // byte for, or bytes that are no UTF-8 (the console beeps for them).
    int take_refused() {
        const int n = refused_;
        refused_ = 0;
        return n;
    }
    // Mouse reports become clicks only while the mouse is on.
    void set_mouse(bool on) { mouse_ = on; }

    // Takes bytes from the terminal, adds the keys they complete to `out`
    // (keys that find no room are dropped) and notes a click.
    void feed(const unsigned char* data, int length, KeyBytes& out, ConsoleClick& click);
    // Bytes held waiting for the rest of a sequence.
    bool holding() const { return held_count_ > 0 || skipping_ || utf8_reader_.pending(); }
    // The wait is over: the held bytes count as what they are alone (ESC is
    // the Escape key, ESC and a character that might have begun a sequence
    // is Alt with that character); an unfinished sequence is dropped, and an
    // unfinished character refused.
    void flush(KeyBytes& out);
    // Forgets held bytes (keys typed while the terminal was handed away).
    void reset() {
        held_count_ = 0;
        skipping_ = false;
        utf8_reader_.reset();
    }

    // kModLeftShift, kModCtrl, kModAlt as reported with the last key
    // (terminals do not report modifiers held on their own).
    int modifiers() const { return modifiers_; }
    void clear_modifiers() { modifiers_ = 0; }

private:
    void take(unsigned char b, KeyBytes& out, ConsoleClick& click);
    void finish_escape(unsigned char b, KeyBytes& out, ConsoleClick& click);
    void dispatch(KeyBytes& out, ConsoleClick& click);
    void emit_char(unsigned char b, KeyBytes& out);
    void emit_alt(unsigned char b, KeyBytes& out);
    void emit_key(int key, int xterm_modifier, KeyBytes& out);

    bool utf8_ = false;
    bool mouse_ = false;
    bool skipping_ = false; // an overlong sequence: drop bytes up to its end
    unsigned char held_[kHeldMax] = {};
    int held_count_ = 0;
    Utf8Reader utf8_reader_;
    int refused_ = 0;
    int modifiers_ = 0;
};
