// Any bytes as an old TAGLINES.CMN: the conversion must neither crash nor
// loop, must add no more records than the file holds named ones, and a
// second run must add nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "install/tagline_convert.h"

namespace {

std::string g_dir;

void remove_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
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
    std::error_code ignored;
    for (const char* name : {"INDEX1.TAG", "INDEX2.TAG", "USER.TAG"}) std::filesystem::remove(g_dir + "/" + name, ignored);
    std::FILE* out = std::fopen((g_dir + "/TAGLINES.CMN").c_str(), "wb");
    if (!out) std::abort();
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    int added = convert_taglines(g_dir.c_str(), nullptr, nullptr);
    size_t records = size / 400;
    if (added < 0 || static_cast<size_t>(added) + 1 > (records == 0 ? 1 : records)) std::abort();
    if (std::filesystem::file_size(g_dir + "/USER.TAG") != 400u * (1u + static_cast<unsigned>(added))) std::abort();
    if (convert_taglines(g_dir.c_str(), nullptr, nullptr) != 0) std::abort();
    return 0;
}
