// Converting the old common tagline file into the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/tagline_store.h"
#include "install/tagline_convert.h"
#include "support/temp_dir.h"

namespace {

std::string le16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// An INDEX2.TAG entry is six bytes: the user number, the next entry of the chain and the record in
// USER.TAG, each low byte first, so le16(258) gives the bytes 2 and 1.
std::string chain(int user, int next, int record) { return le16(user) + le16(next) + le16(record); }

// An old record: the name and a tagline, the rest filled so that every byte
// can be seen to arrive.
std::string old_record(const std::string& name, char filler) {
    // The name is length-prefixed at 0 and the tagline at 21, which leaves 20 bytes at most for a
    // name. Each replace puts in as many bytes as it takes out, so the record stays 400 bytes
    // long.
    std::string bytes(400, filler);
    bytes[0] = static_cast<char>(name.size());
    bytes.replace(1, name.size(), name);
    bytes[21] = 5;
    bytes.replace(22, 5, "Hello");
    return bytes;
}

struct Seen {
    std::vector<std::pair<int, bool>> calls;
};
void note(int n, bool named, void* context) { static_cast<Seen*>(context)->calls.emplace_back(n, named); }

TEST(TaglineConvert, OnlyRecordZeroStillCreatesTheEmptyStore) {
    TempDir dir;
    dir.write("TAGLINES.CMN", old_record("Ghost", 'g'));
    Seen seen;
    EXPECT_EQ(convert_taglines(dir.path().c_str(), note, &seen), 0);
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_EQ(dir.read("INDEX1.TAG"), std::string(8192, '\0'));
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0));
    EXPECT_EQ(dir.read("USER.TAG"), std::string(400, '\0'));
    EXPECT_EQ(dir.read("TAGLINES.CMN"), old_record("Ghost", 'g')); // left in place
}

TEST(TaglineConvert, SharedHashChainsInUserNumberOrderAndSkipsNoName) {
    TempDir dir;
    // Users 1 and 3 share hash 80 ("AC" and "AB"); user 2 is an empty slot.
    dir.write("tagLines.cmn", old_record("", 0) + old_record("AC", 'c') + old_record("No Name", 'n') +
                                  old_record("AB", 'b') + std::string(100, 'p'));
    Seen seen;
    EXPECT_EQ(convert_taglines(dir.path().c_str(), note, &seen), 2);
    // The last 100 bytes are too short for a record, so no call for a user 4 is expected.
    EXPECT_EQ(seen.calls, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {3, true}}));
    std::string index1 = dir.read("INDEX1.TAG");
    ASSERT_EQ(index1.size(), 8192u);
    // An INDEX1.TAG entry takes four bytes, so hash 80 sits at 80 * 4 = 320. It holds 1, the
    // INDEX2.TAG entry of user 1, which leads on to entry 2 for user 3, where a next of 0 ends the
    // chain.
    EXPECT_EQ(index1.substr(320, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(index1.substr(0, 320) + index1.substr(324), std::string(8188, '\0'));
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0) + chain(1, 2, 1) + chain(3, 0, 2));
    EXPECT_EQ(dir.read("USER.TAG"), std::string(400, '\0') + old_record("AC", 'c') + old_record("AB", 'b'));

    // Running it again adds nothing.
    EXPECT_EQ(convert_taglines(dir.path().c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0) + chain(1, 2, 1) + chain(3, 0, 2));
    EXPECT_EQ(dir.read("USER.TAG").size(), 3u * 400);
}

TEST(TaglineConvert, UserAlreadyInTheStoreKeepsTheStoreRecord) {
    TempDir dir;
    TagStore store{dir.path()};
    ASSERT_EQ(tag_store_open_caller(store, "AB", 2), 1);
    store.record[300] = 42;
    ASSERT_EQ(tag_store_write_back(store), 0);
    std::string before = dir.read("USER.TAG");
    // User 2 "AB" is in the store; user 1 "AB" is not.
    dir.write("TAGLINES.CMN", old_record("", 0) + old_record("AB", '1') + old_record("AB", '2'));
    EXPECT_EQ(convert_taglines(dir.path().c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(dir.read("USER.TAG"), before + old_record("AB", '1'));
    // New entries go to the end of the chain: user 1 gets entry 2 behind user 2, although its
    // number is lower. Both have the same name, so the number has to count in the match.
    EXPECT_EQ(dir.read("INDEX2.TAG"), chain(0, 1, 0) + chain(2, 2, 1) + chain(1, 0, 2));
}

TEST(TaglineConvert, MissingOldFileChangesNothing) {
    TempDir dir;
    EXPECT_EQ(convert_taglines(dir.path().c_str(), nullptr, nullptr), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("INDEX1.TAG")));
}

} // namespace
