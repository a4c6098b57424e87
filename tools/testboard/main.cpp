// scrivlet-testboard: try the editor over telnet before touching a real board.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/testboard/testboard.h"
#include "util/files.h"

namespace {

// How long a board that was told to stop waits for its editors to end.
constexpr uint32_t kStopWaitMs = 10000;

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    BoardOptions options;
    std::string error;
    if (!parse_board_options(arguments, options, error)) {
        write_stdout(error + "\n" + board_usage());
        return 2;
    }
    // Ctrl-C, a termination or a hang-up: the callers are hung up and the
    // editors (the DOS build's among them, which run away from this
    // terminal) end before the board does.
    platform_catch_stop_signals();
    TestBoard board(options);
    if (board.start() < 0) return 1;
    bool stopping = false;
    uint32_t stopped_at = 0;
    while (!board.done()) {
        if (platform_stop_requested() && !stopping) {
            board.stop();
            stopping = true;
            stopped_at = tick_ms();
        }
        if (stopping && tick_ms() - stopped_at >= kStopWaitMs) break;
        board.step(200);
    }
    platform_end_by_stop_signal();
    return 0;
}
