/*
 * Runs the block, find, replace, insert-file and save-block functions on small in-memory documents
 * and checks text, marks, cursor and returned status together. A typical case fills a fresh
 * Document, writes the marks straight into it, places the cursor, makes one call and compares the
 * outcome, with the marks set before the call because the block functions read them from the
 * document. Questions and beeps during a replace go to a scripted object through a context
 * pointer, and the file tests pass settings or a format flag the same way. Real files live in a
 * temporary directory, so the bytes written can be read back and compared.
 */
#include "core/blocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/message_file.h"
#include "support/doc_lines.h"
#include "support/temp_dir.h"
#include "term/colour.h"

namespace {

// One flag per byte value; the braces clear the whole set first, so just '0' to '9' count as
// colour codes. The replace tests pass it on so that a byte 3 followed by one of these digits is
// recognised as a colour code.
ByteFlags digits() {
    ByteFlags set{};
    for (unsigned char c = '0'; c <= '9'; ++c) set[c] = 1;
    return set;
}

// Both marks are zero-based and inclusive, so 2..4 is a block of three lines. An unset mark is -1,
// which is why a deleted block is checked as -1..-1.
void expect_block(const Document& doc, int start, int end) {
    EXPECT_EQ(doc.block_start, start);
    EXPECT_EQ(doc.block_end, end);
}

void expect_cursor(const Document& doc, int line, int column) {
    EXPECT_EQ(doc.cursor_line, line);
    EXPECT_EQ(doc.cursor_column, column);
}

// Builds the expected text from the original line numbers: numbered({0, 6, 7}) gives "L0", "L6",
// "L7". A list in a case therefore shows directly where each line of the numbered document ended
// up.
std::vector<std::string> numbered(std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back("L" + std::to_string(n));
    return out;
}

// --- Marks and block functions -----------------------------------------------

TEST(Blocks, Marks) {
    // The pair start, end holds the marks before the call, with -1 for an unset one. The line
    // under the cursor is the one that gets marked.
    struct Case {
        const char* what;
        int start, end;
        bool mark_start;
        int cursor;
        int want_start, want_end;
    };
    const Case cases[] = {
        {"end with no block", -1, -1, false, 5, 5, 5},
        {"start below a one-line block", 5, 5, true, 8, 8, 8},
        {"start with no block", -1, -1, true, 3, 3, 3},
        {"start above the end", -1, 7, true, 3, 3, 7},
        {"end below the start", 2, 2, false, 6, 2, 6},
        {"end above the start", 6, 8, false, 4, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        fill_numbered(doc, 12);
        // Written directly rather than through the marking functions, so that a half-set pair such
        // as -1..7 can be the starting point.
        doc.block_start = c.start;
        doc.block_end = c.end;
        doc.set_cursor(c.cursor, 0);
        if (c.mark_start) {
            mark_block_start(doc);
        } else {
            mark_block_end(doc);
        }
        expect_block(doc, c.want_start, c.want_end);
    }
}

TEST(Blocks, EveryBlockFunctionNeedsAValidBlock) {
    struct Marks {
        int start, end;
    };
    // The five pairs are no marks, a start alone, an end alone, an end above the start, and an end
    // past the document: with ten lines the last valid index is 9, so 12 is out of range.
    for (const Marks m : {Marks{-1, -1}, Marks{2, -1}, Marks{-1, 2}, Marks{4, 2}, Marks{2, 12}}) {
        SCOPED_TRACE(testing::Message() << m.start << ".." << m.end);
        Document doc;
        fill_numbered(doc, 10);
        doc.block_start = m.start;
        doc.block_end = m.end;
        doc.set_cursor(6, 0);
        EXPECT_FALSE(block_valid(doc));
        EXPECT_EQ(delete_block(doc), EditStatus::no_block);
        EXPECT_EQ(move_block(doc), EditStatus::no_block);
        EXPECT_EQ(copy_block(doc, 100), EditStatus::no_block);
        // The encoder is null and the directory does not exist, so the marks must be checked
        // before either is used; an attempt to write would report something other than no_block.
        EXPECT_EQ(save_block(doc, "/nonexistent/x", SaveBlockMode::replace, nullptr, nullptr), EditStatus::no_block);
        EXPECT_EQ(doc.line_count(), 10);
    }
    // The string is split after the hex escape because the digit that follows would otherwise be
    // read as part of it. Byte 3 and the digit together form the colour code.
    EXPECT_STREQ(edit_status_text(EditStatus::no_block), "\x03" "6No block marked.\x03" "0");
}

// The lines go in before the cursor line. Afterwards the marks cover the lines in their new place,
// not the original ones, and the cursor stands at the start of the first.
TEST(Blocks, CopyAndMove) {
    struct Case {
        const char* what;
        bool copy;
        int start, end, cursor;
        std::vector<std::string> want;
        int want_start, want_end;
    };
    const Case cases[] = {
        {"copy with the cursor just after the block", true, 2, 4, 5, numbered({0, 1, 2, 3, 4, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
         5, 7},
        {"copy above the block", true, 6, 7, 1, numbered({0, 6, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 1, 2},
        {"move down", false, 2, 4, 10, numbered({0, 1, 5, 6, 7, 8, 9, 2, 3, 4, 10, 11}), 7, 9},
        {"move up", false, 6, 7, 1, numbered({0, 6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 11}), 1, 2},
        {"move to the last line", false, 0, 1, 11, numbered({2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 11}), 9, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        fill_numbered(doc, 12);
        doc.block_start = c.start;
        doc.block_end = c.end;
        // Starting in column 1 makes the check for column 0 meaningful: the call has to reset the
        // column itself.
        doc.set_cursor(c.cursor, 1);
        EXPECT_EQ(c.copy ? copy_block(doc, 100) : move_block(doc), EditStatus::done);
        EXPECT_EQ(texts(doc), c.want);
        expect_block(doc, c.want_start, c.want_end);
        expect_cursor(doc, c.want_start, 0);
    }
}

TEST(Blocks, CursorInsideTheBlockAndMaxLines) {
    Document doc;
    fill_numbered(doc, 10);
    doc.block_start = 2;
    doc.block_end = 4;
    doc.set_cursor(3, 1);
    EXPECT_EQ(move_block(doc), EditStatus::cursor_in_block);
    EXPECT_EQ(copy_block(doc, 100), EditStatus::cursor_in_block);
    EXPECT_STREQ(edit_status_text(EditStatus::cursor_in_block), "\x03" "6Cursor must be outside the block.\x03" "0");

    doc.set_cursor(6, 1);
    // The copy needs 10 + 3 = 13 lines. A limit of 12 refuses it whole, leaving text and marks as
    // they were, and a limit of 13 is just enough.
    EXPECT_EQ(copy_block(doc, 12), EditStatus::no_lines);
    EXPECT_EQ(doc.line_count(), 10);
    expect_block(doc, 2, 4);
    EXPECT_EQ(copy_block(doc, 13), EditStatus::done);
    EXPECT_EQ(doc.line_count(), 13);
    // Moving never adds lines: it works at max lines.
    EXPECT_EQ(move_block(doc), EditStatus::cursor_in_block);
    doc.set_cursor(0, 0);
    EXPECT_EQ(move_block(doc), EditStatus::done);
    EXPECT_EQ(doc.line_count(), 13);
}

// A copy has two seams, one above and one below. If either kept a soft end, a later re-wrap would
// run the copied text together with its neighbour.
TEST(Blocks, CopiedLinesStandApartFromTheirNeighbours) {
    // The block is the first two lines of a three-line paragraph; the cursor
    // is on the second line of another paragraph.
    Document doc;
    fill(doc, {make_line("aa bb", 0), make_line("cc dd", 0), make_line("ee"), make_line("ff gg", 0),
               make_line("hh")});
    doc.block_start = 0;
    doc.block_end = 1;
    doc.set_cursor(4, 0);
    EXPECT_EQ(copy_block(doc, 100), EditStatus::done);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"aa bb", "cc dd", "ee", "ff gg", "aa bb", "cc dd", "hh"}));
    EXPECT_EQ(doc.line(3).hard_end, 1); // "ff gg" no longer runs on into the copy
    EXPECT_EQ(doc.line(4).hard_end, 0); // the copy keeps its own paragraph
    EXPECT_EQ(doc.line(5).hard_end, 1); // and ends before "hh"
    EXPECT_EQ(doc.line(1).hard_end, 0); // the original is untouched
}

TEST(Blocks, DeleteBlock) {
    struct Case {
        const char* what;
        int start, end, cursor;
        std::vector<std::string> want;
        int want_cursor;
    };
    // A cursor below the block moves up by the block's size: from 6 to 6 - 3 = 3. A cursor inside
    // goes to the line that takes the block's place, or to the new last line when nothing follows.
    // Deleting every line leaves one empty line, not a document of zero lines.
    const Case cases[] = {
        {"cursor inside", 2, 4, 3, numbered({0, 1, 5, 6, 7}), 2},
        {"cursor after", 2, 4, 6, numbered({0, 1, 5, 6, 7}), 3},
        {"cursor before", 2, 4, 1, numbered({0, 1, 5, 6, 7}), 1},
        {"block at the end, cursor inside", 6, 7, 7, numbered({0, 1, 2, 3, 4, 5}), 5},
        {"every line", 0, 7, 3, {""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        fill_numbered(doc, 8);
        doc.block_start = c.start;
        doc.block_end = c.end;
        doc.set_cursor(c.cursor, 1);
        EXPECT_EQ(delete_block(doc), EditStatus::done);
        EXPECT_EQ(texts(doc), c.want);
        // The marks must be cleared, since the old indexes would now point at other lines or past
        // the end.
        expect_block(doc, -1, -1);
        EXPECT_EQ(doc.cursor_line, c.want_cursor);
    }
}

TEST(Blocks, StatusText) {
    Document doc;
    fill_numbered(doc, 8);
    char text[200];
    block_status_text(doc, text, sizeof text);
    EXPECT_STREQ(text, "\x03" "5No block marked.\x03" "0");
    // A start without an end still counts as no block, so the text stays the same until both marks
    // are set.
    doc.block_start = 2;
    block_status_text(doc, text, sizeof text);
    EXPECT_STREQ(text, "\x03" "5No block marked.\x03" "0");
    doc.block_end = 4;
    block_status_text(doc, text, sizeof text);
    // Line numbers are shown from one: marks 2..4 read as 3 to 5, and the count is 4 - 2 + 1 = 3.
    // In "23" and "25" the 2 is the colour and the second digit the line number.
    EXPECT_STREQ(text, "\x03" "5Block: lines \x03" "23\x03" "5 to \x03" "25\x03" "5 (3 lines)\x03" "0");
}

// --- Find ----------------------------------------------------------------------

TEST(Find, ForwardFromAfterTheCursorWithCaseFoldedAndNoWrap) {
    // The wanted position is checked for failed searches too: not_found must leave the cursor
    // where it was.
    struct Case {
        const char* what;
        const char* text;
        int line, column;
        EditStatus want;
        int want_line, want_column;
    };
    // 0 "abc def abc"   1 "xy"   2 "the ABC end"   3 "Abc"
    const Case cases[] = {
        {"the match under the cursor is skipped", "abc", 0, 0, EditStatus::done, 0, 8},
        {"case folded", "ABC", 0, 8, EditStatus::done, 2, 4},
        {"short lines are skipped", "the", 0, 0, EditStatus::done, 2, 0},
        {"no wrap to the top", "def", 2, 0, EditStatus::not_found, 2, 0},
        {"a match at the last line's start", "abC", 2, 4, EditStatus::done, 3, 0},
        {"nothing after the last match", "abc", 3, 0, EditStatus::not_found, 3, 0},
        {"no match across lines", "xythe", 0, 0, EditStatus::not_found, 0, 0},
        {"from the end of a line", "xy", 0, 11, EditStatus::done, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        fill_texts(doc, {"abc def abc", "xy", "the ABC end", "Abc"});
        doc.set_cursor(c.line, c.column);
        // The search starts one column after the cursor and takes later lines from column 0. From
        // (0, 0) "abc" is therefore found at column 8, and from (2, 4) at (3, 0), while from the
        // last line's match at (3, 0) nothing is left.
        EXPECT_EQ(find_next(doc, c.text), c.want);
        expect_cursor(doc, c.want_line, c.want_column);
    }
    EXPECT_STREQ(edit_status_text(EditStatus::not_found), "\x03" "6Search string not found.\x03" "0");
}

TEST(Find, SearchStateKeeps79Characters) {
    SearchState state;
    EXPECT_TRUE(state.empty());
    // Text that is too long is cut to 79 characters rather than refused.
    state.set(std::string(100, 'q'));
    EXPECT_EQ(state.view(), std::string(79, 'q'));
    // A shorter string must replace the longer one completely, with no tail of q's behind it.
    state.set("abc");
    EXPECT_FALSE(state.empty());
    EXPECT_EQ(state.view(), "abc");
}

// --- Replace ---------------------------------------------------------------------

struct Script {
    explicit Script(std::vector<ReplaceChoice> given) : answers(std::move(given)) {}
    // Given out in order, one per question.
    std::vector<ReplaceChoice> answers;
    // Index of the next answer, and so also the number of answers used. It stops at the end of the
    // list, since questions after that get quit without moving it.
    size_t asked = 0;
    int beeps = 0;
    // Cursor position at each question, which shows that the cursor is placed on the match before
    // the hook is called.
    std::vector<std::pair<int, int>> places;
};

// The hooks hold the script's address and not a copy, so the script must outlive the call that
// uses them.
ReplaceHooks hooks_for(Script& script) {
    ReplaceHooks hooks;
    hooks.ask = [](Document& doc, void* context) {
        auto* s = static_cast<Script*>(context);
        s->places.emplace_back(doc.cursor_line, doc.cursor_column);
        // Running out of answers means quit. A short list thus ends the replace cleanly, and a
        // case lists just the answers it is about.
        return s->asked < s->answers.size() ? s->answers[s->asked++] : ReplaceChoice::quit;
    };
    hooks.beep = [](void* context) { ++static_cast<Script*>(context)->beeps; };
    hooks.context = &script;
    return hooks;
}

TEST(Replace, Answers) {
    using R = ReplaceChoice;
    struct Case {
        const char* what;
        std::vector<R> answers;
        int want_count;
        std::vector<std::string> want;
    };
    // Ignoring case, "a" occurs five times: at columns 0, 2 and 5 of the first line, and 0 and 6
    // of the second. After one no, all replaces the other four without asking again. Three yes
    // answers stop before the second line because the script then quits.
    const Case cases[] = {
        {"yes to three", {R::yes, R::yes, R::yes}, 3, {"x-x cxt", "a dog A"}},
        {"no then all", {R::no, R::all}, 4, {"a-x cxt", "x dog x"}},
        {"yes then quit", {R::yes, R::quit}, 1, {"x-A cat", "a dog A"}},
        {"no to three", {R::no, R::no, R::no}, 0, {"a-A cat", "a dog A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        fill_texts(doc, {"a-A cat", "a dog A"});
        doc.set_cursor(0, 0);
        Script script(c.answers);
        // The search folds case; the replacement goes in as typed.
        EXPECT_EQ(find_and_replace(doc, "a", "x", digits(), hooks_for(script)), c.want_count);
        EXPECT_EQ(texts(doc), c.want);
    }
}

TEST(Replace, FromTheCursorOnwardAndOverReplacedTextOnce) {
    Document doc;
    fill_texts(doc, {"abc abc", "abc"});
    doc.set_cursor(0, 0);
    // The second question comes at column 2, not 4: "abc" became "X", which pulled the rest of the
    // line two columns to the left. The quit at (1, 0) leaves the last match alone.
    Script script({ReplaceChoice::yes, ReplaceChoice::yes, ReplaceChoice::quit});
    // The match at the cursor counts here (FIND would skip it).
    EXPECT_EQ(find_and_replace(doc, "abc", "X", digits(), hooks_for(script)), 2);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"X X", "abc"}));
    EXPECT_EQ(script.places, (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {1, 0}}));

    // "a" to "aa" through a whole line with All: one pass over the line.
    fill_texts(doc, {"aaa", "bab"});
    doc.set_cursor(0, 0);
    Script all({ReplaceChoice::all});
    // The search goes on behind the inserted text. Three matches in "aaa" and one in "bab" make 4;
    // looking at the inserted "aa" again would find new matches without end.
    EXPECT_EQ(find_and_replace(doc, "a", "aa", digits(), hooks_for(all)), 4);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"aaaaaa", "baab"}));
    // After all, the hook is not called for later matches.
    EXPECT_EQ(all.asked, 1u);

    // Without an ask hook everything is replaced; an empty replacement deletes.
    fill_texts(doc, {"one, two, three"});
    // Column 3 is where the first ", " starts, so it is replaced along with the second.
    doc.set_cursor(0, 3);
    EXPECT_EQ(find_and_replace(doc, ", ", "", digits(), ReplaceHooks{}), 2);
    EXPECT_EQ(texts(doc), std::vector<std::string>{"onetwothree"});
}

TEST(Replace, ColourOfTheFirstMatchedCharacterAndRewrap) {
    Document doc;
    doc.line_width = 20;
    Line line = make_line("aaaa bbbb cccc dddd", 0);
    // Colours the four characters of "bbbb", columns 5 to 8, and leaves the rest in the normal
    // colour.
    for (int i = 5; i < 9; ++i) line.colour[static_cast<size_t>(i)] = '3';
    fill(doc, {line, make_line("eeee")});
    doc.set_cursor(0, 0);
    EXPECT_EQ(find_and_replace(doc, "bbbb", "bbbbbbbbbb", digits(), ReplaceHooks{}), 1);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"aaaa bbbbbbbbbb cccc", "dddd eeee"}));
    EXPECT_EQ(colours_of(doc.line(0)), "00000333333333300000");
    // The cursor ends just behind the inserted text, at 5 + 10 = 15, and is still right after the
    // re-wrap.
    expect_cursor(doc, 0, 15);
}

TEST(Replace, TooLongAndUnstorableAreRefused) {
    Document doc;
    doc.line_width = 160;
    // The first line is exactly full at 158 + 2 = 160, so one more character cannot go in, while
    // the second line has plenty of room.
    fill_texts(doc, {std::string(158, 'z') + "ab", "ab"});
    doc.set_cursor(0, 0);
    Script script({ReplaceChoice::all});
    // The first would pass 160 characters: beep, skip it, go on.
    EXPECT_EQ(find_and_replace(doc, "ab", "abc", digits(), hooks_for(script)), 1);
    EXPECT_EQ(script.beeps, 1);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{std::string(158, 'z') + "ab", "abc"}));

    // A replacement the message file can't carry is refused whole.
    fill_texts(doc, {"ab ab"});
    // The four strings hold a line feed, a Ctrl-Z, a complete colour code and a Ctrl-A. The result
    // -1 tells a refused replacement apart from 0, which means that nothing was replaced.
    for (const char* bad : {"x\ny", "\x1a", "\x03" "5", "a\x01"}) {
        EXPECT_EQ(find_and_replace(doc, "ab", bad, digits(), ReplaceHooks{}), -1) << bad;
    }
    EXPECT_EQ(texts(doc), std::vector<std::string>{"ab ab"});

    // Deleting the text between a byte 3 and a digit would make a colour code.
    fill_texts(doc, {"\x03" "x5 \x03" "x"});
    Script deleting({ReplaceChoice::all});
    // Removing the first x would put the byte 3 next to the 5, so that match is skipped with a
    // beep. The last x has nothing after it and goes, which makes the count 1.
    EXPECT_EQ(find_and_replace(doc, "x", "", digits(), hooks_for(deleting)), 1);
    EXPECT_EQ(deleting.beeps, 1);
    EXPECT_EQ(texts(doc), std::vector<std::string>{"\x03" "x5 \x03"});
}

TEST(Replace, StatusText) {
    struct Case {
        int count;
        const char* want;
    };
    // The digit after byte 3 is the colour and the next one the count, so "50" reads as colour 5
    // and zero replacements. Just the count 1 takes the singular.
    for (const Case c : {Case{0, "\x03" "50 replacements made.\x03" "0"}, Case{1, "\x03" "51 replacement made.\x03" "0"},
                         Case{2, "\x03" "52 replacements made.\x03" "0"}}) {
        char text[100];
        replace_status_text(c.count, text, sizeof text);
        EXPECT_STREQ(text, c.want);
    }
}

// --- Insert file ---------------------------------------------------------------

int load_message(const char* path, Document& doc, int index, void* context) {
    // The context comes back as an untyped pointer, so callers of insert_file must pass the
    // address of a Settings object with this loader.
    return message_file_load(path, doc, index, *static_cast<const Settings*>(context));
}

// The reset comes first so that the value set after it stands. With SOFTCR at 1 a Ctrl-A before a
// line end is read as a soft end, which the colour test needs.
Settings plain_settings() {
    Settings s;
    settings_reset(s);
    s.SOFTCR = 1;
    return s;
}

TEST(InsertFile, TruncatedAtMaxLines) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 50; ++i) text += "F" + std::to_string(i) + "\r\n";
    const std::string path = dir.write("FIFTY.TXT", text);
    Settings settings = plain_settings();

    Document doc;
    fill_numbered(doc, 95);
    doc.set_cursor(40, 1);
    EXPECT_EQ(insert_file(doc, path.c_str(), 100, load_message, &settings), EditStatus::file_truncated);
    EXPECT_EQ(doc.line_count(), 100);
    const auto lines = texts(doc);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 39, lines.begin() + 46),
              (std::vector<std::string>{"L39", "F0", "F1", "F2", "F3", "F4", "L40"}));
    // The cursor stays with the line it was on: L40 moved from 40 to 40 + 5 = 45.
    expect_cursor(doc, 45, 0);
    EXPECT_STREQ(edit_status_text(EditStatus::file_truncated),
                 "\x03" "6File truncated: not enough lines left.\x03" "0");

    // With room to spare the whole file goes in.
    fill_numbered(doc, 10);
    doc.set_cursor(9, 1);
    EXPECT_EQ(insert_file(doc, path.c_str(), 100, load_message, &settings), EditStatus::done);
    EXPECT_EQ(doc.line_count(), 60);
    EXPECT_EQ(texts(doc)[9], "F0");
    expect_cursor(doc, 59, 0);
    EXPECT_EQ(texts(doc)[59], "L9");
}

TEST(InsertFile, ColoursAndSoftEndsComeInAndMissingFilesAreReported) {
    TempDir dir;
    const std::string path = dir.write("COLOUR.TXT", "\x03" "4red\x03" "0 text\r\nsoft one\x01\r\nand two\r\n");
    Settings settings = plain_settings();
    Document doc;
    fill_texts(doc, {"before", "after"});
    doc.set_cursor(1, 0);
    EXPECT_EQ(insert_file(doc, path.c_str(), 100, load_message, &settings), EditStatus::done);
    // A paragraph is compared as its text, a bar and one colour per character, with soft lines
    // joined by the blank dropped at the wrap. The check thus does not depend on where lines
    // break.
    EXPECT_EQ(paragraphs(doc), (std::vector<std::string>{"before|000000", "red text|44400000",
                                                         "soft one and two|0000000000000000", "after|00000"}));
    expect_cursor(doc, 3, 0);

    EXPECT_EQ(insert_file(doc, dir.file("NONE.TXT").c_str(), 100, load_message, &settings),
              EditStatus::could_not_open);
    EXPECT_EQ(doc.line_count(), 4);
}

TEST(InsertFile, PatternAndPath) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("texts"));
    // The file has to exist: a name found in the base directory is joined to it, while another
    // name is handed back as typed.
    dir.write("texts/ONE.TXT", "one\r\n");
    char pattern[512];
    char base[512];
    struct Case {
        std::string insdir, want_pattern, want_base;
    };
    // The base runs up to and including the last slash, backslash or drive colon, so that a file
    // name can be added to it directly. A plain directory gets "*.*" as its pattern, with a
    // separator put in if it had none.
    const Case cases[] = {
        {"", "*.*", ""},
        {dir.file("texts"), dir.file("texts/*.*"), dir.file("texts/")},
        {dir.file("texts/"), dir.file("texts/*.*"), dir.file("texts/")},
        {"C:\\FILES\\*.TXT", "C:\\FILES\\*.TXT", "C:\\FILES\\"},
        {"D:*.MSG", "D:*.MSG", "D:"},
        {"/x/y*.txt", "/x/y*.txt", "/x/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insdir);
        insert_file_pattern(c.insdir.c_str(), pattern, sizeof pattern, base, sizeof base);
        EXPECT_EQ(std::string(pattern), c.want_pattern);
        EXPECT_EQ(std::string(base), c.want_base);
    }

    const std::string texts_dir = dir.file("texts/");
    EXPECT_EQ(insert_file_path(texts_dir.c_str(), "ONE.TXT"), texts_dir + "ONE.TXT");
    // Not in the base directory: the name as typed.
    EXPECT_EQ(insert_file_path(texts_dir.c_str(), "elsewhere/TWO.TXT"), "elsewhere/TWO.TXT");
}

// --- Save block ----------------------------------------------------------------

int encode_line(const Line& line, char* buffer, int size, void* context) {
    // The context must point to a bool: true picks the Ctrl-A form of the colour codes, false the
    // form with byte 3.
    return encode_colour_line(line, buffer, size, *static_cast<const bool*>(context));
}

TEST(SaveBlock, WritesTheMarkedLinesWithColoursAndNoSoftMarks) {
    TempDir dir;
    Document doc;
    Line red = make_line("red text", 0);
    for (int i = 0; i < 3; ++i) red.colour[static_cast<size_t>(i)] = '4';
    fill(doc, {make_line("skip"), red, make_line("soft", 0, 0), make_line("end"), make_line("after")});
    doc.block_start = 1;
    doc.block_end = 3;
    bool ctrl_a = false;
    const std::string path = dir.file("BLOCK.TXT");
    EXPECT_EQ(save_block(doc, path.c_str(), SaveBlockMode::replace, encode_line, &ctrl_a), EditStatus::block_saved);
    // Soft ends are written as plain line ends with no mark, and the lines on both sides of the
    // block stay out of the file.
    EXPECT_EQ(TempDir::read_file(path), "\x03" "4red\x03" "0 text\r\nsoft\r\nend\r\n");
    EXPECT_STREQ(edit_status_text(EditStatus::block_saved), "\x03" "5Block saved.\x03" "0");

    // The flag is read through the pointer during the save, so changing it here switches the form
    // for the next call. Replace mode must leave nothing of the first save behind.
    ctrl_a = true;
    EXPECT_EQ(save_block(doc, path.c_str(), SaveBlockMode::replace, encode_line, &ctrl_a), EditStatus::block_saved);
    EXPECT_EQ(TempDir::read_file(path), "\x01N\x01H\x01W\x01" "4red\x01N text\r\nsoft\r\nend\r\n");
}

TEST(SaveBlock, AppendReplaceAndFailure) {
    TempDir dir;
    Document doc;
    fill_texts(doc, {"one", "two"});
    doc.block_start = 0;
    doc.block_end = 1;
    bool ctrl_a = false;

    // Append goes after the last byte, even without a line end there.
    const std::string path = dir.write("NOTES.TXT", "old");
    EXPECT_EQ(save_block(doc, path.c_str(), SaveBlockMode::append, encode_line, &ctrl_a), EditStatus::block_saved);
    EXPECT_EQ(TempDir::read_file(path), "oldone\r\ntwo\r\n");

    // The existing file is found in another letter case and written in place.
    const std::string other_case = dir.file("notes.txt");
    // Without the search for a name in another letter case, a file system that tells cases apart
    // would get a second file here, and the list of names would show both.
    EXPECT_EQ(save_block(doc, other_case.c_str(), SaveBlockMode::append, encode_line, &ctrl_a),
              EditStatus::block_saved);
    EXPECT_EQ(TempDir::read_file(path), "oldone\r\ntwo\r\none\r\ntwo\r\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"NOTES.TXT"});

    EXPECT_EQ(save_block(doc, path.c_str(), SaveBlockMode::replace, encode_line, &ctrl_a), EditStatus::block_saved);
    EXPECT_EQ(TempDir::read_file(path), "one\r\ntwo\r\n");

    // Append to a file that does not exist yet makes it.
    const std::string fresh = dir.file("FRESH.TXT");
    EXPECT_EQ(save_block(doc, fresh.c_str(), SaveBlockMode::append, encode_line, &ctrl_a), EditStatus::block_saved);
    EXPECT_EQ(TempDir::read_file(fresh), "one\r\ntwo\r\n");

    // A directory that does not exist is not created, and an empty name fails with the same
    // status.
    EXPECT_EQ(save_block(doc, dir.file("no/such/dir/X.TXT").c_str(), SaveBlockMode::replace, encode_line, &ctrl_a),
              EditStatus::write_failed);
    EXPECT_EQ(save_block(doc, "", SaveBlockMode::replace, encode_line, &ctrl_a), EditStatus::write_failed);
    EXPECT_STREQ(edit_status_text(EditStatus::write_failed), "\x03" "6Could not write file.\x03" "0");
    // Nothing but the two files was left behind.
    int files = 0;
    // Counts what is really on disk after the two failed saves: a leftover working file would
    // raise the count above NOTES.TXT and FRESH.TXT.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

} // namespace
