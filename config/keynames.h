// Short names of the local keyboard's keys ("F1", "^PU", "$TB"), indexed by
// the second byte of the keyboard's two-byte key codes.  They name the keys
// that run local macros.  SCRIVLET.KEY may replace the built-in table.
#pragma once

#include <array>

// 256 records of 3 bytes; a name shorter than 3 is padded with 0 bytes.
constexpr int kKeyNameCodes = 256;
constexpr int kKeyNameRecord = 3;
constexpr int kKeyNameTableBytes = kKeyNameCodes * kKeyNameRecord;

// The table of key names, built-in until SCRIVLET.KEY is loaded.
class KeyNames {
public:
    KeyNames();

    // Reads SCRIVLET.KEY: its first 768 bytes become the table.  A file that
    // can't be opened or is shorter leaves the built-in table.  Returns 0
    // when the file was taken, -1 when the built-in table stands.
    int load(const char* path);
    // Puts the built-in table back.
    void reset();
    // Writes the table in SCRIVLET.KEY's form: 256 records of 3 bytes, each
    // name padded with 0 bytes.  Loading the file gives the same table.  The
    // file is replaced only once it is whole; false when it can't be.
    bool write(const char* path) const;

    // The name of a key code: its record's bytes without 0 bytes and blanks,
    // so 0 to 3 characters; "" for codes outside 0..255 and unnamed keys.  The
    // text stays valid until the table is loaded or reset again.
    const char* name(int code) const;

private:
    std::array<std::array<char, 4>, kKeyNameCodes> names_;
};

inline int keynames_load(KeyNames& names, const char* path) { return names.load(path); }
inline const char* key_name(const KeyNames& names, int code) { return names.name(code); }
