/*
 * Calls the small text, path and file helpers directly and compares their results with literal
 * values, often from a table of cases walked by one loop. The text cases stay in memory and dwell
 * on the edges: buffers with no room left, bytes above ASCII, numbers out of range. The file cases
 * first build a temporary directory of their own, then look up names spelled in another case than
 * on disk, which a case-sensitive file system would not find by itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "util/files.h"
#include "util/text.h"
#include "platform/file.h"
#include "support/temp_dir.h"

namespace {

TEST(TextHelpers, BoundedCopyAndFormat) {
    char small[4] = {'x', 'x', 'x', 'x'};
    copy_text(small, "abcdef", sizeof small);
    EXPECT_STREQ(small, "abc");
    copy_text(small, "zz", 0); // size 0 touches nothing
    EXPECT_STREQ(small, "abc");
    // The result is the number of characters stored, 3, and not the 6 that snprintf would report
    // for the whole text.
    EXPECT_EQ(format_text(small, sizeof small, "%d", 123456), 3);
    EXPECT_STREQ(small, "123");
    // A caller's "%s" is data, never a format.
    char out[16];
    format_text(out, sizeof out, "%s", "%s%n%x");
    EXPECT_STREQ(out, "%s%n%x");
}

TEST(TextHelpers, CompareFoldsOnlyAsciiLetters) {
    EXPECT_EQ(compare_nocase("Default", "DEFAULT"), 0);
    EXPECT_LT(compare_nocase("abc", "abd"), 0);
    EXPECT_NE(compare_nocase("\x84", "\x8e"), 0); // code page 437 letters are not folded
    // The count ends the comparison before the X; "tel" is over sooner than the count and so
    // differs.
    EXPECT_EQ(compare_nocase_n("telnetX", "TELNET", 6), 0);
    EXPECT_NE(compare_nocase_n("tel", "TELNET", 6), 0);
}

TEST(TextHelpers, CaseCopiesAndEnds) {
    EXPECT_EQ(upper_ascii_copy("Bbs1.tag\x84"), "BBS1.TAG\x84");
    EXPECT_EQ(lower_ascii_copy("HeLLo \x8E"), "hello \x8E");
    struct Case {
        const char* text;
        const char* part;
        bool begins;
        bool ends;
    };
    // A part longer than the text matches at neither end, and an empty part on an empty text
    // matches at both.
    const Case cases[] = {
        {"/ESY", "/ES", true, false}, {"/S", "/ES", false, false}, {"BBS.TAG", ".TAG", false, true},
        {"", "", true, true},         {"ab", "abc", false, false}, {"abc", "abc", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(begins_with(c.text, c.part), c.begins) << c.text << " " << c.part;
        EXPECT_EQ(ends_with(c.text, c.part), c.ends) << c.text << " " << c.part;
    }
}

// A 20-cell text on 80 columns: column 29 in the editor, after 30 blanks in
// the DOS build; neither ever starts left of column 0.
TEST(TextHelpers, CentredColumnOfEachBuild) {
    struct Case {
        int visible;
        int width;
        int editor;
        int dos;
    };
    // The DOS build puts half of the blanks before the text, rounded up: 21 cells leave 59 blanks
    // and start at 30. The editor starts one column further left, at 29. Both stop at 0, so a text
    // of 200 cells begins at the edge.
    const Case cases[] = {
        {20, 80, 29, 30}, {21, 80, 29, 30}, {0, 80, 39, 40}, {79, 80, 0, 1}, {80, 80, 0, 0}, {200, 80, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centred_column(c.visible, c.width, Centring::editor), c.editor) << c.visible;
        EXPECT_EQ(centred_column(c.visible, c.width, Centring::dos), c.dos) << c.visible;
    }
}

TEST(TextHelpers, TrimBlanks) {
    char text[32] = " \t two words \t\r\n";
    // Trims in place and returns the new length; the blank between the words stays.
    EXPECT_EQ(trim_blanks(text), 9);
    EXPECT_STREQ(text, "two words");
    char empty[4] = "  ";
    EXPECT_EQ(trim_blanks(empty), 0);
}

TEST(TextHelpers, ParseIntReadsLeadingDigitsAndSaturates) {
    // Leading blanks and a sign are accepted, and reading stops at the first other character, so "
    // -17abc" gives -17. No digits give 0. Values out of range stop at the nearest limit; the
    // lower one is written as a subtraction because 2147483648 does not fit an int32_t.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42},         {"  -17abc", -17}, {"+8", 8},           {"", 0},
        {"x1", 0},          {"-", 0},          {"2147483647", 2147483647},
        {"2147483648", 2147483647},            {"-2147483648", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_int(c.text), c.value) << c.text;
}

TEST(PathHelpers, JoinPathAndAddBackslash) {
    // A long directory is joined whole: cut to fit a buffer, the path would
    // name another file.
    const std::string deep = "/bbs/" + std::string(3000, 'd') + "/";
    // A separator is added where the directory lacks one. A name that starts at the root or with a
    // drive stands alone, as "/abs/path" and "C:FILE" do, and so does a name whose directory is
    // empty or null.
    struct Case {
        const char* dir;
        const char* name;
        std::string joined;
    } cases[] = {
        {"/bbs/", "EDITOR.INF", "/bbs/EDITOR.INF"},  {"/bbs", "EDITOR.INF", "/bbs" + kSeparatorText + "EDITOR.INF"},
        {"C:\\BBS\\", "X", "C:\\BBS\\X"},          {"/bbs/", "/abs/path", "/abs/path"},
        {"/bbs/", "C:FILE", "C:FILE"},               {"", "name", "name"},
        {nullptr, "name", "name"},                   {deep.c_str(), "LONGFILENAME.TXT", deep + "LONGFILENAME.TXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(join_path(c.dir, c.name), c.joined) << (c.dir ? c.dir : "(null)");

    const std::string with_separator = "abcd" + kSeparatorText;
    // Six bytes hold the four letters, a one-character separator and the terminating zero exactly;
    // the five bytes of the second buffer have no room for it, and its text stays as it was.
    char dir[6] = "abcd";
    add_backslash(dir, sizeof dir);
    EXPECT_EQ(dir, with_separator);
    add_backslash(dir, sizeof dir); // already ends in one
    EXPECT_EQ(dir, with_separator);
    char full[5] = "abcd";
    add_backslash(full, sizeof full); // no room
    EXPECT_STREQ(full, "abcd");
}

TEST(FileHelpers, ReadTextLineCutsDropsCrAndReportsEnd) {
    TempDir dir;
    std::string path = dir.write("t.txt", "one\r\nlonger line\nx\r\r\nlast");
    File file = File::open_read(path.c_str());
    ASSERT_TRUE(file);
    // Six bytes take five characters, so "longer line" is cut to "longe". The last line has no
    // line feed and is still returned; -1 comes on the call after it.
    char buffer[6];
    EXPECT_EQ(read_text_line(file.get(), buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "one");
    EXPECT_EQ(read_text_line(file.get(), buffer, sizeof buffer), 5); // rest of the line discarded
    EXPECT_STREQ(buffer, "longe");
    EXPECT_EQ(read_text_line(file.get(), buffer, sizeof buffer), 2); // only one CR dropped
    EXPECT_STREQ(buffer, "x\r");
    EXPECT_EQ(read_text_line(file.get(), buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "last");
    EXPECT_EQ(read_text_line(file.get(), buffer, sizeof buffer), -1);
}

TEST(FileHelpers, SystemFilesAreFoundInAnyCase) {
    TempDir dir;
    dir.write("editor.inf", "x\n");
    std::string upper = dir.file("EDITOR.INF");
    EXPECT_TRUE(file_exists(upper.c_str()));
    EXPECT_TRUE(File::open_read(upper.c_str()));
    EXPECT_FALSE(file_exists(dir.file("CHAIN.TXT").c_str()));
    EXPECT_FALSE(file_exists(dir.path().c_str())); // a directory is not a file
    EXPECT_TRUE(dir_exists(dir.path().c_str()));
    EXPECT_EQ(make_dir(dir.file("USERS").c_str()), 0);
    EXPECT_EQ(make_dir(dir.file("USERS").c_str()), -1);
}

// Not only the file name: a configuration directory copied in lower case is
// found too, for opening, testing and listing.
TEST(FileHelpers, EveryComponentOfASystemPathIsFoundInAnyCase) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("config/sub"));
    dir.write("config/sub/default.def", "x\n");
    EXPECT_TRUE(file_exists(dir.file("CONFIG/SUB/DEFAULT.DEF").c_str()));
    EXPECT_TRUE(File::open_read(dir.file("CONFIG/Sub/Default.Def").c_str()));
    EXPECT_TRUE(dir_exists(dir.file("CONFIG/SUB/").c_str()));
    EXPECT_FALSE(file_exists(dir.file("CONFIG/OTHER/DEFAULT.DEF").c_str()));
    std::vector<std::string> names;
    // The lambda captures nothing and reaches the vector through the context pointer; its 0 lets
    // the listing go on. Names arrive as they are on disk, not as the pattern spells them.
    list_files(dir.file("CONFIG/SUB/*.DEF").c_str(), [](const char* name, bool, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(name);
        return 0;
    }, &names);
    EXPECT_EQ(names, std::vector<std::string>{"default.def"});
}

TEST(FileHelpers, WildcardsMatchLikeDos) {
    // The pattern must cover the whole name, so BBS*.TAG refuses BBS.TAGX, and ? does not stretch
    // over the two letters of AB.DEF. As in DOS, *.* also takes a name without a dot.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},  {"*.*", "a.b", true},     {"BBS*.TAG", "bbs01.tag", true},
        {"BBS*.TAG", "BBS.TAGX", false}, {"?.DEF", "A.DEF", true}, {"?.DEF", "AB.DEF", false},
        {"*", "", true},          {"*.KEY", "DEFAULT.DEF", false}, {"A*B*C", "AxxBxxC", true},
    };
    for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FileHelpers, ListFilesPassesMatchesAndStopsEarly) {
    TempDir dir;
    for (const char* name : {"DEFAULT.DEF", "sbbs.def", "DEFAULT.KEY"}) dir.write(name, "");
    make_dir(dir.file("SUB.DEF").c_str());
    struct Seen {
        std::vector<std::string> names;
        int stop_after = 100;
    } seen;
    // The slash marks directories, which are listed too. A result of 1 stops the listing, which
    // the second run uses after its first name.
    auto collect = [](const char* name, bool is_dir, void* raw) {
        auto* s = static_cast<Seen*>(raw);
        s->names.push_back(std::string(name) + (is_dir ? "/" : ""));
        return static_cast<int>(s->names.size()) >= s->stop_after ? 1 : 0;
    };
    std::string pattern = dir.file("*.def");
    EXPECT_EQ(list_files(pattern.c_str(), collect, &seen), 3);
    // A directory is listed in no fixed order, so the names are sorted before comparing; by byte
    // value capitals come before small letters, which puts sbbs.def last.
    std::sort(seen.names.begin(), seen.names.end());
    EXPECT_EQ(seen.names, (std::vector<std::string>{"DEFAULT.DEF", "SUB.DEF/", "sbbs.def"}));

    Seen first;
    first.stop_after = 1;
    EXPECT_EQ(list_files(pattern.c_str(), collect, &first), 1);
}

} // namespace
