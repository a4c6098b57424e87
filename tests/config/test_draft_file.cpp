/*
 * Checks that a draft survives being rendered to text and parsed back, and that the parser refuses
 * anything damaged. One sample draft and its exact file text serve as the reference. The damage
 * cases are made by altering that text in one place, and the limit tests start from the sample
 * with oversized fields. The writer shortens what is too large, whereas the parser rejects it.
 */
#include "config/draft_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lines cover the different endings, an empty line, coloured and uncoloured text, and bytes
// that need escaping.
Draft sample() {
    Draft d;
    d.user_number = 7;
    d.alias = "Tester";
    d.real_name = "Test Caller";
    d.written = 1798200000;
    d.board = 0x89ABCDEF01234567ULL;
    d.title = "A \\ title";
    // After the text come its colours, one digit per byte, then whether the line ends hard and
    // whether it was split inside a word.
    d.lines = {{"Hello there,", "000000000000", false, false},
               {"friend", "333333", true, false},
               {"", "", true, false},
               {"Wordthatwascut", "00000000000000", false, true},
               {std::string("tail\x03\x01\\", 7), "0000000", true, false}};
    return d;
}

// The key of a text line carries its ending: S soft, H hard, W split in a word. A C line follows
// only when some colour differs from 0, so "friend" has one and "Hello there," has none. END holds
// the number of text lines, here 5, without counting C lines.
constexpr const char kSampleFile[] =
    "SCRIVLET DRAFT 1\r\n"
    "USER=7\r\n"
    "ALIAS=Tester\r\n"
    "NAME=Test Caller\r\n"
    "WRITTEN=1798200000\r\n"
    "BOARD=89ABCDEF01234567\r\n"
    "TITLE=A \\x5C title\r\n"
    "S=Hello there,\r\n"
    "H=friend\r\n"
    "C=333333\r\n"
    "H=\r\n"
    "W=Wordthatwascut\r\n"
    "H=tail\\x03\\x01\\x5C\r\n"
    "END=5\r\n";

TEST(DraftFile, WritesTheDocumentedFormatAndReadsItBack) {
    EXPECT_EQ(draft_render(sample()), kSampleFile);
    Draft read;
    ASSERT_TRUE(draft_parse(kSampleFile, read));
    EXPECT_EQ(read, sample());
}

TEST(DraftFile, ReadsLineFeedsAloneAndLowerCaseEscapes) {
    std::string text = kSampleFile;
    // Erases one byte at each match, the CR, and stops when no CR LF pair is left.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    const size_t escape = text.find("\\x5C title");
    text.replace(escape, 4, "\\x5c");
    Draft read;
    ASSERT_TRUE(draft_parse(text, read));
    EXPECT_EQ(read, sample());
}

// Every way a file can be damaged makes the whole of it unreadable: a draft
// is the caller's words, and half of them shown as all of them would lose
// the rest silently.
TEST(DraftFile, RefusesEveryDamagedFile) {
    const std::string good = kSampleFile;
    // Names the missing target in the failure output before replace() would throw on it, so a
    // change to the sample text shows which case no longer applies.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // 2147483648 is one above the largest 32-bit signed value. "cut inside END" drops the last
    // three bytes and leaves "END=" with no number. The length cases go exactly one byte over
    // their limits.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another version", replaced("DRAFT 1", "DRAFT 2")},
        {"cut short", good.substr(0, good.find("END="))},
        {"cut inside END", good.substr(0, good.size() - 3)},
        {"line count wrong", replaced("END=5", "END=4")},
        {"something after END", good + "H=more\r\n"},
        {"unknown key", replaced("TITLE=", "TOPIC=")},
        {"a field twice", replaced("ALIAS=Tester\r\n", "ALIAS=Tester\r\nALIAS=Other\r\n")},
        {"no user", replaced("USER=7\r\n", "")},
        {"no title", replaced("TITLE=A \\x5C title\r\n", "")},
        {"user not a number", replaced("USER=7", "USER=7x")},
        {"user out of range", replaced("USER=7", "USER=2147483648")},
        {"negative time", replaced("WRITTEN=1798200000", "WRITTEN=-5")},
        {"short fingerprint", replaced("BOARD=89ABCDEF01234567", "BOARD=89ABCDEF0123456")},
        {"fingerprint not hex", replaced("BOARD=89ABCDEF01234567", "BOARD=89ABCDEF0123456G")},
        {"bare backslash", replaced("TITLE=A \\x5C", "TITLE=A \\")},
        {"bare control byte", replaced("H=friend", "H=fr\x01iend")},
        {"line without =", replaced("H=friend", "Hfriend")},
        {"colours without a line", replaced("S=Hello there,\r\n", "C=0\r\nS=Hello there,\r\n")},
        {"colours twice", replaced("C=333333\r\n", "C=333333\r\nC=333333\r\n")},
        {"colours of another length", replaced("C=333333", "C=33333")},
        {"line too long", replaced("H=friend", "H=" + std::string(kDraftLineMax + 1, 'x'))},
        {"title too long", replaced("TITLE=A \\x5C title", "TITLE=" + std::string(kDraftTitleMax + 1, 't'))},
        {"alias too long", replaced("ALIAS=Tester", "ALIAS=" + std::string(kDraftNameMax + 1, 'a'))},
    };
    for (const auto& c : cases) {
        Draft read;
        EXPECT_FALSE(draft_parse(c.bytes, read)) << c.what;
    }
}

TEST(DraftFile, HoldsTheLongestMessageAndNoMore) {
    // Each text byte is a control byte that takes four characters as \x03, and the colours of 7
    // force a C line for each text line. This makes the lines as large on disk as they can get,
    // and the result must still fit kDraftFileMax.
    Draft d = sample();
    d.lines.assign(kDraftMaxLines, DraftLine{std::string(kDraftLineMax, '\x03'), std::string(kDraftLineMax, '7'), true,
                                             false});
    const std::string bytes = draft_render(d);
    EXPECT_LE(bytes.size(), kDraftFileMax);
    Draft read;
    ASSERT_TRUE(draft_parse(bytes, read));
    EXPECT_EQ(read, d);

    std::string one_more = bytes;
    one_more.insert(one_more.find("END="), "H=x\r\n");
    // END is raised together with the added line, so the refusal cannot come from a count that
    // disagrees with the lines.
    one_more.replace(one_more.find("END=9999"), 8, "END=10000");
    EXPECT_FALSE(draft_parse(one_more, read));
}

// What the writer is handed beyond the bounds is cut, so that what it
// writes always reads back.
TEST(DraftFile, CutsWhatIsBeyondItsBoundsWhenWriting) {
    Draft d = sample();
    d.title = std::string(200, 't');
    d.alias = std::string(100, 'a');
    // The colour string is far shorter than its text. The writer pads it with 0 to the length of
    // the shortened text, since the parser refuses colours of another length.
    d.lines = {{std::string(300, 'x'), "1", true, false}, {"soft", "", true, true}};
    Draft read;
    ASSERT_TRUE(draft_parse(draft_render(d), read));
    EXPECT_EQ(read.title, std::string(kDraftTitleMax, 't'));
    EXPECT_EQ(read.alias, std::string(kDraftNameMax, 'a'));
    // Must hold before the two lines are indexed below.
    ASSERT_EQ(read.lines.size(), 2u);
    EXPECT_EQ(read.lines[0].text, std::string(kDraftLineMax, 'x'));
    EXPECT_EQ(read.lines[0].colours, "1" + std::string(kDraftLineMax - 1, '0'));
    // A hard end is never cut inside a word.
    EXPECT_FALSE(read.lines[1].split_in_word);
}

} // namespace
