/*
 * Composes the editor's picture in a Screen from a Document and an EditorView. The header mode,
 * reduced to 0..4, decides which rows sit on top, and the same three predicates serve counting and
 * drawing, so the text window starts where the header ends. doc.top_line is moved to follow the
 * cursor before any text line is drawn, and it carries the scroll position from one picture to the
 * next.
 */
#include "term/editor_screen.h"

#include <algorithm>

#include "term/colour.h"
#include "term/screen.h"

namespace {

constexpr uint8_t kBlockBand = 0x10;   // the marked block: blue background
constexpr uint8_t kRulerMark = 0x0B;
constexpr uint8_t kRulerDash = 0x03;

// The remainder keeps the sign of a negative mode: -1 stays -1, and adding 5 makes it 4. The outer
// % 5 brings sums of 5 and above back into range.
int normal_mode(int header_mode) {
    // A hand-edited negative value still has to pick one of the five modes.
    return ((header_mode % 5) + 5) % 5;
}

bool has_title(int mode) { return mode == 0 || mode == 2 || mode == 4; }
bool has_destination(int mode) { return mode == 0; }
bool has_ruler(int mode) { return mode == 0 || mode == 2 || mode == 3; }

void draw_line(Screen& screen, const Line& line, int row, bool marked, int line_width) {
    Cell* cells = screen_row(screen, row);
    if (cells == nullptr) return;
    int width = screen.width;
    int shown = std::clamp(static_cast<int>(line.length), 0, std::min(width, kMaxLineLength));
    // -1 equals no colour byte, so the first character always converts its code.
    int last_code = -1; // lines run in one colour for long stretches
    uint8_t code_attr = 0x07;
    for (int j = 0; j < shown; ++j) {
        unsigned char ch = static_cast<unsigned char>(line.text[static_cast<size_t>(j)]);
        unsigned char code = static_cast<unsigned char>(line.colour[static_cast<size_t>(j)]);
        if (code != last_code) {
            last_code = code;
            code_attr = code_to_attribute(code);
        }
        Cell cell = visible_cell(ch, code_attr);
        // Keeps bit 7 and the foreground in the low four bits and replaces only bits 4-6: 0x4E
        // becomes 0x1E.
        if (marked) cell.attr = static_cast<uint8_t>((cell.attr & 0x8F) | kBlockBand);
        cells[j] = cell;
    }
    // The band runs past the text to the line width, so short and empty lines show as marked too.
    if (marked) {
        int end = std::min(line_width, width);
        for (int j = shown; j < end; ++j) cells[j] = Cell{' ', kBlockBand};
    }
}

} // namespace

int header_rows(int header_mode) {
    int mode = normal_mode(header_mode);
    return (has_title(mode) ? 1 : 0) + (has_destination(mode) ? 1 : 0) + (has_ruler(mode) ? 1 : 0);
}

int text_window_rows(int screen_height, int header_mode) {
    return std::max(screen_height - 1 - header_rows(header_mode), 1);
}

void draw_ruler(Screen& screen, int row, int line_width, bool dos) {
    // Line width 80 on 80 columns gives 78, and the loop then leaves i at 79 for the closing
    // bracket.
    int last = std::min(line_width - 2, screen.width - 2);
    screen_put(screen, 0, row, '[', kRulerMark);
    int i = 1;
    for (; i <= last; ++i) {
        const int column = dos ? i + 1 : i;
        if (column % 10 == 0) {
            screen_put(screen, i, row, static_cast<unsigned char>('0' + (column / 10) % 10), kRulerMark);
        } else if (column % 5 == 0) {
            screen_put(screen, i, row, dos ? '|' : '+', kRulerMark);
        } else {
            screen_put(screen, i, row, dos ? '.' : '-', kRulerDash);
        }
    }
    screen_put(screen, i, row, ']', kRulerMark);
}

void follow_cursor(Document& doc, int n, bool scroll, int margin) {
    n = std::max(n, 1);
    int cursor = std::clamp(doc.cursor_line, 0, doc.line_count() - 1);
    int top = doc.top_line;
    if (margin >= 0) {
        margin = std::min(margin, (n - 1) / 2);
        if (cursor < top) {
            top = scroll && cursor == top - 1 ? cursor : cursor - (n - 1 - margin);
        } else if (cursor >= top + n) {
            top = scroll && cursor == top + n ? top + 1 : cursor - margin;
        }
    } else if (cursor < top) {
        top = scroll ? cursor : cursor - n / 2;
    } else if (cursor >= top + n) {
        top = scroll ? cursor - n + 1 : cursor - n / 2;
    }
    top = std::min(top, doc.line_count() - 1);
    doc.top_line = std::max(top, 0);
}

int draw_editor_screen(Screen& s, Document& doc, const EditorView& view) {
    int mode = normal_mode(view.header_mode);
    screen_fill(s, 0x07);

    int row = 0;
    if (has_title(mode)) {
        if (view.draw_row != nullptr) view.draw_row(EditorRow::Title, row, view.context);
        ++row;
    }
    if (has_destination(mode)) {
        if (view.draw_row != nullptr) view.draw_row(EditorRow::Destination, row, view.context);
        ++row;
    }
    if (has_ruler(mode)) draw_ruler(s, row++, doc.line_width, view.dos_header);
    int h = row;

    int n = text_window_rows(s.height, mode);
    follow_cursor(doc, n, view.scroll, view.margin);
    int top = doc.top_line;
    bool block_set = doc.block_start >= 0 && doc.block_end >= 0;
    for (int i = 0; i < n && top + i < doc.line_count(); ++i) {
        int index = top + i;
        bool marked = block_set && doc.block_start <= index && index <= doc.block_end;
        draw_line(s, doc.line(index), h + i, marked, doc.line_width);
    }

    // Drawn after the text because the window keeps at least one line: at height 4 in mode 0 both
    // use row 3.
    if (view.draw_row != nullptr) view.draw_row(EditorRow::Bottom, s.height - 1, view.context);

    int cursor = std::clamp(doc.cursor_line, 0, doc.line_count() - 1);
    set_cursor(s, std::min(doc.cursor_column, s.width - 1), h + cursor - top);
    set_cursor_block(s, !doc.insert_mode && view.block_cursor);
    return h;
}
