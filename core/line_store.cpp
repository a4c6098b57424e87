/*
 * Holds a document as an array of pointers to separately allocated lines, each with parallel text
 * and colour arrays, and edits it while keeping cursor, block marks and wrapping in step. The free
 * functions change a single line and refuse what does not fit; the Document methods build on them
 * and call reflow, which glues a paragraph together and cuts it again at the wrap width. Document
 * owns the pointers, so each removal pairs a delete with an erase. The methods here leave at least
 * one line in the array, because set_cursor clamps to line_count() - 1.
 */
#include "core/line_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Writes the clamped length back into the line, so that the index arithmetic that follows works
// from a value between 0 and kMaxLineLength.
int tidy_length(Line& line) {
    const int length = line_length(line);
    line.length = static_cast<int16_t>(length);
    return length;
}

// A new line owned by the caller until it is in a document.
std::unique_ptr<Line> make_slot(const Line& line) {
    auto slot = std::make_unique<Line>(line);
    tidy_length(*slot);
    return slot;
}

// Frees the lines in [from, to) but leaves their pointers in the array; the caller has to erase or
// cut off those slots straight afterwards.
void free_lines(std::vector<Line*>& lines, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) delete lines[i];
}

// One output line of a reflow, as a range of offsets into the glued text. Pieces do not overlap,
// and a gap of one between two of them is the blank dropped at the wrap.
struct Piece {
    int start;
    int length;
    bool split; // cut inside a word: nothing was dropped after it
};

}  // namespace

// A caller may have written any value into a length; reading past the arrays
// must never follow from that.
int line_length(const Line& line) { return std::clamp(static_cast<int>(line.length), 0, kMaxLineLength); }

// A count past the end is cut to what is there, so passing kMaxLineLength means "to the end of the
// line". Returns false with the text untouched when there is nothing to remove. hard_end and
// split_in_word are left to the caller.
bool remove_at(Line& line, int at, int count) {
    const int length = tidy_length(line);
    if (at < 0 || at >= length || count <= 0) return false;
    count = std::min(count, length - at);
    const auto tail = static_cast<size_t>(length - at - count);
    std::memmove(&line.text[static_cast<size_t>(at)], &line.text[static_cast<size_t>(at + count)], tail);
    std::memmove(&line.colour[static_cast<size_t>(at)], &line.colour[static_cast<size_t>(at + count)], tail);
    const int now = length - count;
    // The places given up at the end are zeroed, so nothing of the removed text stays behind the
    // new length.
    std::memset(&line.text[static_cast<size_t>(now)], 0, static_cast<size_t>(count));
    std::memset(&line.colour[static_cast<size_t>(now)], 0, static_cast<size_t>(count));
    line.length = static_cast<int16_t>(now);
    return true;
}

// All or nothing: text that would take the line past max_length or kMaxLineLength is refused, not
// shortened. `at` may equal the length, which appends.
bool insert_at(Line& line, int at, std::string_view text, char colour, int max_length) {
    const int length = tidy_length(line);
    // Capping before the cast keeps a huge size from overflowing int; the comparison with
    // text.size() below then refuses any text that was capped.
    const int added = static_cast<int>(std::min(text.size(), static_cast<size_t>(kMaxLineLength)));
    if (at < 0 || at > length || added != static_cast<int>(text.size()) ||
        length + added > std::min(max_length, kMaxLineLength)) {
        return false;
    }
    // The tail has to move before the new text is copied in, or it would be overwritten. Text and
    // colour shift by the same amount so that each character keeps its colour.
    const auto tail = static_cast<size_t>(length - at);
    std::memmove(&line.text[static_cast<size_t>(at + added)], &line.text[static_cast<size_t>(at)], tail);
    std::memmove(&line.colour[static_cast<size_t>(at + added)], &line.colour[static_cast<size_t>(at)], tail);
    std::memcpy(&line.text[static_cast<size_t>(at)], text.data(), static_cast<size_t>(added));
    std::memset(&line.colour[static_cast<size_t>(at)], colour, static_cast<size_t>(added));
    line.length = static_cast<int16_t>(length + added);
    line.text[static_cast<size_t>(length + added)] = 0;
    line.colour[static_cast<size_t>(length + added)] = 0;
    return true;
}

// Joins text and colours only; the end flags of `to` stay as they were, and the caller decides how
// the joined line ends. When the sum is too long it returns false and adds nothing.
bool append_line(Line& to, const Line& from, int max_length) {
    const int length = tidy_length(to);
    const int added = line_length(from);
    if (length + added > std::min(max_length, kMaxLineLength)) return false;
    // memmove: `from` may be `to` itself.
    std::memmove(&to.text[static_cast<size_t>(length)], from.text.data(), static_cast<size_t>(added));
    std::memmove(&to.colour[static_cast<size_t>(length)], from.colour.data(), static_cast<size_t>(added));
    to.length = static_cast<int16_t>(length + added);
    to.text[static_cast<size_t>(length + added)] = 0;
    to.colour[static_cast<size_t>(length + added)] = 0;
    return true;
}

// Keeps the first `at` characters: a negative value empties the line, and one at or past the
// length changes nothing.
void cut_line(Line& line, int at) {
    const int length = tidy_length(line);
    if (at < 0) at = 0;
    if (at >= length) return;
    std::memset(&line.text[static_cast<size_t>(at)], 0, static_cast<size_t>(length - at));
    std::memset(&line.colour[static_cast<size_t>(at)], 0, static_cast<size_t>(length - at));
    line.length = static_cast<int16_t>(at);
}

Line new_line() { return Line{}; }

Document::Document() {
    grow_for_insert(1);
    lines_.push_back(new Line());
}

// Each slot holds its own allocation, so freeing them all here is right only as long as no pointer
// is shared between two documents.
Document::~Document() { free_lines(lines_, 0, lines_.size()); }

Document::Document(Document&& other) noexcept
    : cursor_line(other.cursor_line), cursor_column(other.cursor_column), desired_column(other.desired_column),
      top_line(other.top_line), block_start(other.block_start), block_end(other.block_end),
      current_colour(other.current_colour), insert_mode(other.insert_mode), line_width(other.line_width),
      max_length(other.max_length), lines_(std::move(other.lines_)), beep_(other.beep_),
      beep_context_(other.beep_context_) {
    // The moved-from document stays a document: one empty line.
    other.lines_.clear();
    other.lines_.push_back(new Line());
}

// The lines are swapped, not freed: `other` takes over the old ones and frees them in its own
// destructor, and it still has at least one line. The remaining fields are copied.
Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        std::swap(lines_, other.lines_);
        cursor_line = other.cursor_line;
        cursor_column = other.cursor_column;
        desired_column = other.desired_column;
        top_line = other.top_line;
        block_start = other.block_start;
        block_end = other.block_end;
        current_colour = other.current_colour;
        insert_mode = other.insert_mode;
        line_width = other.line_width;
        max_length = other.max_length;
        beep_ = other.beep_;
        beep_context_ = other.beep_context_;
    }
    return *this;
}

// Deep copy: every line gets its own allocation, so either document can be edited or destroyed
// without touching the other.
Document::Document(const Document& other)
    : cursor_line(other.cursor_line), cursor_column(other.cursor_column), desired_column(other.desired_column),
      top_line(other.top_line), block_start(other.block_start), block_end(other.block_end),
      current_colour(other.current_colour), insert_mode(other.insert_mode), line_width(other.line_width),
      max_length(other.max_length), beep_(other.beep_), beep_context_(other.beep_context_) {
    // Takes over the capacity, not just the size, so the copy grows at the same points as the
    // source. It also means push_back need not reallocate after release() has given up ownership.
    lines_.reserve(other.lines_.capacity());
    for (const Line* line : other.lines_) lines_.push_back(make_slot(*line).release());
}

// The copy is completed before anything here changes, so a failed allocation leaves this document
// as it was.
Document& Document::operator=(const Document& other) {
    if (this != &other) {
        Document copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Stops the program only in builds without NDEBUG; with NDEBUG it simply returns, so a caller
// can't count on it to end the access.
void Document::index_fault([[maybe_unused]] int index) const {
#ifndef NDEBUG
    std::fprintf(stderr, "line index %d outside the document of %d lines\n", index, line_count());
    std::abort();
#endif
}

// The most characters a line may hold, whatever max_length was set to: 0 gives 1, and anything
// above kMaxLineLength gives kMaxLineLength.
int Document::line_limit() const { return std::clamp(max_length, 1, kMaxLineLength); }

// Never above line_limit(), so a piece cut by reflow fits into a line, and never below 1, so that
// each cut in reflow moves forward.
int Document::wrap_width() const { return std::clamp(line_width, 1, line_limit()); }

void Document::beep() {
    if (beep_) beep_(beep_context_);
}

// Grows the array the way one insertion at a time would: a full array of
// nothing becomes 256 slots, a full array of n lines becomes 2n slots.
void Document::grow_for_insert(size_t added) {
    // Worked example: 256 lines in 256 slots plus one gives needed = 257, and the capacity doubles
    // once to 512. Adding 300 to the same array needs 556 and doubles twice, to 1024.
    const size_t needed = lines_.size() + added;
    size_t capacity = lines_.capacity();
    if (needed <= capacity) return;
    while (capacity < needed) capacity = capacity == 0 ? 256 : 2 * capacity;
    lines_.reserve(capacity);
}

// Out-of-range indexes are clamped, so line_count() or more appends. The cursor is not moved;
// callers set it themselves.
void Document::insert_line(int index, const Line& line) {
    // Copied before any growth: the line may be one of ours.
    auto copy = make_slot(line);
    const int at = std::clamp(index, 0, line_count());
    grow_for_insert(1);
    lines_.insert(lines_.begin() + at, copy.release());
    // A mark on the line at `at` moves down with that line. An unset mark is -1 and `at` is at
    // least 0, so it stays unset.
    if (block_start >= at) ++block_start;
    if (block_end >= at) ++block_end;
}

// Shifts the block marks but not the cursor, which may point past the end afterwards; callers have
// to set or clamp it.
void Document::delete_line(int index) {
    if (index < 0 || index >= line_count()) return;
    delete lines_[static_cast<size_t>(index)];
    lines_.erase(lines_.begin() + index);

    // A start mark on the deleted line itself normally stays, and so passes to the line that moves
    // up. It is dropped when no end mark lies at or after it.
    if (index < block_start) {
        --block_start;
    } else if (index == block_start && block_end < block_start) {
        block_start = -1;
    }
    if (block_end >= index) {
        if (block_end > 0) {
            --block_end;
        } else if (block_start <= 0) {
            // The block was line 0 alone and that line is gone; keeping the
            // marks would silently mark the line that moved up into its place.
            block_start = -1;
            block_end = -1;
        }
    }
    // Catches a one-line block whose line was deleted: 3 to 3 has become start 3, end 2, which
    // means nothing is left of it.
    if (block_start >= 0 && block_end >= 0 && block_end < block_start) {
        block_start = -1;
        block_end = -1;
    }

    // The freed slot is still allocated, so this never grows the array.
    if (lines_.empty()) lines_.push_back(new Line());
}

// The new lines go in above the cursor line, and the cursor ends at column 0 of the line it was
// on, now `count` further down.
void Document::insert_lines_at_cursor(const Line* lines, int count) {
    if (lines == nullptr || count <= 0) return;
    // Copies first: the lines may come from this document (a copied block).
    std::vector<std::unique_ptr<Line>> copies;
    copies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) copies.push_back(make_slot(lines[i]));

    clamp_cursor();
    const int at = cursor_line;
    // Room is reserved while the copies still own their lines. The insertion of null slots then
    // needs no allocation, and no failure can leave nulls in the array.
    grow_for_insert(copies.size());
    lines_.insert(lines_.begin() + at, copies.size(), nullptr);
    for (size_t i = 0; i < copies.size(); ++i) lines_[static_cast<size_t>(at) + i] = copies[i].release();
    // Inserting one at a time in order pushes every mark at or after the
    // cursor line down once per line.
    if (block_start >= at) block_start += count;
    if (block_end >= at) block_end += count;
    cursor_line = at + count;
    cursor_column = 0;
}

// Moves the lines over without copying them, leaving `other` with one empty line. Inserting a
// document into itself does nothing.
void Document::insert_document(int index, Document&& other) {
    if (&other == this) return;
    const int at = std::clamp(index, 0, line_count());
    const int count = other.line_count();
    grow_for_insert(static_cast<size_t>(count));
    lines_.insert(lines_.begin() + at, other.lines_.begin(), other.lines_.end());
    // The pointers now belong here.
    other.lines_.clear();
    other.lines_.push_back(new Line());
    if (block_start >= at) block_start += count;
    if (block_end >= at) block_end += count;
}

std::vector<Line> Document::copy_lines(int first, int count) const {
    std::vector<Line> copies;
    const int from = std::max(first, 0);
    const int to = std::min(first + std::max(count, 0), line_count());
    for (int i = from; i < to; ++i) copies.push_back(*lines_[static_cast<size_t>(i)]);
    return copies;
}

// The line is settled first because the column's limit is the length of that line. desired_column
// is left alone, so vertical moves can pass through short lines.
void Document::set_cursor(int line_index, int column) {
    cursor_line = std::clamp(line_index, 0, line_count() - 1);
    cursor_column = std::clamp(column, 0, line_length(*lines_[static_cast<size_t>(cursor_line)]));
}

void Document::clamp_cursor() { set_cursor(cursor_line, cursor_column); }

void Document::clear() {
    free_lines(lines_, 1, lines_.size());
    lines_.resize(1);
    *lines_[0] = Line{};
    cursor_line = 0;
    cursor_column = 0;
    desired_column = -1;
    top_line = 0;
    block_start = -1;
    block_end = -1;
}

// Works on the range s to e in four steps: glue the lines into one text, cut that into pieces, fit
// the number of slots, then write the pieces back. Cursor and marks follow at the end, since they
// depend on the new line count.
void Document::reflow(int n) {
    const int count = line_count();
    if (n < 0 || n >= count) return;
    const int cut_width = wrap_width();

    // The paragraph may have begun above n, but an edit can only have changed
    // how the line just before n wraps, so one line back is far enough.
    int s = n;
    if (s > 0 && lines_[static_cast<size_t>(s - 1)]->hard_end == 0) --s;
    int e = s;
    while (e < count - 1 && lines_[static_cast<size_t>(e)]->hard_end == 0) ++e;

    std::string text;
    std::string colour;
    // The cursor's place in the glued text, which survives the re-cutting; it stays -1 when the
    // cursor is outside the paragraph.
    int offset = -1;
    for (int i = s; i <= e; ++i) {
        const Line& line = *lines_[static_cast<size_t>(i)];
        const int length = line_length(line);
        if (i == cursor_line) {
            offset = static_cast<int>(text.size()) + std::clamp(cursor_column, 0, length);
        }
        text.append(line.text.data(), static_cast<size_t>(length));
        colour.append(line.colour.data(), static_cast<size_t>(length));
        // A wrap at a blank dropped it; it comes back in the colour of the
        // text it followed.
        if (i < e && line.hard_end == 0 && line.split_in_word == 0) {
            // Both strings must grow together, as the pieces index them with the same offsets. '0'
            // serves when no text came before the blank.
            colour.push_back(colour.empty() ? '0' : colour.back());
            text.push_back(' ');
        }
    }
    // Saved now because the line at e may be freed or overwritten below; the last piece gets this
    // value, so the paragraph still ends the way it did.
    const uint8_t last_hard_end = lines_[static_cast<size_t>(e)]->hard_end;

    std::vector<Piece> pieces;
    const int total = static_cast<int>(text.size());
    int rest = 0;
    // With width 10, "hello world foo" (15 characters) has its last blank within reach at 5: the
    // first piece is 0 to 4, rest becomes 6, and the remaining 9 characters "world foo" fit.
    while (total - rest > cut_width) {
        int blank = -1;
        // Starts one past the width, since a blank there is dropped and leaves a full-width piece.
        // Stops before `rest`, because a blank there would make an empty piece.
        for (int j = rest + cut_width; j > rest; --j) {
            if (text[static_cast<size_t>(j)] == ' ') {
                blank = j;
                break;
            }
        }
        if (blank >= 0) {
            pieces.push_back({rest, blank - rest, false});
            rest = blank + 1;
        } else {
            // No usable blank: 12 letters at width 10 become pieces of 10 and 2. The split flag
            // tells a later reflow to glue them without a blank.
            pieces.push_back({rest, cut_width, true});
            rest += cut_width;
        }
    }
    pieces.push_back({rest, total - rest, false});

    const int glued = e - s + 1;
    const int made = static_cast<int>(pieces.size());
    const int d = made - glued;
    if (d > 0) {
        // A reflow that finds the array full grows it to twice the line
        // count plus 16, more gently than insertion does.
        const size_t needed = lines_.size() + static_cast<size_t>(d);
        // Starting from 256 slots this step leads to 528, where grow_for_insert would give 512.
        size_t capacity = lines_.capacity();
        if (needed > capacity) {
            while (capacity < needed) capacity = 2 * capacity + 16;
            lines_.reserve(capacity);
        }
        // The new lines are allocated before the null slots go in, so a failed allocation can't
        // leave a null pointer in the array.
        std::vector<std::unique_ptr<Line>> fresh;
        fresh.reserve(static_cast<size_t>(d));
        for (int k = 0; k < d; ++k) fresh.push_back(std::make_unique<Line>());
        lines_.insert(lines_.begin() + e + 1, static_cast<size_t>(d), nullptr);
        for (int k = 0; k < d; ++k) lines_[static_cast<size_t>(e + 1 + k)] = fresh[static_cast<size_t>(k)].release();
    } else if (d < 0) {
        // Surplus lines are freed at the end of the range. Their text is already in the glued
        // string, so nothing is lost.
        free_lines(lines_, static_cast<size_t>(s + made), static_cast<size_t>(e + 1));
        lines_.erase(lines_.begin() + s + made, lines_.begin() + e + 1);
    }

    for (int k = 0; k < made; ++k) {
        const Piece& piece = pieces[static_cast<size_t>(k)];
        const bool last = k == made - 1;
        Line line{};
        line.length = static_cast<int16_t>(piece.length);
        line.hard_end = last ? last_hard_end : 0;
        line.split_in_word = piece.split ? 1 : 0;
        std::memcpy(line.text.data(), text.data() + piece.start, static_cast<size_t>(piece.length));
        std::memcpy(line.colour.data(), colour.data() + piece.start, static_cast<size_t>(piece.length));
        *lines_[static_cast<size_t>(s + k)] = line;
    }

    if (offset >= 0) {
        // A cursor on a dropped blank stays at the end of the piece before
        // it; a cursor where a word was cut goes to the start of the next.
        for (int k = 0; k < made; ++k) {
            const Piece& piece = pieces[static_cast<size_t>(k)];
            const int end = piece.start + piece.length;
            // In the "hello world foo" example, offset 5 stays at column 5 of the first line and
            // offset 6 is column 0 of the second. The last piece takes whatever is left.
            const bool covers = k == made - 1 || (offset >= piece.start && offset < end) ||
                                (offset == end && !piece.split);
            if (covers) {
                cursor_line = s + k;
                cursor_column = std::clamp(offset - piece.start, 0, piece.length);
                break;
            }
        }
    }

    // Marks after the paragraph follow its change in size.  A mark inside it
    // stays on its index, but never beyond the paragraph's new last line, or
    // it would land on a line that was not marked (or outside the document).
    const int last_piece = s + made - 1;
    if (block_start > e) {
        block_start += d;
    } else if (block_start >= s) {
        block_start = std::min(block_start, last_piece);
    }
    if (block_end >= e) {
        block_end += d;
    } else if (block_end >= s) {
        block_end = std::min(block_end, last_piece);
    }

    clamp_cursor();
}

// True when the line is too wide, when it runs on into the next one, or when the line before runs
// on into it. In the last two cases even a shorter line matters, because text may now move up.
bool Document::wants_reflow(int index) const {
    if (index < 0 || index >= line_count()) return false;
    const Line& line = *lines_[static_cast<size_t>(index)];
    return line_length(line) > wrap_width() || (line.hard_end == 0 && index < line_count() - 1) ||
           (index > 0 && lines_[static_cast<size_t>(index - 1)]->hard_end == 0);
}

// Overwriting leaves the length as it is and so needs no re-wrap. At the end of the line,
// overwrite mode inserts like insert mode.
void Document::type_character(char c) {
    clamp_cursor();
    Line& line = *lines_[static_cast<size_t>(cursor_line)];
    const int length = tidy_length(line);

    if (!insert_mode && cursor_column < length) {
        line.text[static_cast<size_t>(cursor_column)] = c;
        line.colour[static_cast<size_t>(cursor_column)] = current_colour;
        ++cursor_column;
        return;
    }
    const int at = std::min(cursor_column, length);
    if (!insert_at(line, at, c, current_colour, line_limit())) {
        beep();
        return;
    }
    cursor_column = at + 1;
    // The line may exceed the wrap width for a moment, as insertion checks only line_limit().
    // After the reflow, `line` may no longer be the line the cursor is on.
    if (length + 1 > wrap_width()) reflow(cursor_line);
}

// Inside a line it removes the character before the cursor; at column 0 it joins the line to the
// one above; at the very start of the document it does nothing.
void Document::delete_left() {
    clamp_cursor();
    if (cursor_column > 0) {
        remove_at(*lines_[static_cast<size_t>(cursor_line)], cursor_column - 1);
        --cursor_column;
        if (wants_reflow(cursor_line)) reflow(cursor_line);
    } else if (cursor_line > 0) {
        const int previous = cursor_line - 1;
        Line& above = *lines_[static_cast<size_t>(previous)];
        const Line& here = *lines_[static_cast<size_t>(cursor_line)];
        // Taken before the append, which changes the length: this is the seam, where the cursor
        // has to stand once the lines are joined.
        const int joined_at = line_length(above);
        // Refused rather than cut: the store never drops text.
        if (!append_line(above, here, line_limit())) {
            beep();
            return;
        }
        above.hard_end = here.hard_end;
        above.split_in_word = 0;
        // Frees the line `here` refers to, so everything needed from it must have been copied by
        // now. `above` stays valid, since the array moves only pointers.
        delete_line(cursor_line);
        cursor_line = previous;
        cursor_column = joined_at;
        reflow(previous);
    }
    clamp_cursor();
}

// The mirror of delete_left: at the end of a line the next one is pulled up, and the cursor
// already stands at the seam. At the end of the document nothing happens.
void Document::delete_right() {
    clamp_cursor();
    Line& here = *lines_[static_cast<size_t>(cursor_line)];
    const int length = tidy_length(here);
    if (cursor_column < length) {
        remove_at(here, cursor_column);
        if (wants_reflow(cursor_line)) reflow(cursor_line);
    } else if (cursor_line < line_count() - 1) {
        const Line& next = *lines_[static_cast<size_t>(cursor_line) + 1];
        if (!append_line(here, next, line_limit())) {
            beep();
            return;
        }
        here.hard_end = next.hard_end;
        here.split_in_word = 0;
        // `next` is gone after this, while `here` is a separate allocation and unaffected by the
        // erase.
        delete_line(cursor_line + 1);
        reflow(cursor_line);
    }
    clamp_cursor();
}
