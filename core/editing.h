// The editor functions that work on the document alone: cursor moves,
// deletions, typing, line splits and the max-lines rollback.  The command
// loop reads the keys, asks the prompts and shows the results; each function
// here takes the few values it needs and says what happened, so the loop only
// has to beep and show the matching status text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/line_store.h"
#include "util/text.h"

// 256 flags indexed by byte value, laid out as the settings' character sets
// (COLORS, MCI): pass their `member` arrays.
using ByteFlags = std::array<uint8_t, 256>;

// What a function did, for the loop to answer.  Each status names the text
// the loop shows (named in util/unnumbered_texts.h, with its colour codes;
// see edit_status_text).
enum class EditStatus : int {
    done = 0,        // carried out, or nothing to do; no message
    refused,         // beep, no message, nothing changed
    no_lines,        // beep; kTextNoLinesLeft
    no_block,        // kTextNoBlock
    cursor_in_block, // kTextCursorInBlock
    not_found,       // kTextNotFound
    block_saved,     // kTextBlockSaved
    write_failed,    // kTextWriteFailed
    file_truncated,  // kTextFileTruncated
    could_not_open,  // "\x036", numbered string 109 ("Could not open"), a blank, the name, "\x030"
};

// The built-in text for a status, colour codes included; "" for done,
// refused and could_not_open (which the loop builds from string 109).
const char* edit_status_text(EditStatus status);
// True for the statuses that come with a beep.
bool edit_status_beeps(EditStatus status);

// --- What the message file can carry -------------------------------------

// False for the bytes that a saved message file cannot give back as the same
// character: NUL, LF and CR (line ends), Ctrl-Z (end of file), Ctrl-A (soft
// line end, or a code in the Ctrl-A form) and Ctrl-C (starts a colour code).
bool byte_storable(unsigned char c);
// False when `next` written right after `previous` would read back as a
// colour code: byte 3 followed by a COLORS character.
bool pair_storable(unsigned char previous, unsigned char next, const ByteFlags& colours);
// The character just before (line, column) in its paragraph's text: the one
// before it on the line, or at column 0 the last character of a line before
// that was cut inside a word (glued back without a blank); 0 when none.
unsigned char character_before(const Document& doc, int line, int column);

// --- Typing ----------------------------------------------------------------

// Every way a byte enters the text by typing goes through here (*INSERT
// CHAR*, INSERT LITERAL, NON-DESTRUCTIVE BACKSPACE, TAB): types c at the
// cursor (insert or overwrite as the document's mode says, with the current
// colour, re-wrapping as the line store does).  Refused, with nothing
// changed, for a byte the message file can't carry back, or one that would
// read back as part of a colour code, or a line already at the document's
// line_limit().
EditStatus type_byte(Document& doc, unsigned char c, const ByteFlags& colours);

// TAB: blanks until the cursor column is a multiple of tabstop (1 to 40);
// from a column that already is one, a full tabstop of blanks.
EditStatus tab(Document& doc, int tabstop, const ByteFlags& colours);

// VANTOR COLOR PREFIX once its key byte c has been read: a COLORS byte
// becomes the current colour; an MCI byte (not in COLORS) goes into the text
// as byte 3 and c in the current colour, unless the cursor line holds more
// than line_limit() - 2 characters (then nothing happens); a byte in neither
// set, or one the file can't carry, is refused.
EditStatus colour_prefix(Document& doc, unsigned char c, const ByteFlags& colours, const ByteFlags& mci);

// --- Cursor moves ----------------------------------------------------------

// CURSOR UP/DOWN and PAGE UP/DOWN keep the desired column (set from the
// cursor column when it is -1); the loop forgets it for every other function.
void cursor_up(Document& doc);
void cursor_down(Document& doc);
void cursor_page_up(Document& doc, int window_height);
void cursor_page_down(Document& doc, int window_height);
void cursor_left(Document& doc);
void cursor_right(Document& doc);
// Only the blank (32) separates words.
void cursor_word_left(Document& doc);
void cursor_word_right(Document& doc);
void cursor_top_of_page(Document& doc, int window_height);
void cursor_bottom_of_page(Document& doc, int window_height);
void cursor_start_of_line(Document& doc);
void cursor_end_of_line(Document& doc);
void cursor_top_of_document(Document& doc);
void cursor_bottom_of_document(Document& doc);
// CURSOR JUMP with the typed answer: nothing typed leaves the cursor;
// otherwise its decimal value minus one, clamped, becomes the line, column 0.
void cursor_jump(Document& doc, std::string_view typed);
// *MOUSE: a click on screen row/column (0-based) with header_rows above a
// window of window_height rows.  False when the click was outside the window.
bool mouse_place(Document& doc, int row, int column, int header_rows, int window_height);

// --- Deleting --------------------------------------------------------------

// BACKSPACE and DELETE CHARACTER: the line store's delete left/right, but a
// join past line_limit() is refused here (no beep from the store).
EditStatus backspace(Document& doc);
EditStatus delete_character(Document& doc);
// DELETE LINE: the cursor line goes (a lone line is emptied); a soft line
// before it becomes hard so that it never runs on into unrelated text.
void delete_cursor_line(Document& doc);
void delete_to_start_of_line(Document& doc);
void delete_to_end_of_line(Document& doc);
// At column 0 / the line's end these act as BACKSPACE / DELETE CHARACTER.
EditStatus erase_word_left(Document& doc);
EditStatus erase_word_right(Document& doc);

// --- Lines -----------------------------------------------------------------

// Refused with no_lines when the document already has max_lines lines.
EditStatus insert_blank_line_before(Document& doc, int max_lines);
EditStatus insert_blank_line_after(Document& doc, int max_lines);

// Slash commands are lines of 1 to 8 characters beginning with "/".  True
// for such a cursor line, with its text upper-cased and trimmed in `out`.
bool slash_command_candidate(const Document& doc, char* out, int size);
// The same for any line, and commands of up to `longest` characters.
bool slash_command_text(const Line& line, int longest, char* out, int size);
// A recognised slash command empties its line; the cursor goes to column 0.
void empty_cursor_line(Document& doc);
// ENTER's split at the cursor (when the line was no slash command).
EditStatus enter_split(Document& doc, int max_lines);
// CENTER LINE: the "/C:" prefix (kept when the line has it in either case),
// a hard end, and the cursor to column 0 of the next line (appended when the
// cursor is on the last line and max_lines allows).  With the DOS build's
// rule the prefix goes in front only of a line that is not empty and
// shorter than the line width minus 3, whatever it starts with, and a line
// without room for it is passed over instead of refused.
EditStatus center_line(Document& doc, int max_lines, Centring rule = Centring::editor);

// --- Max-lines rollback ------------------------------------------------------

// Taken before a function when the document is within two lines of
// max_lines (line count >= max_lines - 2), so ordinary editing never pays
// for the copy; freed when the record goes.
class RollbackCopy {
public:
    RollbackCopy(const Document& doc, int max_lines);
    RollbackCopy(const RollbackCopy&) = delete;
    RollbackCopy& operator=(const RollbackCopy&) = delete;

    bool taken() const { return copy_.has_value(); }
    // After the function: when a copy was taken and the document now has
    // more than max_lines lines, puts the copy back (lines, cursor, top line,
    // block marks) and returns true; the loop then beeps and shows no_lines.
    // The copy is freed either way.
    bool undo_if_over(Document& doc);

private:
    std::optional<Document> copy_;
    int max_lines_;
};

// --- Shared with the block functions ----------------------------------------

// A soft line before `index` would run on into whatever comes to stand after
// it once lines are removed or inserted whole there: it becomes hard.
void end_paragraph_before(Document& doc, int index);
