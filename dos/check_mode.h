// The DOS build's check mode (-F or /F): compiles every settings and key
// binding file of the configuration directory into its stored table, whatever
// the time stamps say, and reports what it finds on the local screen.
#pragma once

#include <string>

#include "config/strings.h"
#include "dos/console.h"

// Asks on the local keyboard whether to show the detailed report, then
// compiles CONFIG/*.DEF and CONFIG/*.KEY under the program directory (names
// in any letter case).  Returns the exit code: 0 when every file compiled, 1
// when a fault in a file ended the run (the files after it are left as they
// were).
int dos_check_mode(const std::string& program_dir, StringSource& strings, DosConsole& console);
