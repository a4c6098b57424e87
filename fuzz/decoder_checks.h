// What every key-input fuzz target holds the decoder to: only the results
// it may give, and a queue within its bounds.
#pragma once

#include "config/keys.h"
#include "term/decoder.h"

inline void check_key(int code) {
    bool known = (code >= FN_INSERT_CHAR && code <= kLastBindableFunction) || code == KEY_LOST ||
                 code == KEY_TIMEOUT || code == KEY_CTRL_Z;
    if (!known) __builtin_trap();
}

inline void check_queue(const KeyDecoder& decoder) {
    if (decoder.queued() < 0 || decoder.queued() > InputQueue::kCapacity) __builtin_trap();
}
