// The DOS build's numbered texts, read from SCRIVLET.STR through the index
// SCRIVLET.IDX.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos/string_file.h"
#include "dos/recording_console.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// An index record is three bytes: the line's offset, low byte first, then its length. Offset 307
// with length 1 becomes 33 01 01 in hex.
std::string record(unsigned offset, unsigned length) {
    return std::string{static_cast<char>(offset & 0xFF), static_cast<char>(offset >> 8), static_cast<char>(length)};
}

// Moves a file's stamp back, so that which file is newer doesn't hang on how finely the file
// system keeps time.
void age(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

constexpr char kNotice[] = "Indexing... Please Wait...";

// The notice is 26 characters long: back over it, blank it, and back again to where it began. The
// three counts must follow the length of kNotice.
std::string erase_notice() {
    return std::string(26, '\b') + std::string(26, ' ') + std::string(26, '\b');
}

// The first text asked for builds the index, and the later ones reuse it, so the notice appears
// once. Offsets count the line ends: "A" and CR LF put "BC" at 3, and four bytes more put the
// empty line at 7.
TEST(DosStrings, ThreeLinesGiveTheirRecords) {
    TempDir dir;
    dir.write("SCRIVLET.STR", "A\r\nBC\r\n\r\n");
    RecordingConsole console;
    DosStringFile strings(dir.path(), console);
    EXPECT_STREQ(strings.text(1), "BC");
    EXPECT_EQ(dir.read("SCRIVLET.IDX"), record(0, 1) + record(3, 2) + record(7, 0));
    EXPECT_STREQ(strings.text(0), "A");
    EXPECT_STREQ(strings.text(2), "");
    EXPECT_EQ(console.output, kNotice + erase_notice());
    // -1 means the console was never told to end the program.
    EXPECT_EQ(console.exit_code, -1);
}

TEST(DosStrings, IndexOf148LinesIs444Bytes) {
    TempDir dir;
    std::string text;
    for (int n = 0; n < 148; ++n) text += "String number " + std::to_string(n) + "\r\n";
    dir.write("SCRIVLET.STR", text);
    RecordingConsole console;
    DosStringFile strings(dir.path(), console);
    EXPECT_STREQ(strings.text(147), "String number 147");
    EXPECT_EQ(dir.read("SCRIVLET.IDX").size(), 444u);
    // The lines are numbered 0 to 147, so 148 is one past the last.
    EXPECT_STREQ(strings.text(148), ""); // the empty text, not a fault
    EXPECT_EQ(console.exit_code, -1);
}

TEST(DosStrings, TrueOffsetsForLfOnlyAndLongLines) {
    std::string index;
    ASSERT_TRUE(build_string_index("A\nBC\r\n" + std::string(300, 'x') + "\nD", index));
    // LF counts one byte and CR LF two. The 300-character line has its length capped at 255, the
    // most one byte holds, but the next offset still counts all of it: 6 + 300 + 1 = 307. The last
    // line needs no line end.
    EXPECT_EQ(index, record(0, 1) + record(2, 2) + record(6, 255) + record(307, 1));

    TempDir dir;
    dir.write("SCRIVLET.STR", "one\ntwo\r\nthree");
    RecordingConsole console;
    DosStringFile strings(dir.path(), console);
    EXPECT_STREQ(strings.text(0), "one");
    EXPECT_STREQ(strings.text(1), "two");
    EXPECT_STREQ(strings.text(2), "three");
}

TEST(DosStrings, ExistingIndexIsUsedWithoutTheNotice) {
    TempDir dir;
    dir.write("SCRIVLET.STR", "A\r\nBC\r\n");
    {
        RecordingConsole console;
        DosStringFile first(dir.path(), console);
        // Asking for a text is what writes the index that the second object finds.
        first.text(0);
    }
    RecordingConsole console;
    DosStringFile second(dir.path(), console);
    EXPECT_STREQ(second.text(1), "BC");
    EXPECT_EQ(console.output, "");
}

TEST(DosStrings, NewerStringFileRebuildsTheIndex) {
    TempDir dir;
    dir.write("SCRIVLET.STR", "A\r\nBC\r\n");
    {
        RecordingConsole console;
        DosStringFile first(dir.path(), console);
        first.text(0);
    }
    age(dir.file("SCRIVLET.IDX"), 60);
    dir.write("SCRIVLET.STR", "Longer first line\r\nBC\r\n");
    RecordingConsole console;
    DosStringFile strings(dir.path(), console);
    EXPECT_STREQ(strings.text(1), "BC");
    EXPECT_EQ(console.output, kNotice + erase_notice());
}

TEST(DosStrings, IndexThatNoLongerMatchesIsRebuilt) {
    // The string file changed without a newer stamp: the records no longer
    // fall on line starts, and the index is made again.
    TempDir dir;
    dir.write("SCRIVLET.STR", "A\r\nBC\r\nDEF\r\n");
    dir.write("SCRIVLET.IDX", record(0, 1) + record(3, 2) + record(7, 3));
    dir.write("SCRIVLET.STR", "Alpha\r\nBeta\r\nGamma\r\n");
    // With the string file stamped older, the dates say the index is current, so only a check of
    // the records against the text can find the fault. Record 1 would read "ha" from "Alpha".
    age(dir.file("SCRIVLET.STR"), 60);
    RecordingConsole console;
    DosStringFile strings(dir.path(), console);
    EXPECT_STREQ(strings.text(1), "Beta");
    EXPECT_STREQ(strings.text(2), "Gamma");
    EXPECT_EQ(console.exit_code, -1);
    EXPECT_EQ(dir.read("SCRIVLET.IDX"), record(0, 5) + record(7, 4) + record(13, 5));
}

TEST(DosStrings, RecordsOfWholeLinesInTheWrongOrderAreCaught) {
    // Every record names a whole line, but not its own: still a wrong index.
    TempDir dir;
    dir.write("SCRIVLET.STR", "AB\r\nCD\r\n");
    // Record 0 names "CD" and record 1 names "AB". Both start on a line and have the right length,
    // so the check must also compare each record with the line of its own number.
    dir.write("SCRIVLET.IDX", record(4, 2) + record(0, 2));
    age(dir.file("SCRIVLET.STR"), 60);
    RecordingConsole console;
    DosStringFile strings(dir.path(), console);
    EXPECT_STREQ(strings.text(0), "AB");
    EXPECT_STREQ(strings.text(1), "CD");
    EXPECT_EQ(console.output, kNotice + erase_notice());
}

TEST(DosStrings, NumberBeyondTheFileEndsTheProgramClearly) {
    TempDir dir;
    dir.write("SCRIVLET.STR", "A\r\nBC\r\n");
    RecordingConsole console;
    DosStringFile strings(dir.path(), console);
    // 100 is a number the program may ask for, but this file has just two lines: that is a fatal
    // fault, unlike the numbers outside the table below.
    EXPECT_STREQ(strings.text(100), "");
    EXPECT_EQ(console.exit_code, 1);
    EXPECT_NE(console.output.find(dir.file("SCRIVLET.STR") + " holds no string 100\r\nProgram aborted.\r\n"),
              std::string::npos);
    // Numbers outside the table are simply empty.
    RecordingConsole quiet;
    DosStringFile again(dir.path(), quiet);
    EXPECT_STREQ(again.text(-1), "");
    EXPECT_STREQ(again.text(149), "");
    EXPECT_EQ(quiet.exit_code, -1);
}

TEST(DosStrings, MissingStringFileAborts) {
    TempDir dir;
    RecordingConsole console;
    DosStringFile strings(dir.path(), console);
    // The recording console notes the exit code and returns, so the call still has to give back a
    // usable empty text.
    EXPECT_STREQ(strings.text(0), "");
    EXPECT_EQ(console.output, "Could not find " + dir.file("SCRIVLET.STR") + "\r\nProgram aborted.\r\n");
    EXPECT_EQ(console.exit_code, 1);
    EXPECT_FALSE(fs::exists(dir.file("SCRIVLET.IDX")));
}

TEST(DosStrings, OversizedStringFileIsRefused) {
    TempDir dir;
    std::string text;
    while (text.size() < 70000) text += std::string(99, 'x') + "\r\n";
    // The loop stops at 694 lines of 101 bytes, 70094 in all. A two-byte offset reaches no further
    // than 65535, so later lines could not be recorded.
    dir.write("SCRIVLET.STR", text);
    RecordingConsole console;
    DosStringFile strings(dir.path(), console);
    EXPECT_STREQ(strings.text(0), "");
    EXPECT_EQ(console.exit_code, 1);
    EXPECT_NE(console.output.find("too large to index"), std::string::npos);
}

} // namespace
