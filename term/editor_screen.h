// The editor's own picture: header rows, the text window over the document
// and the bottom row, composed into the screen model after every key.
#pragma once

#include "core/line_store.h"

struct Screen;

// Rows above the text window for a header mode: 0 all three (title,
// destination and time, ruler), 1 none, 2 title and ruler, 3 ruler only,
// 4 title only.  Any other value is first brought into 0..4.
int header_rows(int header_mode);
// Document lines the text window shows on a screen of that height.
int text_window_rows(int screen_height, int header_mode);

// The rows whose texts belong to the prompts; each is drawn by a callback
// into a row that draw_editor_screen has already blanked.
enum class EditorRow { Title, Destination, Bottom };
using EditorRowDraw = void (*)(EditorRow which, int row, void* context);

struct EditorView {
    int header_mode = 0;
    bool scroll = false;          // SCROLL: move the window just enough instead of half a window
    // The DOS build's window: a jump past an edge leaves this many lines
    // between the cursor line and the edge it came from (SCROLL moves a
    // one-line step by one line); -1: the half-window jump.
    int margin = -1;
    // The DOS build's header: its ruler (below) and a 12-hour clock.
    bool dos_header = false;
    bool block_cursor = false;    // CURSOR: a block cursor on the console in overwrite mode
    EditorRowDraw draw_row = nullptr; // null: those rows stay blank
    void* context = nullptr;
};

// The ruler: "[" at column 0, marks up to min(line_width - 2, width - 2),
// then "]".  The editor's marks are "-", "+" at every fifth column and the
// tens digit at every tenth, counted from 0; the DOS build's are ".", "|"
// and the digit, counted from 1 as its columns are.
void draw_ruler(Screen& screen, int row, int line_width, bool dos = false);

// Moves doc.top_line so that the cursor line lies inside a window of n rows:
// just enough with scroll on, else the cursor line lands mid-window.  With a
// margin of 0 or more, the cursor line lands that many lines inside the
// window from the edge it passed, and scroll moves a one-line step by one
// line only.
void follow_cursor(Document& doc, int n, bool scroll, int margin = -1);

// Composes the whole editor screen into the desired screen and sets the
// cursor; keeps doc.top_line.  Returns the number of header rows.
int draw_editor_screen(Screen& screen, Document& doc, const EditorView& view);
