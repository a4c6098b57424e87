// The DOS build's compiled tables as the editor's own records: the settings
// record and the key binding table the command loop, the decoder and the
// writing aids read.
#pragma once

#include "config/keys.h"
#include "config/settings.h"
#include "dos/tables.h"

// Fills the editor's settings from the DOS record, ANSIEXT and UTF8 from its
// extras word.  What the DOS record does not hold keeps the editor's default
// (settings_reset): the Ctrl-A colour form, SOFTCR, OPTLINES and the speed,
// which the DOS build has no use for.  A caller's own ANSIEXT choice (the
// editor's USERS\<n>.INI) has no place in the DOS build's caller records:
// the board's setting holds for every caller.
void dos_settings_to_editor(const DosSettings& dos, Settings& out);

// Fills the editor's key table from the compiled one, in file order; a
// sequence bound twice keeps its first binding.
void dos_keys_to_editor(const DosKeyTable& dos, KeyBindings& out);

struct UserDefaults;
struct TagRecord;

// The caller's setup choices as the DOS build keeps them in the tagline
// store's record, and back: the key speed is kept in hundreds of
// milliseconds.  The taglines, their mode and the rotation byte stay in the
// record, where the DOS tagline menu and the tagline writer use them.
void tag_record_to_user(const TagRecord& record, UserDefaults& out);
void user_to_tag_record(const UserDefaults& user, TagRecord& record);
