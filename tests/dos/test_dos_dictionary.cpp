// The DOS build's packed dictionary: the bucket function, the fragments, the
// suffix rules, suggestions, the added-word lists, and the packer's round
// trip through HASH and SCRIVLET.DIC.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dos/dictionary.h"
#include "dos/packer.h"
#include "support/temp_dir.h"

namespace {

// Changes only the letters A to Z, so accented bytes stay as they are and the result does not
// depend on the locale.
std::string lower(std::string word) {
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
}

// Packs the words into a temporary dictionary directory and opens it.
class PackedFixture {
public:
    explicit PackedFixture(const std::vector<std::string>& words) : packed(pack_dictionary(words)) {
        dir.write("HASH", packed.hash);
        dir.write("SCRIVLET.DIC", packed.dic);
        std::string failed;
        opened = dictionary.open(dir.file("HASH"), dir.file("SCRIVLET.DIC"), failed);
    }
    TempDir dir;
    PackedDictionary packed;
    DosDictionary dictionary;
    bool opened = false;
};

// The word is taken in pairs of bytes: the first of a pair is XORed into the high half of a 16-bit
// sum and the second is added. A single byte left at the end is XORed into the low half. Dropping
// two bits and keeping twelve leaves a bucket from 0 to 4095. For "ab" the sum is 24930, a quarter
// of it 6232, and the bucket 2136.
TEST(DosDictionary, BucketFunction) {
    struct Case {
        std::string word;
        int bucket;
    } cases[] = {
        {"ab", ((97 * 256 + 98) >> 2) & 4095},
        {"abc", (((97 * 256 + 98) ^ 99) >> 2) & 4095},
        {"abcd", ((((99 * 256) ^ (97 * 256 + 98)) + 100) >> 2) & 4095},
        {std::string("\xff\xff\x00\x05", 4), 1}, // 0xFFFF + 5 wraps to 4
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dictionary_bucket(c.word), c.bucket) << c.word;
}

// A byte stands for one to four characters. Two bytes may stand for the same text, as 129 and 205
// do, so unpacking has one result but packing has a choice.
TEST(DosDictionary, FragmentsAndUnpacking) {
    struct Case {
        int byte;
        const char* text;
    } cases[] = {{0, "'"},     {1, "A"},     {26, "Z"},    {27, "&"},     {32, "\""},    {33, "a"},
                 {58, "z"},    {59, "!"},    {61, " "},    {63, "?"},     {64, "mi"},    {127, "er"},
                 {128, "met"}, {129, "ran"}, {205, "ran"}, {223, "ate"},  {224, "inte"}, {255, "tion"}};
    for (const Case& c : cases) EXPECT_EQ(fragment_text(static_cast<uint8_t>(c.byte)), c.text) << c.byte;
    EXPECT_EQ(unpack_word("\x40\xff"), "mition");
    // Byte 0 is the apostrophe here and not an end mark, so the string needs its length given.
    EXPECT_EQ(unpack_word(std::string("\x01\x00\x53", 3)), "A'th");
    EXPECT_EQ(unpack_word(std::string("\x01\x00\x33", 3)), "A's");
}

TEST(DosDictionary, PackingTakesTheFewestFragments) {
    EXPECT_EQ(pack_word("nation").size(), 2u);  // na + tion
    EXPECT_EQ(pack_word("station").size(), 2u); // sta + tion
    EXPECT_EQ(pack_word("x").size(), 1u);
    EXPECT_EQ(unpack_word(pack_word("Internationalisation's")), "Internationalisation's");
    // A word with a character that no fragment holds gives an empty result, the same as an empty
    // word, so callers can't tell the two apart by it.
    EXPECT_EQ(pack_word("Asunci\xf3n"), "");
    EXPECT_EQ(pack_word(""), "");
}

// The roots are mere candidates in the order the rules yield them, and nobody has looked them up
// yet, so "walke" and "kindnes" are expected. "creations" loses "ions" and gains an "e" for
// "create", then loses just the "s" for "creation".
TEST(DosDictionary, SuffixRoots) {
    struct Case {
        const char* word;
        std::vector<std::string> roots;
    } cases[] = {
        {"happiest", {"happy", "happi", "happie"}}, // iest, then est
        {"creations", {"create", "creation"}},
        {"walked", {"walk", "walke"}},
        {"bakers", {"baker", "bak", "bake"}},
        {"dog's", {"dog'", "dog"}},
        {"kindness", {"kindnes", "kind"}},
        {"amplifications", {"amplify", "amplificate", "amplification"}},
        {"cat", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(root_forms(c.word), c.roots) << c.word;
}

// A word is known if it has at most two characters, if it is stored as written or in small
// letters, or if one of its roots is. Capitals in the text are forgiven, but capitals in the
// stored word are required: "HAPPY" finds "happy", while "PARIS" becomes "paris" and does not find
// "Paris".
TEST(DosDictionary, AcceptanceRule) {
    PackedFixture fixture({"happy", "Paris", "walk", "create", "NASA"});
    ASSERT_TRUE(fixture.opened);
    for (const char* known : {"happiest", "happy", "HAPPY", "Happy", "Paris", "walked", "walks", "walking",
                              "creations", "NASA", "mp", "xq", "a"}) {
        EXPECT_TRUE(fixture.dictionary.word_known(known)) << known;
    }
    for (const char* unknown : {"paris", "PARIS", "nasa", "Nasa", "xqz", "walkz", "happ"}) {
        EXPECT_FALSE(fixture.dictionary.word_known(unknown)) << unknown;
    }
    // The plain look-up knows stored entries only. "walked" is accepted above because its root
    // "walk" is stored.
    EXPECT_TRUE(fixture.dictionary.dict_lookup("walk"));
    EXPECT_FALSE(fixture.dictionary.dict_lookup("walked")); // only through its root
}

TEST(DosDictionary, Suggestions) {
    PackedFixture fixture({"cat", "hat", "cast", "act", "chat"});
    ASSERT_TRUE(fixture.opened);
    const std::vector<std::string> found = fixture.dictionary.suggestions("cst");
    // The neighbour substitution first, then the deletions (two characters,
    // always taken), then the insertion and the transposition.
    std::vector<std::string> leading(found.begin(), found.begin() + std::min(found.size(), size_t{4}));
    EXPECT_EQ(leading, (std::vector<std::string>{"cat", "st", "ct", "cs"}));
    EXPECT_NE(std::find(found.begin(), found.end(), "cast"), found.end());
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), found.size()); // no repeats
    // This holds for "st", "ct" and "cs" as well, since words of two characters are known without
    // a look-up.
    for (const std::string& word : found) EXPECT_TRUE(fixture.dictionary.word_known(word)) << word;
    // "cta" -> "act" by no single step here, but "cat" by a transposition.
    const std::vector<std::string> swapped = fixture.dictionary.suggestions("cta");
    EXPECT_NE(std::find(swapped.begin(), swapped.end(), "cat"), swapped.end());
}

TEST(DosDictionary, SuggestionListStopsAt100) {
    // Every substitution and insertion of "aaaaa" is a word: 115 candidates.
    std::vector<std::string> words;
    // Replaces one letter at each of the five places, so these words keep the length of 5.
    for (size_t i = 0; i < 5; ++i) {
        for (char c : std::string("eiousy")) words.push_back(std::string(i, 'a') + c + std::string(4 - i, 'a'));
    }
    // Puts one letter in after i letters, giving words of 6. It begins at 1, so no word here has
    // the extra letter in front.
    for (size_t i = 1; i < 5; ++i) {
        for (char c : std::string("wertyuioplkhgfdsacbnm")) words.push_back(std::string(i, 'a') + c + std::string(5 - i, 'a'));
    }
    PackedFixture fixture(words);
    ASSERT_TRUE(fixture.opened);
    const std::vector<std::string> found = fixture.dictionary.suggestions("aaaaa");
    EXPECT_EQ(found.size(), kMaxSuggestions);
    // The first place is tried first, and "e" gives the first word found there, so the cut at the
    // limit drops the later candidates and not these.
    EXPECT_EQ(found.front(), "eaaaa");
}

// The functions add ".DIC" to the name they are given. Words are written as typed, one to a line,
// but compared whole and without regard to case. A list that does not exist yet has no words, and
// one that can't be written makes list_add return false.
TEST(DosDictionary, AddedWordLists) {
    TempDir dir;
    const std::string list = dir.file("U5");
    EXPECT_FALSE(list_has("foo", list));
    ASSERT_TRUE(list_add("Foo", list));
    ASSERT_TRUE(list_add("bar", list));
    EXPECT_EQ(dir.read("U5.DIC"), "Foo\r\nbar\r\n");
    EXPECT_TRUE(list_has("FOO", list));
    EXPECT_TRUE(list_has("Bar", list));
    EXPECT_FALSE(list_has("fo", list));
    EXPECT_FALSE(list_add("x", dir.file("no-such-dir/TEMP")));
}

// HASH is opened first, so with both files missing it is the one named. Once it exists, the name
// moves on to the second file.
TEST(DosDictionary, MissingFilesAreNamed) {
    TempDir dir;
    DosDictionary dictionary;
    std::string failed;
    EXPECT_FALSE(dictionary.open(dir.file("HASH"), dir.file("SCRIVLET.DIC"), failed));
    EXPECT_EQ(failed, dir.file("HASH"));
    dir.write("HASH", std::string(16384, '\0'));
    EXPECT_FALSE(dictionary.open(dir.file("HASH"), dir.file("SCRIVLET.DIC"), failed));
    EXPECT_EQ(failed, dir.file("SCRIVLET.DIC"));
}

TEST(DosDictionary, DamagedFilesFindNothingAndStayInBounds) {
    TempDir dir;
    // Offsets past the end, a bucket whose entry claims more bytes than were
    // read, a short HASH, and an entry without an end mark.
    std::string hash(16384, '\xff');
    dir.write("HASH", hash);
    dir.write("SCRIVLET.DIC", std::string("\x00\x00\xff\x41\x42", 5));
    DosDictionary dictionary;
    std::string failed;
    ASSERT_TRUE(dictionary.open(dir.file("HASH"), dir.file("SCRIVLET.DIC"), failed));
    EXPECT_FALSE(dictionary.word_known("mispelled"));

    dir.write("HASH", std::string(10, '\0'));
    // A HASH of 10 bytes can still be opened, so the look-up has to notice that its slot is
    // absent: "abc" falls in bucket 2112, and at 4 bytes a slot that would begin at byte 8448.
    ASSERT_TRUE(dictionary.open(dir.file("HASH"), dir.file("SCRIVLET.DIC"), failed));
    EXPECT_FALSE(dictionary.dict_lookup("abc"));

    dir.write("HASH", std::string(16384, '\0'));
    // Every bucket now points at offset 0, where entries of 1 byte follow one another and none
    // carries the end mark. The search must stop by itself when the data runs out.
    dir.write("SCRIVLET.DIC", std::string(500, '\x01'));
    ASSERT_TRUE(dictionary.open(dir.file("HASH"), dir.file("SCRIVLET.DIC"), failed));
    EXPECT_FALSE(dictionary.dict_lookup("abc"));
}

// The rule the packer must keep: every word of the list, and every form the
// suffix rules reach from one, is known; nothing else is.
bool expected_known(const std::string& word, const std::set<std::string>& list) {
    // Works on the plain word list with the same steps as the dictionary: short words, the word as
    // written, its small letters, then the roots. Comparing the two shows what packing lost or
    // added.
    if (word.size() <= 2 || list.count(word) || list.count(lower(word))) return true;
    for (const std::string& root : root_forms(lower(word))) {
        if (list.count(root)) return true;
    }
    return false;
}

// Turns the suffix rules round to build forms from a root. They need not be English, only
// reachable: "create" gives "creations" by losing its "e", and "happy" gives "happiest" by trading
// its "y" for "iest".
std::vector<std::string> derived_forms(const std::string& root) {
    std::vector<std::string> forms;
    for (const char* suffix : {"s", "ly", "ness", "ed", "er", "ing", "est", "'s", "en", "th", "es", "ers", "ings"}) {
        forms.push_back(root + suffix);
    }
    if (root.ends_with("e")) {
        const std::string stem = root.substr(0, root.size() - 1);
        for (const char* suffix : {"ion", "ions", "ive", "ing", "ed", "er", "est"}) forms.push_back(stem + suffix);
    }
    if (root.ends_with("y")) {
        const std::string stem = root.substr(0, root.size() - 1);
        for (const char* suffix : {"ication", "ications", "ieth", "ied", "iest", "ier", "iers", "ies", "iness"}) {
            forms.push_back(stem + suffix);
        }
    }
    return forms;
}

TEST(DosPacker, RoundTripKnowsEveryWordAndItsFormsAndNothingElse) {
    // The fixed seed yields the same words on each run, so a failure can be repeated.
    std::mt19937 random(7);
    auto pseudo_word = [&](int length) {
        std::string word;
        for (int n = 0; n < length; ++n) word.push_back(static_cast<char>('a' + random() % 26));
        return word;
    };
    std::vector<std::string> words = {"happy", "create", "Paris", "NASA", "it's", "o'clock", "walk", "walked",
                                      "ab", "x", "Mary's", "cat", "cats", "dog", "station", "nation"};
    for (int n = 0; n < 6000; ++n) {
        // Lengths run from 3 to 11, since shorter words would be known without the dictionary.
        // Some get a capital, and some a final "y" or "e" so that the rules for those endings come
        // into play.
        std::string word = pseudo_word(3 + static_cast<int>(random() % 9));
        if (n % 7 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        if (n % 11 == 0) word += "y";
        if (n % 13 == 0) word += "e";
        words.push_back(word);
    }
    const std::set<std::string> list(words.begin(), words.end());
    PackedFixture fixture(words);
    ASSERT_TRUE(fixture.opened);
    const PackReport& report = fixture.packed.report;
    EXPECT_TRUE(report.not_fitting.empty());
    EXPECT_TRUE(report.unpackable.empty());
    EXPECT_GT(report.left_out, 0u); // "walked" and "cats" at least
    // A listed word is either stored or left out because a rule reaches it from another one, as
    // "walked" from "walk". With nothing unfit or unpackable, the two counts must add up to the
    // whole.
    EXPECT_EQ(report.stored + report.left_out, report.words);

    for (const std::string& word : list) {
        ASSERT_TRUE(fixture.dictionary.word_known(word)) << word;
        if (lower(word) != word) continue; // a capitalised word's forms need their capitals
        // The rules take one step: a word that is itself reached from a root
        // ("cats" from "cat") has no entry, so its own forms ("catss") are
        // not reached.  Every root's forms are.
        const std::vector<std::string> roots = root_forms(word);
        if (std::any_of(roots.begin(), roots.end(), [&](const std::string& root) { return list.count(root) > 0; })) {
            continue;
        }
        for (const std::string& form : derived_forms(word)) {
            EXPECT_TRUE(fixture.dictionary.word_known(form)) << form << " from " << word;
        }
    }
    int unknown = 0;
    for (int n = 0; n < 20000; ++n) {
        const std::string probe = pseudo_word(3 + static_cast<int>(random() % 6));
        const bool known = fixture.dictionary.word_known(probe);
        ASSERT_EQ(known, expected_known(probe, list)) << probe;
        unknown += known ? 0 : 1;
    }
    // Guards the test itself: the comparison above would prove little about unknown words if most
    // of the probes happened to be known.
    EXPECT_GT(unknown, 19000);
}

TEST(DosPacker, OverfullBucketReportsTheWordsThatDidNotFit) {
    // Many long words of one bucket: they can't all fit in its 385 bytes.
    std::mt19937 random(3);
    std::vector<std::string> words;
    while (words.size() < 120) {
        std::string word;
        for (int n = 0; n < 12; ++n) word.push_back(static_cast<char>('a' + random() % 26));
        // Keeps only words that fall in bucket 100, so all 120 of them compete for the same space.
        if (dictionary_bucket(word) == 100) words.push_back(word);
    }
    words.push_back("other");
    PackedFixture fixture(words);
    ASSERT_TRUE(fixture.opened);
    const PackReport& report = fixture.packed.report;
    ASSERT_FALSE(report.not_fitting.empty());
    const std::set<std::string> lost(report.not_fitting.begin(), report.not_fitting.end());
    for (const std::string& word : words) {
        // The report must be exact both ways: a word it names is not found, and one it does not
        // name is.
        EXPECT_EQ(fixture.dictionary.word_known(word), !lost.count(word)) << word;
    }
    // The bucket's entries all lie within its bytes.
    const std::string& hash = fixture.packed.hash;
    // Slots are 4 bytes each, so bucket 100 begins at byte 400, low byte first. The casts keep
    // bytes from 0x80 up from turning negative where char is signed.
    const size_t offset = static_cast<unsigned char>(hash[400]) | static_cast<unsigned char>(hash[401]) << 8;
    size_t pos = offset;
    for (;;) {
        ASSERT_LE(pos + 3, fixture.packed.dic.size());
        // An entry has 3 bytes ahead of its packed word. The top bit of the second marks the last
        // entry of the bucket, and the third tells how many packed bytes follow, hence the step
        // below.
        const bool last = static_cast<unsigned char>(fixture.packed.dic[pos + 1]) & 0x80;
        pos += 3 + static_cast<unsigned char>(fixture.packed.dic[pos + 2]);
        if (last) break;
    }
    EXPECT_LE(pos - offset, kBucketBytes);
}

TEST(DosPacker, EmptyListStillMakesAReadableDictionary) {
    PackedFixture fixture({});
    ASSERT_TRUE(fixture.opened);
    EXPECT_EQ(fixture.packed.hash.size(), kHashFileSize);
    EXPECT_FALSE(fixture.dictionary.word_known("anything"));
    // "ok" is known for its length alone; the dictionary holds no words at all.
    EXPECT_TRUE(fixture.dictionary.word_known("ok"));
}

} // namespace
