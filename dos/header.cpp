/*
 * Builds both header texts from their arguments alone, with no state kept between calls.
 */
#include "dos/header.h"

#include <algorithm>

#include "util/text.h"

namespace {
constexpr int kLineWidthMax = 80;
}

std::string dos_ruler(int line_width) {
    // Any width below 2 still gives the two brackets, "[]", because the loop then adds nothing.
    line_width = std::clamp(line_width, 2, kLineWidthMax);
    std::string ruler = "[";
    for (int column = 2; column < line_width; ++column) {
        if (column % 10 == 0) {
            ruler += static_cast<char>('0' + (column / 10) % 10);
        } else if (column % 5 == 0) {
            ruler += '|';
        } else {
            ruler += '.';
        }
    }
    ruler += ']';
    return ruler;
}

std::string dos_clock_text(int hour, int minute, int second) {
    // Hours 0 and 12 leave no remainder and show as 12; hour 13 shows as 1.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    char text[16];
    format_text(text, static_cast<int>(sizeof text), "%d:%02d:%02d %s", shown, minute, second, hour < 12 ? "AM" : "PM");
    return text;
}
