// The Windows console as the byte stream the layers above speak to a
// terminal: what they write (UTF-8 text and the few ANSI controls of the
// local console's renderer) is drawn into the console's cells with block
// writes of UTF-16 characters, and the console's key, mouse and window
// events come back as the bytes a UTF-8 terminal sends for them, whatever
// the environment's locale says.  Used by TerminalDevice and TextScreen.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class Win32Console {
public:
    // CONIN$ and CONOUT$ of the process's console, their modes, code pages
    // and title remembered, and a screen buffer of the editor's own made
    // (shown once the alternate screen is asked for).  False without a console.
    bool open();
    // Everything back as found; the own buffer goes.
    void close();
    bool is_open() const { return input_ != INVALID_HANDLE_VALUE; }
    HANDLE input() const { return input_; }

    // Keys one by one without echo (Ctrl-C too), window events, code page 437.
    bool set_raw();
    // The input mode and code pages found at open.
    bool restore_modes();

    bool window_size(int& columns, int& rows);
    bool resized();

    bool write(const void* data, size_t length);
    // Bytes of the keys typed so far, without waiting: count, 0 none, -1 failed.
    long read(void* buffer, size_t size);
    void discard_input();
    int wait_input(int ms);

private:
    void take_event(const INPUT_RECORD& event);
    void put_char(wchar_t ch);
    void text_char(wchar_t ch, std::wstring& plain);
    void control(char final_byte);
    void text_out(const std::wstring& text);
    void flush();
    void clear(int from_col, int from_row, int to_col, int to_row);
    void fit_buffer();
    void show_own(bool own);

    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE prior_ = INVALID_HANDLE_VALUE; // the buffer shown before
    HANDLE own_ = INVALID_HANDLE_VALUE;
    DWORD saved_input_mode_ = 0;
    UINT saved_input_cp_ = 0;
    UINT saved_output_cp_ = 0;
    std::wstring saved_title_;
    CONSOLE_CURSOR_INFO saved_cursor_{};
    bool own_shown_ = false;
    bool mouse_ = false;
    bool raw_ = false;

    // The own buffer's picture and what of it changed since the last block write.
    std::vector<CHAR_INFO> cells_;
    int columns_ = 0;
    int rows_ = 0;
    int col_ = 0;
    int row_ = 0;
    WORD attr_ = 7;
    bool cursor_visible_ = true;
    DWORD cursor_size_ = 25;
    int dirty_top_ = -1;
    int dirty_bottom_ = -1;
    int last_columns_ = 0;
    int last_rows_ = 0;

    // Escape sequence being read from the output.
    enum class State { text, escape, csi, osc, osc_escape } state_ = State::text;
    std::string sequence_;
    // A UTF-8 character being read from the output.
    unsigned utf8_value_ = 0;
    int utf8_need_ = 0;
    std::string utf8_bytes_;

    std::string keys_; // translated key bytes not yet read
};
