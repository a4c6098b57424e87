// The functions that work on more than one character at a time: the marked
// block of whole lines, find and replace, reading a file into the message and
// writing the marked lines to a file.  Prompts, listings and status lines are
// the command loop's; these take the answers and return what happened.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/editing.h"
#include "core/line_store.h"

// --- Blocks ----------------------------------------------------------------

// Both marks set, start <= end, and end inside the document.
bool block_valid(const Document& doc);
// MARK BLOCK START: start = cursor line; the end follows when it is unset or
// above the new start.  MARK BLOCK END: end = cursor line; the start follows
// when it is unset or below the new end.
void mark_block_start(Document& doc);
void mark_block_end(Document& doc);
// DELETE BLOCK: no_block without a valid block.  A cursor after the block
// moves up with its line; one inside goes to the line that followed it.
EditStatus delete_block(Document& doc);
// MOVE BLOCK / COPY BLOCK: the marked lines go before the cursor line, end
// in a hard line, and become the block; the cursor goes to its first line.
// no_block, cursor_in_block, and for COPY BLOCK no_lines when the copy would
// take the document past max_lines.
EditStatus move_block(Document& doc);
EditStatus copy_block(Document& doc, int max_lines);
// SHOW BLOCK STATUS's text: "\x035No block marked.\x030" with a mark unset,
// else "\x035Block: lines \x032<first>\x035 to \x032<last>\x035 (<n> lines)\x030"
// (line numbers from 1).  Returns the length written.
int block_status_text(const Document& doc, char* buffer, int size);

// --- Find and replace --------------------------------------------------------

constexpr int kSearchTextMax = 79;

// The last search text, kept for the whole run and shared by FIND, FIND AND
// REPLACE and REPEAT LAST SEARCH (which prompts while it is empty).
struct SearchState {
    std::array<char, kSearchTextMax + 1> text{};

    bool empty() const { return text[0] == 0; }
    // Keeps at most 79 characters.
    void set(std::string_view value);
    std::string_view view() const { return std::string_view(text.data()); }
};

// Looks forward for `text`, ASCII letter case folded, from (line, column) on
// that line and from column 0 on every later line; no wrap to the top.  True
// with the match's place when found.
bool find_forward(const Document& doc, std::string_view text, int line, int column, int& found_line,
                  int& found_column);
// FIND and REPEAT LAST SEARCH: from the column after the cursor; a match puts
// the cursor on its first character, none gives not_found and leaves it.
EditStatus find_next(Document& doc, std::string_view text);

enum class ReplaceChoice : int { yes, no, all, quit };

struct ReplaceHooks {
    // Asked at each match while in ask mode, with the cursor on the match
    // (the loop redraws and asks "Replace? Yes, No, All, Quit"; escape is
    // quit).  Without it every match is replaced.
    ReplaceChoice (*ask)(Document& doc, void* context) = nullptr;
    // A match whose replacement would not fit (or not survive the file) is
    // left with a beep and the search goes on after it.
    void (*beep)(void* context) = nullptr;
    void* context = nullptr;
};

// FIND AND REPLACE from the cursor (a match at the cursor counts); the
// search goes on after each replacement, so replaced text is never searched
// again.  Returns the number of replacements made; an empty find text does
// nothing.  A replacement holding a byte the message file can't carry is
// refused whole: -1, with nothing changed.
int find_and_replace(Document& doc, std::string_view find, std::string_view replacement, const ByteFlags& colours,
                     const ReplaceHooks& hooks);
// "\x035<n> replacement<s> made.\x030", the "s" unless n is exactly 1.
int replace_status_text(int count, char* buffer, int size);

// --- Insert file and save block -------------------------------------------

// The listing pattern for INSERT FILE from the INSDIR setting ("*.*" when
// empty; a directory gets a separator and "*.*"), and its directory part,
// the base for the typed name.
void insert_file_pattern(const char* insdir, char* pattern, int pattern_size, char* base_dir, int base_size);
// The typed name joined to the base directory, or the name as typed when
// that is no existing file.
std::string insert_file_path(const char* base_dir, const char* name);

// Reads the message file at `path` into the document before line `index`
// (the message file's loading, with its colours and soft ends); returns the
// number of lines the document grew by.
using FileLoader = int (*)(const char* path, Document& doc, int index, void* context);

// INSERT FILE once the path is settled: could_not_open when there is no such
// file; else the file goes in before the cursor line, lines at the end of the
// inserted text are dropped until the document fits max_lines
// (file_truncated), and the cursor goes to the line after the inserted text,
// column 0.
EditStatus insert_file(Document& doc, const char* path, int max_lines, FileLoader load, void* context);

enum class SaveBlockMode : int { replace, append };

// Writes one line in the message file's encoding (colour codes, Ctrl-A form
// when the board wants it) into buffer; returns the bytes written.
using LineEncoder = int (*)(const Line& line, char* buffer, int size, void* context);
// Size of the buffer the encoder gets; the longest encoded line is smaller.
constexpr int kBlockLineBuffer = 4096;

// SAVE BLOCK once the path and the overwrite/append answer are settled: each
// marked line encoded and ended with CR LF, no soft-end marks.  Append keeps
// the existing file's bytes first.  The file is replaced only once it is
// completely written.  no_block, block_saved or write_failed.
EditStatus save_block(const Document& doc, const char* path, SaveBlockMode mode, LineEncoder encode, void* context);
