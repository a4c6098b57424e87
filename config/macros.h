// Local keyboard macros from MACROS.LCL, named after the keys that run them
// (the key-name table) or "^A", "^D", "^F" for the board's three macro
// functions.  Records are never removed, so a
// record found stays where it is while more are added.
#pragma once

#include <cstdint>
#include <deque>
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

class KeyNames;

// The run's macros.  A deque keeps every record in place as the list grows.
class Macros {
public:
    // Reads MACROS.LCL and appends its macros to the list; `names` is the
    // key-name table that says which names may open a macro.  Returns the
    // number of macros added, or -1 when the file can't be opened.
    int load(const char* path, const KeyNames& names);
    // The first macro whose name equals the text exactly (letter case
    // counts), or nullptr.
    const LocalMacro* find(const char* name) const;
    int count() const { return static_cast<int>(macros_.size()); }
    // Forgets every macro; records found earlier are no longer valid.
    void clear() { macros_.clear(); }

private:
    std::deque<LocalMacro> macros_;
};

// The DOS program keeps no list: at each press of a macro key it scans
// MACROS.LCL from the top for the line of exactly `name` and a mark, and
// takes the lines after it up to ":" and the name; a keystroke macro's
// Ctrl-B opening a line becomes "/C:", Ctrl-C Ctrl-P and Backspace Ctrl-N.
// False: no such macro, the file can't be opened, or it ends first.
bool macro_read_at_key(const char* path, const char* name, LocalMacro& out);

inline int macros_load(Macros& macros, const KeyNames& names, const char* path) { return macros.load(path, names); }
inline const LocalMacro* macro_by_name(const Macros& macros, const char* name) { return macros.find(name); }
inline int macro_count(const Macros& macros) { return macros.count(); }
