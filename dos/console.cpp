#include "dos/console.h"

#include <cstdlib>

#include "platform/keyboard.h"
#include "util/files.h"

void StdConsole::write(std::string_view text) { write_stdout(text); }

int StdConsole::read_key() { return local_keyboard_read(); }

void StdConsole::end_program(int code) { std::exit(code); }
