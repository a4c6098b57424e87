// Any bytes as a user's INI file: reading must neither crash nor leak, and
// whatever was read must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/user_defaults.h"

namespace {

std::string g_dir;

void remove_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
}

bool same(const UserDefaults& a, const UserDefaults& b) {
    if (a.HEADER != b.HEADER || a.HEIGHT != b.HEIGHT || a.INSERT != b.INSERT || a.KEYSPEED != b.KEYSPEED ||
        std::strcmp(a.KEYFILE, b.KEYFILE) != 0 || a.REPLY != b.REPLY || a.TAGPROMPT != b.TAGPROMPT ||
        a.TAGMODE != b.TAGMODE || a.ROTATE != b.ROTATE)
        return false;
    for (int tag = 0; tag < kTaglineCount; ++tag) {
        if (a.tagline_lines[tag] != b.tagline_lines[tag]) return false;
        for (int line = 0; line < a.tagline_lines[tag]; ++line) {
            if (std::strcmp(a.taglines[tag][line], b.taglines[tag][line]) != 0) return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    g_dir = pattern;
    std::atexit(remove_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen((g_dir + "/5.INI").c_str(), "wb");
    if (!out) std::abort();
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    UserDefaults first;
    user_defaults_read(first, g_dir.c_str(), 5);
    if (first.HEADER < 0 || first.HEADER > 4) std::abort();
    for (int tag = 0; tag < kTaglineCount; ++tag) {
        if (first.tagline_lines[tag] < 0 || first.tagline_lines[tag] > kTaglineMaxLines) std::abort();
    }

    if (!user_defaults_write(kWin32Profile, first, g_dir.c_str(), 6)) std::abort();
    UserDefaults second;
    user_defaults_read(second, g_dir.c_str(), 6);
    if (!same(first, second)) std::abort();
    return 0;
}
