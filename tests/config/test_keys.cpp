// Key binding files: notation, grammar, problem reports, the built-in
// bindings, and function names.
#include <gtest/gtest.h>

#include <string>

#include "config/functions.h"
#include "config/keys.h"
#include "support/capture_stdout.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

// Built from numbers so that 0 bytes and values above 127 can be part of the string; a plain
// literal would end at its first 0.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string notation(const std::string& text) {
    unsigned char out[kMaxKeySequence];
    // The string is made from the returned length, not from a terminator, because a sequence such
    // as "#0#72" begins with a 0 byte.
    int n = key_notation(text, out);
    return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

TEST(KeyNotation, Forms) {
    // A caret takes just the one character after it, in either case, so "^Kb" is byte 11 and a
    // plain b. A "#" takes all the digits that follow, modulo 256: 300 - 256 = 44. Either sign
    // with nothing usable after it stands for itself, blanks are kept as bytes, and the result
    // stops at 16 bytes.
    struct Case {
        const char* text;
        std::string want;
    } cases[] = {
        {"^A", bytes({1})},
        {"^a", bytes({1})},
        {"^[", bytes({27})},
        {"^]", bytes({29})},
        {"^?", bytes({127})},
        {"^", "^"},
        {"^[[A", bytes({27, '[', 'A'})},
        {"^K^b", bytes({11, 2})},
        {"^Kb", bytes({11, 'b'})},
        {"#27", bytes({27})},
        {"#0#72", bytes({0, 72})},
        {"#300", bytes({44})},
        {"#99999999999999999999", bytes({255})},  // 10^20 - 1, and 10^20 is a multiple of 256
        {"#", "#"},
        {"#x", "#x"},
        {" ^U", bytes({' ', 21})},
        {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
    };
    for (const Case& c : cases) EXPECT_EQ(notation(c.text), c.want) << c.text;
}

// Lookup ignores case and surrounding white space and accepts several alternative spellings for a
// function. NONE is not found, although it is the name of FN_NONE, so a key file cannot bind a key
// to it.
TEST(FunctionNames, LookupAndSpellings) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"CURSOR UP", FN_CURSOR_UP},
        {"cursor up", FN_CURSOR_UP},
        {" \tCursor Up \r\n", FN_CURSOR_UP},
        {"SAVE AS", FN_SAVE_AS},
        {"*mouse", FN_MOUSE},
        {"Insert Blank Line", FN_INSERT_BLANK_LINE_BEFORE},
        {"Detete Character", FN_DELETE_CHARACTER},
        {"Cursor Top of Doc", FN_CURSOR_TOP_OF_DOCUMENT},
        {"CURSOR BOTTOM OF DOC", FN_CURSOR_BOTTOM_OF_DOCUMENT},
        {"NONE", -1},
        {"*INSERT CHAR*", -1},
        {"*INSERT MCI*", -1},
        {"Curser Up", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(function_code_by_name(c.name), c.code) << c.name;
    EXPECT_EQ(function_code_by_name(nullptr), -1);
    // The round trip fails if a bindable function has no name of its own: with a shared name, the
    // lookup could return only one of the two codes.
    for (int code = kFirstBindableFunction; code <= kLastBindableFunction; ++code) {
        EXPECT_EQ(function_code_by_name(function_name(code)), code);
    }
    EXPECT_STREQ(function_name(FN_NONE), "NONE");
    // A code without a name gives an empty string, not a null pointer.
    EXPECT_STREQ(function_name(63), "");
}

class KeyFileTest : public ::testing::Test {
protected:
    // Clears the table first, so that in the loops below no case depends on the one before it.
    // Returns the number of problems found.
    int parse(const std::string& text, bool report = false) {
        keys_clear(table);
        return keys_parse(text, table, report);
    }
    // Gives the function bound to exactly this sequence, or -1.
    int bound(std::initializer_list<int> sequence) { return keys_function_for(table, bytes(sequence)); }
    KeyBindings table;
    TempDir dir;
};

TEST_F(KeyFileTest, BindingGrammar) {
    // A heading chooses the function for the lines below it, until an empty line or the next
    // heading. After an unknown or disabled heading those lines are dropped. CR is removed before
    // anything is interpreted, so ":He\rlp:" is the Help heading. The row with a 0 byte needs the
    // s suffix, or the text would already end there before the parser saw it.
    struct Case {
        const char* what;
        std::string file;
        std::string sequence;
        int function;  // -1: unbound
    } cases[] = {
        {"later heading wins", ":Cursor Up:\n^U\n:Cursor Down:\n^U\n", bytes({21}), FN_CURSOR_DOWN},
        {"case of heading", ":cursor up:\n^U\n", bytes({21}), FN_CURSOR_UP},
        {"old spelling", ":Cursor Top of Doc:\n#0#119\n", bytes({0, 119}), FN_CURSOR_TOP_OF_DOCUMENT},
        {"disabled heading", "#:Help:\n^O\n", bytes({15}), -1},
        {"binding after empty line", ":Help:\n\n^O\n", bytes({15}), -1},
        {"unknown heading drops bindings", ":Curser Up:\n^U\n", bytes({21}), -1},
        {"next heading ends ignoring", ":Nope:\n^U\n:Help:\n^O\n", bytes({15}), FN_HELP},
        {"blank after colon is no heading", ":Help: \n^O\n", bytes({15}), -1},
        {"lone caret", ":Help:\n^\n", "^", FN_HELP},
        {"lone hash", ":Help:\n#\n", "#", FN_HELP},
        {"number modulo 256", ":Help:\n#300\n", bytes({44}), FN_HELP},
        {"leading blank is a byte", ":Help:\n ^U\n", bytes({' ', 21}), FN_HELP},
        {"CR dropped anywhere", ":He\rlp:\r\n^\rO\r\n", bytes({15}), FN_HELP},
        {"long line cut to 16", ":Help:\nABCDEFGHIJKLMNOPQRST\n", "ABCDEFGHIJKLMNOP", FN_HELP},
        {"0 byte ends the text", ":Help:\n^O\n\0:Tab:\n^O\n"s, bytes({15}), FN_HELP},
        {"last line without LF", ":Tab:\n^I", bytes({9}), FN_TAB},
        {"prefix kept apart", ":Normal Exit:\n^[\n:Cursor Up:\n^[[A\n", bytes({27}), FN_NORMAL_EXIT},
    };
    for (const Case& c : cases) {
        // The problem count is ignored here, because the rows with unknown headings do not return
        // 0.
        parse(c.file);
        EXPECT_EQ(keys_function_for(table, c.sequence), c.function) << c.what;
    }
}

// ^O is bound to Help and then again to Tab. The second binding changes the function of entry 0 in
// place instead of adding a fourth entry, so the order stays ^O, ^A, ^I.
TEST_F(KeyFileTest, EntriesKeepFirstAppearanceOrderAndNoDuplicates) {
    parse(":Help:\n^O\n^A\n:Tab:\n^I\n^O\n");
    ASSERT_EQ(table.count(), 3);
    EXPECT_EQ(table.bindings[0].bytes(), bytes({15}));
    EXPECT_EQ(table.bindings[0].function, FN_TAB);
    EXPECT_EQ(table.bindings[1].bytes(), bytes({1}));
    EXPECT_EQ(table.bindings[2].bytes(), bytes({9}));
}

TEST_F(KeyFileTest, HeaderLines) {
    // A value runs from the first "[" to the last "]", or to the end of the line if there is none.
    // Names match by their beginning, which is why DESCRIPTIONS sets the description. ESCAPED_KEYS
    // gives one byte per item, so "^Kx" yields 11; spaces around an item are dropped and blank
    // items skipped, but a tab counts as a key, and the list ends at 16. MINSL reads the leading
    // number and ignores the rest.
    struct Case {
        const char* file;
        const char* description;
        std::string escaped;
        bool local_only;
        int32_t minimum_level;
    } cases[] = {
        {"DESCRIPTION: [My [own] keys]\n", "My [own] keys", "", false, 0},
        {"description [open to the end\n", "open to the end", "", false, 0},
        {"ESCAPED_KEYS: [#27,#0]\n", "", bytes({27, 0}), false, 0},
        {"ESCAPED_KEYS: []\n", "", "", false, 0},
        {"ESCAPED_KEYS: [ ^[ , , ^Kx,#155]\n", "", bytes({27, 11, 155}), false, 0},
        {"ESCAPED_KEYS: [\t, #27 ]\n", "", bytes({9, 27}), false, 0},
        {"ESCAPED_KEYS: [1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,g,h,i]\n", "", "123456789abcdefg", false, 0},
        {"LOCALONLY: [Yes]\nMINSL: [ 20 and more]\n", "", "", true, 20},
        {"LOCALONLY: [t]\n", "", "", true, 0},
        {"LOCALONLY: [No]\nMINSL: [-5]\n", "", "", false, -5},
        {"LOCALONLY: [0]\n", "", "", false, 0},
        {"MINSL 10\n", "", "", false, 0},  // no "[": not a header line
        {"OTHER: [x]\nDESCRIPTIONS: [taken]\n", "taken", "", false, 0},
        {":Help:\n^O\nMINSL: [9]\n", "", "", false, 0},  // a binding there, not a header
        {":Help:\n^O\n\nMINSL: [9]\n", "", "", false, 9},
    };
    for (const Case& c : cases) {
        // None of these lines counts as a problem, not even the unknown name OTHER.
        EXPECT_EQ(parse(c.file), 0) << c.file;
        EXPECT_STREQ(table.description, c.description) << c.file;
        // Compared by count, since an escaped key may be the 0 byte.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(table.escaped_keys.data()),
                              static_cast<size_t>(table.escaped_count)),
                  c.escaped)
            << c.file;
        EXPECT_EQ(table.local_only, c.local_only) << c.file;
        EXPECT_EQ(table.minimum_level, c.minimum_level) << c.file;
    }
}

TEST_F(KeyFileTest, DescriptionIsCutAt127) {
    // An overlong description is shortened rather than refused, and it is still a terminated
    // string after the cut.
    parse("DESCRIPTION: [" + std::string(200, 'd') + "]\n");
    EXPECT_EQ(std::string(table.description), std::string(127, 'd'));
}

TEST_F(KeyFileTest, ProblemsAreCountedAndReportedWithLineNumbers) {
    std::string file = ":Curser Up:\n^U\n\n#:Bad Name:\n:Help:\n^O\n:  Nothing %s here :\n";
    // The report's bytes as they leave, CR LF and all.
    CaptureStdout reported;
    EXPECT_EQ(parse(file, true), 2);
    EXPECT_EQ(reported.text(),
              "  line 1: unknown function \"Curser Up\"\r\n"
              "  line 7: unknown function \"  Nothing %s here \"\r\n");
    EXPECT_EQ(bound({21}), -1);
    EXPECT_EQ(bound({15}), FN_HELP);

    // Reporting changes only the output: the same two problems are counted in silence.
    CaptureStdout quiet;
    EXPECT_EQ(parse(file, false), 2);
    EXPECT_EQ(quiet.text(), "");
}

TEST_F(KeyFileTest, EmptyTexts) {
    // The second text begins with a 0 byte, so the heading after it is not read. Having no
    // bindings is not a problem in itself.
    for (std::string text : {std::string(), "\0:Help:\n^O\n"s, std::string("\n\n\n")}) {
        EXPECT_EQ(parse(text), 0);
        EXPECT_EQ(table.count(), 0);
    }
}

TEST_F(KeyFileTest, ReadFromFile) {
    std::string path = dir.write("MINE.KEY",
                                 "DESCRIPTION: [Mine]\r\nLOCALONLY: [Y]\r\nMINSL: [50]\r\n\r\n:Help:\r\n^O\r\n:Nope:\r\n");
    // The 1 is the unknown heading at the end of the file; the settings and bindings before it are
    // kept.
    EXPECT_EQ(keys_read(path.c_str(), table, false), 1);
    EXPECT_STREQ(table.description, "Mine");
    EXPECT_TRUE(table.local_only);
    EXPECT_EQ(table.minimum_level, 50);
    EXPECT_EQ(bound({15}), FN_HELP);

    // A file that cannot be read gives -1, apart from the 0 of a file without problems. It also
    // empties the table, so the checks below must not find the values just loaded from MINE.KEY.
    EXPECT_EQ(keys_read(dir.file("NONE.KEY").c_str(), table, true), -1);
    EXPECT_EQ(table.count(), 0);
    EXPECT_STREQ(table.description, "");
    EXPECT_FALSE(table.local_only);
    EXPECT_EQ(table.minimum_level, 0);
}

TEST_F(KeyFileTest, ManyBindingsGrowTheTable) {
    std::string file = ":Help:\n";
    // Writes i as two bytes after a leading 1, which keeps all 300 sequences different. Many of
    // them contain 0 bytes.
    for (int i = 0; i < 300; ++i) file += "#1#" + std::to_string(i / 256) + "#" + std::to_string(i % 256) + "\n";
    parse(file);
    EXPECT_EQ(table.count(), 300);
    // The last sequence written: 1 * 256 + 43 = 299.
    EXPECT_EQ(bound({1, 1, 43}), FN_HELP);
}

TEST_F(KeyFileTest, BuiltinBindings) {
    keys_builtin(table);
    // Adding or removing a built-in binding changes this count, and a sequence listed twice adds
    // only one entry.
    EXPECT_EQ(table.count(), 106);
    EXPECT_STREQ(table.description, "The default key bindings for Scrivlet");
    ASSERT_EQ(table.escaped_count, 1);
    EXPECT_EQ(table.escaped_keys[0], 27);
    EXPECT_FALSE(table.local_only);
    EXPECT_EQ(table.minimum_level, 0);

    // Byte 27 is bound alone and also begins longer sequences such as 27 S, and each must keep its
    // own function. Some functions have several sequences: 11 b and 11 2 both mark the block
    // start.
    struct Case {
        std::string sequence;
        int function;
    } cases[] = {
        {bytes({27, '[', 'A'}), FN_CURSOR_UP},
        {bytes({0, 72}), FN_CURSOR_UP},
        {bytes({10}), FN_CURSOR_DOWN},
        {bytes({26}), FN_CURSOR_RIGHT},
        {bytes({127}), FN_DELETE_CHARACTER},
        {bytes({27}), FN_NORMAL_EXIT},
        {bytes({27, 'S'}), FN_EXIT_AND_SAVE},
        {bytes({0, 30}), FN_ABORT_DOCUMENT},
        {bytes({11, 'b'}), FN_MARK_BLOCK_START},
        {bytes({11, 2}), FN_MARK_BLOCK_START},
        {bytes({11, 'V'}), FN_MOVE_BLOCK},
        {bytes({17, 12}), FN_REPEAT_LAST_SEARCH},
        {bytes({29}), FN_TOGGLE_TOP_OF_SCREEN},
        {bytes({14}), FN_NON_DESTRUCTIVE_BACKSPACE},
        {bytes({4}), FN_VANTOR_MACRO_1},
        {bytes({6}), FN_VANTOR_MACRO_2},
        {bytes({1}), FN_VANTOR_MACRO_3},
        {bytes({0, 17}), -1},  // under a disabled heading
    };
    for (const Case& c : cases) EXPECT_EQ(keys_function_for(table, c.sequence), c.function);
    // The first and last entries pin the order of the table as well as its content.
    EXPECT_EQ(table.bindings.front().bytes(), bytes({27, '[', 'A'}));
    EXPECT_EQ(table.bindings.back().bytes(), bytes({1}));
    // Each entry must hold a bindable function, so neither FN_NONE nor the -1 of a failed name
    // lookup may end up in the table.
    for (const KeyBinding& b : table.bindings) {
        EXPECT_GE(b.function, kFirstBindableFunction);
        EXPECT_LE(b.function, kLastBindableFunction);
    }
}

}  // namespace
