// The DOS build's tagline menu: the caller's three taglines and their mode,
// kept in the caller's record of the tagline store, made, erased and chosen
// on the whole screen, then stored or put back as the caller answers.
#pragma once

#include "aids/taglines.h"
#include "dos/tagline_store.h"
#include "term/prompts.h"

// Writes the record to the store; false when it can't be written.
using DosRecordStore = bool (*)(const TagRecord& record, void* context);

// Runs the menu on the record until the caller quits it (or is gone).  When
// anything changed, the rotation byte is set for the chosen mode and the
// caller is asked whether to save: yes stores the record, no puts the
// record back as it was.  The outcome is left as the status message.
void dos_tagline_menu(PromptContext& ctx, TagRecord& record, RandomSource& random, DosRecordStore store,
                      void* store_context);

// The rotation byte a changed record gets for its mode: the mode itself
// for 0 to 3, the lowest defined tagline for rotation (4), a random one for
// a random pick (5, the highest defined when the one drawn is empty), 1 for
// 4 and 5 when that names an empty tagline; unchanged for 6, where it holds
// the mode to return to.
void dos_set_rotation(TagRecord& record, RandomSource& random);

// Whether two records hold the same fields.
bool dos_same_record(const TagRecord& a, const TagRecord& b);
