// The DOS program's chat between the sysop at the local keyboard and the
// caller.  Split (CHATMODE 0): "Chat mode:" on the top row, a divider of
// "=" with the chat's title across the middle, the sysop typing in the
// upper half in colour 2 and the caller in the lower half in colour 1, with
// word wrap, Ctrl-X emptying the line and Ctrl-W taking back the last word;
// a half that is full keeps its last four lines at its top.  Plain (any
// other CHATMODE): the title, and what both type written one after the
// other below it.  The chat draws into the screen model, so the caller and
// the local screen see the same.
#pragma once

#include <cstdint>
#include <vector>

#include "config/strings.h"
#include "term/decoder.h"
#include "term/screen.h"

// The part of the screen one side types into: rows top..bottom, one line
// of cells per row, the cursor at the end of the current line.
class DosChatArea {
public:
    // Lines carried to the top when the area is full.
    static constexpr int kKeptLines = 4;

    DosChatArea(int top, int bottom, int width);

    // One typed byte in the attribute given: Backspace or DEL rubs out the
    // last character of the line, CR or LF starts the next line, Ctrl-X
    // empties the line, Ctrl-W takes back the last word (`words`: split
    // chat; else they are ignored like every other control byte); the
    // rest is written, the line's last word carried to the next line when
    // it reaches the right edge (only with `words`).
    void type(unsigned char b, uint8_t attr, bool words);

    // Draws the area's rows into the screen.
    void draw(Screen& screen) const;
    int cursor_column() const { return static_cast<int>(lines_[static_cast<size_t>(row_)].size()); }
    int cursor_row() const { return top_ + row_; }

private:
    void next_line();

    int top_;
    int width_;
    int row_ = 0; // of lines_
    std::vector<std::vector<Cell>> lines_;
};

// Rows the chat uses on a screen of `height` rows: at most 24 below 27.
int dos_chat_rows(int height);

// Runs the chat: nothing happens when no caller is connected.  The sysop
// ends it with ESC or F10 at the local keyboard (in the plain chat an ESC
// with another byte right behind it is a key, not the end); a lost link
// ends it too.  Every byte from the caller restarts the idle time.
// Afterwards the whole editor screen is sent again.
void dos_chat(Screen& screen, InputSource& source, KeyDecoder& decoder, StringSource* strings, bool plain);
