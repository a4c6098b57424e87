// The start-up decisions that depend only on numbers and names: where the
// editor's directories are, how big the screen is, how many lines the caller
// may write, and where the board's exchange files live.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/exchange.h"
#include "config/keys.h"

struct Directories {
    std::string program;   // ends in a separator
    std::string config;    // program + "CONFIG" + separator
    std::string dict;      // program + "DICT" + separator, or DICTDIR
    std::string users;     // program + "USERS" + separator
};

// Directories below the running executable's directory ("./" when unknown).
Directories make_directories(const std::string& executable_path);

// The LINES slot (0..10) that a security level selects.
int lines_slot(int32_t security_level);

// The line limit: from the slot's LINES value and the board's max-lines
// argument (0 when absent); 1..9999.
int32_t choose_max_lines(int32_t lines_value, int32_t max_lines_argument);

struct ScreenSize {
    int32_t width;
    int32_t height;
};

// base: 80x24, or the console window's size when only the console is used.
// Positionals above 0 override; a per-user height above 9 overrides the
// height; the result is kept within 40..161 by 10..100.
ScreenSize choose_screen_size(ScreenSize base, int32_t width_argument, int32_t height_argument, int32_t user_height);

// Whether the renderer may use the caller's terminal's editing sequences:
// the caller's own choice (0 off, 1 on) when made (not negative), else the
// board's ANSIEXT setting.
bool choose_ansi_extensions(int32_t board_setting, int32_t caller_choice);

// The exchange directory when -dir: gave none: the message file's directory
// when the exchange file is missing here but present there, else "".
std::string choose_exchange_dir(const std::string& message_file, const char* exchange_file_name);

enum class KeySource { chosen, default_file, builtin };

// Reads the named key file from the configuration directory; a file that
// can't be read, is local-only while a caller is connected, or wants a
// higher security level gives way to DEFAULT.KEY (not checked again), and
// that to the built-in bindings.  A refused DEFAULT goes straight to them.
KeySource load_key_bindings(KeyBindings& keys, const std::string& config_dir, const char* name, bool remote_present,
                            int32_t security_level);

// The caller record: EDITOR.INF (setup 2) or CHAIN.TXT (setup 1) from the
// exchange directory, then DOOR32.SYS when a path is given (its telnet
// handle becomes socket_handle unless one is set).  A security level that no
// file supplies is the no-information default: 10 with a board configured
// (setup not 0), 255 without; without caller information the user is 1.
void read_caller_record(int32_t setup, const std::string& exchange_dir, const char* door32_path, CallerInfo& caller,
                        int32_t& socket_handle);
