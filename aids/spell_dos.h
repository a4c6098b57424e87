// The DOS program's spell check: a walk over the message on its own full
// screen, with the packed dictionary, the caller's list of added words and
// the words ignored in this run, and a numbered list of suggestions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "aids/spell.h"
#include "core/line_store.h"

// The characters that separate words for the check (punctuation, digits,
// most control characters) become blanks; a word is a run of other
// characters.  The apostrophe belongs to words.
bool dos_spell_separator(unsigned char c);

// The next word of at least two characters on the line at or after
// column p: its first column and length.  False when there is none.
bool dos_next_word(const Line& line, int p, int& column, int& length);

// The caller's list of added words, without ".DIC": "U<n>" with
// PERSONALDICT on, else the shared "TEMP"; in the dictionary directory.
std::string dos_added_list(const std::string& dict_dir, bool personal, int32_t user_number);

// The whole check on the cleared screen, with the DOS build's packed
// dictionary (HASH and SCRIVLET.DIC in ctx.dict_dir), the caller's list of
// added words (`added_list`, without ".DIC") and the words ignored in this
// run (IGNORE.DIC).  A dictionary that can't be opened is said on the
// screen, with a key to return to editing.  The caller's screen is the
// caller's to draw again afterwards.
void dos_spell_check(const SpellContext& ctx, const std::string& added_list);
