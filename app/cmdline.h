// The editor's command line: the raw splitter (for systems that hand the
// program one string), the switch parser and the usage text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/profile.h"

constexpr int kMaxArguments = 127;

// Splits a raw command line the way the board's C runtime would: at most 127
// arguments, the first being the program name.
std::vector<std::string> split_command_line(std::string_view raw);

struct StartupOptions {
    char set_name[64] = "";
    char key_name[64] = "";
    bool check_mode = false;
    int32_t socket_handle = -1;
    // Paths are kept whole as the board gave them: a path cut short would
    // name another file.
    bool have_door32 = false;
    std::string door32_path;
    std::string exchange_dir;
    bool telnet = false;
    bool stdio = false;
    bool no_local = false;
    bool preset = false;
    int32_t serial_port = 0;
    int32_t serial_speed = 0;
    int positional_count = 0;
    std::string message_file;
    int32_t width = 0;     // 0: not given (or not above 0)
    int32_t height = 0;
    int32_t max_lines = 0;
};

enum class ParseResult { kRun, kUsage };

// Parses the arguments after the program name.  Stops with kUsage at the
// first "-?" or "-help", before anything after it is looked at.
ParseResult parse_command_line(const std::vector<std::string>& arguments, StartupOptions& options);

// Fills empty set and key names ("SBBS" under -sbbs, else "DEFAULT") and
// upper-cases both.
void settle_names(StartupOptions& options);

// The usage text, every line ending in CR LF.
std::string usage_text(const Profile& profile);
