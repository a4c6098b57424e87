#include <new>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "app/startup.h"
#include "platform/platform.h"

namespace {

// Running out of memory anywhere ends the editor at once; nothing is saved,
// and the board sees exit code 2.
void out_of_memory() {
    static const char kText[] = "Out of memory\r\n";
    write_stdout_bytes(kText, sizeof kText - 1);
    platform_exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::set_new_handler(out_of_memory);
    std::vector<std::string> arguments;
    std::string raw;
    if (platform_command_line(raw)) {
        // The system hands over one string: split by the editor's own rules,
        // whatever the C runtime made of it.
        arguments = split_command_line(raw);
        if (!arguments.empty()) arguments.erase(arguments.begin());
    } else {
        // The system has split the command line already; keep the same
        // limit on the number of arguments as a board's raw command line gets.
        if (argc > kMaxArguments) argc = kMaxArguments;
        arguments.assign(argv + 1, argv + argc);
    }
    return run_editor(kWin32Profile, arguments);
}
