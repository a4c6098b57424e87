/*
 * Keeps a table of short key names that starts from a built-in set and can be replaced as a whole
 * by a file of fixed-size records. Loading squeezes each record into a terminated string, lookups
 * hand out pointers into that table, and writing pads the strings back into records. A failed load
 * leaves the built-in names, not the ones held before the call.
 */
#include "config/keynames.h"

#include <array>
#include <cstdio>
#include <initializer_list>

#include "util/files.h"
#include "util/text.h"
#include "platform/file.h"

namespace {

using Names = std::array<std::array<char, 4>, kKeyNameCodes>;

// The limit of 4 is a row's size: three characters and the terminator. The code is not checked, so
// it must lie in 0..255.
void set_name(Names& names, int code, const char* name) {
    copy_text(names[static_cast<size_t>(code)].data(), name, 4);
}

// Gives consecutive codes to the names, so a run of ten from 59 ends with "F0" at 68.
void set_run(Names& names, int first, std::initializer_list<const char*> run) {
    int code = first;
    for (const char* name : run) set_name(names, code++, name);
}

// "$" is Shift, "^" Ctrl, "!" Alt; a lone letter or digit is that key with Alt.
Names builtin_names() {
    // Every row starts empty, so a code that no run reaches, such as 74 or 114, has no name.
    Names names{};
    set_run(names, 1, {"^A", "^D", "^F", "^IN", "$IN", "^DL", "$DL"});
    set_name(names, 15, "$TB");
    set_run(names, 16, {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"});
    set_run(names, 30, {"A", "S", "D", "F", "G", "H", "J", "K", "L"});
    set_run(names, 44, {"Z", "X", "C", "V", "B", "N", "M"});
    set_run(names, 59, {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F0"});
    set_run(names, 71, {"HOM", "UP", "PU"});
    set_name(names, 75, "LF");
    set_name(names, 77, "RT");
    set_run(names, 79, {"END", "DN", "PD", "INS", "DEL"});
    set_run(names, 84, {"$F1", "$F2", "$F3", "$F4", "$F5", "$F6", "$F7", "$F8", "$F9", "$F0"});
    set_run(names, 94, {"^F1", "^F2", "^F3", "^F4", "^F5", "^F6", "^F7", "^F8", "^F9", "^F0"});
    set_run(names, 104, {"!F1", "!F2", "!F3", "!F4", "!F5", "!F6", "!F7", "!F8", "!F9", "!F0"});
    set_run(names, 115, {"^LF", "^RT", "^EN", "^PD", "^HO"});
    set_run(names, 120, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="});
    set_name(names, 132, "^PU");
    return names;
}

}  // namespace

// The names are kept as lookups want them: each record's bytes with 0 bytes
// and blanks left out, terminated.
KeyNames::KeyNames() : names_(builtin_names()) {}

void KeyNames::reset() { names_ = builtin_names(); }

int KeyNames::load(const char* path) {
    reset();
    File file = File::open_read(path);
    if (!file) return -1;
    unsigned char table[kKeyNameTableBytes];
    // The whole table is read before any name changes, so a short file can't leave a mix of both
    // tables.
    if (std::fread(table, 1, sizeof table, file.get()) != sizeof table) return -1;
    for (int code = 0; code < kKeyNameCodes; ++code) {
        // At most three of the four zeroed bytes are filled, which keeps the name terminated. A
        // record of blanks or 0 bytes leaves its key unnamed, even where the built-in table had a
        // name.
        std::array<char, 4> name{};
        size_t length = 0;
        for (int i = 0; i < kKeyNameRecord; ++i) {
            unsigned char byte = table[code * kKeyNameRecord + i];
            if (byte != 0 && byte != ' ') name[length++] = static_cast<char>(byte);
        }
        names_[static_cast<size_t>(code)] = name;
    }
    return 0;
}

bool KeyNames::write(const char* path) const {
    unsigned char table[kKeyNameTableBytes] = {};
    for (int code = 0; code < kKeyNameCodes; ++code) {
        const char* text = names_[static_cast<size_t>(code)].data();
        // A three-character name fills its record without a terminator; "F1" at code 59 takes
        // bytes 177 and 178 and leaves 179 at 0.
        for (int i = 0; i < kKeyNameRecord && text[i] != '\0'; ++i) {
            table[code * kKeyNameRecord + i] = static_cast<unsigned char>(text[i]);
        }
    }
    ReplacingFile out;
    return out.open(path) && out.write(reinterpret_cast<const char*>(table), sizeof table) && out.commit();
}

const char* KeyNames::name(int code) const {
    if (code < 0 || code >= kKeyNameCodes) return "";
    return names_[static_cast<size_t>(code)].data();
}
