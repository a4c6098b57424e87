/*
 * Finds a board's list of editors, loads it whole as raw bytes and writes it back with one record
 * replaced or added. The directory field from the board's configuration becomes a path, and
 * reading that path fills an EditorList, whose path and bytes the search and the save then share.
 * Records are handed out as copies, so an edit reaches the disk only through editor_list_save, and
 * the list in memory keeps its old bytes even then. Save only after a read that returned 0: a
 * failed read leaves the list empty, so adding a record would replace the file with that record
 * alone.
 */
#include "install/editor_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "install/install_paths.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/text.h"

int board_data_directory(const char* board_dir, std::string& field) {
    field.clear();
    File file = File::open_read(join_dir(board_dir, kBoardConfigName).c_str());
    if (!file) return -1;
    // Reads from the start of the file to the end of the field, 204 + 81 = 285 bytes; a shorter
    // file fails.
    uint8_t bytes[kBoardDataDirOffset + kEditorFieldSize];
    if (std::fread(bytes, 1, sizeof bytes, file.get()) != sizeof bytes) return -1;
    const uint8_t* text = bytes + kBoardDataDirOffset;
    size_t length = 0;
    while (length < kEditorFieldSize - 1 && text[length] != 0) ++length;
    field.assign(reinterpret_cast<const char*>(text), length);
    return 0;
}

std::string editor_list_path(const char* board_dir, std::string_view field) {
    std::string dir(field);
    std::replace(dir.begin(), dir.end(), '\\', kPathSeparator);
    // The field normally ends in a separator; one that does not still names
    // the directory, not a prefix of the file name.
    if (!dir.empty() && dir.back() != kPathSeparator) dir += kPathSeparator;
    std::string under_board = join_dir(board_dir, dir);
    std::string chosen = dir;
    if (!under_board.empty() && can_enter_dir(strip_separators(under_board).c_str())) {
        chosen = under_board;
    }
    // An empty choice gets no separator, so the result is the bare file name and not a path from
    // the root.
    if (!chosen.empty() && chosen.back() != kPathSeparator) chosen += kPathSeparator;
    return chosen + kEditorListName;
}

EditorRecord EditorList::record(int index) const {
    EditorRecord out{};
    if (index >= 0 && index < count()) {
        // Record 2, for example, starts at byte 2 * 366 = 732.
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(index) * kEditorRecordSize, kEditorRecordSize, out.begin());
    }
    return out;
}

int editor_list_read(EditorList& list, const std::string& path) {
    list.bytes.clear();
    // The resolved path is kept, so a later save goes to the same file that was read.
    list.path = resolve_nocase(path);
    if (!path_is_file(list.path.c_str())) {
        if (path_is_dir(list.path.c_str())) return -1;
        return access_exists(list.path.c_str()) ? -1 : 0;
    }
    File file = File::open_read(list.path.c_str());
    if (!file) return -1;
    uint8_t chunk[8192];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
        list.bytes.insert(list.bytes.end(), chunk, chunk + n);
        if (static_cast<int64_t>(list.bytes.size()) > kEditorListMaxBytes) {
            list.bytes.clear();
            return -1;
        }
    }
    // fread returns 0 at the end and on an error alike; without this test a list cut short at a
    // record boundary would pass as complete, and a save would lose the rest.
    if (std::ferror(file.get())) {
        list.bytes.clear();
        return -1;
    }
    if (list.bytes.size() % kEditorRecordSize != 0) {
        list.bytes.clear();
        return -2;
    }
    return 0;
}

std::string editor_field(const EditorRecord& record, int offset) {
    const uint8_t* text = record.data() + offset;
    size_t length = 0;
    while (length < kEditorFieldSize - 1 && text[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(text), length);
}

void set_editor_field(EditorRecord& record, int offset, std::string_view text) {
    // Capping at 80 keeps the ending zero inside the field: at offset 81 it lands on byte 161 at
    // the latest.
    size_t length = std::min<size_t>(text.size(), kEditorFieldSize - 1);
    std::memcpy(record.data() + offset, text.data(), length);
    record[static_cast<size_t>(offset) + length] = 0;
}

int editor_list_find(const EditorList& list) {
    for (int i = 0; i < list.count(); ++i) {
        std::string remote = upper_ascii_copy(editor_field(list.record(i), kEditorRemote));
        while (!remote.empty() && remote.back() == ' ') remote.pop_back();
        if (remote.find("SCRIVLET") != std::string::npos) return i;
    }
    return -1;
}

EditorRecord editor_entry_new() {
    EditorRecord record{};
    set_editor_field(record, kEditorDescription, kEditorNewDescription);
    return record;
}

void editor_entry_commands(EditorRecord& record, const std::string& install_dir) {
    std::string program = join_dir(install_dir, "SCRIVLET");
    set_editor_field(record, kEditorRemote, program + " %1 %2 %3 %4");
    set_editor_field(record, kEditorLocal, program + " %1 %2 %3 %4 -key:local -set:local");
}

int editor_list_save(const EditorList& list, int index, const EditorRecord& record) {
    // Any negative index means adding, so only indexes past the end are refused, before the file
    // is touched.
    if (index >= list.count()) return -1;
    std::vector<uint8_t> bytes = list.bytes;
    if (index < 0) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    } else {
        std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(index) * kEditorRecordSize);
    }
    ReplacingFile out;
    if (!out.open(list.path.c_str())) return -1;
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size())) return -1;
    return out.commit() ? 0 : -1;
}
