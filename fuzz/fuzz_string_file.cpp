// SCRIVLET.STR from a sysop: any bytes must load without a crash or a leak,
// never replace a function name, and keep every text within 511 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/strings.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StringTable strings;
    int replaced = strings_load_overrides(strings, scratch_file::write(data, size));
    if (replaced < 0 || replaced > kLastOverridable - kFirstOverridable + 1) __builtin_trap();
    for (int n = -1; n <= kStringCount; ++n) {
        const char* text = numbered_string(&strings, n);
        if (std::strlen(text) > 511) __builtin_trap();
        if ((n < kFirstOverridable || n > kLastOverridable) && std::strcmp(text, builtin_string(n)) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
