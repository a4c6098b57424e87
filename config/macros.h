// Local keyboard macros from MACROS.LCL, named after the keys that run them
// (the key-name table) or "^A", "^D", "^F" for the board's three macro
// functions.  One list for the whole run; records are never removed, so a
// record found stays where it is while more are added.
#pragma once

#include <cstdint>
#include <string>

enum MacroKind : int32_t {
    kMacroKeystrokes = 0,  // fed to the key decoder as if typed
    kMacroLiteral = 1,     // inserted character by character, CR as Enter
    kMacroBatch = 2,       // written to a batch file and run by the shell
};

struct LocalMacro {
    char name[8];      // 1 to 3 characters
    int32_t kind;      // MacroKind
    std::string text;  // the body's bytes
    int32_t length() const { return static_cast<int32_t>(text.size()); }
};

// Reads MACROS.LCL and appends its macros to the list (the key-name table
// must already be loaded).  Returns the number of macros added, or -1 when
// the file can't be opened.
int macros_load(const char* path);

// The first macro whose name equals the text exactly (letter case counts),
// or nullptr.
const LocalMacro* macro_by_name(const char* name);

int macro_count();
// Forgets every macro; records found earlier are no longer valid.
void macros_clear();
