// The commands a caller types as a line of the message.  Each program has
// a table of the names it knows and what they do, with its rules for which
// lines are read as commands; one reader serves every table.
#pragma once

#include <cstddef>
#include <string_view>

enum class SlashAction : int {
    none,           // no command: ENTER splits the line
    save,           // saves
    save_anonymous, // saves as anonymous
    save_named,     // saves with the name shown
    abandon,        // leaves without saving
    title,          // edits the title, where the board lets it change
    clear,          // empties the message once the caller confirms
    clear_unasked,  // empties the message without asking
    help,           // the help viewer
    list,           // the whole message, page by page
    retype,         // the line above emptied for retyping
    check,          // the spell check
    quote,          // the quoter
    redraw,         // the screen sent again
    defaults,       // the setup menu
};

struct SlashCommand {
    const char* name;
    SlashAction action;
};

// Room for the text of any table's command line (a table reads lines of at
// most this many characters).
constexpr int kSlashCommandMax = 15;

struct SlashTable {
    const SlashCommand* commands = nullptr;
    size_t count = 0;
    // The longest line read as a command (blanks included).
    int longest = 8;
    // "/TI" names a command only where the title may change (else it is
    // text of the message).
    bool title_only_where_it_may_change = false;
    // Above 0: any other line of at most this many characters that starts
    // with "/S" or "/ES" saves; its letters say the anonymity
    // (slash_save_anonymity).
    int short_saves = 0;
};

// The editor's commands.
extern const SlashTable kEditorSlashTable;

// What a command text names in the table; none for any other text.
SlashAction slash_action(std::string_view command, const SlashTable& table, bool title_may_change);

// What a save command's letters say: 1 anonymous ("/SY", "/ESY"), -1 named
// ("/SN", "/ESN"), else 0.
int slash_save_anonymity(std::string_view command);
