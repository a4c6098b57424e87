// The board's list of external editors: where it lies (the data directory
// named in the board's CONFIG.DAT), the 366-byte records of EDITORS.DAT, the
// search for an existing entry of ours, and writing one entry back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kEditorRecordSize = 366;
constexpr int kEditorFieldSize = 81; // 80 characters and the ending zero
constexpr int kEditorDescription = 0;
constexpr int kEditorRemote = 81;
constexpr int kEditorLocal = 166;
constexpr int kBoardDataDirOffset = 204;
// The list is read whole; no board keeps anywhere near this many editors.
constexpr int64_t kEditorListMaxBytes = 16 * 1024 * 1024;

constexpr const char* kBoardConfigName = "CONFIG.DAT";
constexpr const char* kEditorListName = "EDITORS.DAT";
constexpr const char* kEditorNewDescription = "Scrivlet -- Highly Recommended";

using EditorRecord = std::array<uint8_t, kEditorRecordSize>;

// The data directory field of the board directory's CONFIG.DAT.  Returns 0,
// or -1 when the file is missing or too short to hold the field.
int board_data_directory(const char* board_dir, std::string& field);

// The path of the list file: the field taken under the board directory when
// that names a directory, else the field by itself.  Backslashes of the
// board's DOS-style field become this system's separators.
std::string editor_list_path(const char* board_dir, std::string_view field);

struct EditorList {
    std::string path;
    std::vector<uint8_t> bytes; // the whole file; empty when it did not exist
    int count() const { return static_cast<int>(bytes.size() / kEditorRecordSize); }
    EditorRecord record(int index) const;
};

// Reads the list.  0 (a missing file reads as an empty list); -1 when it
// can't be read; -2 when it is not a whole number of records.
int editor_list_read(EditorList& list, const std::string& path);

// The first record whose remote command line, trailing blanks removed and
// upper-cased, contains "SCRIVLET"; -1 when none does.
int editor_list_find(const EditorList& list);

// A text field: the text up to its zero byte, at most 80 characters.
std::string editor_field(const EditorRecord& record, int offset);
// Writes at most 80 characters and the ending zero; the bytes after the
// zero are left as they were.
void set_editor_field(EditorRecord& record, int offset, std::string_view text);

// A new entry: zeros and our description.
EditorRecord editor_entry_new();
// Sets both command lines for the installation directory.
void editor_entry_commands(EditorRecord& record, const std::string& install_dir);

// Writes the list back with the record replacing record `index`, or added
// at the end when index is -1.  The file is replaced whole, so a reader
// never sees half a record.  0, or -1 when it could not be written (the old
// file is then untouched).
int editor_list_save(const EditorList& list, int index, const EditorRecord& record);
