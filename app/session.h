// One run of the editor: everything start-up settles and everything the
// editing needs, owned in one place and handed to what needs it.  Nothing of
// a run lives anywhere else, so a test makes its own session, or only the
// parts it needs, and nothing has to be reset between runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/adapters.h"
#include "app/cmdline.h"
#include "app/drafts.h"
#include "app/exchange.h"
#include "app/local_console.h"
#include "app/startup_rules.h"
#include "aids/spell.h"
#include "aids/taglines.h"
#include "config/keynames.h"
#include "config/keys.h"
#include "config/macros.h"
#include "config/settings.h"
#include "config/strings.h"
#include "config/user_defaults.h"
#include "core/blocks.h"
#include "core/line_store.h"
#include "link/console.h"
#include "link/link.h"
#include "term/decoder.h"
#include "term/prompts.h"
#include "term/screen.h"
#include "util/clock.h"
#include "util/profile.h"

struct Session {
    explicit Session(const Profile& program) : profile(program) {
        document.max_length = program.max_line_length;
        prompts.screen = &screen;
        prompts.decoder = &decoder;
        prompts.strings = &strings;
        prompts.settings = &settings;
        prompts.doc = &document;
        prompts.title = caller.title;
        prompts.destination = caller.destination;
        decoder.set_macro_keys(&key_names, &macros);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Profile& profile;

    // Start-up's findings, in the order it makes them.
    Directories dirs;
    StartupOptions options;
    Settings settings{};
    CallerInfo caller{};
    std::string exchange_dir;
    bool remote_present = false;
    bool console_present = false;
    UserDefaults user{};
    ScreenSize screen_size{80, 24};
    int32_t max_lines = 9999;
    KeyBindings keys;
    // The editor's numbered texts.  Everything reads them through
    // prompts.strings, which a program with a string file of its own (the
    // DOS build's) points there instead.
    StringTable strings;
    KeyNames key_names;
    Macros macros;
    bool message_existed = false;
    // The spelling dictionaries, read at the first check and kept for the run.
    WordTable spell_words;

    // 0 while editing, 1 once the message is saved, 2 once it is abandoned.
    int32_t exit_state = 0;
    // The last search text, shared by FIND, FIND AND REPLACE and REPEAT LAST SEARCH.
    SearchState search;

    // The editing: the message, both terminals and the dialogues.
    Document document;
    Screen screen;
    SystemClock clock;
    Link link{clock};
    Console console;               // the sysop's terminal, while console_present
    LocalConsole local{console};
    LinkInputSource input{link};
    KeyDecoder decoder{input, clock, keys, settings, user};
    PromptContext prompts;

    // A program whose ways out differ from the editor's (the DOS build: its
    // exit decision and message writer) sets this: every ending function
    // and every save then goes to leave(s, code, leave_context), with code
    // the editor function asked for; it returns 1 when the run ends.  Null:
    // the editor's own.
    int (*leave)(Session& s, int code, void* context) = nullptr;
    void* leave_context = nullptr;
    // A program whose editor functions differ in part from the editor's
    // (the DOS build: its slash commands, CENTER LINE, find, block status,
    // insert file and writing aids) sets this: the loop hands every code to
    // own_function(s, code, ch, own_context) first, and true there means it
    // was carried out.  Null: the editor's own functions only.
    bool (*own_function)(Session& s, int code, unsigned char ch, void* context) = nullptr;
    void* own_context = nullptr;

    // The caller's draft of the message (DRAFTS).
    DraftKeeper drafts;

    // The writing aids' run state.
    TaglineState taglines;
    SeededRandom random{static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())};
};

// The operations by their configuration names, as thin calls on a session.
inline size_t screen_update(Session& s) { return screen_update(s.screen); }
inline int read_key(Session& s, unsigned char& ch) {
    ch = 0;
    return s.decoder.read_key(ch);
}
inline int read_raw_byte(Session& s) { return s.decoder.read_raw_byte(); }
inline int read_simple_key(Session& s) { return s.decoder.read_simple_key(); }
inline void send_raw(Session& s, const char* text) { s.link.send_raw(text); }
inline void beep(Session& s) { s.link.beep(); }
inline void set_status_message(Session& s, const char* text) { set_status_message(s.prompts, text); }
