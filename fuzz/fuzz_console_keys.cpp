// Random terminal input through the console's key sequence parser: fed whole
// or byte by byte it gives the same keys, extended keys always come as whole
// NUL + scan code pairs, and a small key buffer is never overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "config/settings.h"
#include "link/console_keys.h"

namespace {

struct Run {
    std::vector<unsigned char> keys;
    int modifiers = 0;
    ConsoleClick click;
};

Run parse(const uint8_t* data, size_t size, bool utf8, bool mouse, size_t step, int room) {
    Run run;
    ConsoleKeyParser parser;
    parser.set_utf8(utf8);
    parser.set_mouse(mouse);
    std::vector<unsigned char> buffer(static_cast<size_t>(room));
    for (size_t at = 0; at < size; at += step) {
        size_t n = size - at < step ? size - at : step;
        KeyBytes out{buffer.data(), room, 0};
        parser.feed(data + at, static_cast<int>(n), out, run.click);
        if (out.fill < 0 || out.fill > room) std::abort();
        run.keys.insert(run.keys.end(), buffer.begin(), buffer.begin() + out.fill);
    }
    KeyBytes out{buffer.data(), room, 0};
    parser.flush(out);
    run.keys.insert(run.keys.end(), buffer.begin(), buffer.begin() + out.fill);
    if (parser.holding()) std::abort();
    run.modifiers = parser.modifiers();
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool utf8 = data[0] & 1;
    const bool mouse = data[0] & 2;
    ++data;
    --size;

    Run whole = parse(data, size, utf8, mouse, size ? size : 1, static_cast<int>(size) + 8);
    Run split = parse(data, size, utf8, mouse, 1, 8);
    if (whole.keys != split.keys || whole.modifiers != split.modifiers) std::abort();
    if (whole.click.clicked != split.click.clicked) std::abort();
    if (whole.click.clicked && (!mouse || whole.click.column < 0 || whole.click.row < 0)) std::abort();
    if (whole.keys.size() > size + 2) std::abort();
    if (whole.modifiers & ~(kModLeftShift | kModCtrl | kModAlt)) std::abort();
    // Every NUL starts a pair whose scan code is not NUL.
    for (size_t i = 0; i < whole.keys.size(); ++i) {
        if (whole.keys[i] != 0) continue;
        if (i + 1 >= whole.keys.size() || whole.keys[i + 1] == 0) std::abort();
        ++i;
    }
    // A buffer with room for little still takes whole pairs only.
    Run tight = parse(data, size, utf8, mouse, size ? size : 1, 3);
    for (size_t i = 0; i < tight.keys.size(); ++i) {
        if (tight.keys[i] != 0) continue;
        if (i + 1 >= tight.keys.size()) std::abort();
        ++i;
    }
    return 0;
}
