#include "dos/console.h"

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "util/files.h"

void StdConsole::write(std::string_view text) { write_stdout(text); }

int StdConsole::read_key() { return local_keyboard_read(); }

// A fault that ends the run in the middle of editing (the string file gone)
// gives the terminals back first.
void StdConsole::end_program(int code) { platform_exit(code); }
