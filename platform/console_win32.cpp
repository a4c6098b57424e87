// The Windows console seen as a terminal byte stream (see console_win32.h).
#include "platform/console_win32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win32_text.h"

namespace {

// Processed, line and echo input are left out, so Ctrl-C arrives as a key and keys come without
// waiting for Enter.
constexpr DWORD kRawInput = ENABLE_WINDOW_INPUT;
// Window and mouse events; quick edit off, or clicks would select text.
constexpr DWORD kRawMouseInput = ENABLE_EXTENDED_FLAGS | ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT;
constexpr UINT kCodePage = 437;
// Cursor sizes are percentages of the cell's height, from the bottom up.
constexpr DWORD kBlockCursor = 100;
constexpr DWORD kUnderlineCursor = 15;

// The characters of code page 437, made once.
const wchar_t* cp437_table() {
    static wchar_t table[256];
    // The initialiser of a static local runs once, on the first call, and fills the table as a
    // side effect; later calls only return it.
    static const bool made = [] {
        char bytes[256];
        for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
        // Should the conversion fail, each byte stands for the character of the same number, so
        // callers get a full table either way.
        if (MultiByteToWideChar(kCodePage, 0, bytes, 256, table, 256) != 256)
            for (int i = 0; i < 256; ++i) table[i] = static_cast<wchar_t>(i);
        return true;
    }();
    (void)made;
    return table;
}

// Writes one to three bytes, enough for codes up to 0xFFFF, which is all that key_bytes passes.
// 0xE9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// ANSI colour number (0-7) to the PC's (blue 1, green 2, red 4).
constexpr WORD kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Splits the text of a control sequence at its semicolons. A value left out is -1, so that callers
// can tell it from a written 0, and other characters, such as the leading '?' or a trailing space,
// are skipped. "?25" gives {25}, ";5" gives {-1, 5} and an empty text gives {-1}, so the result
// has at least one entry.
std::vector<int> parameters(const std::string& text) {
    std::vector<int> values;
    int value = -1;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (ch - '0');
            // The cap keeps a long run of digits from overflowing: the largest step is 100000 * 10
            // + 9, well within an int.
            if (value > 100000) value = 100000;
        } else if (ch == ';') {
            values.push_back(value);
            value = -1;
        }
    }
    values.push_back(value);
    return values;
}

// The fallback covers both a missing entry and one left out (-1); a written 0 is returned as 0.
int parameter(const std::vector<int>& values, size_t index, int fallback) {
    return index < values.size() && values[index] >= 0 ? values[index] : fallback;
}

// The xterm modifier code: 1 + shift + 2 alt + 4 ctrl.
int modifier_code(DWORD state) {
    // Left and right keys of a kind count once. Ctrl and Shift together give 1 + 1 + 4 = 6; no
    // modifier gives 1, which special_key takes as nothing to report.
    int code = 1;
    if (state & SHIFT_PRESSED) code += 1;
    if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) code += 2;
    if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) code += 4;
    return code;
}

// A special key as a terminal sends it: `final` after CSI (with "1;m" for
// modifiers) or SS3 (no modifiers), or "CSI n ~" when `number` is set.
void special_key(std::string& out, int number, char final_byte, bool ss3, int modifiers) {
    out += '\x1b';
    // In the numbered form final_byte is not used, so callers pass 0. Shift and Delete give ESC
    // [3;2~, Delete alone ESC [3~.
    if (number > 0) {
        out += '[';
        out += std::to_string(number);
        if (modifiers > 1) out += ';' + std::to_string(modifiers);
        out += '~';
        return;
    }
    // With a modifier the SS3 keys change to the CSI form too, since SS3 has no room for one: F1
    // alone is ESC O P, with Ctrl it is ESC [1;5P.
    if (modifiers > 1) {
        out += "[1;" + std::to_string(modifiers);
    } else {
        out += ss3 ? 'O' : '[';
    }
    out += final_byte;
}

// Keys known by their PC scan code, for consoles that leave the virtual
// key out.
WORD key_from_scan(WORD scan) {
    // 0 for other scan codes matches no case in key_bytes, which then goes by the character of the
    // event.
    switch (scan) {
    case 0x47: return VK_HOME;
    case 0x48: return VK_UP;
    case 0x49: return VK_PRIOR;
    case 0x4B: return VK_LEFT;
    case 0x4D: return VK_RIGHT;
    case 0x4F: return VK_END;
    case 0x50: return VK_DOWN;
    case 0x51: return VK_NEXT;
    case 0x52: return VK_INSERT;
    case 0x53: return VK_DELETE;
    case 0x01: return VK_ESCAPE;
    default: return 0;
    }
}

// The bytes a terminal sends for one press of a key; false for keys it sends
// nothing for (modifiers alone, keys without a character).
bool key_bytes(const KEY_EVENT_RECORD& key, std::string& out) {
    // The scan code is only asked when the virtual key is 0, so a console that fills in both is
    // taken at its virtual key.
    WORD vk = key.wVirtualKeyCode != 0 ? key.wVirtualKeyCode : key_from_scan(key.wVirtualScanCode);
    const int modifiers = modifier_code(key.dwControlKeyState);
    switch (vk) {
    case VK_UP: special_key(out, 0, 'A', false, modifiers); return true;
    case VK_DOWN: special_key(out, 0, 'B', false, modifiers); return true;
    case VK_RIGHT: special_key(out, 0, 'C', false, modifiers); return true;
    case VK_LEFT: special_key(out, 0, 'D', false, modifiers); return true;
    case VK_HOME: special_key(out, 0, 'H', false, modifiers); return true;
    case VK_END: special_key(out, 0, 'F', false, modifiers); return true;
    case VK_INSERT: special_key(out, 2, 0, false, modifiers); return true;
    case VK_DELETE: special_key(out, 3, 0, false, modifiers); return true;
    case VK_PRIOR: special_key(out, 5, 0, false, modifiers); return true;
    case VK_NEXT: special_key(out, 6, 0, false, modifiers); return true;
    case VK_F1: special_key(out, 0, 'P', true, modifiers); return true;
    case VK_F2: special_key(out, 0, 'Q', true, modifiers); return true;
    case VK_F3: special_key(out, 0, 'R', true, modifiers); return true;
    case VK_F4: special_key(out, 0, 'S', true, modifiers); return true;
    // Escape is one byte whatever the modifiers; returning here also keeps Alt from putting a
    // second ESC before it.
    case VK_ESCAPE: out += '\x1b'; return true;
    default: break;
    }
    if (vk >= VK_F5 && vk <= VK_F12) {
        // The terminal numbers have gaps at 16 and 22, hence a table: F5 is 15, F6 is 17, F10 is
        // 21 and F11 is 23. The range test above keeps the index within its eight entries.
        static constexpr int kNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
        special_key(out, kNumbers[vk - VK_F5], 0, false, modifiers);
        return true;
    }
    const wchar_t ch = key.uChar.UnicodeChar;
    if (ch == 0) return false;
    const DWORD state = key.dwControlKeyState;
    const bool alt = state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    const bool ctrl = state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    // Alt with a character is ESC and the character, as terminals send it;
    // AltGr (Ctrl and Alt) makes characters of its own.
    if (alt && !ctrl) out += '\x1b';
    // The character in UTF-8, as a terminal that speaks it sends it (see
    // TerminalDevice::utf8); the layer above makes it code page 437 or
    // refuses it.  Half of a character beyond 0xFFFF stands for no
    // character: a replacement, refused the same way.
    append_utf8(out, ch >= 0xD800 && ch <= 0xDFFF ? 0xFFFD : ch);
    return true;
}

} // namespace

// A second open returns at once, so the settings remembered from the first are not overwritten by
// the raw ones. The console is opened by name and not through the standard handles, which may be
// redirected to a file or pipe.
bool Win32Console::open() {
    if (is_open()) return true;
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) return false;
    HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    // Members are set only after both handles and the mode are in hand. A failure here closes what
    // was opened and leaves is_open() false.
    if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
        CloseHandle(input);
        if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
        return false;
    }
    input_ = input;
    // CONOUT$ names the buffer that is active at this moment, so it has to be opened before the
    // own one is ever shown.
    prior_ = output;
    saved_input_mode_ = mode;
    saved_input_cp_ = GetConsoleCP();
    saved_output_cp_ = GetConsoleOutputCP();
    if (!GetConsoleCursorInfo(prior_, &saved_cursor_)) saved_cursor_ = CONSOLE_CURSOR_INFO{25, TRUE};
    wchar_t title[1024] = L"";
    saved_title_ = GetConsoleTitleW(title, 1024) > 0 ? title : L"";
    // A failure here does not fail open: own_ stays invalid, show_own then does nothing, and text
    // goes on to the prior buffer.
    own_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
    own_shown_ = false;
    mouse_ = false;
    state_ = State::text;
    utf8_need_ = 0;
    keys_.clear();
    cp437_table();
    // The size must be read before fit_buffer, which works from last_columns_ and last_rows_.
    window_size(last_columns_, last_rows_);
    fit_buffer();
    return true;
}

// The order matters: restore_modes needs input_ still valid, and the prior buffer is made active
// again before the own one is closed. The invalid handles at the end make a second close do
// nothing.
void Win32Console::close() {
    if (!is_open()) return;
    restore_modes();
    show_own(false);
    SetConsoleTitleW(saved_title_.c_str());
    if (own_ != INVALID_HANDLE_VALUE) CloseHandle(own_);
    CloseHandle(prior_);
    CloseHandle(input_);
    own_ = prior_ = input_ = INVALID_HANDLE_VALUE;
}

// Remembering raw_ lets the mouse be switched either side of this call: before it, control() only
// notes the wish in mouse_ and the mode is picked here; after it, control() sets the mode at once.
bool Win32Console::set_raw() {
    if (!is_open()) return false;
    raw_ = true;
    SetConsoleCP(kCodePage);
    SetConsoleOutputCP(kCodePage);
    return SetConsoleMode(input_, mouse_ ? kRawMouseInput : kRawInput) != 0;
}

// A saved code page of 0 means that the query at open failed, so there is nothing to put back. The
// result tells only of the input mode, which is tried again without the extended flags when the
// console refuses them.
bool Win32Console::restore_modes() {
    if (!is_open()) return false;
    raw_ = false;
    if (saved_input_cp_ != 0) SetConsoleCP(saved_input_cp_);
    if (saved_output_cp_ != 0) SetConsoleOutputCP(saved_output_cp_);
    // Extended flags too, so that quick edit comes back as it was.
    return SetConsoleMode(input_, saved_input_mode_ | ENABLE_EXTENDED_FLAGS) != 0 ||
           SetConsoleMode(input_, saved_input_mode_) != 0;
}

bool Win32Console::window_size(int& columns, int& rows) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (prior_ == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(prior_, &info)) return false;
    // The window's corners are inclusive, hence the + 1: Left 0 and Right 79 make 80 columns.
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return columns > 0 && rows > 0;
}

// Reports each change of size once, because the new size is stored here. The cells are refitted
// and marked changed, but they reach the screen only with the flush at the end of the next write.
bool Win32Console::resized() {
    int columns = 0;
    int rows = 0;
    if (!window_size(columns, rows) || (columns == last_columns_ && rows == last_rows_)) return false;
    last_columns_ = columns;
    last_rows_ = rows;
    fit_buffer();
    return true;
}

// The own buffer is exactly the window: no scroll bars, nothing beside it.
void Win32Console::fit_buffer() {
    // 80 by 25 stands in when no size could be read, so the picture always has cells.
    int columns = last_columns_ > 0 ? last_columns_ : 80;
    int rows = last_rows_ > 0 ? last_rows_ : 25;
    if (own_ != INVALID_HANDLE_VALUE) {
        SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
        // The window is set twice because the console allows no buffer smaller than its window and
        // no window larger than its buffer. When shrinking, this first call makes room for the
        // smaller buffer; when growing, it may be refused, and the call after the resize does the
        // work.
        SetConsoleWindowInfo(own_, TRUE, &window);
        SetConsoleScreenBufferSize(own_, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
        SetConsoleWindowInfo(own_, TRUE, &window);
    }
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = 7;
    // The old picture is copied cell by cell, as the row length may change: row 1, column 0 is
    // index 80 at 80 columns but 132 at 132. This needs the old columns_ and rows_, so those are
    // updated only after the swap. On the first call rows_ is 0 and nothing is copied.
    std::vector<CHAR_INFO> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows), blank);
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(columns, columns_); ++c)
            cells[static_cast<size_t>(r * columns + c)] = cells_[static_cast<size_t>(r * columns_ + c)];
    cells_.swap(cells);
    columns_ = columns;
    rows_ = rows;
    // A smaller window could leave the cursor outside the grid, so it is pulled back to the last
    // column and row.
    col_ = std::min(col_, columns_ - 1);
    row_ = std::min(row_, rows_ - 1);
    dirty_top_ = 0;
    dirty_bottom_ = rows_ - 1;
}

// While the own buffer is hidden flush leaves it alone, so on showing it every row is marked
// changed and the next flush draws the whole picture.
void Win32Console::show_own(bool own) {
    if (own == own_shown_ || own_ == INVALID_HANDLE_VALUE) return;
    own_shown_ = own;
    SetConsoleActiveScreenBuffer(own ? own_ : prior_);
    if (own) {
        dirty_top_ = 0;
        dirty_bottom_ = rows_ - 1;
    }
}

// Blanks a run of cells in reading order, both ends included: the first row from from_col, the
// last row up to to_col, rows between them whole. clear(10, 2, 79, 24) on an 80 by 25 screen
// blanks row 2 from column 10 and rows 3 to 24 entirely. Blanks take the current colours, so
// erasing also paints the background.
void Win32Console::clear(int from_col, int from_row, int to_col, int to_row) {
    for (int r = std::max(0, from_row); r <= std::min(to_row, rows_ - 1); ++r) {
        int first = r == from_row ? from_col : 0;
        int last = r == to_row ? to_col : columns_ - 1;
        for (int c = std::max(0, first); c <= std::min(last, columns_ - 1); ++c) {
            CHAR_INFO& cell = cells_[static_cast<size_t>(r * columns_ + c)];
            cell.Char.UnicodeChar = L' ';
            cell.Attributes = attr_;
        }
    }
    // -1 means that no row has changed. A plain min would keep the -1, so the top needs a test of
    // its own; for the bottom max gives the right row by itself.
    dirty_top_ = dirty_top_ < 0 ? std::max(0, from_row) : std::min(dirty_top_, std::max(0, from_row));
    dirty_bottom_ = std::max(dirty_bottom_, std::min(to_row, rows_ - 1));
}

// Stores the character in cells_ and widens the range of changed rows; the console sees it at the
// next flush. Further characters at the right edge overwrite the last column.
void Win32Console::put_char(wchar_t ch) {
    if (col_ >= 0 && col_ < columns_ && row_ >= 0 && row_ < rows_) {
        CHAR_INFO& cell = cells_[static_cast<size_t>(row_ * columns_ + col_)];
        cell.Char.UnicodeChar = ch;
        cell.Attributes = attr_;
        dirty_top_ = dirty_top_ < 0 ? row_ : std::min(dirty_top_, row_);
        dirty_bottom_ = std::max(dirty_bottom_, row_);
    }
    // No automatic wrap: the cursor stays at the last column.
    if (col_ < columns_ - 1) ++col_;
}

void Win32Console::control(char final_byte) {
    // sequence_ holds what stood between CSI and the final byte: a '?' in front marks a private
    // mode, a space at the end the cursor shape command.
    const bool private_mode = !sequence_.empty() && sequence_[0] == '?';
    const bool space = !sequence_.empty() && sequence_.back() == ' ';
    const std::vector<int> values = parameters(sequence_);
    switch (final_byte) {
    case 'H':
    case 'f':
        // Positions count from 1 on the wire and from 0 here: "5;10" gives row 4, column 9.
        // Left-out values mean 1, and the clamp keeps the cursor on the grid for any number.
        row_ = std::clamp(parameter(values, 0, 1) - 1, 0, std::max(0, rows_ - 1));
        col_ = std::clamp(parameter(values, 1, 1) - 1, 0, std::max(0, columns_ - 1));
        break;
    // The relative moves stop at the edges; nothing scrolls.
    case 'A': row_ = std::max(0, row_ - parameter(values, 0, 1)); break;
    case 'B': row_ = std::min(rows_ - 1, row_ + parameter(values, 0, 1)); break;
    case 'C': col_ = std::min(columns_ - 1, col_ + parameter(values, 0, 1)); break;
    case 'D': col_ = std::max(0, col_ - parameter(values, 0, 1)); break;
    case 'J': {
        // 0 clears from the cursor to the end, 1 from the start to the cursor, each with the
        // cursor's own cell, and 2 or 3 everything. The cursor does not move.
        int how = parameter(values, 0, 0);
        if (how == 2 || how == 3) clear(0, 0, columns_ - 1, rows_ - 1);
        else if (how == 0) clear(col_, row_, columns_ - 1, rows_ - 1);
        else clear(0, 0, col_, row_);
        break;
    }
    case 'K': {
        int how = parameter(values, 0, 0);
        if (how == 0) clear(col_, row_, columns_ - 1, row_);
        else if (how == 1) clear(0, row_, col_, row_);
        else clear(0, row_, columns_ - 1, row_);
        break;
    }
    case 'm':
        for (size_t i = 0; i < values.size(); ++i) {
            // A left-out value counts as 0, so a bare CSI m resets the colours. The values act in
            // turn on attr_: "1;33;44" from 0x07 gives 0x0F, then 0x0E, then 0x1E. The colour
            // masks spare the two intensity bits, so bold survives a change of colour, and blink
            // (5) is shown as a bright background.
            int value = values[i] < 0 ? 0 : values[i];
            if (value == 0) attr_ = 7;
            else if (value == 1) attr_ |= FOREGROUND_INTENSITY;
            else if (value == 5) attr_ |= BACKGROUND_INTENSITY;
            else if (value == 22) attr_ &= static_cast<WORD>(~FOREGROUND_INTENSITY);
            else if (value >= 30 && value <= 37) attr_ = static_cast<WORD>((attr_ & ~0x07) | kPcColour[value - 30]);
            else if (value == 39) attr_ = static_cast<WORD>((attr_ & ~0x07) | 7);
            else if (value >= 40 && value <= 47)
                attr_ = static_cast<WORD>((attr_ & ~0x70) | (kPcColour[value - 40] << 4));
            else if (value == 49) attr_ = static_cast<WORD>(attr_ & ~0x70);
        }
        break;
    case 'h':
    case 'l': {
        if (!private_mode) break;
        const bool on = final_byte == 'h';
        for (int value : values) {
            // Only noted here; flush hands the visibility to the console.
            if (value == 25) cursor_visible_ = on;
            else if (value == 1049 || value == 47 || value == 1047) show_own(on);
            else if (value == 1000) {
                mouse_ = on;
                // Outside raw mode the input mode is left as it is, and set_raw looks at mouse_
                // later.
                if (raw_) SetConsoleMode(input_, mouse_ ? kRawMouseInput : kRawInput);
            }
        }
        break;
    }
    case 'q':
        if (space) {
            // 0 brings back the size found at open, 1 and 2 are the block, and higher shapes, bars
            // among them, become an underline.
            int shape = parameter(values, 0, 0);
            cursor_size_ = shape == 0 ? saved_cursor_.dwSize : (shape <= 2 ? kBlockCursor : kUnderlineCursor);
        }
        break;
    case 't':
        // The title was saved at open; "pop" puts it back.
        if (parameter(values, 0, 0) == 23) SetConsoleTitleW(saved_title_.c_str());
        break;
    default:
        break;
    }
}

void Win32Console::text_out(const std::wstring& text) {
    // While the prior buffer shows (a banner before a command), text goes
    // there as it is, the console acting on its line ends.
    DWORD written = 0;
    // While the own buffer shows, text_char leaves the text empty, so nothing reaches the prior
    // buffer then.
    if (!text.empty()) WriteConsoleW(prior_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// One character of the text written: drawn into the own buffer, or kept
// for the prior one.
void Win32Console::text_char(wchar_t ch, std::wstring& plain) {
    if (!own_shown_) {
        plain += ch;
    } else if (ch == L'\r') {
        col_ = 0;
    } else if (ch == L'\n') {
        // A line feed keeps the column and stops at the last row without scrolling; going to the
        // line's start takes a CR as well.
        row_ = std::min(row_ + 1, rows_ - 1);
    } else if (ch == L'\b') {
        col_ = std::max(0, col_ - 1);
    } else if (ch == L'\a') {
        MessageBeep(0xFFFFFFFF);
    } else if (ch >= 0x20) {
        put_char(ch);
    }
}

// Runs each byte through a state machine kept in members, so an escape sequence or a UTF-8
// character may be split between two writes. Drawing changes only cells_; the single flush at the
// end sends the changed rows together.
bool Win32Console::write(const void* data, size_t length) {
    if (!is_open()) return false;
    const wchar_t* cp437 = cp437_table();
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::wstring plain;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char b = bytes[i];
        switch (state_) {
        case State::text:
            // The text is UTF-8 (TerminalDevice::utf8); a byte that is no
            // part of a character is taken as code page 437.
            if (utf8_need_ > 0) {
                // Each continuation byte adds six bits. C3 A9 starts with value 3 and one byte
                // due, then gives (3 << 6) | 0x29 = 0xE9. A character above 0xFFFF does not fit a
                // cell's single UTF-16 unit and is shown as '?'.
                if ((b & 0xC0) == 0x80) {
                    utf8_value_ = (utf8_value_ << 6) | (b & 0x3F);
                    utf8_bytes_ += static_cast<char>(b);
                    if (--utf8_need_ == 0)
                        text_char(utf8_value_ <= 0xFFFF ? static_cast<wchar_t>(utf8_value_) : L'?', plain);
                    continue;
                }
                // The character broke off, so its held bytes are shown as code page 437 and the
                // current byte is then looked at afresh. In C9 CD the CD continues nothing: C9 is
                // shown, and CD begins a new character.
                for (unsigned char held : utf8_bytes_) text_char(cp437[held], plain);
                utf8_need_ = 0;
            }
            if (b == 0x1B) {
                state_ = State::escape;
                sequence_.clear();
            } else if (b >= 0xC2 && b <= 0xF4) {
                // The lead byte tells how many bytes follow and how many of its own low bits
                // count: C2 to DF one, E0 to EF two, F0 to F4 three. Bytes outside C2 to F4 cannot
                // start a character and take the branch below.
                utf8_need_ = b >= 0xF0 ? 3 : (b >= 0xE0 ? 2 : 1);
                utf8_value_ = b & (b >= 0xF0 ? 0x07 : (b >= 0xE0 ? 0x0F : 0x1F));
                utf8_bytes_.assign(1, static_cast<char>(b));
            } else {
                text_char(b < 0x80 ? static_cast<wchar_t>(b) : cp437[b], plain);
            }
            break;
        case State::escape:
            // Any other escape is dropped together with its second byte.
            if (b == '[') {
                state_ = State::csi;
            } else if (b == ']') {
                state_ = State::osc;
            } else {
                state_ = State::text;
            }
            break;
        case State::csi:
            if (b >= 0x40 && b <= 0x7E) {
                // Text gathered so far must go out before the sequence acts, since it may switch
                // buffers and the text belongs to the one shown before it.
                text_out(plain);
                plain.clear();
                control(static_cast<char>(b));
                state_ = State::text;
            } else if (sequence_.size() < 64) {
                sequence_ += static_cast<char>(b);
            }
            break;
        case State::osc:
            if (b == 0x07) {
                // "2;title" or "0;title": the window title, in UTF-8.
                if (sequence_.size() > 2 && (sequence_[0] == '0' || sequence_[0] == '2') && sequence_[1] == ';')
                    SetConsoleTitleW(win32_wide(sequence_.substr(2)).c_str());
                state_ = State::text;
            } else if (b == 0x1B) {
                state_ = State::osc_escape;
            } else if (sequence_.size() < 512) {
                sequence_ += static_cast<char>(b);
            }
            break;
        case State::osc_escape:
            // The byte after ESC, the backslash in a regular string terminator, is swallowed here
            // and not shown as text.
            state_ = State::text;
            break;
        }
    }
    text_out(plain);
    flush();
    return true;
}

// Does nothing until the own buffer is shown, and then keeps the changed range, since the reset
// comes after this return.
void Win32Console::flush() {
    if (own_ == INVALID_HANDLE_VALUE || !own_shown_) return;
    if (dirty_top_ >= 0 && dirty_bottom_ >= dirty_top_) {
        // One block write of the rows that changed.
        SMALL_RECT area{0, static_cast<SHORT>(dirty_top_), static_cast<SHORT>(columns_ - 1),
                        static_cast<SHORT>(dirty_bottom_)};
        // Source position and target area both start at dirty_top_, so each row of cells_ lands on
        // the same row of the screen.
        WriteConsoleOutputW(own_, cells_.data(), COORD{static_cast<SHORT>(columns_), static_cast<SHORT>(rows_)},
                            COORD{0, static_cast<SHORT>(dirty_top_)}, &area);
    }
    dirty_top_ = dirty_bottom_ = -1;
    // Set even when no row changed, because cursor moves mark none. The console takes sizes from 1
    // to 100 only, hence 25 in place of 0.
    CONSOLE_CURSOR_INFO cursor{cursor_size_ == 0 ? 25 : cursor_size_, cursor_visible_ ? TRUE : FALSE};
    SetConsoleCursorInfo(own_, &cursor);
    SetConsoleCursorPosition(own_, COORD{static_cast<SHORT>(col_), static_cast<SHORT>(row_)});
}

// Turns a key press or a left click into bytes at the end of keys_. Other events, those of the
// window among them, add nothing; a new size is found by resized().
void Win32Console::take_event(const INPUT_RECORD& event) {
    if (event.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
        if (!key.bKeyDown) return;
        std::string bytes;
        if (!key_bytes(key, bytes)) return;
        // A repeat count of 0 still counts as one press. The limit is tested before each repeat,
        // so a key's bytes go in whole or not at all.
        for (WORD i = 0; i < std::max<WORD>(1, key.wRepeatCount) && keys_.size() < 4096; ++i) keys_ += bytes;
    } else if (event.EventType == MOUSE_EVENT && mouse_) {
        const MOUSE_EVENT_RECORD& mouse = event.Event.MouseEvent;
        // Flags of 0 mean a button changed, which rules out moves, double clicks and the wheel.
        // The report counts from 1, so a click on column 9, row 4 is sent as ESC [<0;10;5M.
        if (mouse.dwEventFlags != 0 || !(mouse.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED)) return;
        // As an SGR mouse report of a left press.
        keys_ += "\x1b[<0;" + std::to_string(mouse.dwMousePosition.X + 1) + ';' +
                 std::to_string(mouse.dwMousePosition.Y + 1) + 'M';
    }
}

long Win32Console::read(void* buffer, size_t size) {
    if (!is_open()) return -1;
    // Takes in events until the request can be filled or none are waiting. Key releases and the
    // like add no bytes, so several rounds may pass before keys_ grows.
    while (keys_.size() < size) {
        // Waiting (for no time) first: a console fed by a terminal device
        // may fetch its input only then, and counts none before.
        const DWORD signal = WaitForSingleObject(input_, 0);
        if (signal == WAIT_TIMEOUT) break;
        DWORD waiting = 0;
        if (signal != WAIT_OBJECT_0 || !GetNumberOfConsoleInputEvents(input_, &waiting))
            return keys_.empty() ? -1 : 0;
        if (waiting == 0) break;
        INPUT_RECORD events[64];
        DWORD got = 0;
        if (!ReadConsoleInputW(input_, events, std::min<DWORD>(waiting, 64), &got)) return -1;
        for (DWORD i = 0; i < got; ++i) take_event(events[i]);
    }
    // What does not fit stays in keys_ for the next call, so one key's sequence may be spread over
    // two reads.
    const size_t n = std::min(size, keys_.size());
    std::memcpy(buffer, keys_.data(), n);
    keys_.erase(0, n);
    return static_cast<long>(n);
}

void Win32Console::discard_input() {
    // Input waits in two places, translated in keys_ and untranslated in the console, and both are
    // emptied.
    keys_.clear();
    if (is_open()) FlushConsoleInputBuffer(input_);
}

int Win32Console::wait_input(int ms) {
    if (!is_open()) return 0;
    // Bytes already translated are no longer signalled by the console, so without this test a
    // caller could wait while keys are at hand.
    if (!keys_.empty()) return 1;
    // A negative time becomes 0, as -1 cast to DWORD would be INFINITE. A result of 1 means that
    // an event waits, not that it yields bytes: after a mere key release read can still return 0.
    return WaitForSingleObject(input_, static_cast<DWORD>(ms < 0 ? 0 : ms)) == WAIT_OBJECT_0 ? 1 : 0;
}
