// Writes the editor's built-in tables as the files a sysop edits to change
// them: SCRIVLET.KEY, the key names that local macros are called by, and
// SCRIVLET.STR, every prompt and message one a line.  The distributions ship
// both so that the texts are there to change.
#include <cstdio>
#include <string>

#include "config/keynames.h"
#include "config/strings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: scrivlet-system-files <directory to write SCRIVLET.KEY and SCRIVLET.STR into>\n", stderr);
        return 2;
    }
    std::string directory = argv[1];
    if (!directory.empty() && directory.back() != '/') directory += '/';
    KeyNames names;
    if (!names.write((directory + "SCRIVLET.KEY").c_str())) {
        std::fputs("scrivlet-system-files: could not write SCRIVLET.KEY\n", stderr);
        return 1;
    }
    if (!write_builtin_strings((directory + "SCRIVLET.STR").c_str())) {
        std::fputs("scrivlet-system-files: could not write SCRIVLET.STR\n", stderr);
        return 1;
    }
    return 0;
}
