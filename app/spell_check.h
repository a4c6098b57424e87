// The spell checker on a running session: the exit menu's C, "/CHECK" and
// "/SPELL".
#pragma once

struct Session;

// Checks the whole message, loading the dictionaries at the first check of
// the run; the editor screen is drawn again afterwards.
void check_spelling(Session& s);
