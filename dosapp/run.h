// One run of the DOS program's editor: the editor's session with the DOS
// build's own parts beside it (its string file, its display over the DOS
// output chain), owned in one place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/display.h"
#include "dos/spell_words.h"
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
    DosSpellWords spell_words; // the packed dictionary, opened at the first check
    TagStore tag_store;      // the caller's record as the store holds it
    // The record as it goes back at the end: the caller's taglines and
    // their mode, rotation as saves move it, setup choices once saved.
    TagRecord tags;
    std::string first_title; // the title as the run found it
    bool cleared = false;    // the run ended by ABORT DOCUMENT
};

// Edits the message the arguments name; returns the exit code (0 saved,
// 1 not saved, 2 usage).
int run_dos_editor(const std::vector<std::string>& arguments, DosConsole& console);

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
