// The editor's one main loop: draw, read one editor function, carry it out,
// until the message is saved or abandoned.
#pragma once

#include "core/editing.h"

struct Session;

// Runs the loop on the loaded session; 0 when the message was saved, 1 when
// it was abandoned, timed out or the link was lost.
int command_loop(Session& s);

// What a function did, shown as the loop shows it: a beep where it beeps
// and its text on the status line (for could_not_open, numbered string 109
// and the name).
void show_edit_status(Session& s, EditStatus status, const char* name = "");

// FIND (ask) and REPEAT LAST SEARCH up to the answer: asks for the text when
// needed, searches from the column after the cursor and says what it found
// (done also when the caller typed nothing), for the caller to show.
EditStatus search_again(Session& s, bool ask);
