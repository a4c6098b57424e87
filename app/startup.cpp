#include "app/startup.h"

#include "app/command_loop.h"
#include "app/session.h"

#include <cstdlib>
#include <string>

#include "app/cmdline.h"
#include "app/console_aids.h"
#include "app/drafts.h"
#include "app/exchange.h"
#include "config/string_numbers.h"
#include "util/files.h"
#include "app/startup_rules.h"
#include "app/message_file.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"
#include "config/check_mode.h"
#include "config/keynames.h"
#include "config/keys.h"
#include "config/macros.h"
#include "config/settings.h"
#include "config/strings.h"
#include "config/user_defaults.h"
#include "core/line_store.h"
#include "link/cp437.h"
#include "link/link.h"
#include "platform/platform.h"
#include "term/screen.h"

namespace {

void read_settings(Session& s) {
    const std::string chosen = s.dirs.config + s.options.set_name + ".DEF";
    settings_reset(s.settings);
    if (settings_read(chosen.c_str(), s.settings, false) == -1) {
        settings_reset(s.settings);
        const std::string fallback = s.dirs.config + "DEFAULT.DEF";
        settings_read(fallback.c_str(), s.settings, false);
    }
    if (s.settings.DICTDIR[0]) {
        char dict[512];
        copy_text(dict, s.settings.DICTDIR, sizeof dict);
        add_backslash(dict, sizeof dict);
        s.dirs.dict = dict;
    }
    // Ctrl-A colour files have no soft line end of their own kind.
    if (s.settings.COLORFMT) s.settings.SOFTCR = 0;
    s.settings.ctrl_a_input = s.settings.COLORFMT;
}

void read_caller(Session& s) {
    if (!s.options.exchange_dir.empty()) {
        s.exchange_dir = s.options.exchange_dir;
    } else {
        s.exchange_dir = choose_exchange_dir(s.options.message_file, s.settings.SETUP == 1 ? "CHAIN.TXT" : "EDITOR.INF");
    }
    read_caller_record(s.settings.SETUP, s.exchange_dir, s.options.have_door32 ? s.options.door32_path.c_str() : nullptr,
                       s.caller, s.options.socket_handle);
}

// The first link that the command line or the settings name, or none.
void open_link(Session& s) {
    const StartupOptions& o = s.options;
    if (o.socket_handle >= 0) {
        link_open_socket(s.link, o.socket_handle, o.telnet);
    } else if (o.stdio) {
        link_open_stdio(s.link);
    } else if (o.serial_port >= 1) {
        link_open_serial(s.link, o.serial_port, o.serial_speed);
    } else if (s.settings.COMPORT > 0) {
        link_open_serial(s.link, s.settings.COMPORT, s.settings.BAUD);
    }
    s.remote_present = s.link.remote_present();
}

// The sysop's terminal as a second one beside the caller's: it shows every
// update and its keys reach the decoder.  Whatever way the run ends, the
// terminal is given back as it was found.
void open_console(Session& s) {
    if (s.console.console_open() != 1) return;
    s.console_present = true;
    platform_set_restore(Console::restore_hook, &s.console);
    s.link.set_console(s.console.input_fd());
    screen_set_console(s.screen, LocalConsole::show, &s.local);
    s.input.set_console(&s.local);
    install_console_hooks(s);
    if (!s.remote_present && s.settings.MOUSE != 0) s.console.console_set_mouse(true);
}

void close_console(Session& s) {
    if (!s.console_present) return;
    s.console.console_close();
    platform_set_restore(nullptr, nullptr);
    s.console_present = false;
}

// A UTF-8 terminal shows the two bytes of "\xC3\xA9" as one character (an
// e with an acute accent), any other terminal as two, and a terminal says
// where its cursor then stands when asked.  The first screen update clears
// what the question left on the caller's screen.
constexpr char kUtf8Question[] = "\r\xC3\xA9\x1b[6n";
constexpr int kUtf8AnswerWaitMs = 1000;

bool caller_speaks_utf8(Session& s) {
    send_raw(s, kUtf8Question);
    int row = 0;
    int col = 0;
    return s.decoder.take_position_report(kUtf8AnswerWaitMs, row, col) && col == 2;
}

// Anything but usable when the board's message file can't be had: editing
// an empty text in place of one that can't be read would save the caller's
// text over the board's, and one that can't be written would be lost.
MessagePath load_message(Session& s) {
    const char* path = s.options.message_file.c_str();
    const MessagePath state = message_path_state(path);
    if (state != MessagePath::usable) return state;
    if (!file_exists(path)) return state; // a new message starts empty
    s.message_existed = true;
    if (message_file_load_document(path, s.document, s.settings) < 0) return MessagePath::unreadable;
    // An empty load leaves the document's own empty line.  Callers start
    // typing below what the board gave them.
    if (s.settings.SETUP != 0 || s.remote_present) {
        int last = s.document.line_count() - 1;
        if (s.document.line(last).length != 0) s.document.insert_line(s.document.line_count(), new_line());
        s.document.set_cursor(s.document.line_count() - 1, 0);
    }
    return MessagePath::usable;
}

// What the run ends with when the message file can't be had, naming it in
// the caller's character set (code page 437) or the system's.
std::string unusable_text(MessagePath state, const std::string& name) {
    if (state == MessagePath::invalid) return name + kTextInvalidPath + "\r\n";
    return kTextUnreadable + (" \"" + name + "\".\r\n");
}

// Ends a run before editing: the caller and the sysop are told which file
// can't be had, the terminals are given back, and nothing is written.
int stop_unusable(Session& s, MessagePath state) {
    const std::string text = unusable_text(state, s.options.message_file);
    if (s.remote_present && !s.link.lost())
        send_raw(s, ("\r\n" + unusable_text(state, cp437_from_path(s.options.message_file))).c_str());
    close_console(s);
    // With -stdio the caller's stream is standard output: told once above.
    if (s.link.kind() != LinkKind::stdio) write_stdout(text);
    link_close(s.link);
    return 1;
}

} // namespace

void choose_caller_utf8(Session& s) {
    s.link.set_utf8(s.settings.UTF8 == kUtf8On || (s.settings.UTF8 == kUtf8Detect && caller_speaks_utf8(s)));
}

int run_editor(const Profile& profile, const std::vector<std::string>& arguments) {
    platform_catch_stop_signals();
    Session s(profile);
    s.dirs = make_directories(program_path());

    if (parse_command_line(arguments, s.options) == ParseResult::kUsage) {
        write_stdout(usage_text(s.profile));
        return 2;
    }
    settle_names(s.options);
    if (s.options.check_mode) return check_mode_run(s.profile, &s.strings, s.dirs.config.c_str());

    if (s.options.positional_count == 0) {
        write_stdout(numbered_string(&s.strings, kStringNeedFilename));
        write_stdout("\r\n");
        write_stdout(usage_text(s.profile));
        return 2;
    }

    read_settings(s);
    read_caller(s);

    open_link(s);
    // The terminal the caller is on is not the sysop's: the shell escape
    // and the batch macros must not reach the caller as a console.
    if (!s.options.no_local && !s.link.on_controlling_terminal()) open_console(s);
    if (!s.remote_present && !s.console_present) {
        write_stdout(kTextNoConsoleNoCaller);
        return 2;
    }
    s.document.set_beep([](void* link) { static_cast<Link*>(link)->beep(); }, &s.link);

    user_defaults_read(s.user, s.dirs.users.c_str(), s.caller.user_number);
    ScreenSize base{80, 24};
    if (s.console_present && !s.remote_present) s.console.console_window_size(base.width, base.height);
    s.screen_size = choose_screen_size(base, s.options.width, s.options.height, s.user.HEIGHT);
    s.max_lines = choose_max_lines(s.settings.LINES[static_cast<size_t>(lines_slot(s.caller.security_level))],
                                   s.options.max_lines);
    load_key_bindings(s.keys, s.dirs.config, s.user.KEYFILE[0] ? s.user.KEYFILE : s.options.key_name, s.remote_present,
                      s.caller.security_level);

    strings_load_overrides(s.strings, (s.dirs.program + "SCRIVLET.STR").c_str());
    keynames_load(s.key_names, (s.dirs.program + "SCRIVLET.KEY").c_str());
    if (s.settings.SCRIVLETMACROS) macros_load(s.macros, s.key_names, (s.dirs.program + "MACROS.LCL").c_str());

    screen_alloc(s.screen, s.screen_size.width, s.screen_size.height);
    if (s.console_present) {
        char title[200];
        format_text(title, sizeof title, kFormatConsoleTitle,
                    s.caller.alias[0] ? s.caller.alias : cp437_from_path(s.options.message_file).c_str());
        s.console.console_set_title(title);
    }
    if (s.remote_present) {
        screen_set_remote(s.screen, screen_send_to_link, &s.link);
        screen_set_ansi_extensions(s.screen, choose_ansi_extensions(s.settings.ANSIEXT, s.user.ANSIEXT));
        choose_caller_utf8(s);
        if (s.caller.alias[0] || s.caller.real_name[0]) {
            // The sysop's copy of the screen says whose message it is.
            char caption[160];
            format_text(caption, sizeof caption, " %s (%s) ", s.caller.alias, s.caller.real_name);
            set_caption(s.screen, caption);
        }
    }

    s.document.line_width = (s.screen.width < kMaxScreenWidth ? s.screen.width : kMaxScreenWidth) - 1;
    if (const MessagePath state = load_message(s); state != MessagePath::usable) return stop_unusable(s, state);
    if (s.settings.SETUP != 0 && !s.caller.information_present && s.console_present) {
        // The sysop testing locally should know the board wrote no caller file.
        char warning[kStatusMessageMax + 1];
        format_text(warning, sizeof warning, "\x03" "6%s %d\x03" "0", numbered_string(&s.strings, kStringNoUserInfo),
                    static_cast<int>(s.settings.SETUP));
        set_status_message(s, warning);
    }
    if (s.document.line_count() > s.max_lines) s.max_lines = s.document.line_count();
    s.prompts.max_lines = s.max_lines;
    drafts_start(s, DraftLayout::editor, s.caller.information_present);

    int exit_code = command_loop(s);
    drafts_finish(s);

    if (s.remote_present && !s.link.lost()) send_raw(s, "\x1b[0m\x1b[2J\x1b[H");
    close_console(s);
    link_close(s.link);
    return exit_code;
}
