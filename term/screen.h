// The screen model: one in-memory text screen that every part of the editor
// draws into, and the renderer that brings the caller's terminal (and the
// local console) up to date with it.  Editor code never writes to a terminal
// itself; it composes the whole picture it wants and calls screen_update,
// which sends the caller only the cells that changed since the last update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/pc_colours.h"

// One character cell: a code page 437 byte and a PC text attribute (bits 0-2
// foreground, bit 3 bright, bits 4-6 background, bit 7 blink).
struct Cell {
    unsigned char ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr Cell kBlankCell{' ', 0x07};

constexpr int kMinScreenWidth = 40;
constexpr int kMaxScreenWidth = 161;
constexpr int kMinScreenHeight = 10;
constexpr int kMaxScreenHeight = 100;
constexpr int kCaptionMax = 127;

// Receives the bytes of one update for the caller, all at once.  The caller
// link's writer goes here; nothing more is asked of the link.
using RemoteSend = void (*)(const char* data, size_t length, void* context);

// Receives the whole picture for the local console: width x height cells,
// row-major, the cursor and the cursor shape (block or low).
using ConsoleShow = void (*)(const Cell* cells, int width, int height, int col, int row, bool block,
                             void* context);

// One screen of the editor, owned by the run.  Read its fields freely;
// change it only through the operations below.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<Cell> desired; // what the editor has drawn
    std::vector<Cell> shadow;  // what the caller's terminal is believed to show
    bool remote_known = false; // false: the next update starts with a clear
    int last_attribute = 0x07; // attribute of the last attribute sequence sent
    int remote_col = -1;       // where the caller's cursor is believed to be;
    int remote_row = -1;       // -1, -1 when unknown
    int cursor_col = 0;        // where the cursor goes after the update
    int cursor_row = 0;
    bool block_cursor = false; // local console: full-cell cursor
    char caption[kCaptionMax + 1] = {};
    // The caller's terminal also takes insert and delete character and line
    // and erase character; the renderer uses them where they are cheaper.
    bool ansi_extensions = false;

    // Scratch kept between updates so that an update allocates nothing: the
    // bytes for the caller, and the console's copy with the caption on it.
    std::string output;
    std::vector<Cell> console_copy;
    // The extended renderer's trials: a copy of the shadow and of one row,
    // and the bytes each trial would send.
    std::vector<Cell> trial_screen;
    std::vector<Cell> trial_row;
    std::string trial_screen_bytes;
    std::string trial_row_bytes;

    RemoteSend remote_send = nullptr; // null: no caller connected
    void* remote_context = nullptr;
    ConsoleShow console_show = nullptr; // null: no local console
    void* console_context = nullptr;

    Cell& at(int col, int row) { return desired[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)]; }
    const Cell& at(int col, int row) const {
        return desired[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)];
    }
};

// Frees any previous arrays and allocates both for the size (brought into
// 40..161 x 10..100), filled with blank cells; the caller's screen becomes
// unknown, so the next update starts with a clear.
void screen_alloc(Screen& s, int width, int height);

// Where the update goes.  A null function means that side is absent: no
// bytes are made for a missing caller, no picture for a missing console.
void screen_set_remote(Screen& s, RemoteSend send, void* context);
void screen_set_console(Screen& s, ConsoleShow show, void* context);
// Lets the renderer also use insert and delete character (CSI n @, CSI n P),
// insert and delete line (CSI n L, CSI n M) and erase character (CSI n X)
// wherever one of them costs fewer bytes than sending the cells again.  The
// caller sees the same screen either way, also on a terminal wider than the
// screen (a board's width below the caller's is common).
void screen_set_ansi_extensions(Screen& s, bool on);

// Drawing primitives.  Coordinates are 0-based; cells outside the screen
// are skipped one by one, and nothing fails.
void screen_fill(Screen& s, uint8_t attr);
// Rows max(first, 0) .. min(last, height-1) become spaces in attr.
void screen_clear_rows(Screen& s, int first, int last, uint8_t attr);
void screen_put(Screen& s, int col, int row, unsigned char ch, uint8_t attr);
// The row's width cells in the desired screen, for drawing whole rows at a
// time; null for a row outside the screen.
Cell* screen_row(Screen& s, int row);
// The text's bytes from col on in one attribute, up to the text's or the
// row's end; returns the column after the last character.
int screen_put_text(Screen& s, int col, int row, const char* text, uint8_t attr);
// How a character byte shows in a cell: control bytes (0x00-0x1F) as the
// byte + 0x40 and DEL as "?", both in black on grey, so that they are seen
// rather than acted on; every other byte as itself in `attr`.
Cell visible_cell(unsigned char ch, uint8_t attr);

// A text with colour codes (byte 3 and a code character).  At most max
// visible cells are drawn (-1: no limit).  *colour is the code in force at
// the start ("0" when colour is null) and receives the code in force at the
// end.  Bytes show as visible_cell makes them.  Returns the
// column after the last visible cell.
int screen_put_coloured(Screen& s, int col, int row, const char* text, int max, char* colour);
// Cells the text occupies under screen_put_coloured.
int visible_length(const char* text);

// Cursor for the next update, held inside the screen when the update is made.
void set_cursor(Screen& s, int col, int row);
void set_cursor_block(Screen& s, bool block);
// The caller's screen becomes unknown: the next update clears it and sends
// every cell that is not blank.
void request_full_redraw(Screen& s);
// A text shown at the bottom right of the local console only (at most 127
// characters; null or empty: none).
void set_caption(Screen& s, const char* text);

// The caller's side of an update: appends to `out` the bytes that turn the
// caller's terminal from the shadow into the desired screen, and brings the
// shadow and the remote cursor along.  Returns the bytes appended.
size_t screen_render_remote(Screen& s, std::string& out);

// The picture the local console is to show: the desired screen, or a copy
// of it with the caption on its bottom row when the caption fits.
const Cell* screen_console_picture(Screen& s);

// Brings the caller's terminal (in one send) and the local console in line
// with the desired screen.  Returns the bytes sent to the caller.
size_t screen_update(Screen& s);
