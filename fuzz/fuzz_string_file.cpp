// SCRIVLET.STR from a sysop: any bytes must load without a crash or a leak,
// never replace a function name, and keep every text within 511 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/strings.h"
#include "platform/platform.h"

namespace {

std::string write_temp(const uint8_t* data, size_t size) {
    std::string path;
    std::FILE* file = create_temp_file(std::filesystem::temp_directory_path().string(), path);
    if (!file) return {};
    bool ok = std::fwrite(data, 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        remove_file(path.c_str());
        return {};
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = write_temp(data, size);
    if (path.empty()) return 0;
    int replaced = strings_load_overrides(path.c_str());
    remove_file(path.c_str());
    if (replaced < 0 || replaced > kLastOverridable - kFirstOverridable + 1) __builtin_trap();
    for (int n = -1; n <= kStringCount; ++n) {
        const char* text = numbered_string(n);
        if (std::strlen(text) > 511) __builtin_trap();
        if ((n < kFirstOverridable || n > kLastOverridable) && std::strcmp(text, builtin_string(n)) != 0) {
            __builtin_trap();
        }
    }
    strings_clear_overrides();
    return 0;
}
