// The DOS program's own forms of a few editor functions: the commands a
// caller types as a line of text, CENTER LINE, the block status text and
// the selection list it offers instead of a typed name.  The command loop
// is the editor's; these are what the DOS program puts in place of the
// editor's versions.
#pragma once

#include <string>
#include <vector>

#include "core/line_store.h"

struct PromptContext;

enum class DosSlash : int {
    none,     // no command: ENTER splits the line
    defaults, // "/DEFAULTS": the setup menu
    help,     // "/HELP"
    clear,    // "/CLR": the message emptied without asking
    retype,   // "/RL"
    list,     // "/LI"
    title,    // "/TI", where the title may change
    check,    // "/CHECK", "/SPELL"
    save,     // a line of at most 4 characters starting with "/S" or "/ES"
    abandon,  // "/ABT"
    quote,    // "/QUOTE", "/Q"
    redraw,   // "/RD"
};

// The command a line names: its text upper-cased (ASCII) and trimmed of
// blanks.  "/TI" is a command only when the title may change; any other
// line is none.
DosSlash dos_slash_command(const Line& line, bool title_may_change);

// What the line of a save command says: 1 anonymous ("/SY", "/ESY"), -1 named
// ("/SN", "/ESN"), else 0.
int dos_slash_anonymity(const Line& line);

// CENTER LINE: "/C:" (colour code "0" each) goes in front of a line that is
// not empty and shorter than the line width minus 3, which then ends its
// paragraph; the cursor goes to column 0 of the next line, and stays on the
// last line, where no line is added.
void dos_center_line(Document& doc);

// SHOW BLOCK STATUS: "Block Begin Line <first>, Block Ending Line <last>"
// (line numbers from 1), or "No block marked." while a mark is unset.
// Returns the length written.
int dos_block_status_text(const Document& doc, char* buffer, int size);

// The names a selection list offers: the first 80 files (no directories)
// that match the pattern, in alphabetical order.
constexpr int kDosSelectionMax = 80;
std::vector<std::string> dos_matching_files(const char* pattern);

// A selection list on the cleared screen: the heading on the top row, the
// names from the third row four to a row, 20 columns each, the chosen one
// in colour 4.  CURSOR UP and DOWN move by four, LEFT and RIGHT by one,
// wrapping round the ends; Enter chooses.  The list starts on `chosen`.
// Returns the index chosen, or -1 when the caller left with any other key
// (or the link went).
int dos_select_name(PromptContext& ctx, const char* heading, const std::vector<std::string>& names, int chosen = 0);
