/*
 * GoogleTest cases for the files a board and the editor exchange: three readers fill a CallerInfo
 * from EDITOR.INF, CHAIN.TXT and DOOR32.SYS, and a writer reports the finished message in
 * RESULT.ED or FEDIT.INF. The tests put real bytes into a TempDir, run the reader on a reset
 * record and check the fields. The record is also shared state between readers: what CHAIN.TXT has
 * filled in limits what DOOR32.SYS may change afterwards, so the call order matters. The writer
 * tests compare the produced files byte for byte.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/exchange.h"
#include "support/temp_dir.h"

namespace {

// Starts from the reset record, where time_left is -1 and not 0, so a test can tell "no time
// given" from "no time left".
CallerInfo fresh() {
    CallerInfo info;
    caller_info_reset(info);
    return info;
}

// Compares whole records, including the bytes behind each string's terminator, so a reader that
// only scribbles in the tail of a buffer is noticed too. Use it with a copy taken from the same
// record, not with two records filled separately.
bool same(const CallerInfo& a, const CallerInfo& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(CallerInfoReset, ZeroWithUnknownTimeLeft) {
    CallerInfo info;
    // The fill pattern makes every byte nonzero first, so a field that the reset forgets can't
    // pass as zero by luck.
    std::memset(&info, 0x5a, sizeof info);
    caller_info_reset(info);
    EXPECT_STREQ(info.title, "");
    EXPECT_EQ(info.user_number, 0);
    EXPECT_FALSE(info.information_present);
    EXPECT_EQ(info.time_left, -1);
}

TEST(EditorInf, FullFile) {
    TempDir dir;
    auto path = dir.write("EDITOR.INF", "Subject line\r\nAll\r\n42\r\nThe Alias\r\nReal Name\r\n100\r\n1\r\nx\r\ny\r\nz\r\n");
    CallerInfo info = fresh();
    read_editor_inf(path.c_str(), info);
    EXPECT_STREQ(info.title, "Subject line");
    EXPECT_STREQ(info.destination, "All");
    EXPECT_EQ(info.user_number, 42);
    EXPECT_STREQ(info.alias, "The Alias");
    EXPECT_STREQ(info.real_name, "Real Name");
    EXPECT_EQ(info.security_level, 100);
    EXPECT_EQ(info.flags, 1);
    EXPECT_TRUE(info.information_present);
}

TEST(EditorInf, TwoLinesGiveNoCaller) {
    TempDir dir;
    // Bare LF line ends work as well as CR LF. With no third line there is no user number, so the
    // title and destination are taken but the caller stays unknown.
    auto path = dir.write("EDITOR.INF", "Title\nsomeone@example\n");
    CallerInfo info = fresh();
    read_editor_inf(path.c_str(), info);
    EXPECT_STREQ(info.title, "Title");
    EXPECT_STREQ(info.destination, "someone@example");
    EXPECT_FALSE(info.information_present);
    EXPECT_EQ(info.user_number, 0);
}

TEST(EditorInf, LongLinesAreCutNotCarriedOver) {
    TempDir dir;
    // The title keeps 127 characters. The other 173 must be skipped up to the line end; if they
    // were read as the next line, they would land in destination and push "Dest" into the user
    // number.
    std::string title(300, 'T');
    auto path = dir.write("EDITOR.INF", title + "\r\nDest\r\n7\r\n" + std::string(100, 'A') + "\r\n");
    CallerInfo info = fresh();
    read_editor_inf(path.c_str(), info);
    EXPECT_EQ(std::string(info.title), std::string(127, 'T'));
    EXPECT_STREQ(info.destination, "Dest");
    EXPECT_EQ(info.user_number, 7);
    EXPECT_EQ(std::string(info.alias), std::string(63, 'A'));
}

TEST(ChainTxt, TenLinesKeepSecurityLevel) {
    TempDir dir;
    auto path = dir.write("CHAIN.TXT", "17\r\nalias\r\nreal\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
    CallerInfo info = fresh();
    info.security_level = 33;
    read_chain_txt(path.c_str(), info);
    EXPECT_EQ(info.user_number, 17);
    EXPECT_STREQ(info.alias, "alias");
    EXPECT_STREQ(info.real_name, "real");
    EXPECT_EQ(info.security_level, 33);
    EXPECT_EQ(info.time_left, -1);
    EXPECT_TRUE(info.information_present);
    EXPECT_STREQ(info.title, "");
}

TEST(ChainTxt, SecurityAndTimeLeft) {
    TempDir dir;
    std::string text = "17\nalias\nreal\n";
    for (int n = 4; n <= 10; ++n) text += "x\n";
    text += "55\n12\n13\n14\n15\n3600\n17\n";
    auto path = dir.write("CHAIN.TXT", text);
    CallerInfo info = fresh();
    read_chain_txt(path.c_str(), info);
    EXPECT_EQ(info.security_level, 55);
    EXPECT_EQ(info.time_left, 3600);
}

TEST(Door32Sys, FreshCaller) {
    TempDir dir;
    auto path = dir.write("DOOR32.SYS", " 2 \r\n  123\r\n38400\r\nBoard\r\n 9 \r\n Real Person \r\nHandle\r\n 80\r\n30\r\n1\r\n1\r\n");
    CallerInfo info = fresh();
    int32_t type = -7, handle = -7;
    EXPECT_TRUE(read_door32_sys(path.c_str(), info, type, handle));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(handle, 123);
    EXPECT_EQ(info.user_number, 9);
    EXPECT_STREQ(info.real_name, "Real Person");
    EXPECT_STREQ(info.alias, "Handle");
    EXPECT_EQ(info.security_level, 80);
    // DOOR32.SYS gives minutes while time_left counts seconds, so 30 becomes 1800. The CHAIN.TXT
    // value is stored as it stands.
    EXPECT_EQ(info.time_left, 30 * 60);
    EXPECT_TRUE(info.information_present);
}

TEST(Door32Sys, AfterChainTxtOnlyTimeAndHandle) {
    TempDir dir;
    // Three lines are enough for CHAIN.TXT to make the caller known. DOOR32.SYS then may not
    // replace the number 17 or the names.
    auto chain = dir.write("CHAIN.TXT", "17\r\nalias\r\nreal\r\n");
    auto door = dir.write("DOOR32.SYS", "2\r\n321\r\n0\r\nBoard\r\n99\r\nOther Real\r\nOther\r\n250\r\n5\r\n");
    CallerInfo info = fresh();
    read_chain_txt(chain.c_str(), info);
    CallerInfo before = info;
    int32_t type = 0, handle = 0;
    EXPECT_TRUE(read_door32_sys(door.c_str(), info, type, handle));
    EXPECT_EQ(handle, 321);
    EXPECT_EQ(info.time_left, 300);
    // Puts back the one field that was allowed to change, so that the byte comparison covers all
    // the others, such as the security level 250 that must not have been taken over.
    info.time_left = before.time_left;
    EXPECT_TRUE(same(info, before));
}

TEST(Door32Sys, NeedsTypeAndHandle) {
    TempDir dir;
    auto path = dir.write("DOOR32.SYS", "2\r\n");
    CallerInfo info = fresh();
    int32_t type = 0, handle = 0;
    EXPECT_FALSE(read_door32_sys(path.c_str(), info, type, handle));
    EXPECT_FALSE(info.information_present);
}

TEST(ExchangeFiles, MissingFilesChangeNothing) {
    TempDir dir;
    CallerInfo info = fresh();
    // Values set before the calls would reveal a reader that clears the record before it finds out
    // that the file can't be opened.
    std::strcpy(info.title, "kept");
    info.user_number = 5;
    CallerInfo before = info;
    read_editor_inf(dir.file("EDITOR.INF").c_str(), info);
    read_chain_txt(dir.file("CHAIN.TXT").c_str(), info);
    int32_t type = 0, handle = 0;
    EXPECT_FALSE(read_door32_sys(dir.file("DOOR32.SYS").c_str(), info, type, handle));
    // A directory in place of the file is no file either.
    std::filesystem::create_directory(dir.file("CHAIN.TXT"));
    read_chain_txt(dir.file("CHAIN.TXT").c_str(), info);
    EXPECT_TRUE(same(info, before));
}

TEST(ExchangeFiles, HugeNumbersSaturate) {
    TempDir dir;
    auto chain = dir.write("CHAIN.TXT", "99999999999999999999\r\na\r\nr\r\n");
    // The time 99999999 fits in 32 bits by itself, but 60 times that is 5999999940 and does not.
    // The limit therefore has to hold after the change to seconds, not just while the digits are
    // parsed.
    auto door = dir.write("DOOR32.SYS", "2\r\n-99999999999\r\n0\r\nB\r\n1\r\nr\r\na\r\n1\r\n99999999\r\n");
    CallerInfo info = fresh();
    read_chain_txt(chain.c_str(), info);
    EXPECT_EQ(info.user_number, INT32_MAX);
    int32_t type = 0, handle = 0;
    read_door32_sys(door.c_str(), info, type, handle);
    EXPECT_EQ(handle, INT32_MIN);
    EXPECT_EQ(info.time_left, INT32_MAX);
}

TEST(ResultFile, ResultEd) {
    TempDir dir;
    // Kind 1 selects RESULT.ED: the anonymous flag as 1 or 0, the title and the editor's name,
    // each on a line ended by CR LF.
    EXPECT_TRUE(write_result_file(kWin32Profile, dir.path().c_str(), 1, "My title", true));
    EXPECT_EQ(dir.read("RESULT.ED"), "1\r\nMy title\r\nScrivlet 2.5/Win32 r1 2026-10-25\r\n");
    // A second save replaces it whole; the title is cut at 127 characters.
    EXPECT_TRUE(write_result_file(kWin32Profile, dir.path().c_str(), 1, std::string(200, 'x').c_str(), false));
    EXPECT_EQ(dir.read("RESULT.ED"), "0\r\n" + std::string(127, 'x') + "\r\nScrivlet 2.5/Win32 r1 2026-10-25\r\n");
}

TEST(ResultFile, FeditInf) {
    struct Case {
        std::string title;
        bool anonymous;
    } cases[] = {{std::string(100, 'L'), true}, {"Short", false}, {"", true}};
    for (const Case& c : cases) {
        TempDir dir;
        EXPECT_TRUE(write_result_file(kWin32Profile, dir.path().c_str(), 2, c.title.c_str(), c.anonymous));
        std::string bytes = dir.read("FEDIT.INF");
        // The size is asserted first because the checks below index up to byte 82: a length byte,
        // 80 bytes of title, a zero byte at 81 and the anonymous flag at 82.
        ASSERT_EQ(bytes.size(), 83u);
        size_t n = std::min<size_t>(c.title.size(), 80);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), n);
        EXPECT_EQ(bytes.substr(1, n), c.title.substr(0, n));
        // Everything between the title and the flag is zero: 76 bytes for "Short", and still one
        // byte for the title cut to 80.
        EXPECT_EQ(bytes.substr(1 + n, 81 - n), std::string(81 - n, '\0'));
        EXPECT_EQ(bytes[82], c.anonymous ? 1 : 0);
    }
}

TEST(ResultFile, NoneOrUnwritable) {
    TempDir dir;
    // Kinds 0 and 3 select no file, so the call returns false although the directory is writable.
    EXPECT_FALSE(write_result_file(kWin32Profile, dir.path().c_str(), 0, "t", false));
    EXPECT_FALSE(write_result_file(kWin32Profile, dir.path().c_str(), 3, "t", false));
    EXPECT_FALSE(write_result_file(kWin32Profile, dir.file("missing").c_str(), 1, "t", false));
    // RESULT.ED taken by a directory: nothing replaced, nothing left behind.
    std::filesystem::create_directory(dir.file("RESULT.ED"));
    EXPECT_FALSE(write_result_file(kWin32Profile, dir.path().c_str(), 1, "t", false));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("RESULT.ED")));
    int entries = 0;
    // Adds one for each name other than RESULT.ED, so a temporary file left by the failed write
    // would make the count nonzero.
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) entries += entry.path().filename() != "RESULT.ED";
    EXPECT_EQ(entries, 0);
}

} // namespace
