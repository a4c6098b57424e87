// One run of the DOS program's editor: the editor's session with the DOS
// build's own parts beside it (its string file, its display over the DOS
// output chain), owned in one place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/slash_commands.h"
#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/display.h"
#include "dos/string_file.h"
#include "dos/tagline_store.h"

struct DosRun {
    DosRun(const std::string& program_dir, DosConsole& host)
        : session(kDosProfile), strings(program_dir, host), console(host) {}

    Session session;
    DosStringFile strings;
    DosConsole& console;
    DosCommandLine command_line;
    std::unique_ptr<DosDisplay> display;
    TagStore tag_store;      // the caller's record as the store holds it
    // The record as it goes back at the end: the caller's taglines and
    // their mode, rotation as saves move it, setup choices once saved.
    TagRecord tags;
    std::string first_title; // the title as the run found it
    bool cleared = false;    // the run ended by ABORT DOCUMENT
    std::vector<std::string> board_rows;   // the board's screen at start
    DosLocalScreen::Picture start_screen;  // the local screen as the run found it
    int saved_screens = 0;                 // SCREEN.nnn names tried so far
};

// The DOS program's commands typed as a line.
extern const SlashTable kDosSlashTable;

// Edits the message the arguments name; returns the exit code (0 saved,
// 1 not saved, 2 usage).
int run_dos_editor(const std::vector<std::string>& arguments, DosConsole& console);

// The DOS build's keyboard and screen around the editing: hot keys, the
// idle warning, macro keys, the alternate screen and the shell.  Start-up
// calls it once the display and the console are open.
void install_dos_terminal(DosRun& run);

// The editor functions the DOS keyboard and screen carry out their own
// way: DISPLAY ALTERNATE SCREEN and the board's macro keys.  False for any
// other code.
bool dos_terminal_function(DosRun& run, int code);

// "/QUOTE" for a board that quotes itself (QUOTER 1 with BBS 1): Ctrl-P
// Ctrl-Q stuffed for it.  False: the editor's quoter runs.
bool dos_stuff_quote(Session& s);

// Puts keys into the key queue ahead of everything the terminals sent, as
// the DOS program puts them into the keyboard buffer; they speak for the key
// that asked for them.
void dos_stuff_keys(Session& s, const unsigned char* keys, int count);

// The shell: the local screen saved and cleared, "Swapping...." and the
// command (or the interpreter alone, with its words), then the directory,
// the screen and the cursor back.  Needs the sysop's terminal.
void dos_shell(DosRun& run, const char* command);

// The DOS build's ways out: the exit decision with its own menu, the reply
// line at the top, and the DOS message writer.  The Session's leave hook.
int dos_leave(Session& s, int code, void* run);

// The caller's lettered setup menu; the choices a caller keeps go into the
// record the tagline store holds.
void dos_run_setup_menu(DosRun& run);

// Saves as the exit decision does: the reply question for EXIT AND SAVE and
// SAVE ANONYMOUSLY, the reply line at the top, the DOS message writer and
// the result file.  command_line: the line of a save command the caller
// typed (its anonymity counts and it is not written), -1 none.  1 when the
// message was written.
int dos_save(DosRun& run, int code, int command_line = -1);

// The DOS program's own editor functions: its slash commands, CENTER LINE,
// find, block status, insert file and writing aids.  The Session's
// own_function hook.
bool dos_function(Session& s, int code, unsigned char ch, void* run);

// The DOS spell check on the message; a missing dictionary is said, and
// editing goes on.
void dos_check_spelling(DosRun& run);
