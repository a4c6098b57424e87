// The editor's one main loop: draw, read one editor function, carry it out,
// until the message is saved or abandoned.
#pragma once

#include <string>

#include "core/editing.h"

struct Session;

// Files are read into the message or written from it (INSERT FILE, SAVE
// BLOCK, SAVE AS) by the sysop, and by callers of at least this level.
constexpr int kSecurityForFiles = 90;

// Runs the loop on the loaded session; 0 when the message was saved, 1 when
// it was abandoned, timed out or the link was lost.
int command_loop(Session& s);

// What a function did, shown as the loop shows it: a beep where it beeps
// and its text on the status line (for could_not_open, numbered string 109
// and the name).
void show_edit_status(Session& s, EditStatus status, const char* name = "");

// FIND (ask) and REPEAT LAST SEARCH, with what they found on the status
// line; `not_found` (when given) is said instead of the editor's words for
// a search that finds nothing.
void run_find(Session& s, bool ask, const char* not_found = nullptr);

// How INSERT FILE chooses: shows what matches the pattern (in the base
// directory) and returns the path of the file chosen, with the name to
// report in `name`; an empty path when the caller chose none.
using FileChooser = std::string (*)(Session& s, const char* pattern, const char* base, std::string& name);
// INSERT FILE, for the sysop and callers of kSecurityForFiles up: the
// chosen file goes in at the cursor.
void run_insert_file(Session& s, FileChooser choose);
// A file put in at the cursor (cut to the line limit), with how it went on
// the status line (the name in the could-not-open text).
void insert_into_message(Session& s, const char* path, const char* name);

// FIND (ask) and REPEAT LAST SEARCH up to the answer: asks for the text when
// needed, searches from the column after the cursor and says what it found
// (done also when the caller typed nothing), for the caller to show.
EditStatus search_again(Session& s, bool ask);
