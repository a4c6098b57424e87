#include "core/editing.h"

#include <algorithm>
#include <cstring>

#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr unsigned char kCtrlC = 0x03;
constexpr int kMaxTabStop = 40;

int last_line(const Document& doc) { return doc.line_count() - 1; }

Line& cursor_line_of(Document& doc) {
    doc.clamp_cursor();
    return doc.line(doc.cursor_line);
}

// Vertical moves aim at the desired column, which the first of a run of them
// takes from the cursor.
void move_vertically(Document& doc, long long target) {
    doc.clamp_cursor();
    if (doc.desired_column < 0) doc.desired_column = doc.cursor_column;
    const int line = static_cast<int>(std::clamp<long long>(target, 0, last_line(doc)));
    doc.cursor_line = line;
    doc.cursor_column = std::min(doc.desired_column, line_length(doc.line(line)));
}

// Where CURSOR WORD LEFT / RIGHT stop inside the line (the line's ends are
// handled by the callers).
int word_start_left(const Line& line, int column) {
    int c = std::min(column, line_length(line));
    while (c > 0 && line.text[static_cast<size_t>(c - 1)] == ' ') --c;
    while (c > 0 && line.text[static_cast<size_t>(c - 1)] != ' ') --c;
    return c;
}

int next_word_start(const Line& line, int column) {
    const int length = line_length(line);
    int c = std::clamp(column, 0, length);
    while (c < length && line.text[static_cast<size_t>(c)] != ' ') ++c;
    while (c < length && line.text[static_cast<size_t>(c)] == ' ') ++c;
    return c;
}

void reflow_if_wanted(Document& doc) {
    if (doc.wants_reflow(doc.cursor_line)) doc.reflow(doc.cursor_line);
    doc.clamp_cursor();
}

} // namespace

const char* edit_status_text(EditStatus status) {
    switch (status) {
    case EditStatus::no_lines: return kTextNoLinesLeft;
    case EditStatus::no_block: return kTextNoBlock;
    case EditStatus::cursor_in_block: return kTextCursorInBlock;
    case EditStatus::not_found: return kTextNotFound;
    case EditStatus::block_saved: return kTextBlockSaved;
    case EditStatus::write_failed: return kTextWriteFailed;
    case EditStatus::file_truncated: return kTextFileTruncated;
    case EditStatus::done:
    case EditStatus::refused:
    case EditStatus::could_not_open: break;
    }
    return "";
}

bool edit_status_beeps(EditStatus status) { return status == EditStatus::refused || status == EditStatus::no_lines; }

bool byte_storable(unsigned char c) {
    switch (c) {
    case 0x00: // ends every text
    case 0x01: // a final one is a soft line end; in the Ctrl-A form it starts a code
    case 0x03: // starts a colour code
    case 0x0A: // ends the line
    case 0x0D: // half of the line end; readers of the board take a lone one as a line end
    case 0x1A: // a line of it alone ends the file, a final one is dropped
        return false;
    default: return true;
    }
}

bool pair_storable(unsigned char previous, unsigned char next, const ByteFlags& colours) {
    return !(previous == kCtrlC && colours[next] != 0);
}

unsigned char character_before(const Document& doc, int line, int column) {
    if (line < 0 || line > last_line(doc)) return 0;
    const Line& here = doc.line(line);
    column = std::clamp(column, 0, line_length(here));
    if (column > 0) return static_cast<unsigned char>(here.text[static_cast<size_t>(column - 1)]);
    if (line == 0) return 0;
    const Line& before = doc.line(line - 1);
    if (before.hard_end != 0) return 0;
    // A wrap at a blank dropped it; a cut inside a word glues straight on.
    if (before.split_in_word == 0 || line_length(before) == 0) return ' ';
    return static_cast<unsigned char>(before.text[static_cast<size_t>(line_length(before) - 1)]);
}

EditStatus type_byte(Document& doc, unsigned char c, const ByteFlags& colours) {
    const Line& line = cursor_line_of(doc);
    if (!byte_storable(c) || !pair_storable(character_before(doc, doc.cursor_line, doc.cursor_column), c, colours)) {
        return EditStatus::refused;
    }
    const bool overwrite = !doc.insert_mode && doc.cursor_column < line_length(line);
    // The store would beep by itself; refusing here leaves the beep to the loop.
    if (!overwrite && line_length(line) >= doc.line_limit()) return EditStatus::refused;
    doc.type_character(static_cast<char>(c));
    return EditStatus::done;
}

EditStatus tab(Document& doc, int tabstop, const ByteFlags& colours) {
    tabstop = std::clamp(tabstop, 1, kMaxTabStop);
    // A wrap may carry the cursor to the next line, where the count goes on
    // from its new column; a line never takes more blanks than it holds.
    for (int typed = 0; typed < kMaxLineLength; ++typed) {
        EditStatus status = type_byte(doc, ' ', colours);
        if (status != EditStatus::done) return status;
        if (doc.cursor_column % tabstop == 0) break;
    }
    return EditStatus::done;
}

EditStatus colour_prefix(Document& doc, unsigned char c, const ByteFlags& colours, const ByteFlags& mci) {
    if (colours[c]) {
        // The code is written after a byte 3 in front of every character
        // that carries it, so it must be a byte the file keeps too.
        if (!byte_storable(c)) return EditStatus::refused;
        doc.current_colour = static_cast<char>(c);
        return EditStatus::done;
    }
    if (!mci[c]) return EditStatus::refused;
    Line& line = cursor_line_of(doc);
    const int length = line_length(line);
    if (length > doc.line_limit() - 2) return EditStatus::done;
    if (!byte_storable(c) || !pair_storable(character_before(doc, doc.cursor_line, doc.cursor_column), kCtrlC, colours)) {
        return EditStatus::refused;
    }
    const int at = std::min(doc.cursor_column, length);
    const char code[2] = {static_cast<char>(kCtrlC), static_cast<char>(c)};
    insert_at(line, at, std::string_view(code, 2), doc.current_colour, doc.line_limit());
    doc.cursor_column = at + 2;
    if (length + 2 > doc.wrap_width()) doc.reflow(doc.cursor_line);
    doc.clamp_cursor();
    return EditStatus::done;
}

void cursor_up(Document& doc) { move_vertically(doc, static_cast<long long>(doc.cursor_line) - 1); }

void cursor_down(Document& doc) { move_vertically(doc, static_cast<long long>(doc.cursor_line) + 1); }

void cursor_page_up(Document& doc, int window_height) {
    const int h = std::max(window_height, 1);
    doc.top_line = std::max(std::min(doc.top_line, last_line(doc)) - h, 0);
    move_vertically(doc, static_cast<long long>(doc.cursor_line) - h);
}

void cursor_page_down(Document& doc, int window_height) {
    const int h = std::max(window_height, 1);
    doc.top_line = static_cast<int>(std::clamp<long long>(static_cast<long long>(doc.top_line) + h, 0, last_line(doc)));
    move_vertically(doc, static_cast<long long>(doc.cursor_line) + h);
}

void cursor_left(Document& doc) {
    doc.clamp_cursor();
    if (doc.cursor_column > 0) {
        --doc.cursor_column;
    } else if (doc.cursor_line > 0) {
        --doc.cursor_line;
        doc.cursor_column = line_length(doc.line(doc.cursor_line));
    }
}

void cursor_right(Document& doc) {
    const Line& line = cursor_line_of(doc);
    if (doc.cursor_column < line_length(line)) {
        ++doc.cursor_column;
    } else if (doc.cursor_line < last_line(doc)) {
        ++doc.cursor_line;
        doc.cursor_column = 0;
    }
}

void cursor_word_left(Document& doc) {
    const Line& line = cursor_line_of(doc);
    if (doc.cursor_column == 0) {
        if (doc.cursor_line > 0) {
            --doc.cursor_line;
            doc.cursor_column = line_length(doc.line(doc.cursor_line));
        }
        return;
    }
    doc.cursor_column = word_start_left(line, doc.cursor_column);
}

void cursor_word_right(Document& doc) {
    const Line& line = cursor_line_of(doc);
    if (doc.cursor_column >= line_length(line)) {
        if (doc.cursor_line < last_line(doc)) {
            ++doc.cursor_line;
            doc.cursor_column = 0;
        }
        return;
    }
    doc.cursor_column = next_word_start(line, doc.cursor_column);
}

void cursor_top_of_page(Document& doc, int /*window_height*/) {
    doc.top_line = std::clamp(doc.top_line, 0, last_line(doc));
    doc.set_cursor(doc.top_line, doc.cursor_column);
}

void cursor_bottom_of_page(Document& doc, int window_height) {
    doc.top_line = std::clamp(doc.top_line, 0, last_line(doc));
    const long long bottom = static_cast<long long>(doc.top_line) + std::max(window_height, 1) - 1;
    doc.set_cursor(static_cast<int>(std::min<long long>(bottom, last_line(doc))), doc.cursor_column);
}

void cursor_start_of_line(Document& doc) {
    doc.clamp_cursor();
    doc.cursor_column = 0;
}

void cursor_end_of_line(Document& doc) {
    const Line& line = cursor_line_of(doc);
    doc.cursor_column = line_length(line);
}

void cursor_top_of_document(Document& doc) { doc.set_cursor(0, 0); }

void cursor_bottom_of_document(Document& doc) { doc.set_cursor(last_line(doc), kMaxLineLength); }

void cursor_jump(Document& doc, std::string_view typed) {
    if (typed.empty()) return;
    const long long target = static_cast<long long>(parse_int(typed)) - 1;
    doc.set_cursor(static_cast<int>(std::clamp<long long>(target, 0, last_line(doc))), 0);
}

bool mouse_place(Document& doc, int row, int column, int header_rows, int window_height) {
    const long long window_row = static_cast<long long>(row) - header_rows;
    if (window_row < 0 || window_row >= window_height) return false;
    const long long line = static_cast<long long>(doc.top_line) + window_row;
    doc.set_cursor(static_cast<int>(std::clamp<long long>(line, 0, last_line(doc))),
                   std::clamp(column, 0, kMaxLineLength));
    return true;
}

EditStatus backspace(Document& doc) {
    const Line& line = cursor_line_of(doc);
    if (doc.cursor_column == 0 && doc.cursor_line > 0 &&
        line_length(doc.line(doc.cursor_line - 1)) + line_length(line) > doc.line_limit()) {
        return EditStatus::refused;
    }
    doc.delete_left();
    return EditStatus::done;
}

EditStatus delete_character(Document& doc) {
    const Line& line = cursor_line_of(doc);
    if (doc.cursor_column >= line_length(line) && doc.cursor_line < last_line(doc) &&
        line_length(line) + line_length(doc.line(doc.cursor_line + 1)) > doc.line_limit()) {
        return EditStatus::refused;
    }
    doc.delete_right();
    return EditStatus::done;
}

void delete_cursor_line(Document& doc) {
    doc.clamp_cursor();
    if (doc.line_count() == 1) {
        doc.line(0) = new_line();
        doc.set_cursor(0, 0);
        return;
    }
    const int index = doc.cursor_line;
    // The line before keeps its text where it was: without a hard end it
    // would join whatever moves up to follow it at the next re-wrap.
    end_paragraph_before(doc, index);
    doc.delete_line(index);
    doc.set_cursor(index, doc.cursor_column);
}

void delete_to_start_of_line(Document& doc) {
    Line& line = cursor_line_of(doc);
    remove_at(line, 0, doc.cursor_column);
    doc.cursor_column = 0;
    reflow_if_wanted(doc);
}

void delete_to_end_of_line(Document& doc) {
    Line& line = cursor_line_of(doc);
    remove_at(line, doc.cursor_column, kMaxLineLength);
    reflow_if_wanted(doc);
}

EditStatus erase_word_left(Document& doc) {
    Line& line = cursor_line_of(doc);
    if (doc.cursor_column == 0) return backspace(doc);
    const int start = word_start_left(line, doc.cursor_column);
    remove_at(line, start, doc.cursor_column - start);
    doc.cursor_column = start;
    reflow_if_wanted(doc);
    return EditStatus::done;
}

EditStatus erase_word_right(Document& doc) {
    Line& line = cursor_line_of(doc);
    if (doc.cursor_column >= line_length(line)) return delete_character(doc);
    const int end = next_word_start(line, doc.cursor_column);
    remove_at(line, doc.cursor_column, end - doc.cursor_column);
    reflow_if_wanted(doc);
    return EditStatus::done;
}

EditStatus insert_blank_line_before(Document& doc, int max_lines) {
    doc.clamp_cursor();
    if (doc.line_count() >= max_lines) return EditStatus::no_lines;
    doc.insert_line(doc.cursor_line, new_line());
    doc.set_cursor(doc.cursor_line, 0);
    return EditStatus::done;
}

EditStatus insert_blank_line_after(Document& doc, int max_lines) {
    doc.clamp_cursor();
    if (doc.line_count() >= max_lines) return EditStatus::no_lines;
    doc.insert_line(doc.cursor_line + 1, new_line());
    doc.set_cursor(doc.cursor_line + 1, 0);
    return EditStatus::done;
}

bool slash_command_candidate(const Document& doc, char* out, int size) {
    return slash_command_text(doc.line(std::clamp(doc.cursor_line, 0, last_line(doc))), 8, out, size);
}

bool slash_command_text(const Line& line, int longest, char* out, int size) {
    const int length = line_length(line);
    if (length < 1 || length > longest || line.text[0] != '/') return false;
    if (out && size > 0) {
        copy_text(out, std::string_view(line.text.data(), static_cast<size_t>(length)), size);
        upper_ascii_text(out);
        trim_blanks(out);
    }
    return true;
}

void empty_cursor_line(Document& doc) {
    Line& line = cursor_line_of(doc);
    remove_at(line, 0, kMaxLineLength);
    doc.cursor_column = 0;
}

EditStatus enter_split(Document& doc, int max_lines) {
    Line& here = cursor_line_of(doc);
    if (doc.line_count() >= max_lines) return EditStatus::no_lines;
    const int length = line_length(here);
    const int at = std::min(doc.cursor_column, length);

    Line rest = new_line();
    std::memcpy(rest.text.data(), here.text.data() + at, static_cast<size_t>(length - at));
    std::memcpy(rest.colour.data(), here.colour.data() + at, static_cast<size_t>(length - at));
    rest.length = static_cast<int16_t>(length - at);
    rest.hard_end = here.hard_end;
    rest.split_in_word = here.split_in_word;

    remove_at(here, at, kMaxLineLength);
    here.hard_end = 1;
    here.split_in_word = 0;
    const int next = doc.cursor_line + 1;
    doc.insert_line(next, rest);
    doc.set_cursor(next, 0);
    if (rest.hard_end == 0) doc.reflow(next);
    doc.clamp_cursor();
    return EditStatus::done;
}

EditStatus center_line(Document& doc, int max_lines, Centring rule) {
    Line& line = cursor_line_of(doc);
    const int length = line_length(line);
    bool add_prefix = false;
    if (rule == Centring::dos) {
        // The DOS build centres only a line with text and room to spare, and
        // never looks for a prefix already there.
        add_prefix = length > 0 && length < doc.line_width - 3;
    } else if (!(length > 2 && line.text[0] == '/' && (line.text[1] == 'C' || line.text[1] == 'c') &&
                 line.text[2] == ':')) {
        // Cutting the line to the width would throw away its end; a line
        // with no room for the prefix is refused instead.
        if (length + 3 > doc.wrap_width()) return EditStatus::refused;
        add_prefix = true;
    }
    if (add_prefix) {
        insert_at(line, 0, "/C:", '0', doc.line_limit());
        line.hard_end = 1;
        line.split_in_word = 0;
        // The centred line stands alone: the text before it must not be
        // glued to it by a later re-wrap.
        end_paragraph_before(doc, doc.cursor_line);
    }
    if (doc.cursor_line == last_line(doc)) {
        if (doc.line_count() >= max_lines) {
            // The cursor stays on the character it was on: in front of the
            // prefix, the next word typed would undo the centring.
            if (add_prefix) doc.set_cursor(doc.cursor_line, doc.cursor_column + 3);
            return EditStatus::no_lines;
        }
        doc.insert_line(doc.line_count(), new_line());
    }
    doc.set_cursor(doc.cursor_line + 1, 0);
    return EditStatus::done;
}

RollbackCopy::RollbackCopy(const Document& doc, int max_lines) : max_lines_(max_lines) {
    if (static_cast<long long>(doc.line_count()) >= static_cast<long long>(max_lines) - 2) copy_.emplace(doc);
}

bool RollbackCopy::undo_if_over(Document& doc) {
    if (!copy_) return false;
    const bool over = doc.line_count() > max_lines_;
    if (over) {
        // The lines, the cursor, the top line and the block marks go back;
        // the typing modes and limits stay as the function left them.
        Document& kept = *copy_;
        kept.current_colour = doc.current_colour;
        kept.insert_mode = doc.insert_mode;
        kept.line_width = doc.line_width;
        kept.max_length = doc.max_length;
        doc = std::move(kept);
    }
    copy_.reset();
    return over;
}

void end_paragraph_before(Document& doc, int index) {
    if (index <= 0 || index > doc.line_count()) return;
    Line& before = doc.line(index - 1);
    if (before.hard_end == 0) {
        before.hard_end = 1;
        before.split_in_word = 0;
    }
}
