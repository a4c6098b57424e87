// The message being written: an ordered array of lines, the cursor and the
// marked block.  Paragraphs live in two flag bytes per line rather than in
// the text, and word wrap re-flows a whole paragraph at a time: its lines are
// glued back into one text and cut again at the current line width.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The longest line any build keeps; a document may be set to keep less.
constexpr int kMaxLineLength = 160;

// Lines the store builds keep a 0 byte after the text and colours, but only
// the first `length` bytes count.
struct Line {
    int16_t length = 0;        // characters in use, 0..160
    uint8_t hard_end = 1;      // 1: ends its paragraph; 0: wrapped (soft end)
    uint8_t split_in_word = 0; // soft lines only: 1 when the wrap cut a word
    std::array<char, 162> text{};
    std::array<char, 162> colour{}; // one colour code per character
};

Line new_line();

// Editing one line.  Each keeps the 0 byte after the text and refuses, with
// false, what would reach outside the line instead of writing there.

// The length in use, brought into 0..160 whatever the field holds.
int line_length(const Line& line);
// Removes up to `count` characters from `at` on (fewer where the text ends
// first); false, changing nothing, when `at` is not inside the text or
// `count` is not positive.
bool remove_at(Line& line, int at, int count = 1);
// Inserts `text`, all in `colour`, before position `at` (0..length); false,
// changing nothing, when `at` is outside that range or the line would pass
// `max_length` characters.
bool insert_at(Line& line, int at, std::string_view text, char colour, int max_length = kMaxLineLength);
inline bool insert_at(Line& line, int at, char c, char colour, int max_length = kMaxLineLength) {
    return insert_at(line, at, std::string_view(&c, 1), colour, max_length);
}
// Appends the text and colours of `from`; false, changing nothing, when the
// sum would pass `max_length`.
bool append_line(Line& to, const Line& from, int max_length = kMaxLineLength);
// Keeps the first `at` characters (nothing when `at` is at or past the end).
void cut_line(Line& line, int at);

class Document {
public:
    Document();

    ~Document();
    Document(const Document& other);
    Document& operator=(const Document& other);
    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;

    int line_count() const { return static_cast<int>(lines_.size()); }
    // Slots allocated for lines (the growth rule is part of the store's behaviour).
    int capacity() const { return static_cast<int>(lines_.capacity()); }
    // Each line lives at its own address for as long as it is in the
    // document: a reference stays valid while other lines come and go.  An
    // index outside the document is a bug, which debug and sanitizer builds
    // stop at; a release build clamps it, so that a stray index reaches the
    // first or last line instead of foreign memory.
    Line& line(int index) { return *lines_[slot(index)]; }
    const Line& line(int index) const { return *lines_[slot(index)]; }

    // Inserts at index (clamped to 0..count); block marks at or after it move down.
    void insert_line(int index, const Line& line);
    // Removes the line (ignored when out of range) and adjusts the block
    // marks, unmarking a block whose lines are all gone; the document never
    // becomes empty.
    void delete_line(int index);
    // Inserts the lines in order at the cursor line; the cursor moves to the
    // line after the last one inserted, column 0.  The array is copied before
    // anything changes.
    void insert_lines_at_cursor(const Line* lines, int count);
    // Moves every line of `other` in order before line `index` (clamped to
    // 0..count) without copying a text; block marks at or after it move down.
    // `other` is left holding one empty line.
    void insert_document(int index, Document&& other);
    // Copies of lines first .. first+count-1 (the part inside the document),
    // as a block copy takes them before inserting them elsewhere.
    std::vector<Line> copy_lines(int first, int count) const;
    // Stores the cursor, clamping the line and then the column.
    void set_cursor(int line, int column);
    void clamp_cursor();

    // The most characters a line of this document holds: max_length, taken
    // as 1..160 whatever the member holds.  Every edit checks against this.
    int line_limit() const;
    // Where a re-wrap cuts: line_width, taken as 1..line_limit().
    int wrap_width() const;
    // Whether an edit inside line `index` calls for a re-wrap: the line is
    // longer than the wrap width, or soft and not the last, or the line
    // before it is soft.  False for an index outside the document.
    bool wants_reflow(int index) const;

    // Re-wraps the paragraph holding line n (nothing when n is outside) at
    // wrap_width().
    void reflow(int n);
    // Inserts or overwrites at the cursor in the current colour; beeps
    // instead of letting a line pass line_limit() characters.
    void type_character(char c);
    // Backspace: deletes before the cursor or joins with the previous line.
    // A join past line_limit() characters beeps and changes nothing.
    void delete_left();
    // Deletes under the cursor or joins the next line to this one (same limit).
    void delete_right();

    // Replaces the whole document by one empty line and resets the cursor.
    void clear();

    // Called whenever an edit is refused (a join or insert past
    // line_limit() characters); start-up points it at the link's beep.
    void set_beep(void (*callback)(void*), void* context) {
        beep_ = callback;
        beep_context_ = context;
    }

    int cursor_line = 0;
    int cursor_column = 0;
    int desired_column = -1;
    int top_line = 0;
    int block_start = -1;
    int block_end = -1;
    char current_colour = '0';
    bool insert_mode = true;
    int line_width = 79;
    // The most characters a line may hold: 160, or less for a build with a
    // smaller line.
    int max_length = kMaxLineLength;

private:
    size_t slot(int index) const {
        if (index < 0 || index >= line_count()) index_fault(index);
        return static_cast<size_t>(std::clamp(index, 0, line_count() - 1));
    }
    void index_fault(int index) const;
    void beep();
    void grow_for_insert(size_t added);

    // Lines behind pointers: an insert or delete moves pointers, never texts.
    // The document owns every line it points to.  Plain pointers rather than
    // unique_ptr, so that making room in the array is one memmove and not a
    // move of every element behind it.
    std::vector<Line*> lines_;
    void (*beep_)(void*) = nullptr;
    void* beep_context_ = nullptr;
};
