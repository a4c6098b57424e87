// The quoter: which lines a caller's answers pick, how a source line wraps
// behind the prefix, the refusal when the message has no room, and the whole
// dialogue over a scripted caller with a real QUOTES.TXT.
#include "aids/quoter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/doc_lines.h"
#include "support/temp_dir.h"
#include "support/scripted_prompts.h"

namespace {

// The colour string is built as long as the text, one colour character for each text character,
// the same pairing the decoded lines are checked for further down.
QuoteLine plain(const std::string& text, char colour = '0') { return QuoteLine{text, std::string(text.size(), colour)}; }

std::vector<QuoteLine> numbered_text(int count) {
    std::vector<QuoteLine> text;
    for (int i = 1; i <= count; ++i) text.push_back(plain("line " + std::to_string(i)));
    return text;
}

std::vector<std::string> built_texts(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const Line& line : lines) out.push_back(text_of(line));
    return out;
}

// Line numbers here are 1-based and both ends belong to the range. An answer outside the text is
// pulled inside it: 15 and 12 against 10 lines both become 10, so one line is quoted, and 4 with
// an end of 0 becomes 1 to 4 after ordering. A start below 1 is the refusal, even where the end is
// a valid line.
TEST(QuoteRange, AnswersPickTheseLines) {
    struct Case {
        const char* name;
        int start, end, count;
        bool quotes;
        int first, last;
    } cases[] = {
        {"enter: every line", 1, 10, 10, true, 1, 10},
        {"one number: that line", 5, 5, 10, true, 5, 5},
        {"numbers in either order", 8, 3, 10, true, 3, 8},
        {"end past the text is the last line", 4, 99, 10, true, 4, 10},
        {"start past the text stays inside it", 15, 12, 10, true, 10, 10},
        {"end of 0 with a start reaches down to line 1", 4, 0, 10, true, 1, 4},
        {"start 0 quotes nothing", 0, 5, 10, false, 0, 0},
        {"negative start quotes nothing", -3, 5, 10, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so a range left by the case before cannot pass for this one's
        // answer.
        int first = 0, last = 0;
        EXPECT_EQ(quote_range(c.start, c.end, c.count, first, last), c.quotes) << c.name;
        // On a refusal only the return value counts; what the two outputs hold then is left open.
        if (c.quotes) {
            EXPECT_EQ(first, c.first) << c.name;
            EXPECT_EQ(last, c.last) << c.name;
        }
    }
}

// The width covers the prefix too. With 79 and ">" there are 78 columns for text: fifteen words
// take 15*5-1 = 74 characters and a sixteenth would need 79, so the row ends at 74. The blank at
// index 74 is swallowed by the break and the next row starts at 75, then at 150, which leaves 49
// characters.
TEST(QuoteBuild, WrapsBehindThePrefix) {
    // 199 characters: words of four letters with a blank between.
    std::string long_line;
    while (long_line.size() < 200) long_line += "word ";
    // Forty words of five characters make 200; dropping the last one takes off the closing blank,
    // so the third row ends on a letter.
    long_line.resize(199);
    // With no blank to break at, the 38 columns left by "> " in a width of 40 are filled to the
    // last one: 38 + 38 + 24 characters.
    const std::string unbroken(100, 'x');
    // The break takes the last blank that fits and removes only that one. In the leading-blanks
    // case the room is 15, the last blank in reach is at index 12, and the two blanks before it
    // stay at the end of the row. In the last case 12 - 7 leaves 5 columns, which is raised to 10,
    // so rows may run past the width.
    struct Case {
        const char* name;
        std::string source;
        std::string prefix;
        int width;
        std::vector<std::string> expected;
    } cases[] = {
        {"a long line breaks at blanks", long_line, ">", 79,
         {">" + long_line.substr(0, 74), ">" + long_line.substr(75, 74), ">" + long_line.substr(150, 49)}},
        {"a word longer than the room is cut", unbroken, "> ", 40,
         {"> " + unbroken.substr(0, 38), "> " + unbroken.substr(38, 38), "> " + unbroken.substr(76)}},
        {"an empty line is the prefix alone", "", " > ", 79, {" > "}},
        {"leading blanks stay, blanks after a break go", "  abcdefgh   ijklmnop", ">", 16, {">  abcdefgh  ", ">ijklmnop"}},
        {"a prefix that leaves 10 or less gets 10", "aaaa bbbb cccc", "1234567", 12, {"1234567aaaa bbbb", "1234567cccc"}},
    };
    for (const Case& c : cases) {
        std::vector<QuoteLine> text = {plain(c.source)};
        std::vector<Line> out;
        quote_build(text, 1, 1, make_line(c.prefix), c.width, 100, kMaxLineLength, out);
        EXPECT_EQ(built_texts(out), c.expected) << c.name;
        // Each wrapped row carries the hard end, not just the last row of a source line.
        for (const Line& line : out) EXPECT_EQ(line.hard_end, 1) << c.name;
    }
}

TEST(QuoteBuild, KeepsColoursAndStopsAtTheAllowance) {
    std::vector<QuoteLine> text = {QuoteLine{"abcd", "1122"}, plain("next")};
    std::vector<Line> out;
    // The prefix keeps its own colour 5 and the source its own, which gives "5" followed by
    // "1122".
    quote_build(text, 1, 2, make_line(">", 1, 0, '5'), 79, 100, kMaxLineLength, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(colours_of(out[0]), "51122");
    EXPECT_EQ(text_of(out[1]), ">next");

    std::vector<QuoteLine> many = numbered_text(20);
    out.clear();
    quote_build(many, 3, 20, make_line(">"), 79, 5, kMaxLineLength, out);
    EXPECT_EQ(built_texts(out), (std::vector<std::string>{">line 3", ">line 4", ">line 5", ">line 6", ">line 7"}));
}

TEST(QuoteInsert, RefusesWhatPassesMaxLines) {
    Document doc;
    fill_texts(doc, {"first", "second"});
    // The cursor stands inside "second", so the test can tell that the quote goes in before the
    // whole line and doesn't split it at column 3.
    doc.set_cursor(1, 3);
    std::vector<Line> quote;
    for (int i = 0; i < 15; ++i) quote.push_back(make_line(">q" + std::to_string(i)));

    // Two lines are there and 15 are offered. A refusal has to leave both the text and the cursor
    // alone; inserting the ten that fit would be wrong.
    EXPECT_FALSE(quote_insert(doc, quote, 12)); // room for 10 more
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(doc.cursor_line, 1);

    EXPECT_TRUE(quote_insert(doc, quote, 17)); // exactly fits
    EXPECT_EQ(doc.line_count(), 17);
    EXPECT_EQ(text_of(doc.line(1)), ">q0");
    EXPECT_EQ(text_of(doc.line(16)), "second");
    EXPECT_EQ(doc.cursor_line, 16);
    EXPECT_EQ(doc.cursor_column, 0);
}

TEST(QuoteRead, TheExchangeDirectorysFileIsFoundHoweverLongItsPath) {
    TempDir dir;
    std::string deep = dir.path();
    // Each name stays below the usual limit of 255 bytes for a file name, while the five together
    // add 5 * 251 = 1255 characters to the path.
    for (int i = 0; i < 5; ++i) deep += "/" + std::string(250, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    for (const std::string& exchange : {dir.path(), deep}) {
        SCOPED_TRACE(exchange.size());
        std::ofstream(exchange + "/QUOTES.TXT") << "quoted\r\n";
        EXPECT_EQ(quote_file_path(exchange), exchange + kSeparator + "QUOTES.TXT");
    }
}

TEST(QuoteRead, DecodesColoursAndKeepsLongLines) {
    TempDir dir;
    const std::string long_line(300, 'y');
    // The literals are split after \x03 because a hex escape swallows the hex digits that follow
    // it. The text mixes CR LF with bare LF ends and has an empty line in the middle; the final
    // line end must not add a fifth line.
    dir.write("QUOTES.TXT", "plain\r\n\x03" "2green\x03" "0 text\n\n" + long_line + "\n");
    std::vector<QuoteLine> lines;
    Settings settings{};
    settings_reset(settings);
    ASSERT_TRUE(quote_read(quote_file_path(dir.path()).c_str(), false, settings.COLORS, lines));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "plain");
    EXPECT_EQ(lines[1].text, "green text");
    // The colour codes leave the text and become one colour per character: five 2s for "green",
    // then five 0s for " text".
    EXPECT_EQ(lines[1].colour, "2222200000");
    EXPECT_EQ(lines[2].text, "");
    // Reading doesn't cut or wrap; the 300 characters arrive as one line.
    EXPECT_EQ(lines[3].text, long_line);

    lines.clear();
    EXPECT_FALSE(quote_read(dir.file("MISSING.TXT").c_str(), false, settings.COLORS, lines));
}

// ------------------------------------------------------------ the dialogue

struct DialogueCase {
    const char* name;
    // Each string is one chunk handed over by the scripted link; a typed answer includes the Enter
    // that ends it.
    std::vector<std::string> keys;
    std::vector<std::string> expected;  // the document afterwards
};

class QuoteDialogue : public ::testing::Test {
protected:
    // The request holds pointers into p and to beeps, so it is valid only while the fixture lives.
    QuoteDialogue() {
        std::string text;
        for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + "\r\n";
        dir.write("QUOTES.TXT", text);
        request.doc = &p.doc;
        request.settings = &p.settings;
        request.exchange_dir = dir.path();
        request.max_lines = 200;
        // The lambda captures nothing, so that it converts to a plain function pointer; the
        // counter reaches it through the context.
        request.beep = [](void* context) { ++*static_cast<int*>(context); };
        request.beep_context = &beeps;
    }
    void run(const std::vector<std::string>& keys) {
        for (const std::string& k : keys) p.link.chunks.push_back(k);
        quote_lines(p.ctx, request);
    }
    TempDir dir;
    ScriptedPrompts p;
    QuoteRequest request;
    int beeps = 0;
};

TEST_F(QuoteDialogue, AnswersQuoteTheseLines) {
    // Enter at the first question takes the whole text and no second question follows. A number
    // brings the second question, where Enter alone means that same line. The closing "" in the
    // expected text is the empty document's own line, pushed down by the quote.
    const DialogueCase cases[] = {
        {"enter quotes all", {"\r"}, {">line 1", ">line 2", ">line 3", ">line 4", ">line 5", ">line 6", ">line 7",
                                       ">line 8", ">line 9", ">line 10", ""}},
        {"one number quotes that line", {"5\r", "\r"}, {">line 5", ""}},
        {"two numbers in reverse", {"8\r", "6\r"}, {">line 6", ">line 7", ">line 8", ""}},
        {"a through-number past the end", {"9\r", "40\r"}, {">line 9", ">line 10", ""}},
        {"Q leaves", {"q\r"}, {""}},
        {"escape at the second question leaves", {"3\r", "\x1b"}, {""}},
        {"no number quotes nothing", {"abc\r", "\r"}, {""}},
    };
    for (const DialogueCase& c : cases) {
        // A caller of its own for each case: a lone Escape ends its script
        // with a dropped link.
        ScriptedPrompts caller;
        // The copy keeps the directory and the beep counter, but document and settings must be
        // redirected, or the quote would land in the fixture's document.
        QuoteRequest own = request;
        own.doc = &caller.doc;
        own.settings = &caller.settings;
        for (const std::string& k : c.keys) caller.link.chunks.push_back(k);
        quote_lines(caller.ctx, own);
        EXPECT_EQ(texts(caller.doc), c.expected) << c.name;
        EXPECT_FALSE(caller.ctx.page_mode) << c.name;
        // An empty queue shows that the dialogue asked for as many answers as the script holds.
        EXPECT_TRUE(caller.link.chunks.empty()) << c.name;
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(QuoteDialogue, ListsTheLinesAndAsks) {
    run({"8\r", "6\r"});
    EXPECT_TRUE(p.frames.any_row("  1: line 1"));
    EXPECT_TRUE(p.frames.any_row(" 10: line 10"));
    EXPECT_TRUE(p.frames.any_row("Quote from line (1-10, Enter=all, Q=quit): 8"));
    // The second question offers the range from the first answer onward, yet 6 is taken as typed
    // and the pair is put in order afterwards.
    EXPECT_TRUE(p.frames.any_row("Through line (8-10): 6"));
    // The editor's screen is cleared to come back at the next redraw.
    EXPECT_EQ(p.screen.at(2, 0).ch, ' ');
}

TEST_F(QuoteDialogue, TooManyLinesAreRefusedWithABeep) {
    fill_texts(p.doc, {"a", "b", "c"});
    // Three lines out of eight leave room for five, and Enter asks for ten, so the whole quote is
    // turned down.
    request.max_lines = 8;
    run({"\r"});
    EXPECT_EQ(texts(p.doc), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(beeps, 1);
    EXPECT_STREQ(p.ctx.status_message, "\x03" "6You don't have enough lines left.\x03" "0");
}

TEST_F(QuoteDialogue, MissingOrEmptyFileSaysSo) {
    // The null pointer stands for no file at all and "" for a file of zero bytes; both must end in
    // the same message.
    for (const char* content : {static_cast<const char*>(nullptr), ""}) {
        TempDir other;
        if (content) other.write("QUOTES.TXT", content);
        request.exchange_dir = other.path();
        // Without this the message of the first round could satisfy the check of the second.
        clear_status_message(p.ctx);
        quote_lines(p.ctx, request);
        EXPECT_STREQ(p.ctx.status_message, "No text available for quoting.");
        EXPECT_EQ(texts(p.doc), std::vector<std::string>{""});
    }
}

}  // namespace
