// Any bytes as the three tagline store files: finding or adding a caller
// must neither crash nor loop, and a caller once found (or added) must be
// found again at the same record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/tagline_store.h"
#include "fuzz/scratch_file.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Two bytes split the rest into INDEX1.TAG, INDEX2.TAG and USER.TAG.
    size_t rest = size - 3;
    size_t first = data[0] % (rest + 1);
    size_t second = data[1] % (rest - first + 1);
    const uint8_t* body = data + 3;
    scratch_file::put(kTagIndex1Name, body, first);
    scratch_file::put(kTagIndex2Name, body + first, second);
    scratch_file::put(kTagUserName, body + first + second, rest - first - second);

    // Names of hash 1 and 16 keep their chain heads near the table's start.
    static const char* const kNames[] = {"", "A", "\x01"};
    std::string name = kNames[data[2] % 3];
    int user = static_cast<int8_t>(data[2]) / 3;

    TagStore store{scratch_file::dir()};
    int number = tag_store_open_caller(store, name, user);
    if (number >= 0) {
        if (tag_store_write_back(store) != 0) std::abort();
        TagStore again{scratch_file::dir()};
        if (tag_store_open_caller(again, name, user) != number) std::abort();
        if (again.record != store.record) std::abort();
    } else if (store.record_number != -1) {
        std::abort();
    }
    TagRecord fields;
    tag_record_decode(store.record, fields);
    return 0;
}
