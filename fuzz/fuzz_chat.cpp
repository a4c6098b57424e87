// Random caller and sysop bytes through the chat: the caller's filter keeps
// no escape byte and never grows the batch, and typing of any bytes keeps
// each window's position inside its own rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "aids/chat.h"

namespace {

void check_inside(const Screen& screen, const ChatWindow& w) {
    if (w.row < w.top || w.row > w.bottom || w.column < 0 || w.column >= screen.width - 1) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Screen screen;
    screen_alloc(screen, 40 + data[0] % 122, 10 + data[1] % 91);
    std::vector<unsigned char> bytes(data + 2, data + size);
    int count = static_cast<int>(bytes.size());
    int kept = chat_filter_caller_bytes(bytes.data(), count);
    if (kept < 0 || kept > count) std::abort();
    for (int i = 0; i < kept; ++i)
        if (bytes[static_cast<size_t>(i)] == 27) std::abort();

    ChatWindow sysop = chat_sysop_window(screen);
    ChatWindow caller = chat_caller_window(screen);
    for (int i = 0; i < kept; ++i) {
        chat_put(screen, caller, bytes[static_cast<size_t>(i)]);
        check_inside(screen, caller);
    }
    for (size_t i = 2; i < size; ++i) {
        chat_put(screen, sysop, data[i]);
        check_inside(screen, sysop);
    }
    // The divider row between the halves is never written by either side.
    int middle = screen.height / 2;
    for (int c = 0; c < screen.width; ++c)
        if (screen.at(c, middle).ch != ' ') std::abort();
    return 0;
}
