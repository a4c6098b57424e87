// The spell checker on a running session: the exit menu's C, "/CHECK" and
// "/SPELL".
#pragma once

#include "aids/spell.h"

struct Session;

// What a spell check needs from the run: the prompts, the message, the
// settings, the dictionary directory, the caller and the link's beep.
SpellContext spell_context(Session& s);

// Checks the whole message, loading the dictionaries at the first check of
// the run; the editor screen is drawn again afterwards.
void check_spelling(Session& s);
