#include "app/startup.h"

#include <cstdlib>
#include <string>

#include "app/cmdline.h"
#include "app/exchange.h"
#include "app/files.h"
#include "app/startup_rules.h"
#include "app/text.h"
#include "config/settings.h"
#include "config/strings.h"
#include "config/user_defaults.h"
#include "core/line_store.h"
#include "platform/platform.h"

namespace {

constexpr int kStringNeedFilename = 131;

// Everything start-up settles, in the order it settles it.
struct Session {
    Directories dirs;
    StartupOptions options;
    Settings settings{};
    CallerInfo caller{};
    UserDefaults user{};
    std::string exchange_dir;
    bool remote_present = false;
    bool console_present = false;
};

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
    if (s.options.exchange_dir[0]) {
        s.exchange_dir = s.options.exchange_dir;
    } else {
        s.exchange_dir = choose_exchange_dir(s.options.message_file, s.settings.SETUP == 1 ? "CHAIN.TXT" : "EDITOR.INF");
    }
    caller_info_reset(s.caller);
    char path[512];
    if (s.settings.SETUP == 2) {
        join_path(path, sizeof path, s.exchange_dir.c_str(), "EDITOR.INF");
        read_editor_inf(path, s.caller);
    } else if (s.settings.SETUP == 1) {
        join_path(path, sizeof path, s.exchange_dir.c_str(), "CHAIN.TXT");
        read_chain_txt(path, s.caller);
    }
    if (s.options.have_door32) {
        int32_t type = 0;
        int32_t handle = -1;
        if (read_door32_sys(s.options.door32_path, s.caller, type, handle) && type == 2 && s.options.socket_handle < 0) {
            s.options.socket_handle = handle;
        }
    }
    if (!s.caller.information_present) {
        s.caller.user_number = 1;
        s.caller.security_level = s.settings.SETUP != 0 ? 10 : 255;
    }
}

} // namespace

int run_editor(const std::vector<std::string>& arguments) {
    std::srand(tick_ms());
    Session s;
    s.dirs = make_directories(program_path());

    if (parse_command_line(arguments, s.options) == ParseResult::kUsage) {
        write_stdout(usage_text());
        return 2;
    }
    settle_names(s.options, !arguments.empty());

    if (s.options.positional_count == 0) {
        write_stdout(numbered_string(kStringNeedFilename));
        write_stdout("\r\n");
        write_stdout(usage_text());
        return 2;
    }

    read_settings(s);
    read_caller(s);

    if (!s.remote_present && !s.console_present) {
        write_stdout("Scrivlet: no console and no caller connection (see -h:, -stdio).\r\n");
        return 2;
    }
    return 1;
}
