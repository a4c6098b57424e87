// Any bytes as a stored NAME.SET and NAME.KBD image: loading must accept only
// images that hold together, and every binding it hands out must lie inside
// the area that was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dos/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    DosSettings settings{};
    if (decode_settings(bytes, settings) != (size == kSetFileSize)) std::abort();
    if (size == kSetFileSize) {
        if (settings.PREFIX.view().size() > 10 || settings.DICTDIR.view().size() > 80) std::abort();
        // Whatever the extras word holds, UTF8 reads as a mode the editor has.
        if (settings.UTF8() < 0 || settings.UTF8() > 2) std::abort();
        const auto again = encode_settings(settings);
        if (std::string_view(reinterpret_cast<const char*>(again.data()), again.size()) != bytes) std::abort();
    }

    DosKeyTable table;
    if (decode_keys(bytes, table)) {
        size_t total = 0;
        const auto bindings = table.bindings();
        if (bindings.size() != table.count) std::abort();
        for (const DosBinding& binding : bindings) {
            if (binding.function > 62 || binding.sequence.empty() || binding.sequence.size() > kDosMaxSequence) {
                std::abort();
            }
            total += 2 + binding.sequence.size();
        }
        if (total != table.area.size() || table.escaped_keys().size() > kDosMaxEscapedKeys) std::abort();
    } else if (table.count != 0 || !table.area.empty()) {
        std::abort();
    }
    return 0;
}
