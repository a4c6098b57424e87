// The DOS build's tagline store: one 400-byte record of preferences and
// personal taglines per caller in USER.TAG, found through a table of chain
// heads by name hash (INDEX1.TAG) and chains of (user number, next, record)
// entries (INDEX2.TAG).  All numbers in the files are little-endian.
//
// Several nodes of a board may open the store at the same moment.  Every
// change is made under an exclusive lock on INDEX1.TAG, and new data is
// written and flushed before the pointer that reaches it: a chain never
// points at a record that is not completely on disk, and a record cut short
// by a crash lies past every pointer and is overwritten by the next append.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kTagRecordSize = 400;
constexpr int kTagIndexEntries = 2048;
constexpr int kTagIndexSize = kTagIndexEntries * 4;
constexpr int kTagChainRecordSize = 6;
constexpr int kTagNameMax = 20;
constexpr int kTaglineTextMax = 80;
constexpr int kTagKeyFileMax = 8;
// Chain and record numbers are signed 16-bit in the files.
constexpr int kTagMaxRecords = 32767;

constexpr const char* kTagIndex1Name = "INDEX1.TAG";
constexpr const char* kTagIndex2Name = "INDEX2.TAG";
constexpr const char* kTagUserName = "USER.TAG";

using TagRecordBytes = std::array<uint8_t, kTagRecordSize>;

// The fields of one USER.TAG record.
struct TagRecord {
    char name[kTagNameMax + 1] = {};
    char taglines[3][kTaglineTextMax + 1] = {};
    uint8_t rotation = 0;   // last tagline used (1-3), or the mode to return to in mode 6
    uint8_t mode = 0;       // 0 none, 1-3 that tagline, 4 rotate, 5 random, 6 none once
    uint8_t header = 0;     // 0-4
    uint8_t height = 0;     // rows; 0 detect
    uint8_t overwrite = 0;  // 1 start in overwrite mode
    char key_file[kTagKeyFileMax + 1] = {};
    uint8_t reply = 0;      // 0 never, 1 e-mail only, 2 always
    uint8_t key_speed = 0;  // 0 the settings' default
    uint8_t tag_prompt = 0; // 1 ask before adding the personal tagline
};

// Field offsets within a record.
constexpr int kTagNameOffset = 0;
constexpr int kTaglineOffset[3] = {21, 102, 183};
constexpr int kTagRotationOffset = 264;
constexpr int kTagKeyFileOffset = 269;

// Reads the fields; length bytes beyond their field's room are cut to it.
void tag_record_decode(const TagRecordBytes& bytes, TagRecord& record);
// Writes the fields over `bytes`, texts cut to their fields; the unused
// tail of the record is left as it is.
void tag_record_encode(const TagRecord& record, TagRecordBytes& bytes);
// The name of a record: its length byte (at most 20) and characters.
std::string tag_record_name(const TagRecordBytes& bytes);

// The chain a name belongs to: 1 to 2047.
int tag_name_hash(std::string_view name);
// The user number for a caller whose exchange file gives none.
int16_t tag_derived_user_number(std::string_view name);

// One caller's record, held in memory for the run.
struct TagStore {
    std::string directory;     // where the three files lie
    TagRecordBytes record{};   // the caller's record
    int record_number = -1;    // its number in USER.TAG; -1 when it has none
};

// Creates the store in `directory` when it does not exist yet, or completes
// one whose creation was cut short; existing records are never replaced.
// 0 on success, -1 on failure.
int tag_store_create(const char* directory);

// Finds the record of the caller (name cut to 20 characters; user number 0
// means the number derived from the name), appending a new one holding only
// the name when the caller has none, and reads it into store.record.
// Returns the record number, or -1 when the store can't be read or extended
// (store.record then holds the name and zeros, and is not attached).
int tag_store_open_caller(TagStore& store, std::string_view name, int user_number);

// Reads record 0 (the record of a run without caller setup).  Returns 0, or
// -1 when it can't be read (the in-memory record is then all zero).
int tag_store_read_record_zero(TagStore& store);

// Writes the in-memory record over its record number.  0, or -1 when the
// record has no number or can't be written.
int tag_store_write_back(const TagStore& store);

// Adds a caller with the given record unless the caller's chain already
// holds the user number.  Returns 1 when added, 0 when already present, -1
// on failure.  For converting older files into the store.
int tag_store_add(const char* directory, int user_number, std::string_view name, const TagRecordBytes& record);
