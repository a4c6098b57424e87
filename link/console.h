// The sysop's local console: the terminal the editor was started from, used
// beside the caller's link as a second screen and keyboard.
//
// The console is the controlling terminal, also when the standard streams
// are the caller's pipes.  The editor draws on the terminal's alternate
// screen, its own buffer; the main screen, which holds what was there
// before (the board's screen), stays untouched underneath and is what the
// console shows again for a command and at the end.  Keys are read raw and
// turned into DOS key bytes (link/console_keys.h).
//
// Drawing works like a small renderer: the console keeps a copy of what the
// terminal shows and sends only the cells that changed.  Cells are code page
// 437 bytes with PC attributes; a terminal that takes UTF-8 (see
// TerminalDevice::utf8) gets each byte's PC glyph in UTF-8, any other gets
// the bytes themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/console_keys.h"
#include "link/console_render.h"
#include "platform/terminal.h"

class Console {
public:
    // The window's size when it can't be read, and the least one assumed.
    static constexpr int kDefaultColumns = 80;
    static constexpr int kDefaultRows = 25;
    static constexpr int kMinColumns = 20;
    static constexpr int kMinRows = 5;
    // How long the rest of an escape sequence may take before what came
    // counts on its own (a lone ESC is then the Escape key).
    static constexpr int kSequenceWaitMs = 100;
    static constexpr int kTitleMax = 127;

    Console() = default;
    ~Console() { console_close(); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Takes the controlling terminal: raw mode, the alternate screen, the
    // window size.  1 opened, 0 no terminal (the process has none).
    int console_open();
    // Gives the terminal back as it was found: modes, main screen, cursor
    // shown in the terminal's own shape, mouse reports off, title back.
    void console_close();
    bool active() const { return active_; }

    void console_set_mouse(bool on);
    bool mouse_on() const { return mouse_; }

    // Columns and rows of the window (at least 20 x 5; 80 x 25 when the size
    // can't be read).
    void console_window_size(int& columns, int& rows);

    // Shows the top-left min(window, width) x min(window, height) cells of a
    // width x height screen at the window's top-left corner, the cursor at
    // (col, row) held inside the shown part, as a block or an underline.
    void console_write_cells(const ConsoleCell* cells, int width, int height, int col, int row, bool block);

    // The window title; control bytes are left out.
    void console_set_title(const char* text);

    // The main screen, which holds what the terminal showed before the
    // editor, and back to the editor's own.
    void console_show_prior();
    void console_show_own();

    // Gives the terminal to a command (null or empty: the command
    // interpreter itself) in the modes it was found in, on the main screen,
    // and takes it back afterwards, dropping keys typed meanwhile.  Returns
    // the command's exit status, -1 when it could not be started.
    int console_run_command(const char* command);
    // The same, writing `banner` (null: nothing) on the main screen once it
    // is showing, before the command starts: a word for the sysop that the
    // caller's streams must not receive.
    int console_run_command(const char* command, const char* banner);

    // Keys typed since the last call, as DOS key bytes (NUL + scan code for
    // extended keys), at most `size`; a left click when the mouse is on.
    int read_keys(unsigned char* buffer, int size, ConsoleClick& click);
    // The modifiers reported with the last key (kModLeftShift, kModCtrl,
    // kModAlt).
    int modifier_state() const { return parser_.modifiers(); }
    void clear_modifier_state() { parser_.clear_modifiers(); }

    // Descriptor to wait on for keys; -1 while not active or once the
    // terminal has failed (hung up), so that nobody waits on it in vain.
    IoHandle input_fd() const { return active_ && !input_failed_ ? terminal_.fd() : kNoHandle; }

    // Puts the terminal back the quickest way, for a signal handler or an
    // exit path: only writes and a mode change from data made at open, no
    // allocation; does nothing a second time or while not active.
    void restore_now();
    // restore_now for a hook that takes a function and a context pointer.
    static void restore_hook(void* console) { static_cast<Console*>(console)->restore_now(); }

    // Whether cells are shown, and keys read, as UTF-8.
    bool utf8() const { return renderer_.utf8(); }

private:
    void read_window_size();
    void take_terminal();
    void repaint();
    void send(const std::string& bytes) { terminal_.write_all(bytes.data(), bytes.size()); }
    void note_resize();

    TerminalDevice terminal_;
    ConsoleKeyParser parser_;
    ConsoleRenderer renderer_;
    bool active_ = false;
    bool restored_ = false; // restore_now has run
    bool input_failed_ = false;
    bool mouse_ = false;
    bool title_pushed_ = false;
    int columns_ = kDefaultColumns;
    int rows_ = kDefaultRows;
    uint32_t held_since_ = 0;

    std::string out_;

    // The last picture handed over, for repainting after a resize.
    std::vector<ConsoleCell> picture_;
    int picture_width_ = 0;
    int picture_height_ = 0;
    int picture_col_ = 0;
    int picture_row_ = 0;
    bool picture_block_ = false;
};
