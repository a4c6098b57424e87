// Key binding files (CONFIG/NAME.KEY): byte sequences of 1 to 16 bytes mapped
// to editor function codes, plus the file's description, escaped keys,
// local-only flag and minimum security level.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "config/functions.h"
#include "config/grammar.h"

constexpr int kMaxKeySequence = 16;
constexpr int kMaxEscapedKeys = 16;
constexpr int kMaxKeyDescription = 127;

struct KeyBinding {
    std::array<unsigned char, kMaxKeySequence> sequence{};
    int32_t length = 0;    // 1..16
    int32_t function = 0;  // 3..62
    std::string_view bytes() const {
        return {reinterpret_cast<const char*>(sequence.data()), static_cast<size_t>(length)};
    }
};

// One key binding table; callers own it (the run's table, and scratch tables
// for the setup menu and check mode).
struct KeyBindings {
    char description[kMaxKeyDescription + 1] = {};
    // Bytes after which the decoder waits for the rest of a sequence; none
    // means ESC alone.
    std::array<unsigned char, kMaxEscapedKeys> escaped_keys{};
    int32_t escaped_count = 0;
    bool local_only = false;    // not while a remote caller is connected
    int32_t minimum_level = 0;  // lowest security level that may use it
    // In the order their sequences first appeared; no sequence twice.
    std::vector<KeyBinding> bindings;

    int32_t count() const { return static_cast<int32_t>(bindings.size()); }
};

// Frees the bindings and sets every field to zero or empty.
void keys_clear(KeyBindings& table);

// Reads a whole key file, clears the table and parses the text.  Returns -1
// when the file can't be opened (the table is then cleared), else the number
// of problems (unknown function names).  With report on, each problem writes
// a line to standard output.
int keys_read(const char* path, KeyBindings& table, bool report);

// Parses key file text into the table (a 0 byte ends the text).  Returns the
// number of problems, reported as keys_read does.
int keys_parse(std::string_view text, KeyBindings& table, bool report);

// Clears the table and fills it with the built-in default bindings.
void keys_builtin(KeyBindings& table);

// Turns key notation ("^[[A", "#0#72", "^KB") into bytes: "^c" is c (ASCII
// letters upper-cased) XOR 64, "#" and digits is the number modulo 256, any
// other character is itself; "^" at the end is "^" itself.  The DOS grammar
// takes "^c" as c upper-cased minus 64 (modulo 256) and "#" without digits as
// 0.  At most `limit` bytes are produced; returns how many.
int key_notation(std::string_view text, unsigned char* out, Grammar grammar = Grammar::Win32,
                 int limit = kMaxKeySequence);

// The function bound to exactly these bytes, or -1.
int keys_function_for(const KeyBindings& table, std::string_view sequence);
