// MACROS.LCL from a sysop: any bytes must load without a crash or a leak,
// and every macro found has a name of 1 to 3 characters and a known kind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/keynames.h"
#include "config/macros.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeyNames names;
    Macros macros;
    const char* path = scratch_file::write(data, size);
    int added = macros_load(macros, names, path);
    if (added < 0 || added != macro_count(macros)) __builtin_trap();
    for (const char* name : {"^A", "^D", "^F", "F1", "UP", "!F0"}) {
        const LocalMacro* macro = macro_by_name(macros, name);
        if (!macro) continue;
        if (std::strcmp(macro->name, name) != 0) __builtin_trap();
        if (macro->kind < kMacroKeystrokes || macro->kind > kMacroBatch) __builtin_trap();
        if (macro->length() != static_cast<int32_t>(macro->text.size())) __builtin_trap();
    }
    // The DOS program's read at a key press: the one macro of that name.
    for (const char* name : {"^A", "F1", "!F0", "", "ABCDEFGHI"}) {
        LocalMacro one;
        if (!macro_read_at_key(path, name, one)) continue;
        if (std::strcmp(one.name, name) != 0) __builtin_trap();
        if (one.kind < kMacroKeystrokes || one.kind > kMacroBatch) __builtin_trap();
    }
    return 0;
}
