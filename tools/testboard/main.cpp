// scrivlet-testboard: try the editor over telnet before touching a real board.
#include <string>
#include <vector>

#include "tools/testboard/testboard.h"
#include "util/files.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    BoardOptions options;
    std::string error;
    if (!parse_board_options(arguments, options, error)) {
        write_stdout(error + "\n" + board_usage());
        return 2;
    }
    TestBoard board(options);
    if (board.start() < 0) return 1;
    while (!board.done()) board.step(200);
    return 0;
}
