// The sysop's hand-overs of the local console: the shell escape and the
// local macros of MACROS.LCL (keys or text fed to the editor, or a command
// batch run through the command interpreter).
//
// While a command runs the editor stands still: the caller's input waits at
// the link, and the caller is told why.  Afterwards the whole editor screen
// is sent again and the idle time starts anew.
#pragma once

#include "config/macros.h"
#include "link/console.h"
#include "link/link.h"
#include "term/decoder.h"
#include "term/screen.h"
#include "util/unnumbered_texts.h"

// What a hand-over touches.  `console` is null without a local console;
// `link` is null or closed when no caller is connected.
struct HandOver {
    Screen* screen = nullptr;
    KeyDecoder* decoder = nullptr;
    Console* console = nullptr;
    Link* link = nullptr;
};

// The batch a command-batch macro is written to, in the program directory.
constexpr char kMacroBatchName[] = "SVMACRO.BAT";

// Runs `command` (null or empty: the interactive interpreter) at the local
// console.  Does nothing without one.
void shell_escape(HandOver& h, const char* command);

enum MacroRun : int {
    kMacroRan = 1,        // it ran
    kMacroUndefined = 0,  // no macro of that name
    kMacroRefused = -1,   // a command batch asked for by anything but a local console key
    kMacroNotWritten = -2, // the batch file could not be written; nothing ran
};

// Runs the macro of that name.  Keystrokes go in front of the queued input
// to be decoded as keys, literal text to be inserted as it stands.  A
// command batch starts a command on the board's machine, so it runs only
// for a key from the local console (`local_key`) and with the console
// present: it is written to SVMACRO.BAT in `program_dir`, run through the
// interpreter and deleted.
int run_macro(HandOver& h, const Macros& macros, const char* name, bool local_key, const char* program_dir);
