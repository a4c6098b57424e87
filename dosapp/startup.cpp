// The DOS program's run order: its string file and compiled tables, the
// command line, the caller from the current directory (or guessed from the
// board's screen), the COM port or the local screen alone, the message, the
// editing, and the finishing every run ends with.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/command_loop.h"
#include "app/drafts.h"
#include "app/message_file.h"
#include "app/startup.h"
#include "app/startup_rules.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "dos/board_screen.h"
#include "dos/com_port.h"
#include "dos/message_load.h"
#include "dos/editor_config.h"
#include "dos/tagline_store.h"
#include "link/cp437.h"
#include "dos/tables.h"
#include "dosapp/run.h"
#include "platform/dir_ops.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

// The rows the local screen has when the board gives none: the video
// mode's 25.
constexpr int kScreenRows = 25;
// The DOS window keeps three lines between the cursor and the edge it
// crossed.
constexpr int kWindowMargin = 3;

void say(DosConsole& console, const std::string& text) { console.write(text + "\r\n"); }

std::string usage(const Profile& profile) {
    return std::string("Scrivlet ") + profile.version + "\r\n" +
           "Usage: scrivlet-dos <message file> [width] [height] [max lines] [-SET:name] [-KEY:name]\r\n"
           "       scrivlet-dos -F   (check and compile the configuration files)";
}

// The caller's record by the SETUP setting: CHAIN.TXT (1), EDITOR.INF (2)
// from the current directory, or the command line (3).  A missing file
// ends the run: nothing was edited, so the board must not read "saved".
bool read_caller(DosRun& run) {
    Session& s = run.session;
    const int32_t setup = s.settings.SETUP;
    const char* file = setup == 1 ? "CHAIN.TXT" : setup == 2 ? "EDITOR.INF" : nullptr;
    std::string dir;
    if (file != nullptr && !file_exists(file)) {
        // CHAIN.TXT may also wait in the program directory.
        if (setup == 1 && file_exists((s.dirs.program + file).c_str())) {
            dir = s.dirs.program;
        } else {
            say(run.console, std::string(kTextCouldNotFind) + (setup == 1 ? "CHAIN.TXT" : "EDITOR.INF."));
            say(run.console, kTextEditSettings + run.command_line.set_name + kTextLookElsewhere);
            return false;
        }
    }
    run.board_rows = read_board_screen(get_env("SCRIVLET_SCREEN"));
    int32_t no_socket = -1;
    read_caller_record(setup, dir, nullptr, s.caller, no_socket);
    if (setup == 3) {
        const std::string& handle = run.command_line.handle;
        const size_t hash = handle.find('#');
        copy_text(s.caller.alias, handle.substr(0, hash), static_cast<int>(sizeof s.caller.alias));
        if (hash != std::string::npos) s.caller.user_number = std::max(parse_int(handle.substr(hash + 1)), 1);
        copy_text(s.caller.real_name, run.command_line.name, static_cast<int>(sizeof s.caller.real_name));
    }
    if (setup == 1 || setup == 3) {
        // No EDITOR.INF, so no title or destination: the board's screen
        // may tell them.
        GuessedHeader guessed;
        if (guess_header(static_cast<int>(s.settings.BBS), run.board_rows, guessed)) {
            copy_text(s.caller.title, guessed.title, static_cast<int>(sizeof s.caller.title));
            copy_text(s.caller.destination, guessed.destination, static_cast<int>(sizeof s.caller.destination));
        }
    }
    run.first_title = s.caller.title;
    return true;
}

// The board names the caller by its caller file, or with SETUP 3 by the
// user number after "#" in the -H: switch.
bool caller_identified(const DosRun& run) {
    const Session& s = run.session;
    return s.caller.information_present ||
           (s.settings.SETUP == 3 && run.command_line.handle.find('#') != std::string::npos);
}

// The caller's port when the settings name one and the local screen is
// not written directly.  Returns the exit code when the run can't go on:
// 2 when what names the port can be no port at all (the board's setup is
// wrong; a file named there would be written over with the screen), 1 when
// the port can't be had now.
int open_port(DosRun& run, DosDevice& device) {
    Session& s = run.session;
    device = DosDevice::none;
    if (s.settings.DIRECTVIDEO != 0) {
        // Direct video writes only the local screen: nothing goes to a port.
        device = DosDevice::direct_video;
        return 0;
    }
    if (s.settings.COMPORT <= 0) return 0;
    const int port = static_cast<int>(s.settings.COMPORT);
    const std::string variable = com_port_variable(port);
    const char* value = get_env(variable.c_str());
    ComPortPlace place;
    if (!com_port_place(port, value, place) || !com_port_usable(place)) {
        char message[512];
        format_text(message, static_cast<int>(sizeof message), kFormatComPortNoPort, port,
                    value != nullptr ? value : place.path.c_str(), variable.c_str());
        say(run.console, message);
        return 2;
    }
    if (com_port_open(s.link, place) != 1) {
        char message[48];
        format_text(message, static_cast<int>(sizeof message), kFormatComPortFailed, port);
        say(run.console, s.settings.FOSSIL != 0 ? kTextFossilFailed : message);
        return 1;
    }
    device = DosDevice::port;
    s.remote_present = true;
    return 0;
}

void open_console(DosRun& run) {
    Session& s = run.session;
    if (s.console.console_open() != 1) return;
    s.console_present = true;
    platform_set_restore(Console::restore_hook, &s.console);
    s.link.set_console(s.console.input_fd());
    s.input.set_console(&s.local);
    run.display->set_console(&s.console);
}

// The board's message, with a progress bar for a file worth one.  The load
// itself is one read, so the bar is drawn empty and then full.  False when
// the file can't be had: the run must end, as editing an empty text in its
// place would save the caller's text over the board's.
DosLoadFailure load_message(DosRun& run) {
    Session& s = run.session;
    const char* path = s.options.message_file.c_str();
    const DosLoadFailure failure = dos_check_message_path(path);
    if (failure != DosLoadFailure::none || !file_exists(path)) return failure;
    s.message_existed = true;
    const int64_t size = file_size(path);
    const bool bar = size >= kProgressCells;
    if (bar) run.display->write(std::string(kTextLoading) + dos_progress_bar(0, size));
    if (message_file_load_document(path, s.document, s.settings) < 0) return DosLoadFailure::unreadable;
    if (bar) run.display->write(std::string("\r") + kTextLoading + dos_progress_bar(size, size) + "\r\n");
    // The caller starts typing below what the board gave.
    const int last = s.document.line_count() - 1;
    if (s.document.line(last).length != 0) s.document.insert_line(s.document.line_count(), new_line());
    s.document.set_cursor(s.document.line_count() - 1, 0);
    return DosLoadFailure::none;
}

// Ends the run before editing: the caller and the sysop are told why, the
// terminals are given back, and nothing is written.
int stop_before_editing(DosRun& run, DosLoadFailure failure) {
    Session& s = run.session;
    const std::vector<std::string> lines = dos_load_failure_lines(failure, s.options.message_file.c_str());
    if (s.remote_present && !s.link.lost()) {
        // The caller reads the file's name in code page 437.
        const std::string name = cp437_from_path(s.options.message_file);
        for (const std::string& line : dos_load_failure_lines(failure, name.c_str())) run.display->write(line + "\r\n");
    }
    if (s.console_present) {
        s.console.console_close();
        platform_set_restore(nullptr, nullptr);
    }
    for (const std::string& line : lines) say(run.console, line);
    link_close(s.link);
    return 1;
}

// The caller's record in the tagline store gives the caller's own choices:
// the caller's real name and user number find it; a run without caller
// setup (SETUP 0) uses record 0.
void read_user_record(DosRun& run) {
    Session& s = run.session;
    run.tag_store.directory = s.dirs.program;
    if (tag_store_create(run.tag_store.directory.c_str()) == 0) {
        if (s.settings.SETUP != 0) {
            tag_store_open_caller(run.tag_store, s.caller.real_name, s.caller.user_number);
        } else {
            tag_store_read_record_zero(run.tag_store);
        }
    }
    tag_record_decode(run.tag_store.record, run.tags);
    tag_record_to_user(run.tags, s.user);
}

// A text as the cells show it: its colour codes take no cell.
std::string visible(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\x03' && p[1] != '\0') {
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// What the sysop reads behind the status line on the local screen: who the
// caller is, or that the board told nothing of the caller and which
// settings the run has.
std::string sysop_note(DosRun& run) {
    Session& s = run.session;
    const bool known = s.caller.information_present || (s.settings.SETUP == 3 && !run.command_line.handle.empty());
    if (!known) return visible(numbered_string(s.prompts.strings, kStringNoUserInfo)) + " " + run.command_line.set_name;
    const char* name = s.caller.real_name[0] != '\0' ? s.caller.real_name : s.caller.alias;
    return visible(name) + " #" + std::to_string(s.caller.user_number);
}

// The note stands behind the status line only: not over a message, a
// question or a writing aid's screen on that row.
void show_sysop_note(DosRun& run) {
    const std::string note = sysop_note(run);
    run.display->set_bottom_note([&run, note](const Cell* row, int width, int& column) {
        char line[512];
        dos_status_line(run.session.prompts, line, static_cast<int>(sizeof line));
        const std::string status = visible(line);
        const int length = static_cast<int>(status.size());
        if (length + 2 >= width) return std::string();
        for (int c = 0; c < width; ++c) {
            const unsigned char shown = c < length ? static_cast<unsigned char>(status[static_cast<size_t>(c)]) : ' ';
            if (row[c].ch != shown) return std::string();
        }
        column = length + 2;
        return note;
    });
}

// Whatever way the run ended: the caller's record is stored, the words
// ignored in this run and the board's caller file go.
void finish(DosRun& run) {
    Session& s = run.session;
    tag_record_encode(run.tags, run.tag_store.record);
    tag_store_write_back(run.tag_store);
    remove_file((s.dirs.dict + "IGNORE.DIC").c_str());
    remove_file("EDITOR.INF");
}

} // namespace

int run_dos_editor(const std::vector<std::string>& arguments, DosConsole& console) {
    platform_catch_stop_signals();
    auto run_owner = std::make_unique<DosRun>(make_directories(program_path()).program, console);
    DosRun& run = *run_owner;
    Session& s = run.session;
    s.dirs = make_directories(program_path());

    if (!parse_dos_command_line(arguments, run.command_line)) {
        say(console, usage(s.profile));
        return 2;
    }
    s.options.message_file = run.command_line.message_file;
    copy_text(s.options.set_name, run.command_line.set_name, static_cast<int>(sizeof s.options.set_name));
    copy_text(s.options.key_name, run.command_line.key_name, static_cast<int>(sizeof s.options.key_name));
    s.prompts.strings = &run.strings;
    // Centred lines stand where the DOS colour layer puts them.
    s.prompts.centring = Centring::dos;

    DosTables tables(s.dirs.config, run.strings, console);
    DosSettings dos_settings;
    dos_settings_defaults(dos_settings);
    if (const int code = tables.load_settings(run.command_line.set_name.c_str(), dos_settings); code != 0) return code;
    dos_settings_to_editor(dos_settings, s.settings);
    if (s.settings.DICTDIR[0]) {
        char dict[512];
        copy_text(dict, s.settings.DICTDIR, static_cast<int>(sizeof dict));
        add_backslash(dict, static_cast<int>(sizeof dict));
        s.dirs.dict = dict;
    }

    if (!read_caller(run)) return 1;
    read_user_record(run);
    DosDevice device = DosDevice::none;
    if (const int code = open_port(run, device); code != 0) return code;
    // The caller's own key file, when the caller chose one and may use it:
    // a file the sysop keeps for the local keyboard or for higher levels
    // gives way to DEFAULT, whatever the caller's record names.
    DosKeyTable dos_keys;
    const std::string key_name = s.user.KEYFILE[0] != '\0' ? s.user.KEYFILE : run.command_line.key_name;
    if (const int code = tables.load_keys(key_name.c_str(), dos_keys); code != 0) return code;
    if (!dos_keys_usable(dos_keys, s.remote_present, s.caller.security_level) &&
        compare_nocase(key_name.c_str(), "DEFAULT") != 0) {
        if (const int code = tables.load_keys("DEFAULT", dos_keys); code != 0) return code;
    }
    dos_keys_to_editor(dos_keys, s.keys);

    // The caller's own height overrides the board's.
    const int rows = dos_screen_rows(s.user.HEIGHT > 0 ? s.user.HEIGHT : run.command_line.height, kScreenRows);
    run.display = std::make_unique<DosDisplay>(device, &s.link, rows, s.settings.BBS == 1);
    // A caller gone is seen at the next output; the loop then abandons.
    run.display->chain().on_carrier_lost([](void* link) { static_cast<Link*>(link)->mark_lost(); }, &s.link);
    open_console(run);
    if (!s.remote_present && !s.console_present) {
        say(console, kTextNoTerminalNoPort);
        return 2;
    }
    install_dos_terminal(run);
    if (s.remote_present) {
        // The caller's terminal as the board's settings describe it; the
        // DOS build keeps no caller's own choice of these.
        run.display->copy().set_extensions(s.settings.ANSIEXT != 0);
        choose_caller_utf8(s);
    }
    s.document.set_beep([](void* link) { static_cast<Link*>(link)->beep(); }, &s.link);

    s.screen_size = {dos_line_width(run.command_line.width) + 1, rows};
    s.max_lines = std::min(dos_max_lines(s.settings.LINES[static_cast<size_t>(lines_slot(s.caller.security_level))],
                                         run.command_line.max_lines),
                           s.profile.max_lines);
    screen_alloc(s.screen, s.screen_size.width, s.screen_size.height);
    screen_set_console(s.screen, DosDisplay::show, run.display.get());
    run.display->set_screen(&s.screen);
    s.prompts.view.margin = kWindowMargin;
    s.prompts.view.dos_header = true;
    if (s.console_present) show_sysop_note(run);

    if (const DosLoadFailure failure = load_message(run); failure != DosLoadFailure::none)
        return stop_before_editing(run, failure);
    if (s.document.line_count() > s.max_lines) s.max_lines = s.document.line_count();
    s.prompts.max_lines = s.max_lines;
    s.leave = dos_leave;
    s.leave_context = &run;
    s.own_function = dos_function;
    s.own_context = &run;
    drafts_start(s, DraftLayout::dos, caller_identified(run));

    const int exit_code = command_loop(s);
    drafts_finish(s);

    // A time-out leaves its text standing on the cleared screens.
    if (!s.link.lost() && !s.decoder.timed_out()) run.display->write("\x03" "0\x0c");
    finish(run);
    if (s.console_present) {
        s.console.console_close();
        platform_set_restore(nullptr, nullptr);
    }
    link_close(s.link);
    return exit_code;
}
