// Writes the editor's built-in key-name table as SCRIVLET.KEY, the file a
// sysop edits to rename the keys that run local macros.  The distribution
// ships it so that the names are there to change.
#include <cstdio>

#include "config/keynames.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: scrivlet-keytable <path of SCRIVLET.KEY to write>\n", stderr);
        return 2;
    }
    KeyNames names;
    if (!names.write(argv[1])) {
        std::fputs("scrivlet-keytable: could not write the file\n", stderr);
        return 1;
    }
    return 0;
}
