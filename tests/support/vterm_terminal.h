// A real terminal emulator (libvterm) standing in for the caller's ANSI
// terminal, so that tests can check what the caller would actually see after
// the bytes the editor sends.
#pragma once

#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "term/screen.h"

class VTermTerminal {
public:
    VTermTerminal(int cols, int rows) : vt_(vterm_new(rows, cols)), cols_(cols), rows_(rows) {
        // A caller's terminal runs code page 437: every byte of 0x80 and up
        // is a glyph.  libvterm has no such mode, so feed() hands it each
        // such byte as a private-use character of its own (U+E000 + byte),
        // which keeps all 256 byte values apart.
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks kCallbacks = [] {
            VTermScreenCallbacks callbacks{};
            callbacks.damage = on_damage;
            return callbacks;
        }();
        vterm_screen_set_callbacks(screen_, &kCallbacks, this);
        vterm_screen_reset(screen_, 1);
    }
    ~VTermTerminal() { vterm_free(vt_); }
    VTermTerminal(const VTermTerminal&) = delete;
    VTermTerminal& operator=(const VTermTerminal&) = delete;

    void resize(int cols, int rows) {
        vterm_set_size(vt_, rows, cols);
        cols_ = cols;
        rows_ = rows;
    }

    // One row as code page 437 bytes, trailing blanks removed; a cell that
    // shows nothing a PC could is a blank.
    std::string row_text(int row) const {
        std::string text;
        for (int c = 0; c < cols_; ++c) {
            std::optional<Cell> shown = cell(c, row);
            text.push_back(shown ? static_cast<char>(shown->ch) : ' ');
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // Whether any row holds the text.
    bool shows(std::string_view text) const {
        for (int r = 0; r < rows_; ++r) {
            if (row_text(r).find(text) != std::string::npos) return true;
        }
        return false;
    }

    // For a terminal that speaks UTF-8 (the sysop's own): the bytes go in as
    // they are, and code_point() reads back what a cell shows.
    void feed_utf8(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    // One row as UTF-8, trailing blanks removed.
    std::string row_utf8(int row) const {
        std::string text;
        for (int c = 0; c < cols_; ++c) {
            uint32_t cp = code_point(c, row);
            if (cp == 0) cp = ' ';
            if (cp < 0x80) {
                text.push_back(static_cast<char>(cp));
            } else if (cp < 0x800) {
                text.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else {
                text.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // What the terminal itself has to say back (answers to questions such as
    // where its cursor stands), taken once.
    std::string take_answers() {
        std::string out;
        char buffer[256];
        while (size_t n = vterm_output_read(vt_, buffer, sizeof buffer)) out.append(buffer, n);
        return out;
    }
    uint32_t code_point(int col, int row) const {
        VTermScreenCell c{};
        if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) return 0;
        return c.chars[0];
    }
    // The terminal keeps a main and an alternate screen, as xterm does.
    void enable_altscreen() { vterm_screen_enable_altscreen(screen_, 1); }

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
        if (ch != 0 && c.chars[1] != 0) return std::nullopt;
        std::optional<uint8_t> attr = pc_attribute(c);
        if (!attr) return std::nullopt;
        out.attr = *attr;
        return out;
    }

    // The cell's colours as a PC attribute, whatever its character; nothing
    // when they are more than a PC attribute can say.
    std::optional<uint8_t> attribute(int col, int row) const {
        VTermScreenCell c{};
        if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) return std::nullopt;
        return pc_attribute(c);
    }

    // The rows changed since the last call, first to last; false when none
    // was.
    bool take_damage(int& first, int& last) {
        if (damage_first_ > damage_last_) return false;
        first = damage_first_;
        last = damage_last_;
        damage_first_ = rows_;
        damage_last_ = -1;
        return true;
    }

    // Column and row of the cursor.
    std::pair<int, int> cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return {pos.col, pos.row};
    }

private:
    static int on_damage(VTermRect rect, void* self) {
        auto* term = static_cast<VTermTerminal*>(self);
        term->damage_first_ = std::min(term->damage_first_, rect.start_row);
        term->damage_last_ = std::max(term->damage_last_, rect.end_row - 1);
        return 1;
    }

    static std::optional<uint8_t> pc_attribute(const VTermScreenCell& c) {
        if (c.width != 1 || c.attrs.underline || c.attrs.italic || c.attrs.reverse || c.attrs.strike ||
            c.attrs.font != 0) {
            return std::nullopt;
        }
        std::optional<int> fg = pc_colour(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg), 7);
        std::optional<int> bg = pc_colour(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg), 0);
        if (!fg || !bg) return std::nullopt;
        return static_cast<uint8_t>(*fg | (*bg << 4) | (c.attrs.bold ? 0x08 : 0) | (c.attrs.blink ? 0x80 : 0));
    }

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
    int cols_;
    int rows_;
    int damage_first_ = 0;
    int damage_last_ = -1;
};
