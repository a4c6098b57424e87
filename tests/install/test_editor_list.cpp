// The board's editor list, byte for byte: where it is found, which entry is
// ours, and what a saved entry writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install/editor_list.h"
#include "support/temp_dir.h"

namespace {

// Builds a file of size bytes of 'x' with an 81-byte field at offset 204 cleared to zeros, then
// puts data_dir at its start. The text has to be at most 80 characters so that a zero still ends
// it; the 'x' bytes around the field would show up in the result if the reader used a wrong
// offset.
std::string config_dat(const std::string& data_dir, size_t size = 366) {
    std::string bytes(size, 'x');
    bytes.replace(204, 81, std::string(81, '\0'));
    bytes.replace(204, data_dir.size(), data_dir);
    return bytes;
}

// A text field is 81 bytes: up to 80 characters, then zeros to the end. Longer text is cut at 80,
// which keeps the last byte zero and the length fixed.
std::string field(const std::string& text) {
    std::string bytes(81, '\0');
    bytes.replace(0, std::min<size_t>(text.size(), 80), text.substr(0, 80));
    return bytes;
}

// The pieces add up to 81 + 81 + 4 + 81 + 119 = 366 bytes, which puts the description at 0, the
// remote command at 81 and the local one at 166. The filler marks the two stretches outside the
// text fields, so a save that disturbs them is noticed.
std::string record(const std::string& description, const std::string& remote, const std::string& local, char filler) {
    return field(description) + field(remote) + std::string(4, filler) + field(local) + std::string(119, filler);
}


TEST(BoardConfig, DataDirectoryUnderTheBoardOrAbsolute) {
    TempDir board;
    std::filesystem::create_directory(board.file("DATA"));
    board.write("CONFIG.DAT", config_dat("DATA\\"));
    std::string field_text;
    ASSERT_EQ(board_data_directory(board.path().c_str(), field_text), 0);
    EXPECT_EQ(field_text, "DATA\\");
    EXPECT_EQ(editor_list_path(board.path().c_str(), field_text), board.file("DATA/EDITORS.DAT"));

    TempDir elsewhere;
    // An absolute data directory is used as it stands and the board directory plays no part.
    EXPECT_EQ(editor_list_path(board.path().c_str(), elsewhere.file("")), elsewhere.file("EDITORS.DAT"));
    // A field without its closing separator still names the directory.
    EXPECT_EQ(editor_list_path(board.path().c_str(), "DATA"), board.file("DATA/EDITORS.DAT"));
    // An empty field is the board directory itself.
    EXPECT_EQ(editor_list_path(board.path().c_str(), ""), board.file("EDITORS.DAT"));
}

TEST(BoardConfig, MissingOrShortFileIsAnError) {
    TempDir board;
    std::string field_text;
    EXPECT_EQ(board_data_directory(board.path().c_str(), field_text), -1);
    // The cut at 250 falls 46 bytes into the field that starts at 204. The text and its zero are
    // still there, but the field is not whole, so the call fails.
    board.write("CONFIG.DAT", config_dat("DATA\\").substr(0, 250));
    EXPECT_EQ(board_data_directory(board.path().c_str(), field_text), -1);
    // A field with no ending zero is cut to 80 characters.
    std::string full(366, 'D');
    // With the upper-case file gone, the lower-case one written next is the only candidate, so
    // this also covers finding it in another letter case.
    std::filesystem::remove(board.file("CONFIG.DAT"));
    board.write("config.dat", full);
    ASSERT_EQ(board_data_directory(board.path().c_str(), field_text), 0);
    EXPECT_EQ(field_text, std::string(80, 'D'));
}

TEST(EditorList, EmptyOrMissingListGetsOneRecord) {
    for (bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "empty" : "missing");
        TempDir dir;
        if (exists) dir.write("EDITORS.DAT", "");
        EditorList list;
        ASSERT_EQ(editor_list_read(list, dir.file("EDITORS.DAT")), 0);
        // No match is -1, and the same -1 given to editor_list_save below means a new record is
        // added.
        EXPECT_EQ(editor_list_find(list), -1);
        EditorRecord entry = editor_entry_new();
        editor_entry_commands(entry, "/bbs/SV");
        ASSERT_EQ(editor_list_save(list, -1, entry), 0);
        EXPECT_EQ(dir.read("EDITORS.DAT"),
                  record("Scrivlet -- Highly Recommended", "/bbs/SV" + kSeparatorText + "SCRIVLET %1 %2 %3 %4",
                         "/bbs/SV" + kSeparatorText + "SCRIVLET %1 %2 %3 %4 -key:local -set:local", '\0'));
    }
}

TEST(EditorList, FirstMatchInAnyCaseWithTrailingBlanks) {
    TempDir dir;
    std::string other = record("Line editor", "C:\\LINED\\LINED.EXE %1", "C:\\LINED\\LINED.EXE", 'a');
    std::string ours = record("Old one", "c:\\sv\\scrivlet.exe %1 %2 %3 %4   ", "c:\\sv\\scrivlet", 'b');
    // This entry matches too, so the expected index 1 shows that the search stops at the first
    // match. Entry 0 does not name the program at all.
    std::string later = record("Newer", "D:\\SCRIVLET\\SCRIVLET", "", 'c');
    dir.write("EDITORS.DAT", other + ours + later);
    EditorList list;
    ASSERT_EQ(editor_list_read(list, dir.file("EDITORS.DAT")), 0);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(editor_list_find(list), 1);
    // The name has to be in the remote command line.
    dir.write("EDITORS.DAT", record("SCRIVLET", "OTHER", "SCRIVLET", 'd'));
    ASSERT_EQ(editor_list_read(list, dir.file("EDITORS.DAT")), 0);
    EXPECT_EQ(editor_list_find(list), -1);
}

TEST(EditorList, EditKeepsTheUntouchedBytes) {
    TempDir dir;
    std::string other = record("Line editor", "LINED %1", "LINED", 'a');
    std::string ours = record("Old one", "c:\\sv\\scrivlet %1", "c:\\sv\\scrivlet", 'b');
    dir.write("EDITORS.DAT", other + ours);
    EditorList list;
    ASSERT_EQ(editor_list_read(list, dir.file("EDITORS.DAT")), 0);
    int match = editor_list_find(list);
    ASSERT_EQ(match, 1);
    // The edit is made in a separate record and reaches the list through editor_list_save with the
    // index of the match.
    EditorRecord entry = list.record(match);
    editor_entry_commands(entry, "/bbs/SV");
    ASSERT_EQ(editor_list_save(list, match, entry), 0);
    std::string expected = ours;
    // Each command line is the text and its zero; what followed the old
    // text's zero stays.
    std::string remote = "/bbs/SV" + kSeparatorText + "SCRIVLET %1 %2 %3 %4";
    std::string local = "/bbs/SV" + kSeparatorText + "SCRIVLET %1 %2 %3 %4 -key:local -set:local";
    // Replacing size + 1 bytes with the text and its zero keeps the record at 366 bytes, so the
    // offsets 81 and 166 stay valid for both replacements.
    expected.replace(81, remote.size() + 1, remote + '\0');
    expected.replace(166, local.size() + 1, local + '\0');
    EXPECT_EQ(dir.read("EDITORS.DAT"), other + expected);
    // The second record starts at 366, and its description is not changed by
    // editor_entry_commands.
    EXPECT_EQ(dir.read("EDITORS.DAT").substr(366, 81), field("Old one"));
}

TEST(EditorList, LongInstallationDirectoryCutsCommandsTo80) {
    TempDir dir;
    // The directory has 71 characters; a separator and the 20 characters of "SCRIVLET %1 %2 %3 %4"
    // make 92. Cut to 80, just "SCRIVLET" is left after the separator, and the remote and local
    // commands come out the same.
    std::string install = "/" + std::string(70, 'L');
    EditorList list;
    ASSERT_EQ(editor_list_read(list, dir.file("EDITORS.DAT")), 0);
    EditorRecord entry = editor_entry_new();
    editor_entry_commands(entry, install);
    ASSERT_EQ(editor_list_save(list, -1, entry), 0);
    std::string bytes = dir.read("EDITORS.DAT");
    ASSERT_EQ(bytes.size(), 366u);
    std::string remote = (install + kSeparator + "SCRIVLET %1 %2 %3 %4").substr(0, 80);
    std::string local = (install + kSeparator + "SCRIVLET %1 %2 %3 %4 -key:local -set:local").substr(0, 80);
    EXPECT_EQ(bytes.substr(81, 81), remote + '\0');
    EXPECT_EQ(bytes.substr(166, 81), local + '\0');
    // The entry in memory holds the cut text as well, so what is shown from it agrees with what
    // was saved.
    EXPECT_EQ(editor_field(entry, kEditorRemote), remote);
}

TEST(EditorList, BrokenListsAreRefusedAndLeftAlone) {
    TempDir dir;
    // 366 + 4 = 370 bytes is no whole number of records. That gives -2, while a path that can't be
    // read as a file, such as the directory below, gives -1.
    std::string broken = record("A", "B", "C", 'z') + "tail";
    dir.write("EDITORS.DAT", broken);
    EditorList list;
    EXPECT_EQ(editor_list_read(list, dir.file("EDITORS.DAT")), -2);
    EXPECT_EQ(dir.read("EDITORS.DAT"), broken);
    std::filesystem::create_directory(dir.file("DIR.DAT"));
    EXPECT_EQ(editor_list_read(list, dir.file("DIR.DAT")), -1);
    // A save that can't be made leaves nothing behind.
    EditorList nowhere;
    // A list below a missing directory reads as an empty one, so the failure comes from the save.
    ASSERT_EQ(editor_list_read(nowhere, dir.file("missing/EDITORS.DAT")), 0);
    EXPECT_EQ(editor_list_save(nowhere, -1, editor_entry_new()), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST(EditorList, ListFoundInAnyLetterCase) {
    TempDir dir;
    std::string ours = record("Mine", "/x/SCRIVLET", "", '\0');
    dir.write("editors.dat", ours);
    EditorList list;
    ASSERT_EQ(editor_list_read(list, dir.file("EDITORS.DAT")), 0);
    EXPECT_EQ(editor_list_find(list), 0);
    EditorRecord entry = list.record(0);
    set_editor_field(entry, kEditorDescription, "Changed");
    ASSERT_EQ(editor_list_save(list, 0, entry), 0);
    EXPECT_EQ(dir.read("editors.dat").substr(0, 8), std::string("Changed") + '\0');
    // The save went back to the file under its existing name: no EDITORS.DAT beside it and no
    // temporary file.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"editors.dat"});
}

} // namespace
