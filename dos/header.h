// The DOS build's header texts: its ruler and its 12-hour clock.
#pragma once

#include <string>

// The ruler row: "[", then for columns 2 to width - 1 the digit of
// column / 10 at multiples of 10, "|" at other multiples of 5 and "."
// elsewhere, and "]" at the line width.
std::string dos_ruler(int line_width);

// The header clock: hour 1 to 12 without a leading zero, minutes and
// seconds in two digits, and " AM" or " PM" (midnight is 12 AM, noon 12 PM).
std::string dos_clock_text(int hour, int minute, int second);
