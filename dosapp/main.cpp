// The DOS build of the editor, run on this system: its check mode, or the
// editor itself on the message the board names.
#include <new>
#include <string>
#include <vector>

#include "app/startup_rules.h"
#include "dos/check_mode.h"
#include "dos/console.h"
#include "dos/string_file.h"
#include "dosapp/run.h"
#include "platform/platform.h"
#include "util/text.h"

namespace {

void out_of_memory() {
    static const char kText[] = "Out of memory\r\n";
    write_stdout_bytes(kText, sizeof kText - 1);
    platform_exit(2);
}

bool is_check_switch(const std::string& argument) {
    return argument.size() == 2 && (argument[0] == '-' || argument[0] == '/') && upper_ascii(argument[1]) == 'F';
}

} // namespace

int main(int argc, char** argv) {
    std::set_new_handler(out_of_memory);
    StdConsole console;
    if (argc == 2 && is_check_switch(argv[1])) {
        // The program directory holds the string file and the CONFIG
        // directory, wherever the board starts the program from: the
        // editor's rule, which knows either separator.
        const std::string program_dir = make_directories(program_path()).program;
        DosStringFile strings(program_dir, console);
        return dos_check_mode(program_dir, strings, console);
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return run_dos_editor(arguments, console);
}
