// Keys as tests write and read them: byte strings and decoder decisions in a
// short text form.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "config/functions.h"
#include "term/decoder.h"

// What a decision looks like in expectations: "CURSOR UP@400" is CURSOR UP
// decided 400 ms after the start, "'a'@0" inserts a, "#13@0" inserts byte 13.
inline std::string describe(int code, unsigned char ch, uint32_t at) {
    std::string text;
    if (code == FN_INSERT_CHAR)
        text = ch >= 0x20 && ch < 0x7F ? std::string("'") + static_cast<char>(ch) + "'" : "#" + std::to_string(ch);
    else if (code == KEY_LOST)
        text = "LOST";
    else if (code == KEY_TIMEOUT)
        text = "TIMEOUT";
    else if (code == KEY_CTRL_Z)
        text = "CTRL-Z";
    else
        text = function_name(code);
    return text + "@" + std::to_string(at);
}

inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}
