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
#include "fuzz/scratch_file.h"


namespace {

// Compares the settings field by field and not as raw memory, because the structs are not zeroed:
// bytes after a terminator and tagline lines beyond the count may differ without any setting
// having changed.
bool same(const UserDefaults& a, const UserDefaults& b) {
    if (a.HEADER != b.HEADER || a.HEIGHT != b.HEIGHT || a.INSERT != b.INSERT || a.KEYSPEED != b.KEYSPEED ||
        std::strcmp(a.KEYFILE, b.KEYFILE) != 0 || a.REPLY != b.REPLY || a.TAGPROMPT != b.TAGPROMPT ||
        a.TAGMODE != b.TAGMODE || a.ROTATE != b.ROTATE || a.ANSIEXT != b.ANSIEXT)
        return false;
    for (int tag = 0; tag < kTaglineCount; ++tag) {
        if (a.tagline_lines[tag] != b.tagline_lines[tag]) return false;
        // The counts are known to be equal here, so the count in a bounds both sides.
        for (int line = 0; line < a.tagline_lines[tag]; ++line) {
            if (std::strcmp(a.taglines[tag][line], b.taglines[tag][line]) != 0) return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen((scratch_file::dir() + "/5.INI").c_str(), "wb");
    if (!out) std::abort();
    // With no input the write is skipped, but opening with "wb" has already emptied whatever the
    // previous input left.
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    UserDefaults first;
    user_defaults_read(first, scratch_file::dir().c_str(), 5);
    if (first.HEADER < 0 || first.HEADER > 4) std::abort();
    // The counts must be in range before same() uses them as loop limits over the stored lines.
    for (int tag = 0; tag < kTaglineCount; ++tag) {
        if (first.tagline_lines[tag] < 0 || first.tagline_lines[tag] > kTaglineMaxLines) std::abort();
    }

    // Written as user 6 and not 5, so that the second read takes its values from the writer's
    // output, not from the fuzz input.
    if (!user_defaults_write(kWin32Profile, first, scratch_file::dir().c_str(), 6)) std::abort();
    UserDefaults second;
    user_defaults_read(second, scratch_file::dir().c_str(), 6);
    if (!same(first, second)) std::abort();
    return 0;
}
