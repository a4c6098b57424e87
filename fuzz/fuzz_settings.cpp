// Any bytes as a settings file: reading must neither crash nor leak, every
// text field stays terminated, and TABSTOP stays in range.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/settings.h"
#include "fuzz/scratch_file.h"

namespace {

template <size_t N>
void check_terminated(const char (&text)[N]) {
    if (std::memchr(text, 0, N) == nullptr) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reporting run writes to standard output; keep it quiet.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = scratch_file::write(data, size);

    Settings quiet{}; // zeroed, so that bytes past the terminators compare equal
    settings_reset(quiet);
    int problems = settings_read(path, quiet, false);
    if (problems < 0) std::abort();

    Settings reported{};
    settings_reset(reported);
    if (settings_read(path, reported, true) != problems) std::abort();
    if (std::memcmp(static_cast<const void*>(&quiet), static_cast<const void*>(&reported), sizeof quiet) != 0)
        std::abort();

    check_terminated(quiet.DIVIDER);
    check_terminated(quiet.NOTAG);
    check_terminated(quiet.NOPERSON);
    check_terminated(quiet.PREFIX);
    check_terminated(quiet.DICTDIR);
    check_terminated(quiet.INSDIR);
    if (quiet.TABSTOP < 1 || quiet.TABSTOP > 40) std::abort();
    return 0;
}
