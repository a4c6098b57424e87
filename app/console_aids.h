// The sysop's aids wired to a session: the chat, the shell and the local
// macros that the key decoder starts, and the macros of the board's macro
// functions.
#pragma once

#include "aids/shell.h"

struct Session;

// The session's parts that a hand-over of the console touches.
HandOver session_hand_over(Session& s);

// Lets the decoder start the chat (F10, CHATKEY), the shell (DOSKEY) and the
// macros of macro keys.  Start-up calls it once the console is open.
void install_console_hooks(Session& s);

// Runs the macro of that name for a key that came from the local console
// (`local_key`) or not; when macros are off, no such macro exists or a
// command batch is refused to a key that was not local, the status line
// says "That macro is not defined.".  A key a macro fed runs nothing and
// says nothing (KeyDecoder::macro_may_run).
void run_session_macro(Session& s, const char* name, bool local_key);
