// A real terminal emulator (libvterm) standing in for the caller's ANSI
// terminal, so that tests can check what the caller would actually see after
// the bytes the editor sends.
#pragma once

#include <vterm.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "term/screen.h"

class VTermTerminal {
public:
    VTermTerminal(int cols, int rows) : vt_(vterm_new(rows, cols)) {
        // A caller's terminal runs code page 437: every byte of 0x80 and up
        // is a glyph.  libvterm has no such mode, so feed() hands it each
        // such byte as a private-use character of its own (U+E000 + byte),
        // which keeps all 256 byte values apart.
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~VTermTerminal() { vterm_free(vt_); }
    VTermTerminal(const VTermTerminal&) = delete;
    VTermTerminal& operator=(const VTermTerminal&) = delete;

    void resize(int cols, int rows) { vterm_set_size(vt_, rows, cols); }

    // A full-screen program's own screen (ESC [?1049h) kept apart from the
    // main one, as terminals do.
    void enable_alt_screen() { vterm_screen_enable_altscreen(screen_, 1); }

    // Bytes as a UTF-8 terminal takes them, for programs that send UTF-8.
    void feed_utf8(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // The Unicode character of a cell; 0 for an erased one.
    uint32_t codepoint(int col, int row) const {
        VTermScreenCell c{};
        if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) return 0;
        return c.chars[0];
    }

    void feed(std::string_view bytes) {
        std::string wire;
        wire.reserve(bytes.size() * 3);
        for (unsigned char b : bytes) {
            if (b < 0x80) {
                wire.push_back(static_cast<char>(b));
                continue;
            }
            unsigned cp = 0xE000u + b;
            wire.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            wire.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            wire.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        vterm_input_write(vt_, wire.data(), wire.size());
    }

    // The cell as a code page 437 byte and a PC attribute; nothing when the
    // terminal shows something a PC attribute cannot say (underline,
    // reverse, a colour beyond the eight, a character nobody sent).
    std::optional<Cell> cell(int col, int row) const {
        VTermScreenCell c{};
        if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) return std::nullopt;
        Cell out;
        uint32_t ch = c.chars[0];
        if (ch == 0) {
            out.ch = ' '; // erased
        } else if (ch < 0x80) {
            out.ch = static_cast<unsigned char>(ch);
        } else if (ch >= 0xE080 && ch <= 0xE0FF) {
            out.ch = static_cast<unsigned char>(ch - 0xE000);
        } else {
            return std::nullopt;
        }
        if ((ch != 0 && c.chars[1] != 0) || c.width != 1 || c.attrs.underline || c.attrs.italic || c.attrs.reverse ||
            c.attrs.strike || c.attrs.font != 0) {
            return std::nullopt;
        }
        std::optional<int> fg = pc_colour(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg), 7);
        std::optional<int> bg = pc_colour(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg), 0);
        if (!fg || !bg) return std::nullopt;
        out.attr = static_cast<uint8_t>(*fg | (*bg << 4) | (c.attrs.bold ? 0x08 : 0) | (c.attrs.blink ? 0x80 : 0));
        return out;
    }

    // Column and row of the cursor.
    std::pair<int, int> cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return {pos.col, pos.row};
    }

private:
    // ANSI colour index -> PC colour number.  The terminal's own default
    // colours stand for light grey on black, which is what a reset means to
    // the editor.
    static std::optional<int> pc_colour(const VTermColor& colour, bool is_default, int default_pc) {
        static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        if (is_default) return default_pc;
        if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 7) return std::nullopt;
        return kAnsiToPc[colour.indexed.idx];
    }

    VTerm* vt_;
    VTermScreen* screen_;
};
