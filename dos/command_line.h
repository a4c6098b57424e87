// The DOS build's command line: the message file, width, height and line
// limit by their absolute positions (1 to 4), and the switches -SET:, -KEY:,
// -H: and -N: (either letter case, "-" or "/") anywhere.  An argument that
// begins with "/" and is none of them is an absolute path, so a positional;
// an unknown one that begins with "-" is passed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DosCommandLine {
    std::string message_file;
    int32_t width = 0;     // 0: not given
    int32_t height = 0;
    int32_t max_lines = 0;
    std::string set_name = "DEFAULT";
    std::string key_name = "DEFAULT";
    std::string handle;    // -H: the caller's alias, "#" and the user number
    std::string name;      // -N: the real name
};

// Reads the arguments after the program name; false when no message file
// is named.
bool parse_dos_command_line(const std::vector<std::string>& arguments, DosCommandLine& out);

// The line width: a width above 79, or none, gives 79.
int32_t dos_line_width(int32_t width_argument);
// The rows: 26 to 29 become 25, none takes the screen's own rows, and the
// result is snapped down to 25, 43, 50 or 60.
int32_t dos_screen_rows(int32_t height_argument, int32_t screen_rows);
// The line limit: an argument above 4000, or none, gives 3999; a negative
// LINES value gives 4000; else the smaller of the two.
int32_t dos_max_lines(int32_t lines_value, int32_t max_lines_argument);
