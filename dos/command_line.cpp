#include "dos/command_line.h"

#include <algorithm>
#include <string_view>

#include "util/text.h"

namespace {

bool is_switch(std::string_view argument) {
    return !argument.empty() && (argument[0] == '-' || argument[0] == '/');
}

// The value after a switch's name ("SET:" for "-set:NAME"), or false.
bool switch_value(std::string_view argument, std::string_view name, std::string& value) {
    if (!is_switch(argument) || argument.size() < name.size() + 1) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (upper_ascii(argument[i + 1]) != name[i]) return false;
    value = argument.substr(name.size() + 1);
    return true;
}

// An argument that is no switch of this program is a positional when it
// begins with "/": on this system that is an absolute path, which boards
// pass for the message file.  Other unknown switches ("-x") are passed over.
bool is_positional(std::string_view argument) {
    if (!is_switch(argument)) return true;
    const bool check_switch = argument.size() == 2 && upper_ascii(argument[1]) == 'F';
    return argument[0] == '/' && !check_switch;
}

} // namespace

bool parse_dos_command_line(const std::vector<std::string>& arguments, DosCommandLine& out) {
    out = DosCommandLine{};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        std::string value;
        if (switch_value(a, "SET:", value)) {
            if (!value.empty()) out.set_name = upper_ascii_copy(value);
        } else if (switch_value(a, "KEY:", value)) {
            if (!value.empty()) out.key_name = upper_ascii_copy(value);
        } else if (switch_value(a, "H:", value)) {
            out.handle = value;
        } else if (switch_value(a, "N:", value)) {
            // A quoted name runs on over later arguments to its closing quote.
            if (!value.empty() && value[0] == '"') {
                value.erase(0, 1);
                while (value.find('"') == std::string::npos && i + 1 < arguments.size()) value += " " + arguments[++i];
                value = value.substr(0, value.find('"'));
            }
            out.name = value;
        } else if (is_positional(a)) {
            // Positionals count by where they stand, not by how many came.
            switch (i) {
            case 0: out.message_file = a; break;
            case 1: out.width = parse_int(a); break;
            case 2: out.height = parse_int(a); break;
            case 3: out.max_lines = parse_int(a); break;
            default: break;
            }
        }
    }
    return !out.message_file.empty();
}

int32_t dos_line_width(int32_t width_argument) {
    if (width_argument > 79 || width_argument <= 0) return 79;
    return std::max(width_argument, 39);
}

int32_t dos_screen_rows(int32_t height_argument, int32_t screen_rows) {
    int32_t rows = height_argument;
    if (rows >= 26 && rows <= 29) rows = 25;
    if (rows <= 0) rows = screen_rows;
    if (rows >= 60) return 60;
    if (rows >= 50) return 50;
    if (rows >= 43) return 43;
    return 25;
}

int32_t dos_max_lines(int32_t lines_value, int32_t max_lines_argument) {
    int32_t limit = max_lines_argument > 4000 || max_lines_argument <= 0 ? 3999 : max_lines_argument;
    if (lines_value < 0) return 4000;
    if (lines_value > 0) limit = std::min(limit, lines_value);
    return limit;
}
