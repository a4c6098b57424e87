/*
 * Settles start-up values from the executable path, arguments, board settings and exchange files.
 * The directory, line, colour and size choices work on their arguments alone, while the exchange
 * directory, key bindings and caller record also depend on files. The security level left by
 * read_caller_record is what lines_slot and load_key_bindings judge by, so the record has to be
 * read before them.
 */
#include "app/startup_rules.h"

#include "util/files.h"
#include "util/text.h"
#include "platform/platform.h"
#include "term/screen.h"

Directories make_directories(const std::string& executable_path) {
    Directories dirs;
    // The cut keeps the separator, because the names below are simply appended: "C:\ED\X.EXE"
    // gives "C:\ED\".
    size_t cut = executable_path.find_last_of("\\/");
    if (cut == std::string::npos) {
        dirs.program = std::string(".") + kPathSeparator;
    } else {
        dirs.program = executable_path.substr(0, cut + 1);
    }
    dirs.config = dirs.program + "CONFIG" + kPathSeparator;
    dirs.dict = dirs.program + "DICT" + kPathSeparator;
    dirs.users = dirs.program + "USERS" + kPathSeparator;
    return dirs;
}

int lines_slot(int32_t security_level) {
    if (security_level < 20) return 0;
    // Integer division makes one slot of each ten levels: 20 gives 1, 99 gives 8. Levels 100 to
    // 109 share slot 9.
    if (security_level < 100) return security_level / 10 - 1;
    if (security_level < 110) return 9;
    return 10;
}

int32_t choose_max_lines(int32_t lines_value, int32_t max_lines_argument) {
    constexpr int32_t kMostLines = 9999;
    if (lines_value < 0) return kMostLines;
    // Zero means no value at this step, so 0 with an argument of 500 gives 500, and 0 with 0 gives
    // 9999. A negative LINES value has already returned the top limit, whatever the argument.
    int32_t candidate = lines_value != 0 ? lines_value : (max_lines_argument > 0 ? max_lines_argument : kMostLines);
    if (candidate > kMostLines) candidate = kMostLines;
    if (candidate < 2) candidate = 1;
    return candidate;
}

bool choose_ansi_extensions(int32_t board_setting, int32_t caller_choice) {
    return caller_choice >= 0 ? caller_choice != 0 : board_setting != 0;
}

ScreenSize choose_screen_size(ScreenSize base, int32_t width_argument, int32_t height_argument, int32_t user_height) {
    ScreenSize size = base;
    if (width_argument > 0) size.width = width_argument;
    if (height_argument > 0) size.height = height_argument;
    // Applied after the argument, so the user's height wins: argument 50 and user 30 give 30. The
    // limits come last and bind every source.
    if (user_height > 9) size.height = user_height;
    if (size.width < 40) size.width = 40;
    if (size.width > kMaxScreenWidth) size.width = kMaxScreenWidth;
    if (size.height < 10) size.height = 10;
    if (size.height > 100) size.height = 100;
    return size;
}

std::string choose_exchange_dir(const std::string& message_file, const char* exchange_file_name) {
    // The last separator of either kind: a board may mix them.
    size_t cut = message_file.find_last_of("\\/");
    if (cut == std::string::npos) return {};
    std::string dir = message_file.substr(0, cut + 1);
    if (file_exists(exchange_file_name)) return {};
    std::string there = dir + exchange_file_name;
    return file_exists(there.c_str()) ? dir : std::string();
}

KeySource load_key_bindings(KeyBindings& keys, const std::string& config_dir, const char* name, bool remote_present,
                            int32_t security_level) {
    const std::string path = config_dir + name + ".KEY";
    // The order matters: local_only and minimum_level are looked at only once keys_read has
    // succeeded in filling them.
    bool usable = keys_read(path.c_str(), keys, false) != -1 && !(keys.local_only && remote_present) &&
                  security_level >= keys.minimum_level;
    if (usable) return KeySource::chosen;
    if (compare_nocase(name, "DEFAULT") != 0) {
        const std::string fallback = config_dir + "DEFAULT.KEY";
        if (keys_read(fallback.c_str(), keys, false) != -1) return KeySource::default_file;
    }
    keys_builtin(keys);
    return KeySource::builtin;
}

void read_caller_record(int32_t setup, const std::string& exchange_dir, const char* door32_path, CallerInfo& caller,
                        int32_t& socket_handle) {
    caller_info_reset(caller);
    // Set before the files are read, so that a file that stops short of its
    // level line leaves the default rather than 0, which would give the
    // caller the lowest line limit and key file rights.
    const int32_t default_level = setup != 0 ? 10 : 255;
    caller.security_level = default_level;
    if (setup == 2) {
        read_editor_inf(join_path(exchange_dir.c_str(), "EDITOR.INF").c_str(), caller);
    } else if (setup == 1) {
        read_chain_txt(join_path(exchange_dir.c_str(), "CHAIN.TXT").c_str(), caller);
    }
    if (door32_path != nullptr) {
        int32_t type = 0;
        int32_t handle = -1;
        // A handle that is already set, 0 included, is kept; only a negative one counts as unset.
        if (read_door32_sys(door32_path, caller, type, handle) && type == 2 && socket_handle < 0) socket_handle = handle;
    }
    // Puts the default level back even if a reader changed it before failing to find caller
    // information.
    if (!caller.information_present) {
        caller.user_number = 1;
        caller.security_level = default_level;
    }
}
