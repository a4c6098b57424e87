// The DOS build's taglines under a saved message: the caller's personal
// tagline from the tagline store's record (one text of up to 80 characters,
// byte 13 starting a new line) after a divider line, and the board's tagline
// from a BBS*.TAG file of the program directory, as the bytes that follow
// the message text.
#pragma once

#include <string>
#include <string_view>

#include "aids/taglines.h"
#include "config/settings.h"
#include "dos/tagline_store.h"

// The personal tagline this save uses by the record's mode, 0 for none or
// 1 to 3, with the record's rotation byte moved on as the mode says:
// rotation (4) steps past the last one used to the next defined one, a
// random pick (5) is remembered there, and "none for this message" (6)
// gives way to the mode it kept there.
int dos_choose_tagline(TagRecord& record, RandomSource& random);

// Whether the caller has any tagline at all.
bool dos_has_tagline(const TagRecord& record);

// 1 when a line of the named list file (in the program directory) occurs in
// the destination.  Double quotes around a fragment are taken off; an empty
// line matches nothing.  An empty name or a missing file gives 0.
int dos_destination_listed(const std::string& program_dir, const char* name, const char* destination);

// One personal tagline as it goes into the message: byte 13 a line break,
// byte 14 a backspace, bytes 3 and 16 a colour code marker, "/C:" before
// text the centring byte; other control bytes are dropped.  `marks`: the
// optional-line mark "9" opens the tagline and every line after a break.
// Ends with CR LF unless the text ended with a break.
std::string dos_personal_tagline_bytes(std::string_view tagline, bool marks);

// What decides the taglines of one save.
struct DosTaglineChoice {
    const Settings* settings = nullptr;
    std::string program_dir;   // BBS*.TAG, the divider and the list files
    const char* destination = "";
    int32_t caller_flags = 0;
    bool disable_file = false; // DISABLE.TAG lies in the current directory
    bool message_existed = false;
    bool board_tag_file = false; // the message file is itself a BBS*.TAG file
    bool anonymous = false;
    bool declined = false;       // the caller answered N to the tagline question
};

// Whether the question about the personal tagline is asked before this
// save: the caller asked for it (TAGPROMPT), has a tagline, and nothing
// keeps personal taglines off this message.
bool dos_asks_tagline(const DosTaglineChoice& choice, bool tag_prompt, const TagRecord& record);

// Which kinds of tagline a save writes, for the notices the sysop sees.
struct DosTaglineKinds {
    bool personal = false;
    bool board = false;
};

// The bytes that follow the message: a divider and the personal tagline
// (when one applies), then an empty line and the board's tagline (when one
// applies).  Moves the record's rotation byte as the choice does; `kinds`
// (when given) says which of the two it wrote.
std::string dos_tagline_tail(const DosTaglineChoice& choice, TagRecord& record, RandomSource& random,
                             DosTaglineKinds* kinds = nullptr);

// Whether a message file name (as given) names a board tagline file.
bool dos_is_board_tag_file(std::string_view path);
