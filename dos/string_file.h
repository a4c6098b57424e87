// The DOS build's numbered texts: every one of them, the editor function
// names included, is read from SCRIVLET.STR in the program directory when it
// is needed, through the index SCRIVLET.IDX beside it, so that the texts cost
// no memory.  The index is rebuilt on the first lookup whenever the string
// file is newer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/strings.h"
#include "dos/console.h"
#include "platform/file.h"

// One index record: where line n of the string file starts and how long it
// is (at most 255 characters).  Stored as 3 bytes: offset (16-bit,
// little-endian) and length.
struct StringIndexRecord {
    uint16_t offset = 0;
    uint8_t length = 0;
};

// Builds the index of a string file's bytes: one record per line, at the
// true offset of each line whatever its line end (CR LF, LF alone, or none
// at the end of the file), its length without the line end and cut at 255.
// False when an offset would not fit in 16 bits.
bool build_string_index(std::string_view text, std::string& index_bytes);

class DosStringFile final : public StringSource {
public:
    // The string file and its index live in the program directory.
    DosStringFile(const std::string& program_dir, DosConsole& console);

    // The text of string n, read from the file.  On the first call the index
    // is brought up to date (with the indexing notice when it is rebuilt).
    // A number outside 0..148 gives "".  A number beyond the index, or an
    // index that does not match the string file, rebuilds the index once;
    // when the string still can't be had the sysop is told and the program
    // ends.
    // The text stays in place until the same number is looked up again.
    const char* text(int number) override;

    const std::string& string_path() const { return str_path_; }
    const std::string& index_path() const { return idx_path_; }

private:
    bool open_files();
    bool rebuild();
    // Reads record n and its text; false when the index has no such record
    // or the record does not fit the string file.
    bool read_string(int number, bool& beyond);
    void fail(const std::string& first_line);
    const char* read_text(int number);

    std::string str_path_;
    std::string idx_path_;
    DosConsole& console_;
    File str_;
    File idx_;
    bool opened_ = false;
    bool failed_ = false;
    char text_[256] = {};
    std::array<std::array<char, 256>, kStringCount> slots_{};
};
