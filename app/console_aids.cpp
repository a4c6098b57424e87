/*
 * Wires a session to the chat, the shell and the macros through callbacks held by its key decoder.
 * The callbacks capture the session by reference, so it has to outlive them. Shell and macros each
 * get a fresh hand-over made of pointers into the session, with a null console when none is
 * present.
 */
#include "app/console_aids.h"

#include "aids/chat.h"
#include "app/session.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "link/cp437.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

HandOver session_hand_over(Session& s) {
    HandOver h;
    h.screen = &s.screen;
    h.decoder = &s.decoder;
    h.console = s.console_present ? &s.console : nullptr;
    h.link = &s.link;
    return h;
}

void install_console_hooks(Session& s) {
    DecoderHooks hooks;
    hooks.run_chat = [&s] { chat(s.screen, s.input, s.decoder, s.prompts.strings); };
    hooks.run_shell = [&s] {
        HandOver h = session_hand_over(s);
        shell_escape(h, nullptr);
    };
    hooks.run_macro = [&s](const char* name) {
        run_session_macro(s, name, s.decoder.last_key_local());
        // True goes back whatever came of the macro; run_session_macro reports failures itself on
        // the status line.
        return true;
    };
    s.decoder.set_hooks(std::move(hooks));
}

void run_session_macro(Session& s, const char* name, bool local_key) {
    // The keys a macro fed never start a macro again, not even their own.
    if (!s.decoder.macro_may_run()) return;
    s.decoder.note_macro_run();
    // Starting from undefined makes macros that are switched off give the same message as a name
    // that does not exist.
    int result = kMacroUndefined;
    if (s.settings.SCRIVLETMACROS != 0) {
        HandOver h = session_hand_over(s);
        result = run_macro(h, s.macros, name, local_key, s.dirs.program.c_str());
    }
    if (result == kMacroNotWritten) {
        // The sysop's batch could not be written where it is run from.
        char message[kStatusMessageMax + 1];
        format_text(message, sizeof message, kFormatCouldNotOpen, numbered_string(&s.strings, kStringCouldNotOpen),
                    cp437_from_path(join_path(s.dirs.program.c_str(), kMacroBatchName)).c_str());
        set_status_message(s.prompts, message);
    } else if (result != kMacroRan) {
        set_status_message(s.prompts, kTextMacroUndefined);
    }
}
