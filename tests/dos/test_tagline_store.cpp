// The tagline store, byte for byte: creation, the name hash, chains of names
// sharing a hash, the derived user number, and records written back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dos/tagline_store.h"
#include "support/temp_dir.h"

namespace {

// Low byte first. The masks also take a negative number, so le16(-3) gives FD FF. The braced list
// builds a string of exactly two characters, so zero bytes are kept.
std::string le16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// One six-byte INDEX2.TAG entry. next is the number of the following entry with the same hash, and
// 0 ends the chain. Entry n therefore starts at byte n * 6.
std::string chain(int user, int next, int record) { return le16(user) + le16(next) + le16(record); }

// Builds the whole expected INDEX1.TAG: four bytes for each hash, holding the number of the first
// chain entry. Hashes not listed stay 0, meaning no chain, so a comparison also catches a stray
// write elsewhere in the file.
std::string index1_with(std::initializer_list<std::pair<int, uint32_t>> heads) {
    std::string bytes(kTagIndexSize, '\0');
    for (auto [hash, value] : heads) {
        // Low byte first: {80, 1} puts 01 00 00 00 at bytes 320 to 323.
        for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(hash * 4 + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// A fresh record as the store should write it: a length byte, the name, then zeros up to 400
// bytes.
std::string user_record(const std::string& name) {
    std::string bytes(kTagRecordSize, '\0');
    bytes[0] = static_cast<char>(name.size());
    // Replaces as many bytes as the name has, so the record keeps its full size as long as the
    // name fits behind the length byte.
    bytes.replace(1, name.size(), name);
    return bytes;
}

TEST(TagNameHash, PairsAndLeftOverCharacter) {
    // "AB": (0x41 * 256 ^ 0) + 0x42 = 0x4142; >> 2 = 0x1050; & 2047 = 80.
    EXPECT_EQ(tag_name_hash("AB"), 80);
    EXPECT_EQ(tag_name_hash("AC"), 80); // 0x4143 loses its low bits
    // 0x4162 >> 2 = 0x1058, and its low 11 bits are 88.
    EXPECT_EQ(tag_name_hash("Ab"), 88); // letter case counts
    EXPECT_EQ(tag_name_hash("ABC"), 64); // 0x4142 ^ 0x43 = 0x4101
    EXPECT_EQ(tag_name_hash("A"), 16);
    // A hash of 0 uses entry 1.
    EXPECT_EQ(tag_name_hash(""), 1);
    // 1 >> 2 is 0, so this name moves to entry 1 as the empty one does.
    EXPECT_EQ(tag_name_hash("\x01"), 1);
}

TEST(TagNameHash, WrapsIn16Bits) {
    // h = 0xFFFF after the first pair; the second: (0xFF00 ^ 0xFFFF) + 0xFF = 0x01FE.
    EXPECT_EQ(tag_name_hash("\xFF\xFF\xFF\xFF"), (0x01FE >> 2) & 2047);
}

TEST(TagDerivedUserNumber, SwappedPairsSignedAndNeverZero) {
    // The second character becomes the high byte, the reverse of the order in the name hash.
    EXPECT_EQ(tag_derived_user_number("AB"), 0x4241);
    // A left-over character is XORed into the low byte, giving 0x4202.
    EXPECT_EQ(tag_derived_user_number("ABC"), 0x4241 ^ 0x43);
    EXPECT_EQ(tag_derived_user_number("\x01\xFF"), static_cast<int16_t>(0xFF01)); // negative
    EXPECT_EQ(tag_derived_user_number(""), 1);
    EXPECT_EQ(tag_derived_user_number("\x00\x00"), 1);
}

TEST(TagStore, CreatedEmptyByteForByte) {
    TempDir dir;
    ASSERT_EQ(tag_store_create(dir.path().c_str()), 0);
    // 2048 hash values of four bytes each, with no chain started yet.
    EXPECT_EQ(dir.read("INDEX1.TAG"), std::string(8192, '\0'));
    // Entry 0 exists from the start, so real entries begin at 1 and 0 is free to mean "none" in
    // heads and next fields.
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0));
    EXPECT_EQ(dir.read("USER.TAG"), std::string(400, '\0'));
    // Creating again changes nothing.
    ASSERT_EQ(tag_store_create(dir.path().c_str()), 0);
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0));
}

TEST(TagStore, FirstCallerAndSecondSharingTheHash) {
    TempDir dir;
    TagStore store{dir.path()};
    // The directory is still empty: opening a caller creates the store first. Record 0 is taken by
    // creation, so the first caller gets record 1.
    EXPECT_EQ(tag_store_open_caller(store, "AB", 7), 1);
    EXPECT_EQ(store.record_number, 1);
    EXPECT_EQ(std::string(store.record.begin(), store.record.end()), user_record("AB"));
    EXPECT_EQ(dir.read("INDEX1.TAG"), index1_with({{80, 1}}));
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0) + chain(7, 0, 1));
    EXPECT_EQ(dir.read("USER.TAG"), std::string(400, '\0') + user_record("AB"));

    TagStore second{dir.path()};
    EXPECT_EQ(tag_store_open_caller(second, "AC", 9), 2);
    EXPECT_EQ(dir.read("INDEX1.TAG"), index1_with({{80, 1}}));
    // "AC" also hashes to 80, so the head stays at entry 1 and the new entry is linked through
    // entry 1's next field, which changes from 0 to 2.
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0) + chain(7, 2, 1) + chain(9, 0, 2));
    EXPECT_EQ(dir.read("USER.TAG"), std::string(400, '\0') + user_record("AB") + user_record("AC"));

    // Returning callers find their own records; nothing is added.
    TagStore again{dir.path()};
    EXPECT_EQ(tag_store_open_caller(again, "AC", 9), 2);
    EXPECT_EQ(tag_store_open_caller(again, "AB", 7), 1);
    EXPECT_EQ(dir.read("USER.TAG").size(), 3u * 400);
    // The same number under a name of another hash gets a new record.
    EXPECT_EQ(tag_store_open_caller(again, "ABC", 7), 3);
    // The search covers just the chain of the name's own hash, so the entry for number 7 under
    // hash 80 is not seen from hash 64.
    EXPECT_EQ(dir.read("INDEX1.TAG"), index1_with({{80, 1}, {64, 3}}));
}

TEST(TagStore, UserNumberZeroUsesTheDerivedNumber) {
    TempDir dir;
    TagStore store{dir.path()};
    EXPECT_EQ(tag_store_open_caller(store, "AB", 0), 1);
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0) + chain(0x4241, 0, 1));
}

TEST(TagStore, NameCutTo20Characters) {
    TempDir dir;
    TagStore store{dir.path()};
    std::string longer = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_EQ(tag_store_open_caller(store, longer, 3), 1);
    EXPECT_EQ(tag_record_name(store.record), longer.substr(0, 20));
    // The name is cut before it is hashed. Hashing the full name would file the caller under an
    // entry that the stored name does not lead to.
    EXPECT_EQ(dir.read("INDEX1.TAG"), index1_with({{tag_name_hash(longer.substr(0, 20)), 1}}));
}

TEST(TagStore, WriteBackRewritesOnlyItsRecord) {
    TempDir dir;
    TagStore a{dir.path()};
    TagStore b{dir.path()};
    ASSERT_EQ(tag_store_open_caller(a, "AB", 7), 1);
    // A second record behind the first shows whether writing record 1 back disturbs its neighbour.
    ASSERT_EQ(tag_store_open_caller(b, "Zed", 8), 2);
    TagRecord fields;
    tag_record_decode(a.record, fields);
    std::strcpy(fields.taglines[1], "Second\rline");
    fields.mode = 4;
    fields.rotation = 2;
    std::strcpy(fields.key_file, "OTHERLON");
    // Clears the length byte of the key file name, so the 8 expected below can come only from the
    // encode.
    a.record[269] = 0;
    tag_record_encode(fields, a.record);
    ASSERT_EQ(tag_store_write_back(a), 0);

    std::string users = dir.read("USER.TAG");
    ASSERT_EQ(users.size(), 3u * 400);
    std::string rec = users.substr(400, 400);
    // Strings are stored as a length byte followed by the text, and the carriage return counts as
    // one of the 11 characters.
    EXPECT_EQ(rec[102], 11);
    EXPECT_EQ(rec.substr(103, 11), "Second\rline");
    EXPECT_EQ(rec[264], 2);
    EXPECT_EQ(rec[265], 4);
    EXPECT_EQ(rec[269], 8);
    EXPECT_EQ(rec.substr(270, 8), "OTHERLON");
    EXPECT_EQ(users.substr(800), user_record("Zed"));

    TagStore reread{dir.path()};
    ASSERT_EQ(tag_store_open_caller(reread, "AB", 7), 1);
    EXPECT_EQ(reread.record, a.record);
}

TEST(TagStore, RecordZeroForRunsWithoutSetup) {
    TempDir dir;
    TagStore store{dir.path()};
    EXPECT_EQ(tag_store_read_record_zero(store), -1); // no store: nothing read
    ASSERT_EQ(tag_store_create(dir.path().c_str()), 0);
    ASSERT_EQ(tag_store_read_record_zero(store), 0);
    store.record[265] = 5;
    ASSERT_EQ(tag_store_write_back(store), 0);
    // Record 0 starts at the beginning of the file, so the offset in the record is also the offset
    // in the file.
    EXPECT_EQ(dir.read("USER.TAG")[265], 5);
}

TEST(TagStore, InterruptedAppendIsOverwrittenAndNeverReached) {
    TempDir dir;
    ASSERT_EQ(tag_store_create(dir.path().c_str()), 0);
    // A crash left half a record and half a chain entry at the ends.
    dir.write("USER.TAG", std::string(400, '\0') + std::string(150, 'x'));
    dir.write("INDEX2.TAG", chain(0, 1, 0) + "abc");
    // New items go after the last whole one: 550 / 400 gives record 1 at byte 400, and 9 / 6 gives
    // entry 1 at byte 6. Both are longer than the fragments they cover, so no stray bytes remain.
    TagStore store{dir.path()};
    ASSERT_EQ(tag_store_open_caller(store, "AB", 7), 1);
    EXPECT_EQ(dir.read("USER.TAG"), std::string(400, '\0') + user_record("AB"));
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0) + chain(7, 0, 1));
}

// Chain entries hold no hash, so a rebuild has to take it from the names in USER.TAG. Only the
// first entry of a chain may become a head: were entry 2 made the head for hash 80, "AB" in entry
// 1 would be lost.
TEST(TagStore, LostIndexIsRebuiltFromTheChains) {
    TempDir dir;
    TagStore store{dir.path()};
    ASSERT_EQ(tag_store_open_caller(store, "AB", 7), 1);
    ASSERT_EQ(tag_store_open_caller(store, "AC", 9), 2);  // same hash, same chain
    ASSERT_EQ(tag_store_open_caller(store, "ABC", 4), 3); // a chain of its own
    std::string index1 = dir.read("INDEX1.TAG");
    std::string index2 = dir.read("INDEX2.TAG");
    std::string users = dir.read("USER.TAG");
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut short" : "missing");
        if (cut) {
            // 100 bytes cover hashes 0 to 24, so the heads for 64 and 80 are both gone.
            dir.write("INDEX1.TAG", index1.substr(0, 100));
        } else {
            std::filesystem::remove(dir.file("INDEX1.TAG"));
        }
        // Every caller finds the old record; nothing is added.
        EXPECT_EQ(tag_store_open_caller(store, "AC", 9), 2);
        EXPECT_EQ(tag_store_open_caller(store, "AB", 7), 1);
        EXPECT_EQ(tag_store_open_caller(store, "ABC", 4), 3);
        EXPECT_EQ(dir.read("INDEX1.TAG"), index1);
        EXPECT_EQ(dir.read("INDEX2.TAG"), index2);
        EXPECT_EQ(dir.read("USER.TAG"), users);
    }
}

TEST(TagStore, DamagedChainsFailWithoutWriting) {
    struct Case {
        const char* what;
        std::string index2;
        uint32_t head;
    };
    // The caller looked up has number 5. Entries numbered 7 or 8 do not match and force the walk
    // onward, while "record past the end" does match and fails on its record number. In the loop,
    // entries 1 and 2 point at each other, so the walk needs a limit of its own.
    const Case cases[] = {
        {"head past the end", chain(0, 1, 0) + chain(7, 0, 1), 5},
        {"next past the end", chain(0, 1, 0) + chain(7, 9, 1), 1},
        {"loop", chain(0, 1, 0) + chain(7, 2, 1) + chain(8, 1, 1), 1},
        {"record past the end", chain(0, 1, 0) + chain(5, 0, 40), 1},
        {"negative next", chain(0, 1, 0) + chain(7, -3, 1), 1},
        {"head beyond any file", chain(0, 1, 0) + chain(7, 0, 1), 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("INDEX1.TAG", index1_with({{80, c.head}}));
        dir.write("INDEX2.TAG", c.index2);
        // Room for records 0 and 1, so record 1 is valid and only the chain data is at fault.
        dir.write("USER.TAG", std::string(800, '\0'));
        TagStore store{dir.path()};
        EXPECT_EQ(tag_store_open_caller(store, "AB", 5), -1);
        EXPECT_EQ(store.record_number, -1);
        // With record_number at -1 there is no record to write to, so a write after a failed open
        // must be refused.
        EXPECT_EQ(tag_store_write_back(store), -1);
        EXPECT_EQ(dir.read("INDEX2.TAG"), c.index2);
        EXPECT_EQ(dir.read("USER.TAG").size(), 800u);
    }
}

TEST(TagStore, FilesLongerThanTheRecordNumbersReachAreDamaged) {
    // With the index lost, the chains are read back into memory: a file's
    // size must not decide how much.  A sparse file of a gigabyte, far past
    // what the record numbers reach (and a size that every system's C
    // library can set), stands for a damaged one.
    constexpr uintmax_t kHuge = uintmax_t{1} << 30;
    for (const char* name : {"INDEX2.TAG", "USER.TAG"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        dir.write("INDEX2.TAG", chain(0, 1, 0) + chain(7, 0, 1));
        dir.write("USER.TAG", std::string(800, '\0'));
        std::filesystem::resize_file(dir.file(name), kHuge);
        // Taken after the resize, so it is 12 bytes or the huge size, depending on which file was
        // grown.
        const uintmax_t index2_size = std::filesystem::file_size(dir.file("INDEX2.TAG"));
        TagStore store{dir.path()};
        EXPECT_EQ(tag_store_open_caller(store, "AB", 5), -1);
        EXPECT_EQ(store.record_number, -1);
        EXPECT_EQ(std::filesystem::file_size(dir.file("INDEX2.TAG")), index2_size);
        EXPECT_EQ(std::filesystem::file_size(dir.file("USER.TAG")), std::string(name) == "USER.TAG" ? kHuge : 800u);
    }
}

} // namespace
