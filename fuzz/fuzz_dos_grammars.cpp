// Any bytes as a DOS settings file and as a DOS key binding file: compiling
// must neither crash nor leak, and whatever is stored must load back as the
// same record, its ANSIEXT and UTF8 as values the editor knows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/settings.h"
#include "dos/builtin_strings.h"
#include "dos/editor_config.h"
#include "dos/tables.h"
#include "fuzz/dos_console.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = scratch_file::write(data, size);
    BuiltinStrings strings;
    QuietConsole console;
    DosTables tables("", strings, console);
    tables.set_detailed(size % 2 == 0);

    DosSettings settings{};
    const int settings_result = tables.read_settings_text(path, settings);
    if (settings_result != kCompiled && settings_result != kCompileFatal) std::abort();
    if (settings_result == kCompiled) {
        const auto bytes = encode_settings(settings);
        DosSettings again{};
        if (!decode_settings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), again)) {
            std::abort();
        }
        if (encode_settings(again) != bytes) std::abort();
        // The settings kept in the extras word reach the editor as values it
        // knows.
        Settings editor;
        dos_settings_to_editor(again, editor);
        if (editor.ANSIEXT != (again.ANSIEXT() ? 1 : 0) || editor.UTF8 != again.UTF8()) std::abort();
        if (editor.UTF8 < kUtf8Off || editor.UTF8 > kUtf8Detect) std::abort();
    }

    DosKeyTable table;
    const int keys_result = tables.read_keys_text(path, table);
    if (keys_result != kCompiled && keys_result != kCompileFatal) std::abort();
    if (keys_result == kCompiled) {
        if (table.count > kDosMaxBindings || table.escaped_count > kDosMaxEscapedKeys) std::abort();
        const std::string bytes = encode_keys(table);
        DosKeyTable again;
        if (!decode_keys(bytes, again) || again.count != table.count || again.area != table.area) std::abort();
        if (encode_keys(again) != bytes) std::abort();
    }
    return 0;
}
