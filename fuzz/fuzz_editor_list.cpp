// Any bytes as the board's CONFIG.DAT and EDITORS.DAT: reading, the search
// for our entry and saving one must neither crash nor write a list that is
// not whole records, and a refused list must be left as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "install/editor_list.h"
#include "fuzz/scratch_file.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 366 bytes (or fewer) are CONFIG.DAT, the rest EDITORS.DAT.
    size_t config = size < 366 ? size : 366;
    scratch_file::put("CONFIG.DAT", data, config);
    std::string field;
    if (board_data_directory(scratch_file::dir().c_str(), field) == 0) {
        if (field.size() > 80) std::abort();
        std::string path = editor_list_path(scratch_file::dir().c_str(), field);
        if (path.empty()) std::abort();
    }

    std::error_code ignored;
    std::filesystem::remove(scratch_file::dir() + "/EDITORS.DAT", ignored);
    scratch_file::put("EDITORS.DAT", data + config, size - config);
    EditorList list;
    int read = editor_list_read(list, scratch_file::dir() + "/EDITORS.DAT");
    if (read == -2) {
        if ((size - config) % kEditorRecordSize == 0) std::abort();
        return 0;
    }
    if (read != 0) std::abort();
    int match = editor_list_find(list);
    EditorRecord entry = match >= 0 ? list.record(match) : editor_entry_new();
    editor_entry_commands(entry, field);
    set_editor_field(entry, kEditorDescription, field + field);
    if (editor_list_save(list, match, entry) != 0) std::abort();
    EditorList after;
    if (editor_list_read(after, scratch_file::dir() + "/EDITORS.DAT") != 0) std::abort();
    if (after.count() != list.count() + (match >= 0 ? 0 : 1)) std::abort();
    if (after.record(match >= 0 ? match : list.count()) != entry) std::abort();
    return 0;
}
