// Any bytes as EDITOR.INF, CHAIN.TXT and DOOR32.SYS: the readers must
// neither crash nor leak and every text of the caller record stays
// terminated within its field.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/exchange.h"
#include "fuzz/scratch_file.h"

namespace {

template <size_t N>
void check_terminated(const char (&text)[N]) {
    if (std::memchr(text, 0, N) == nullptr) std::abort();
}

void check(const CallerInfo& info) {
    check_terminated(info.title);
    check_terminated(info.destination);
    check_terminated(info.alias);
    check_terminated(info.real_name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = scratch_file::write(data, size);

    CallerInfo info;
    caller_info_reset(info);
    read_editor_inf(path, info);
    check(info);

    caller_info_reset(info);
    read_chain_txt(path, info);
    check(info);

    // DOOR32.SYS both alone and after another exchange file.
    int32_t type = 0, handle = 0;
    caller_info_reset(info);
    read_door32_sys(path, info, type, handle);
    check(info);
    CallerInfo chained;
    caller_info_reset(chained);
    chained.information_present = true;
    CallerInfo before = chained;
    read_door32_sys(path, chained, type, handle);
    chained.time_left = before.time_left;
    if (std::memcmp(&chained, &before, sizeof before) != 0) std::abort();
    return 0;
}
