#include "install/text_window.h"

#include "util/pc_colours.h"
#include "util/text.h"

namespace {

// Code page 437: the glyphs of the control bytes and of 0x7F-0xFF.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kHigh[129] = {
    0x2302,                                                                         // 7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, // 80
    0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, // 8A
    0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, // 94
    0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 9E
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, // A8
    0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, // B2
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, // BC
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C6
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, // D0
    0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, // DA
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, // E4
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // EE
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};               // F8

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

char32_t cp437_to_unicode(unsigned char byte) {
    if (byte < 32) return kLow[byte];
    if (byte < 0x7F) return byte;
    return kHigh[byte - 0x7F];
}

void append_glyph(std::string& out, unsigned char byte, bool utf8) {
    if (utf8) {
        append_utf8(out, cp437_to_unicode(byte));
    } else {
        // Control bytes would act on the terminal instead of showing.
        out.push_back(byte < 32 || byte == 0x7F ? '?' : static_cast<char>(byte));
    }
}

std::string attribute_sequence_for(uint8_t attr) {
    char sequence[kAttributeSequenceMax];
    return std::string(sequence, static_cast<size_t>(attribute_sequence(attr, sequence)));
}

void TextWindow::draw_frame(std::string_view title) {
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenCols; ++c) put_at(c, r, ' ', kTextAttr);
    }
    for (int c = 1; c < kScreenCols - 1; ++c) {
        put_at(c, 0, 205, kFrameAttr);
        put_at(c, kScreenRows - 1, 205, kFrameAttr);
    }
    for (int r = 1; r < kScreenRows - 1; ++r) {
        put_at(0, r, 186, kFrameAttr);
        put_at(kScreenCols - 1, r, 186, kFrameAttr);
    }
    put_at(0, 0, 201, kFrameAttr);
    put_at(kScreenCols - 1, 0, 187, kFrameAttr);
    put_at(0, kScreenRows - 1, 200, kFrameAttr);
    put_at(kScreenCols - 1, kScreenRows - 1, 188, kFrameAttr);
    int start = (kScreenCols - static_cast<int>(title.size())) / 2;
    for (size_t i = 0; i < title.size(); ++i) {
        put_at(start + static_cast<int>(i), 0, static_cast<unsigned char>(title[i]), kFrameAttr);
    }
    col_ = kLeft;
    row_ = kTop;
}

void TextWindow::clear_window() {
    for (int r = kTop; r <= kBottom; ++r) {
        for (int c = kLeft; c <= kRight; ++c) put_at(c, r, ' ', attr_);
    }
    col_ = kLeft;
    row_ = kTop;
}

void TextWindow::put_at(int col, int row, unsigned char ch, uint8_t attr) {
    if (col < 0 || col >= kScreenCols || row < 0 || row >= kScreenRows) return;
    cells_[static_cast<size_t>(row * kScreenCols + col)] = Cell80{ch, attr};
}

void TextWindow::move_to(int col, int row) {
    col_ = col < kLeft ? kLeft : (col > kRight ? kRight : col);
    row_ = row < kTop ? kTop : (row > kBottom ? kBottom : row);
}

void TextWindow::scroll_window() {
    for (int r = kTop; r < kBottom; ++r) {
        for (int c = kLeft; c <= kRight; ++c) {
            cells_[static_cast<size_t>(r * kScreenCols + c)] = cells_[static_cast<size_t>((r + 1) * kScreenCols + c)];
        }
    }
    for (int c = kLeft; c <= kRight; ++c) put_at(c, kBottom, ' ', attr_);
}

void TextWindow::new_line() {
    col_ = kLeft;
    if (row_ < kBottom) {
        ++row_;
    } else {
        scroll_window();
    }
}

void TextWindow::put(unsigned char ch) {
    if (col_ > kRight) new_line();
    put_at(col_, row_, ch, attr_);
    ++col_;
}

void TextWindow::write(std::string_view text) {
    for (char c : text) put(static_cast<unsigned char>(c));
}

void TextWindow::render(std::string& out) {
    if (!shown_known_) {
        out += "\x1b[0m\x1b[2J";
        shown_.fill(Cell80{' ', kPlainAttr});
        shown_known_ = true;
    }
    int last_attr = -1;
    for (int r = 0; r < kScreenRows; ++r) {
        int first = -1, last = -1;
        for (int c = 0; c < kScreenCols; ++c) {
            if (cell(c, r) == shown_[static_cast<size_t>(r * kScreenCols + c)]) continue;
            if (first < 0) first = c;
            last = c;
        }
        if (first < 0) continue;
        char move[24];
        format_text(move, sizeof move, "\x1b[%d;%dH", r + 1, first + 1);
        out += move;
        for (int c = first; c <= last; ++c) {
            const Cell80& want = cell(c, r);
            if (want.attr != last_attr) {
                out += attribute_sequence_for(want.attr);
                last_attr = want.attr;
            }
            append_glyph(out, want.ch, utf8_);
            shown_[static_cast<size_t>(r * kScreenCols + c)] = want;
        }
    }
    if (!shape_known_ || shape_ != shown_shape_) {
        switch (shape_) {
        case CursorShape::hidden: out += "\x1b[?25l"; break;
        case CursorShape::underline: out += "\x1b[3 q\x1b[?25h"; break;
        case CursorShape::block: out += "\x1b[1 q\x1b[?25h"; break;
        }
        shown_shape_ = shape_;
        shape_known_ = true;
    }
    char move[24];
    int c = col_ > kRight ? kRight : col_;
    format_text(move, sizeof move, "\x1b[%d;%dH", row_ + 1, c + 1);
    out += move;
}
