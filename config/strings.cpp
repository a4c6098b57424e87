/*
 * Supplies the editor's numbered texts from a built-in table, over which a file can lay
 * replacements. StringTable::text looks in the number's override slot first and falls back to the
 * table, while builtin_string goes to the table alone. load_overrides pairs lines with numbers
 * purely by position, and write_builtin_strings writes the table in that same order, so the
 * written file can serve as a starting point for an edited one. Loading and clearing both free the
 * earlier replacements, so a pointer to a replaced text must not be kept across either call.
 */
#include "config/strings.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "util/files.h"
#include "platform/file.h"
#include "util/text.h"

namespace {

// The built-in texts.  0..62 are the editor function names (code n is text
// n); 63..147 are prompts, menu lines and messages; 148 is the empty text.
constexpr std::array<const char*, kStringCount> kBuiltin = {
    /*   0 */ "NONE",
    /*   1 */ "*INSERT CHAR*",
    /*   2 */ "*INSERT MCI*",
    /*   3 */ "CURSOR UP",
    /*   4 */ "CURSOR DOWN",
    /*   5 */ "CURSOR LEFT",
    /*   6 */ "CURSOR RIGHT",
    /*   7 */ "CURSOR WORD LEFT",
    /*   8 */ "CURSOR WORD RIGHT",
    /*   9 */ "CURSOR TOP OF PAGE",
    /*  10 */ "CURSOR BOTTOM OF PAGE",
    /*  11 */ "CURSOR START OF LINE",
    /*  12 */ "CURSOR END OF LINE",
    /*  13 */ "CURSOR TOP OF DOCUMENT",
    /*  14 */ "CURSOR BOTTOM OF DOCUMENT",
    /*  15 */ "CURSOR PAGE UP",
    /*  16 */ "CURSOR PAGE DOWN",
    /*  17 */ "CURSOR JUMP",
    /*  18 */ "BACKSPACE",
    /*  19 */ "DELETE CHARACTER",
    /*  20 */ "DELETE LINE",
    /*  21 */ "DELETE TO START OF LINE",
    /*  22 */ "DELETE TO END OF LINE",
    /*  23 */ "ERASE WORD LEFT",
    /*  24 */ "ERASE WORD RIGHT",
    /*  25 */ "INSERT LITERAL",
    /*  26 */ "TAB",
    /*  27 */ "INSERT BLANK LINE BEFORE",
    /*  28 */ "INSERT BLANK LINE AFTER",
    /*  29 */ "ENTER",
    /*  30 */ "CENTER LINE",
    /*  31 */ "INSERT FILE",
    /*  32 */ "TOGGLE INSERT STATE",
    /*  33 */ "FIND AND REPLACE",
    /*  34 */ "MARK BLOCK START",
    /*  35 */ "MARK BLOCK END",
    /*  36 */ "DELETE BLOCK",
    /*  37 */ "MOVE BLOCK",
    /*  38 */ "COPY BLOCK",
    /*  39 */ "SHOW BLOCK STATUS",
    /*  40 */ "SAVE BLOCK",
    /*  41 */ "REPEAT LAST SEARCH",
    /*  42 */ "REDISPLAY SCREEN",
    /*  43 */ "TOGGLE TOP OF SCREEN",
    /*  44 */ "DISPLAY ALTERNATE SCREEN",
    /*  45 */ "HELP",
    /*  46 */ "FIND",
    /*  47 */ "TOGGLE DISPLAY OF CURSOR POSITION",
    /*  48 */ "QUIET EXIT AND SAVE",
    /*  49 */ "ABORT DOCUMENT",
    /*  50 */ "EXIT AND SAVE",
    /*  51 */ "NORMAL EXIT",
    /*  52 */ "SAVE ANONYMOUSLY",
    /*  53 */ "SAVE NON-ANONYMOUSLY",
    /*  54 */ "SAVE AND CONTINUE",
    /*  55 */ "*MOUSE",
    /*  56 */ "VANTOR COLOR PREFIX",
    /*  57 */ "VANTOR MACRO 1",
    /*  58 */ "VANTOR MACRO 2",
    /*  59 */ "VANTOR MACRO 3",
    /*  60 */ "NON-DESTRUCTIVE BACKSPACE",
    /*  61 */ "INVOKE QUOTER",
    /*  62 */ "SAVE AS",
    /*  63 */ "Lines of message header",
    /*  64 */ "Screen height",
    /*  65 */ "Default Insert State",
    /*  66 */ "Key Speed",
    /*  67 */ "Keyboard definitions",
    /*  68 */ "Reply Requested Prompt",
    /*  69 */ "Tagline Prompt",
    /*  70 */ "Don't use any Tagline",
    /*  71 */ "Always use Tagline #1",
    /*  72 */ "Always use Tagline #2",
    /*  73 */ "Always use Tagline #3",
    /*  74 */ "Rotate among defined Taglines",
    /*  75 */ "Choose one at random",
    /*  76 */ "Don't use Tagline for this message only",
    /*  77 */ CC "1This number will affect how long Scrivlet waits before it \"times out\"'",
    /*  78 */ "on character sequences such as those sent by the arrow keys before.",
    /*  79 */ "The larger this number, the longer it will wait.  This number is",
    /*  80 */ "dependant on the rate of transmission of characters.",
    /*  81 */ "A value of 0 will use the system default of",
    /*  82 */ CC "2New Value>",
    /*  83 */ CC "2Usable key files:",
    /*  84 */ CC "5Please note that your sysop may have disabled or limited this",
    /*  85 */ "feature.  If it does not work, then that may be the case.",
    /*  86 */ "",
    /*  87 */ CC "2When do you want the Reply Requested prompt?",
    /*  88 */ CC "1Currently set to" CC "2",
    /*  89 */ CC "2Scriv" CC "5let",
    /*  90 */ CC "2 Defaults Section",
    /*  91 */ "All/None/Only Title and Ruler/Only Ruler/Only Title",
    /*  92 */ CC "5Currently, Scrivlet thinks your screen is",
    /*  93 */ CC "2How many lines high is your screen?",
    /*  94 */ "Insert Mode",
    /*  95 */ "Overwrite Mode",
    /*  96 */ ", " CC "1T" CC "2aglines",
    /*  97 */ CC "1A" CC "2bort, " CC "1S" CC "2ave, " CC "1R" CC "2esume, " CC "1D" CC "2efaults, " CC "1C" CC
              "2heck Spelling",
    /*  98 */ "   " CC "6Are you sure?" CC "2 [yN]" CC "1",
    /*  99 */ "Overlay initialization failed.",
    /* 100 */ "Program halted.",
    /* 101 */ CC "2Do want your tagline on this message? [Y] " CC "1",
    /* 102 */ "No text available for quoting.",
    /* 103 */ "Scrivlet Two Way Chat",
    /* 104 */ CC "2Title : " CC "0",
    /* 105 */ CC "2Dest  : " CC "0",
    /* 106 */ CC "2Time  : " CC "0",
    /* 107 */ CC "2ESC" CC "5 to Save, " CC "2CTRL-O" CC "5 for Help" CC "0",
    /* 108 */ CC "4Max Lines :",
    /* 109 */ "Could not open",
    /* 110 */ "'Please notify your sysop.'",
    /* 111 */ "Program halted.",
    /* 112 */ CC "5A=Add S=Suggested Spelling E=Edit I=Ignore Q=Quit",
    /* 113 */ CC "4Line:" CC "0",
    /* 114 */ CC "5Ignore from now on? [Y]",
    /* 115 */ CC "5Suggestions:",
    /* 116 */ CC "6Working...." CC "0",
    /* 117 */ "Enter=Leave as is, #=Choose Spelling",
    /* 118 */ "or Enter your own spelling.",
    /* 119 */ CC "2Which Spelling?",
    /* 120 */ CC "2New Spelling is :" CC "4",
    /* 121 */ CC "5Correct? [Y]",
    /* 122 */ CC "5Available Help Topics: " CC "2[" CC "1Press " CC "5Q" CC "1 or " CC "5ESC" CC "1 to Exit, or " CC
              "5ENTER" CC "1 to Choose Topic" CC "2]",
    /* 123 */ CC "6Help file not found!" CC "0",
    /* 124 */ CC "3Press any key to return to the editor." CC "0",
    /* 125 */ "Please notify your sysop that the above file is missing.",
    /* 126 */ "Attempting to use DEFAULT.KEY",
    /* 127 */ "Press any key to continue.",
    /* 128 */ "Scrivlet Forced Compilation",
    /* 129 */ "Config Directory is :",
    /* 130 */ "Would you like a detailed display?",
    /* 131 */ "Need a filename to start up!",
    /* 132 */ "Editor Time-Out",
    /* 133 */ "WARNING: No User Information; Set =",
    /* 134 */ CC "2Do you want a reply to this message? [YNMD?Q] " CC "1",
    /* 135 */ CC "2Y)es, N)o, M)aybe, D)on''t put anything, Q)uit to editor [YNMDQ] " CC "1",
    /* 136 */ CC "2Reply " CC "3: " CC "1",
    /* 137 */ "Requested",
    /* 138 */ "Not needed",
    /* 139 */ "If you want to",
    /* 140 */ " <-- Currently Selected",
    /* 141 */ CC "1<<<None Entered>>>" CC "0",
    /* 142 */ CC "2Tag Line: " CC "1M" CC "2ake, " CC "1E" CC "2rase, " CC "1C" CC "2hoose, " CC "1Q" CC
              "2uit [MEQ] > " CC "1",
    /* 143 */ CC "2Erase Tagline: " CC "11" CC "2, " CC "12" CC "2, " CC "13" CC "2, or " CC "1A" CC "2bort > " CC "1",
    /* 144 */ CC "2Enter Tagline.  Press " CC "3Ctrl-Z" CC "2 when finished.",
    /* 145 */ CC "5Which Tagline do you want to save this under? [1,2,3,Q] > " CC "1",
    /* 146 */ CC "5Do you want to save your changes? [Yn] > " CC "1",
    /* 147 */ "70",
    /* 148 */ "",
};

}  // namespace

// Ignores replacements, so it gives the built-in wording even when a StringTable has another. The
// result is never meant to be tested for null: a number out of range gives an empty text, which
// looks the same as an entry that is empty, such as 86.
const char* builtin_string(int number) {
    // Checked before the cast, since -1 turned into size_t would become a huge index.
    if (number < 0 || number >= kStringCount) return "";
    return kBuiltin[static_cast<size_t>(number)];
}

bool write_builtin_strings(const char* path) {
    ReplacingFile out;
    if (!out.open(path)) return false;
    for (int number = 0; number <= kLastOverridable; ++number) {
        const char* text = kBuiltin[static_cast<size_t>(number)];
        // An empty text still writes its line end; leaving it out would move every later text up
        // by one number. Any failed write returns before commit is reached.
        if (!out.write(text, std::strlen(text)) || !out.write("\r\n", 2)) return false;
    }
    // Reached only when every line was written, and its outcome becomes the result.
    return out.commit();
}

// The caller doesn't own the result. A built-in text stays valid for the whole run, a replacement
// only until the next load_overrides or clear_overrides on this table.
const char* StringTable::text(int number) {
    if (number < 0 || number >= kStringCount) return "";
    // The test is on the pointer, not on the characters. A blank line in the file makes an empty
    // replacement, which is not null and so hides the built-in text.
    if (const char* text = override_[static_cast<size_t>(number)].get()) return text;
    return kBuiltin[static_cast<size_t>(number)];
}

// Each slot owns its copy, so resetting it frees the text; from then on text() falls back to the
// built-in table for every number.
void StringTable::clear_overrides() {
    for (auto& slot : override_) slot.reset();
}

// Returns how many texts differ from the built-in ones, or -1 when the file can't be opened. 0
// therefore means the file was opened but changed nothing.
int StringTable::load_overrides(const char* path) {
    // Done before the file is opened, so a failed load leaves the built-in texts rather than the
    // previous file's. The loop also relies on it: a number it skips must have an empty slot to
    // show its built-in text.
    clear_overrides();
    File file = File::open_read(path);
    if (!file) return -1;

    // 511 characters of a line are kept; the rest of a longer line is dropped.
    char line[512];
    int replaced = 0;
    // The line's position is the only thing that ties it to a number. A line added or removed in
    // the file shifts all the texts after it, and there is no way to write a comment line.
    for (int number = 0; number <= kLastOverridable; ++number) {
        int length = read_text_line(file.get(), line, static_cast<int>(sizeof line));
        // A short file is accepted: the replacements made so far stay, and the remaining numbers
        // keep their built-in texts.
        if (length < 0) break;
        // This must follow the read. The line of a fixed name has to be consumed even though it is
        // ignored, or the next number would get it.
        if (number < kFirstOverridable) continue;  // the function names stay fixed
        // Texts are NUL-terminated, so a 0 byte in the line ends the text.
        size_t kept = std::strlen(line);
        // An unchanged line needs no copy and isn't counted, so an edited file with three changed
        // lines gives 3.
        if (std::strcmp(line, kBuiltin[static_cast<size_t>(number)]) == 0) continue;
        // A line that can't be had for want of memory keeps its built-in text.
        std::unique_ptr<char[]> copy(new (std::nothrow) char[kept + 1]);
        if (!copy) continue;
        // The extra byte is the terminator. kept is at most 511, so a copy never takes more than
        // 512 bytes.
        std::memcpy(copy.get(), line, kept + 1);
        // The slot takes over ownership here; until this point the local pointer would free the
        // copy.
        override_[static_cast<size_t>(number)] = std::move(copy);
        ++replaced;
    }
    return replaced;
}

// Passes the member's result on unchanged, -1 included, and drops earlier replacements even when
// the load fails.
int strings_load_overrides(StringTable& strings, const char* path) { return strings.load_overrides(path); }
// Pointers to replaced texts obtained through text() are invalid after this call.
void strings_clear_overrides(StringTable& strings) { strings.clear_overrides(); }
