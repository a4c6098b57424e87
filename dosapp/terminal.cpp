// The DOS program's keyboard and screen beyond the editing itself: the
// sysop's hot keys (chat and shell, held as the DOS shift-state byte says),
// the idle warning as three bells in the output, the board's macro keys
// stuffed into the key queue ahead of what the terminals sent, the
// alternate screen and the shell, which give the local screen away for a
// while and keep it meanwhile in a SCREEN.nnn file beside the program.
#include <algorithm>
#include <string>
#include <vector>

#include "aids/chat_dos.h"
#include "aids/shell.h"
#include "config/functions.h"
#include "config/macros.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "dos/keyboard.h"
#include "dos/screen_file.h"
#include "dosapp/run.h"
#include "platform/dir_ops.h"
#include "platform/process.h"
#include "term/colour.h"
#include "util/files.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kWarningBells = 3;
constexpr unsigned char kCtrlP = 16;
// The batch a command-batch macro is written to, in the current directory.
constexpr char kDosBatchName[] = "TEMP$$$$.BAT";

// Gives the local screen away for `use`: the picture waits in a SCREEN.nnn
// file of its own meanwhile and comes back from memory, and that file goes.
template <typename Use> void with_screen_saved(DosRun& run, Use use) {
    DosLocalScreen& local = run.display->local();
    const DosLocalScreen::Picture own = local.save();
    const std::string path = dos_screen_save(run.session.dirs.program, run.saved_screens, own);
    use();
    local.restore(own);
    if (!path.empty()) remove_file(path.c_str());
    run.display->draw_local();
}

// DISPLAY ALTERNATE SCREEN: the screen the program found at start, on the
// local screen only, until a key; keys typed meanwhile go with it.
void show_alternate_screen(DosRun& run) {
    Session& s = run.session;
    with_screen_saved(run, [&] {
        run.display->local().restore(run.start_screen);
        run.display->draw_local();
        if (read_simple_key(s) < 0) return;
        while (s.decoder.queued() > 0 && read_raw_byte(s) >= 0) {
        }
    });
}

// The board's macro functions put keys into the key queue, ahead of what
// the terminals sent, as the DOS program puts them into the keyboard
// buffer: with the editor's own macros (BBS 0) the extended keys NUL 1 to 3
// that run the macros "^A", "^D" and "^F"; for a board that reads them
// (BBS 1) Ctrl-P and the control key.  False: no keys for this board.
bool stuff_board_macro(Session& s, unsigned char control) {
    unsigned char keys[2] = {0, 0};
    if (s.settings.BBS == 0 && s.settings.SCRIVLETMACROS != 0) {
        keys[1] = control == 'A' - '@' ? 1 : control == 'D' - '@' ? 2 : 3;
    } else if (s.settings.BBS == 1) {
        keys[0] = kCtrlP;
        keys[1] = control;
    } else {
        return false;
    }
    dos_stuff_keys(s, keys, 2);
    return true;
}

// The idle caller's end: both screens are cleared and show the time-out
// text alone, and the message stays as the board wrote it.
void time_out(DosRun& run) {
    Session& s = run.session;
    s.exit_state = 2;
    if (s.link.lost()) return;
    run.display->write(CC "0\x0c");
    run.display->write(numbered_string(s.prompts.strings, kStringTimeOut));
    run.display->write("\r\n");
}

} // namespace

bool dos_terminal_function(DosRun& run, int code) {
    Session& s = run.session;
    switch (code) {
    case FN_DISPLAY_ALTERNATE_SCREEN: show_alternate_screen(run); return true;
    case FN_VANTOR_MACRO_1: return stuff_board_macro(s, 'D' - '@');
    case FN_VANTOR_MACRO_2: return stuff_board_macro(s, 'F' - '@');
    case FN_VANTOR_MACRO_3: return stuff_board_macro(s, 'A' - '@');
    case KEY_TIMEOUT: time_out(run); return true;
    default: return false;
    }
}

bool dos_stuff_quote(Session& s) {
    if (s.settings.QUOTER != 1 || s.settings.BBS != 1) return false;
    const unsigned char keys[2] = {kCtrlP, 'Q' - '@'};
    dos_stuff_keys(s, keys, 2);
    return true;
}

namespace {

// The batch as the interpreter reads it: the macro's lines with this
// system's line ends, nothing put in front.
bool write_dos_batch(const char* path, const std::string& body) {
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        if (body[i] == '\n') {
            text += batch_line_end();
        } else {
            text += body[i];
        }
    }
    ReplacingFile file;
    return file.open(path) && file.write(text.data(), text.size()) && file.commit();
}

// A macro a key started, read afresh from MACROS.LCL so that the sysop's
// edits count from the next press: keys and text go in front of the queue;
// a command batch, which starts a command on the board's machine, only for
// a key of the local keyboard.  False: no such macro.
bool run_dos_macro(DosRun& run, const char* name) {
    Session& s = run.session;
    LocalMacro macro;
    if (s.settings.SCRIVLETMACROS == 0 || !macro_read_at_key((s.dirs.program + "MACROS.LCL").c_str(), name, macro)) {
        return false;
    }
    const bool local_key = s.decoder.last_key_local();
    if (macro.kind == kMacroKeystrokes || macro.kind == kMacroLiteral) {
        s.decoder.push_input(macro.text.data(), macro.length(), macro.kind == kMacroLiteral, local_key);
        return true;
    }
    if (!local_key) return true;
    // Named in full: the interpreter would look for a bare name elsewhere.
    const std::string path = join_path(current_dir().c_str(), kDosBatchName);
    char command[2048];
    if (write_dos_batch(path.c_str(), macro.text) && batch_command(path.c_str(), command, sizeof command)) {
        dos_shell(run, command);
    }
    remove_file(path.c_str());
    return true;
}

// What the program wrote at start-up's moment stands on the local screen
// when the board's screen was given: its rows down to the cursor's.
void take_start_screen(DosRun& run, const std::vector<std::string>& board_rows) {
    DosLocalScreen& local = run.display->local();
    const int rows = local.rows();
    const size_t shown = std::min(board_rows.size(), static_cast<size_t>(rows - 1));
    const size_t first = board_rows.size() - shown;
    for (size_t r = 0; r < shown; ++r) {
        const std::string& text = board_rows[first + r];
        for (size_t c = 0; c < text.size() && c < DosLocalScreen::kColumns; ++c) {
            local.put(static_cast<int>(c), static_cast<int>(r), static_cast<unsigned char>(text[c]), 0x07);
        }
    }
    local.set_cursor(0, static_cast<int>(shown));
    run.start_screen = local.save();
}

} // namespace

void dos_stuff_keys(Session& s, const unsigned char* keys, int count) {
    s.decoder.push_input(keys, count, false, s.decoder.last_key_local());
}

void dos_shell(DosRun& run, const char* command) {
    Session& s = run.session;
    if (!s.console_present || !s.console.active()) return;
    const std::string directory = current_dir();
    const bool alone = command == nullptr || command[0] == '\0';
    with_screen_saved(run, [&] {
        // The caller's screen shows the same, through the port.
        run.display->write(CC "0\x0c");
        run.display->write(alone ? kShellBanner + 2 : kSwapping);
        s.console.console_run_command(command, alone ? kShellBanner : kSwapping);
        if (!directory.empty()) change_dir(directory.c_str());
    });
    // The caller's screen holds the shell's words: it gets the whole editor
    // screen again, and the wait was no idleness of the caller's.
    request_full_redraw(s.screen);
    s.decoder.restart_idle_timer();
}

void install_dos_terminal(DosRun& run) {
    Session& s = run.session;
    take_start_screen(run, run.board_rows);
    keynames_load(s.key_names, (s.dirs.program + "SCRIVLET.KEY").c_str());
    // No macro list: each press of a named key reads MACROS.LCL again.
    s.decoder.set_macro_keys(&s.key_names, nullptr);
    if (s.console_present && s.settings.MOUSE != 0) s.console.console_set_mouse(true);

    DecoderHooks hooks;
    hooks.run_chat = [&s] { dos_chat(s.screen, s.input, s.decoder, s.prompts.strings, s.settings.CHATMODE != 0); };
    hooks.run_shell = [&run] { dos_shell(run, nullptr); };
    hooks.run_macro = [&run](const char* name) { return run_dos_macro(run, name); };
    hooks.hot_key_held = dos_hot_key_held;
    hooks.idle_warning = [&run] { run.display->bell(kWarningBells); };
    s.decoder.set_hooks(std::move(hooks));
}
