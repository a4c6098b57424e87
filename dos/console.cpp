#include "dos/console.h"

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "util/files.h"

void StdConsole::write(std::string_view text) { write_stdout(text); }

int StdConsole::read_key() {
    const int key = local_keyboard_read();
    // Ctrl-C, a termination or a hang-up at a question ends the program as
    // the signal would have, now that the keyboard has given the terminal
    // back.
    if (key < 0 && platform_stop_requested()) {
        platform_run_restore();
        platform_end_by_stop_signal();
    }
    return key;
}

// A fault that ends the run in the middle of editing (the string file gone)
// gives the terminals back first.
void StdConsole::end_program(int code) { platform_exit(code); }
