// The DOS keyboard's shift-state byte, as the DOS program reads it for the
// sysop's hot keys (CHATKEY, DOSKEY): right Shift is bit 0, left Shift bit
// 1, Ctrl bit 2 and Alt bit 3.
#pragma once

#include <cstdint>

#include "util/modifiers.h"

// The byte for the modifiers the console reports held (util/modifiers.h),
// whose two Shift bits stand the other way round.
inline int32_t dos_shift_state(int32_t held) {
    int32_t state = held & ~(kModLeftShift | kModRightShift);
    if (held & kModLeftShift) state |= 2;
    if (held & kModRightShift) state |= 1;
    return state;
}

// A hot key counts while all its modifiers are held, others with them or
// not; one that names no modifier is never held.
inline bool dos_hot_key_held(int32_t held, int32_t key) {
    const int32_t state = dos_shift_state(held);
    return key > 0 && (state & key) == key;
}
