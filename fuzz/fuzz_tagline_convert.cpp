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
#include "fuzz/scratch_file.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ignored;
    for (const char* name : {"INDEX1.TAG", "INDEX2.TAG", "USER.TAG"}) std::filesystem::remove(scratch_file::dir() + "/" + name, ignored);
    std::FILE* out = std::fopen((scratch_file::dir() + "/TAGLINES.CMN").c_str(), "wb");
    if (!out) std::abort();
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    int added = convert_taglines(scratch_file::dir().c_str(), nullptr, nullptr);
    size_t records = size / 400;
    if (added < 0 || static_cast<size_t>(added) + 1 > (records == 0 ? 1 : records)) std::abort();
    if (std::filesystem::file_size(scratch_file::dir() + "/USER.TAG") != 400u * (1u + static_cast<unsigned>(added))) std::abort();
    if (convert_taglines(scratch_file::dir().c_str(), nullptr, nullptr) != 0) std::abort();
    return 0;
}
