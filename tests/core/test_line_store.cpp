/*
 * Checks the editor's Document, a list of lines that wraps its paragraphs, through its public
 * calls and fields. A test typically builds lines with make_line, puts them in with load, sets
 * marks or the cursor, makes an edit and compares the texts, end flags, cursor and marks. Lines
 * inside a paragraph end softly (hard_end 0) and its last line ends hard; split_in_word tells a
 * cut inside a word from one at a dropped blank. Loading comes before marks and cursor are set,
 * because inserting and deleting lines moves the marks. Near the end the helpers for a single Line
 * are called directly.
 */
#include "core/line_store.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Builds a line by writing text and colour side by side, one colour for the whole text. The
// defaults give a paragraph of its own: a hard end and no cut inside a word. The text must fit the
// line's arrays, as the length is not checked here.
Line make_line(std::string_view text, int hard_end = 1, int split = 0, char colour = '0') {
    Line line = new_line();
    for (size_t i = 0; i < text.size(); ++i) {
        line.text[i] = text[i];
        line.colour[i] = colour;
    }
    line.length = static_cast<int16_t>(text.size());
    line.hard_end = static_cast<uint8_t>(hard_end);
    line.split_in_word = static_cast<uint8_t>(split);
    return line;
}

// Takes exactly length characters and does not look for a terminator, so the stored length must be
// within the line.
std::string text_of(const Line& line) { return std::string(line.text.data(), static_cast<size_t>(line.length)); }
std::string colours_of(const Line& line) { return std::string(line.colour.data(), static_cast<size_t>(line.length)); }

// Copies the texts out, so a test can compare the whole document at once and a wrong line count
// shows up as a difference too.
std::vector<std::string> texts(const Document& doc) {
    std::vector<std::string> out;
    for (int i = 0; i < doc.line_count(); ++i) out.push_back(text_of(doc.line(i)));
    return out;
}

// Replaces the document's single empty line with the given lines.
void load(Document& doc, const std::vector<Line>& lines) {
    // The new lines go in before the empty one is deleted. The other way round would not work:
    // deleting the only line puts a fresh empty line in its place, which would then stay at the
    // top. An empty list leaves one empty line for the same reason.
    for (const Line& line : lines) doc.insert_line(doc.line_count(), line);
    doc.delete_line(0);
}

// Feeds the characters one by one, so the document may wrap in the middle of the text, with the
// cursor moving along as it does for a typist.
void type(Document& doc, std::string_view text) {
    for (char c : text) doc.type_character(c);
}

// Counts the beeps of a document. The lambda captures nothing, so it can serve as a plain function
// pointer, and the counter itself travels as the void pointer. The counter must therefore stay at
// its address for as long as the document may beep.
struct BeepCounter {
    int beeps = 0;
    void attach(Document& doc) {
        doc.set_beep([](void* self) { ++static_cast<BeepCounter*>(self)->beeps; }, this);
    }
};

TEST(LineStore, NewDocumentAndDeletingOnlyLineLeaveOneEmptyHardLine) {
    Document doc;
    ASSERT_EQ(doc.line_count(), 1);
    EXPECT_EQ(doc.line(0).length, 0);
    EXPECT_EQ(doc.line(0).hard_end, 1);

    // The line goes in with a soft end, so the hard end expected below must have been set by the
    // deletion and can't be left over from this line.
    load(doc, {make_line("only", 0)});
    doc.delete_line(0);
    ASSERT_EQ(doc.line_count(), 1);
    EXPECT_EQ(doc.line(0).length, 0);
    EXPECT_EQ(doc.line(0).hard_end, 1);
}

// Deleting and reflowing ignore a bad index, while inserting and moving the cursor pull it to the
// nearest valid place.
TEST(LineStore, OutOfRangeIndicesAreIgnoredOrClamped) {
    Document doc;
    load(doc, {make_line("a"), make_line("b")});
    // With two lines, 2 is already one past the end. Were these indices clamped instead of
    // ignored, "a" or "b" would be gone.
    doc.delete_line(-1);
    doc.delete_line(2);
    doc.reflow(-1);
    doc.reflow(2);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"a", "b"}));

    // An insertion may go one past the last line, so 99 becomes 3 here, the count after "first"
    // has gone in, and appends.
    doc.insert_line(-7, make_line("first"));
    doc.insert_line(99, make_line("last"));
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"first", "a", "b", "last"}));

    doc.set_cursor(50, 50);
    EXPECT_EQ(doc.cursor_line, 3);
    EXPECT_EQ(doc.cursor_column, 4);
    doc.set_cursor(-3, -3);
    EXPECT_EQ(doc.cursor_line, 0);
    EXPECT_EQ(doc.cursor_column, 0);
}

// A line index outside the document is a bug in the caller: debug and
// sanitizer builds stop at it, a release build clamps it into the document.
TEST(LineStoreDeathTest, LineIndexOutsideTheDocument) {
    Document doc;
    load(doc, {make_line("first"), make_line("last")});
#ifdef NDEBUG
    EXPECT_EQ(text_of(doc.line(-5)), "first");
    EXPECT_EQ(text_of(doc.line(42)), "last");
#else
    // Each statement runs in a child process that dies in place of the test, so the second check
    // still finds the document intact. The message is matched as a regular expression against what
    // the child wrote to stderr.
    EXPECT_DEATH(doc.line(-5), "line index -5 outside the document of 2 lines");
    EXPECT_DEATH(doc.line(42), "line index 42 outside the document of 2 lines");
#endif
}

// Both marks are line indices and belong to the block. An insertion moves each mark that is at or
// below its index, so a line put in at the block start pushes the block down and one put in inside
// it makes the block longer. A deletion above a mark moves that mark up by one.
TEST(LineStore, BlockMarksFollowInsertAndDelete) {
    // A mark of -1 means that it is not set. The flag insert picks the call made at index, and the
    // want fields hold the marks after it.
    struct Case {
        const char* what;
        bool insert;
        int index, start, end;
        int want_start, want_end;
    };
    const Case cases[] = {
        {"insert above the block", true, 1, 2, 4, 3, 5},
        {"insert at the block start", true, 2, 2, 4, 3, 5},
        {"insert inside the block", true, 3, 2, 4, 2, 5},
        {"insert below the block", true, 5, 2, 4, 2, 4},
        {"delete above the block", false, 0, 2, 4, 1, 3},
        {"delete inside the block", false, 3, 2, 4, 2, 3},
        {"delete below the block", false, 5, 2, 4, 2, 4},
        {"delete the line of a lone start mark", false, 3, 3, -1, -1, -1},
        {"delete the only line of a block at the top", false, 0, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        load(doc, {make_line("0"), make_line("1"), make_line("2"), make_line("3"), make_line("4"), make_line("5")});
        // Marks are set only now, since load inserts and deletes lines itself and would have
        // shifted them.
        doc.block_start = c.start;
        doc.block_end = c.end;
        if (c.insert) {
            doc.insert_line(c.index, make_line("new"));
        } else {
            doc.delete_line(c.index);
        }
        EXPECT_EQ(doc.block_start, c.want_start);
        EXPECT_EQ(doc.block_end, c.want_end);
    }
}

// A block must vanish with its last line, from whichever side it is eaten away, and must not end
// up marking the line that moves into its place.
TEST(LineStore, DeletingEveryLineOfTheBlockUnmarksIt) {
    struct Case {
        int start, end, delete_at;
    };
    // From the top of the block, from its bottom, and a block at line 0.
    for (const Case c : {Case{2, 4, 2}, Case{2, 4, 4}, Case{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " deleting at " << c.delete_at);
        Document doc;
        load(doc, {make_line("0"), make_line("1"), make_line("2"), make_line("3"), make_line("4"), make_line("5")});
        doc.block_start = c.start;
        doc.block_end = c.end;
        // n only counts the block's lines, while at is where the deletion happens. Starting at the
        // top of 2..4 it stays at 2 and the lines below move up into it; starting at the bottom it
        // goes 4, 3, 2.
        for (int n = c.start, at = c.delete_at; n <= c.end; ++n) {
            doc.delete_line(at);
            if (at > c.start) --at;
        }
        EXPECT_EQ(doc.block_start, -1);
        EXPECT_EQ(doc.block_end, -1);
    }
}

// A cut at a blank drops the blank, so "hello world" at width 10 becomes "hello" and "world".
// Columns 0 to 5 stay on the upper line and column 6 becomes column 0 below. A cut inside a word
// drops nothing, so there the column of the cut itself, 10, already belongs to the lower line and
// column 12 becomes column 2.
TEST(LineStore, ReflowPlacesTheCursorAtCuts) {
    struct Case {
        const char* what;
        const char* text;
        int column;
        int want_line, want_column;
    };
    const Case cases[] = {
        {"before the blank", "hello world", 4, 0, 4},
        {"on the dropped blank", "hello world", 5, 0, 5},
        {"just after the blank", "hello world", 6, 1, 0},
        {"at the end", "hello world", 11, 1, 5},
        {"on a blank just past the width", "helloworld x", 10, 0, 10},
        {"inside the cut word", "abcdefghijkl", 9, 0, 9},
        {"at the cut inside a word", "abcdefghijkl", 10, 1, 0},
        {"at the end of the cut word", "abcdefghijkl", 12, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.line_width = 10;
        load(doc, {make_line(c.text)});
        // Inserting a line does not wrap it, so the cursor can still be put beyond the width here.
        // Only the reflow that follows makes the cut.
        doc.set_cursor(0, c.column);
        doc.reflow(0);
        EXPECT_EQ(doc.line_count(), 2);
        EXPECT_EQ(doc.line(0).hard_end, 0);
        EXPECT_EQ(doc.line(1).hard_end, 1);
        EXPECT_EQ(doc.cursor_line, c.want_line);
        EXPECT_EQ(doc.cursor_column, c.want_column);
    }
}

TEST(LineStore, ReflowStartsOnlyOneLineEarlier) {
    struct Case {
        int from;
        std::vector<std::string> want;
    };
    // Six soft lines of "aa" closed by a hard one: at width 10 the tail that
    // is glued again fits in far fewer lines, and nothing above it moves.
    const Case cases[] = {
        {1, {"aa aa aa", "aa aa aa"}},
        {4, {"aa", "aa", "aa", "aa aa aa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Document doc;
        doc.line_width = 10;
        load(doc, {make_line("aa", 0), make_line("aa", 0), make_line("aa", 0), make_line("aa", 0),
                   make_line("aa", 0), make_line("aa", 1)});
        doc.reflow(c.from);
        EXPECT_EQ(texts(doc), c.want);
        // The glued paragraph must take over the hard end of its last piece, or it would run on
        // into whatever follows.
        EXPECT_EQ(doc.line(doc.line_count() - 1).hard_end, 1);
    }
}

// The mark split_in_word is what keeps a rejoin from putting a blank where there was none.
TEST(LineStore, WordCutAtWidthRejoinsWithoutBlank) {
    Document doc;
    doc.line_width = 10;
    type(doc, "abcdefghij");
    // Ten characters fill the width exactly and still fit; the eleventh brings the cut.
    ASSERT_EQ(doc.line_count(), 1);
    type(doc, "k");
    ASSERT_EQ(texts(doc), (std::vector<std::string>{"abcdefghij", "k"}));
    EXPECT_EQ(doc.line(0).hard_end, 0);
    EXPECT_EQ(doc.line(0).split_in_word, 1);
    EXPECT_EQ(doc.line(1).hard_end, 1);
    EXPECT_EQ(doc.cursor_line, 1);
    EXPECT_EQ(doc.cursor_column, 1);

    doc.line_width = 20;
    doc.set_cursor(0, 10);
    // Deleting right at the end of a line that was cut inside a word takes only the break. No
    // character is lost, so the eleven typed letters come back as one line.
    doc.delete_right();
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"abcdefghijk"}));
    EXPECT_EQ(doc.line(0).hard_end, 1);
    EXPECT_EQ(doc.cursor_column, 10);
}

// The blank dropped at a cut is not kept anywhere, and its colour goes with it, so a rejoin has to
// make up both.
TEST(LineStore, RejoinedBlankTakesTheColourBeforeIt) {
    Document doc;
    doc.line_width = 10;
    doc.current_colour = '3';
    type(doc, "hello");
    doc.current_colour = '5';
    type(doc, " world");
    ASSERT_EQ(texts(doc), (std::vector<std::string>{"hello", "world"}));
    EXPECT_EQ(doc.line(0).split_in_word, 0);

    doc.line_width = 79;
    // Starting at the second line is enough, because a reflow steps back one line and so reaches
    // "hello" as well.
    doc.reflow(1);
    ASSERT_EQ(texts(doc), (std::vector<std::string>{"hello world"}));
    // The blank was typed in '5' but comes back in '3', the colour of the "o" before it: six
    // characters in '3', then the five of "world".
    EXPECT_EQ(colours_of(doc.line(0)), "33333355555");
}

// The two texts are joined directly, as both lines end hard and no blank was dropped between them.
// 90 + 70 = 160 characters are accepted and 100 + 70 = 170 are refused, from either side of the
// break.
TEST(LineStore, JoinsPastTheLineLimitBeepAndChangeNothing) {
    struct Case {
        int first, second;
        bool backspace;  // delete left at the start of the second, else delete right at the end of the first
        bool refused;
    };
    const Case cases[] = {
        {100, 70, true, true},
        {100, 70, false, true},
        {90, 70, true, false},
        {90, 70, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "+" << c.second << (c.backspace ? " left" : " right"));
        Document doc;
        // At the greatest width the joined line is not wrapped again, so the result shows the
        // limit on joining alone.
        doc.line_width = kMaxLineLength;
        BeepCounter beeps;
        beeps.attach(doc);
        const std::string first(static_cast<size_t>(c.first), 'a');
        const std::string second(static_cast<size_t>(c.second), 'b');
        load(doc, {make_line(first), make_line(second)});
        if (c.backspace) {
            doc.set_cursor(1, 0);
            doc.delete_left();
        } else {
            doc.set_cursor(0, c.first);
            doc.delete_right();
        }
        if (c.refused) {
            EXPECT_EQ(beeps.beeps, 1);
            EXPECT_EQ(texts(doc), (std::vector<std::string>{first, second}));
            // A refused join leaves the cursor where the key was pressed; one that goes through
            // puts it at the seam, the length of the first line, for both keys.
            EXPECT_EQ(doc.cursor_line, c.backspace ? 1 : 0);
            EXPECT_EQ(doc.cursor_column, c.backspace ? 0 : c.first);
        } else {
            EXPECT_EQ(beeps.beeps, 0);
            EXPECT_EQ(texts(doc), (std::vector<std::string>{first + second}));
            EXPECT_EQ(doc.cursor_line, 0);
            EXPECT_EQ(doc.cursor_column, c.first);
        }
    }
}

// There is no line before the first and none after the last to join with, so both keys leave the
// text as it was.
TEST(LineStore, DeletingAtTheDocumentEdgesDoesNothing) {
    Document doc;
    load(doc, {make_line("ab"), make_line("cd")});
    doc.set_cursor(0, 0);
    doc.delete_left();
    doc.set_cursor(1, 2);
    doc.delete_right();
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"ab", "cd"}));
}

// After a deletion the rest of the paragraph is wrapped anew, so text may move up from the next
// line or to the line before. Between soft lines the dropped blank counts as a character that a
// delete can take.
TEST(LineStore, DeletingInsideAParagraphRewrapsIt) {
    struct Case {
        const char* what;
        int line, column;
        bool backspace;
        std::vector<std::string> want;
        int want_line, want_column;
    };
    // "hello" / "world" wrapped at a dropped blank, width 10.
    const Case cases[] = {
        {"backspace at column 0 eats the dropped blank", 1, 0, true, {"helloworld"}, 0, 5},
        {"delete right at the end eats the dropped blank", 0, 5, false, {"helloworld"}, 0, 5},
        {"backspace in the first line pulls the next one up", 0, 1, true, {"ello world"}, 0, 0},
        {"delete in the last line rewraps from the line before", 1, 0, false, {"hello orld"}, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.line_width = 10;
        load(doc, {make_line("hello", 0), make_line("world")});
        doc.set_cursor(c.line, c.column);
        if (c.backspace) {
            doc.delete_left();
        } else {
            doc.delete_right();
        }
        EXPECT_EQ(texts(doc), c.want);
        EXPECT_EQ(doc.line(0).hard_end, 1);
        EXPECT_EQ(doc.cursor_line, c.want_line);
        EXPECT_EQ(doc.cursor_column, c.want_column);
    }
}

// Overwriting replaces text and colour in place, and inserting pushes both along together.
TEST(LineStore, TypingInsertsOrOverwritesInTheCurrentColour) {
    Document doc;
    load(doc, {make_line("abc")});
    doc.current_colour = '4';
    doc.insert_mode = false;
    doc.set_cursor(0, 1);
    doc.type_character('X');
    EXPECT_EQ(text_of(doc.line(0)), "aXc");
    doc.set_cursor(0, 3);
    doc.type_character('Y');  // at the end, overwrite inserts
    EXPECT_EQ(text_of(doc.line(0)), "aXcY");
    doc.insert_mode = true;
    doc.set_cursor(0, 0);
    doc.type_character('Z');
    EXPECT_EQ(text_of(doc.line(0)), "ZaXcY");
    // The '4's belong to the typed Z, X and Y, and the '0's to the "a" and "c" that were loaded. A
    // colour that failed to move with its character would break this pattern.
    EXPECT_EQ(colours_of(doc.line(0)), "40404");
    EXPECT_EQ(doc.cursor_column, 1);
}

TEST(LineStore, TypingIntoAFullLineBeeps) {
    Document doc;
    doc.line_width = kMaxLineLength;
    BeepCounter beeps;
    beeps.attach(doc);
    const std::string full(kMaxLineLength, 'x');
    load(doc, {make_line(full)});
    // Column 80 is inside the text, which matters for the second half: at the end of the line
    // overwriting would turn into inserting.
    doc.set_cursor(0, 80);
    doc.type_character('y');
    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{full}));
    EXPECT_EQ(doc.cursor_column, 80);

    doc.insert_mode = false;  // overwriting inside a full line is allowed
    doc.type_character('y');
    // The count is still the one from the refused insertion, so overwriting did not beep.
    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_EQ(doc.line(0).text[80], 'y');
}

TEST(LineStore, InsertLinesAtCursorMovesCursorAndMarks) {
    Document doc;
    load(doc, {make_line("a"), make_line("b"), make_line("c")});
    doc.block_start = 1;
    doc.block_end = 2;
    doc.set_cursor(1, 1);
    // The lines come from the document itself, as when a block is copied.
    const std::vector<Line> block = doc.copy_lines(1, 2);
    // Both ends given to copy_lines count, so 1 and 2 yield the two lines "b" and "c".
    doc.insert_lines_at_cursor(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"a", "b", "c", "b", "c"}));
    EXPECT_EQ(doc.cursor_line, 3);
    EXPECT_EQ(doc.cursor_column, 0);
    EXPECT_EQ(doc.block_start, 3);
    EXPECT_EQ(doc.block_end, 4);
}

TEST(LineStore, ReflowMovesBlockMarksWithTheirLines) {
    struct Case {
        int start, end;
        int want_start, want_end;
    };
    // Lines 0-4 are one paragraph that shrinks to a single line; 5 and 6
    // follow it.  Marks after the paragraph move up with their lines, marks
    // inside it stay inside it instead of landing on lines that follow.
    const Case cases[] = {
        {5, 6, 1, 2},
        {4, 6, 0, 2},
        {1, 3, 0, 0},
        {2, 5, 0, 1},
        {4, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        Document doc;
        load(doc, {make_line("aa", 0), make_line("aa", 0), make_line("aa", 0), make_line("aa", 0), make_line("aa"),
                   make_line("x"), make_line("y")});
        doc.block_start = c.start;
        doc.block_end = c.end;
        doc.reflow(0);
        ASSERT_EQ(texts(doc), (std::vector<std::string>{"aa aa aa aa aa", "x", "y"}));
        EXPECT_EQ(doc.block_start, c.want_start);
        EXPECT_EQ(doc.block_end, c.want_end);
    }
}

// The two ways to grow differ: an insertion into a full array doubles it, 256 to 512, while a
// reflow that needs room takes 16 more than the double, 528.
TEST(LineStore, ArrayGrowsByTheInsertAndReflowRules) {
    Document doc;
    EXPECT_EQ(doc.capacity(), 256);
    while (doc.line_count() < 256) doc.insert_line(doc.line_count(), make_line("x"));
    EXPECT_EQ(doc.capacity(), 256);
    doc.insert_line(0, make_line("x"));
    EXPECT_EQ(doc.capacity(), 512);

    Document full;
    full.line_width = 10;
    while (full.line_count() < 256) full.insert_line(0, make_line("x"));
    full.line(0) = make_line("hello world");
    full.reflow(0);
    EXPECT_EQ(full.line_count(), 257);
    EXPECT_EQ(full.capacity(), 2 * 256 + 16);
}

TEST(LineStore, AnyWidthAndLengthStayInBounds) {
    for (int width : {-5, 0, 1, 2, 160, 161, 100000}) {
        SCOPED_TRACE(width);
        Document doc;
        doc.line_width = width;
        type(doc, "ab cd efghij k");
        // The width in effect lies between 1 and kMaxLineLength whatever was asked for, so -5 and
        // 0 wrap like 1, and 161 like 160.
        const int limit = std::clamp(width, 1, kMaxLineLength);
        std::string glued;
        for (int i = 0; i < doc.line_count(); ++i) {
            EXPECT_LE(doc.line(i).length, limit);
            glued += text_of(doc.line(i));
        }
        // Only blanks at cuts may go; every other character stays in order.
        std::erase(glued, ' ');
        EXPECT_EQ(glued, "abcdefghijk");
        EXPECT_EQ(doc.line(doc.line_count() - 1).hard_end, 1);
        doc.set_cursor(doc.line_count() - 1, 999);
        // Stops after 100 deletions, so a backspace that gets stuck fails the comparison below
        // instead of hanging the test. The 14 typed characters need far fewer.
        for (int n = 0; n < 100 && (doc.line_count() > 1 || doc.line(0).length > 0); ++n) doc.delete_left();
        EXPECT_EQ(texts(doc), (std::vector<std::string>{""}));
    }

    // A caller that wrote a wild length gets a line cut to the limit.
    Document doc;
    doc.line(0).length = 5000;
    doc.set_cursor(0, 5000);
    EXPECT_EQ(doc.cursor_column, kMaxLineLength);
    doc.type_character('z');
    // A negative length counts as an empty line: there is nothing to delete, and after the reflow
    // the stored length is 0 again.
    doc.line(0).length = -20;
    doc.delete_right();
    doc.reflow(0);
    EXPECT_EQ(doc.line(0).length, 0);
}

}  // namespace

// Code may hold on to a Line while others are inserted or deleted, so growing the array must not
// move the lines themselves.
TEST(LineStore, ReferencesStayValidWhileOtherLinesComeAndGo) {
    Document doc;
    load(doc, {make_line("a"), make_line("keep"), make_line("c")});
    Line& kept = doc.line(1);
    for (int i = 0; i < 600; ++i) doc.insert_line(0, make_line("above")); // grows the array twice
    doc.delete_line(0);
    doc.insert_line(doc.line_count(), make_line("below"));
    // The kept line began at index 1, went to 601 with the insertions above it and back to 600
    // with the deletion. The line added at the bottom does not shift it.
    EXPECT_EQ(&doc.line(600), &kept);
    EXPECT_EQ(text_of(kept), "keep");
}

// A refused call returns false and leaves the line as it was. Removing needs an index below the
// length, while inserting also accepts the length itself, which appends.
TEST(LineStore, LineHelpersRefuseWhatFallsOutsideTheLine) {
    Line line = make_line("abc");
    EXPECT_FALSE(remove_at(line, 3));
    EXPECT_FALSE(remove_at(line, -1));
    EXPECT_TRUE(remove_at(line, 1));
    EXPECT_EQ(text_of(line), "ac");
    EXPECT_FALSE(insert_at(line, 3, 'x', '0'));
    EXPECT_TRUE(insert_at(line, 2, 'd', '0'));
    EXPECT_EQ(text_of(line), "acd");
    EXPECT_FALSE(insert_at(line, 0, 'x', '0', 3));  // a line already at its limit
    // All or nothing: 3 + 3 = 6 characters are over the limit of 5, so not even the first two are
    // taken.
    EXPECT_FALSE(append_line(line, make_line("efg"), 5));
    EXPECT_EQ(text_of(line), "acd");
    EXPECT_TRUE(append_line(line, line));  // a line may be appended to itself
    EXPECT_EQ(text_of(line), "acdacd");
    cut_line(line, 2);
    EXPECT_EQ(text_of(line), "ac");
    // Cutting also clears the text after the new end, so no old characters remain behind the
    // length.
    EXPECT_EQ(line.text[2], 0);

    // Runs of characters: a removal stops at the end of the text, an
    // insertion goes in whole or not at all.
    Line run = make_line("abcdef");
    EXPECT_FALSE(remove_at(run, 1, 0));
    EXPECT_TRUE(remove_at(run, 2, 99));
    EXPECT_EQ(text_of(run), "ab");
    EXPECT_EQ(run.text[2], 0);
    // The three characters would make 5, one over the limit of 4. With a limit of 5 the same call
    // goes through.
    EXPECT_FALSE(insert_at(run, 1, "XYZ", '4', 4));
    EXPECT_EQ(text_of(run), "ab");
    EXPECT_TRUE(insert_at(run, 1, "XYZ", '4', 5));
    EXPECT_EQ(text_of(run), "aXYZb");
    EXPECT_EQ(colours_of(run), "04440");
    EXPECT_EQ(run.text[5], 0);

    Line wild = make_line("xyz");
    wild.length = 999;  // a length nobody should have written
    // Index 500 is below the stored 999 but beyond the longest line, so the index is checked
    // against the corrected length that line_length returns.
    EXPECT_FALSE(remove_at(wild, 500));
    EXPECT_EQ(line_length(wild), kMaxLineLength);
}

TEST(LineStore, ShorterLinesForASmallerBuild) {
    Document doc;
    doc.max_length = 81;
    // The width is beyond max_length on purpose: the smaller of the two must decide, so 81
    // characters fit on the line and the next is refused with a beep rather than wrapped.
    doc.line_width = 200;
    for (int i = 0; i < 81; ++i) doc.type_character('x');
    int beeps = 0;
    doc.set_beep([](void* count) { ++*static_cast<int*>(count); }, &beeps);
    doc.type_character('y');
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(doc.line(0).length, 81);
}
