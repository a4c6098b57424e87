// The prompts as the caller meets them: keys typed through the real decoder
// from a scripted link, answers returned, and what the screens showed while
// the prompt waited.
#include "term/prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "config/keys.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "term/decoder.h"
#include "term/screen.h"

#include "support/scripted_prompts.h"
#include "support/vterm_terminal.h"
#include "util/text.h"

namespace {

// A constant time keeps the header clock at 09:05, so whole rows can be compared as text.
LocalTime fixed_time() { return LocalTime{2026, 3, 4, 9, 5, 0, 3}; }

// Every picture the local console was handed, one per update.
struct Frames {
    std::vector<std::vector<Cell>> shown;
};

void record_frame(const Cell* cells, int width, int height, int, int, bool, void* context) {
    // Copies the cells, so a frame keeps its picture while the screen goes on changing. They are
    // stored row by row: the cell at (col, row) has index row * width + col.
    static_cast<Frames*>(context)->shown.emplace_back(cells, cells + static_cast<ptrdiff_t>(width) * height);
}

// `text` starting at column `col` of an otherwise blank row prefix.
std::string at_column(const std::string& before, int col, const std::string& text) {
    std::string row = before;
    // Pads with blanks up to the column, but would also cut a prefix that is longer than it.
    row.resize(static_cast<size_t>(col), ' ');
    return row + text;
}

Line text_line(const std::string& text) {
    Line line = new_line();
    for (char ch : text) {
        line.text[static_cast<size_t>(line.length)] = ch;
        line.colour[static_cast<size_t>(line.length)] = '0';
        ++line.length;
    }
    return line;
}

// Wires a PromptContext to a scripted link, a real decoder and an 80 by 25 screen whose console
// updates land in frames. Keys are queued first, then the prompt is called and reads them. After
// the prompt has returned, frames still holds what was shown while it waited, which the live
// screen may no longer show.
class PromptTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the decoder must stay below the link,
    // clock, settings, keys and user it is given. The comma expression fills the key table just
    // before the decoder receives it.
    PromptTest() : link(clock), decoder(link, clock, (keys_builtin(keys), keys), settings, user) {
        settings_reset(settings);
        user_defaults_reset(user);
    }

    void SetUp() override {
        // Attached before any drawing, so that no update is missed.
        screen_set_console(screen, record_frame, &frames);
        screen_alloc(screen, 80, 25);
        doc.insert_line(0, text_line("first line of the message"));
        ctx.screen = &screen;
        ctx.decoder = &decoder;
        ctx.settings = &settings;
        ctx.doc = &doc;
        ctx.title = "A title";
        ctx.destination = "All";
        ctx.max_lines = 200;
        ctx.clock = fixed_time;
    }
    // Adds to the shared link. Once the chunks run out the link counts as lost, unless drop_at_end
    // is turned off.
    void script(std::initializer_list<std::string> chunks) {
        for (const std::string& chunk : chunks) link.chunks.push_back(chunk);
    }

    // A new link holding these keys, with a decoder of its own, for one case
    // of a table.
    template <typename Chunks>
    void script_case(const Chunks& chunks) {
        // The old decoder was built on the old link, so it has to go before emplace destroys that
        // link.
        case_decoder.reset();
        case_link.emplace(clock);
        for (const std::string& chunk : chunks) case_link->chunks.push_back(chunk);
        case_decoder.emplace(*case_link, clock, keys, settings, user);
        // The context stays on this decoder after the case, so keys queued with script() are not
        // read by prompts from here on.
        ctx.decoder = &*case_decoder;
    }

    ScriptClock clock;
    ScriptedLink link;
    Settings settings{};
    KeyBindings keys;
    UserDefaults user{};
    KeyDecoder decoder;
    Screen screen;
    Document doc;
    PromptContext ctx;
    std::string row_text(int row) {
        const Screen& s = screen;
        std::string text;
        for (int c = 0; c < s.width; ++c) text.push_back(static_cast<char>(s.at(c, row).ch));
        // Trailing blanks are trimmed. On a blank row find_last_not_of gives npos, and adding one
        // wraps to 0, which yields an empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // Uses the screen's present width to find the row, so the frame must have been recorded at
    // that same width.
    std::string frame_row(const std::vector<Cell>& frame, int row) {
        const Screen& s = screen;
        std::string text;
        for (int c = 0; c < s.width; ++c) text.push_back(static_cast<char>(frame[static_cast<size_t>(row * s.width + c)].ch));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    Frames frames;
    std::optional<ScriptedLink> case_link;
    // Declared after case_link so that it is destroyed first, while the link it uses still exists.
    std::optional<KeyDecoder> case_decoder;
};

// ---------------------------------------------------------------- header rows

TEST_F(PromptTest, HeaderRowsShowTitleDestinationClockAndRuler) {
    // The destination carries its own colour code, which takes up no column: the name still starts
    // at column 8.
    ctx.destination = CC "5Sysop";
    draw_editor_screen(ctx);
    EXPECT_EQ(row_text(0), "Title : A title");
    EXPECT_EQ(screen.at(0, 0).attr, 0x0E);   // label in code 2
    EXPECT_EQ(screen.at(8, 0).attr, 0x07);   // title starts in code 0
    EXPECT_EQ(row_text(1), at_column("Dest  : Sysop", 66, "Time  : 09:05"));
    EXPECT_EQ(screen.at(8, 1).attr, 0x02);   // destination's own colour
    // The label fills columns 66 to 73, so column 75 is the 9 of 09:05.
    EXPECT_EQ(screen.at(75, 1).attr, 0x07);  // the clock starts after its label's code 0
    EXPECT_EQ(row_text(2).substr(0, 12), "[----+----1-");
    EXPECT_EQ(row_text(3), "first line of the message");
}

TEST_F(PromptTest, LongTitleAndDestinationAreClipped) {
    std::string long_text(200, 'x');
    ctx.title = long_text.c_str();
    ctx.destination = long_text.c_str();
    draw_editor_screen(ctx);
    // The label takes 8 of the 80 columns, which leaves 72 for the title.
    EXPECT_EQ(row_text(0), "Title : " + std::string(72, 'x'));
    // The destination ends by column width/2 + 9, clear of the clock.
    EXPECT_EQ(row_text(1), at_column("Dest  : " + std::string(42, 'x'), 66, "Time  : 09:05"));
}

// ---------------------------------------------------------------- bottom row

TEST_F(PromptTest, StatusLineParts) {
    const std::string hint = "ESC to Save, CTRL-O for Help";
    const std::string long_message(300, 'm');
    struct Case {
        const char* name;
        int width;
        bool show_position;
        bool insert;
        const char* message;
        // The right-hand part is 19 characters from column 60, so it ends at column 78 and leaves
        // the last column free, as the long message does. A message replaces the hint, the
        // position and the limit together.
        std::string expected;
    } cases[] = {
        {"plain", 80, false, true, "", at_column(hint, 60, "Max Lines : 200 Ins")},
        {"overwrite", 80, false, false, "", at_column(hint, 60, "Max Lines : 200 Ovr")},
        {"position", 80, true, true, "", at_column(hint + "  Line 3 Col 1", 60, "Max Lines : 200 Ins")},
        {"narrow screen leaves out the limit", 40, false, true, "", hint},
        {"message alone", 80, true, true, CC "5Saved." CC "0", "Saved."},
        {"long message stops short of the last column", 80, false, true, long_message.c_str(),
         std::string(79, 'm')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_alloc(screen, c.width, 25);
        Document d;
        d.insert_line(1, text_line("two"));
        d.insert_line(2, text_line("three"));
        d.set_cursor(2, 0);
        d.insert_mode = c.insert;
        ctx.doc = &d;
        ctx.show_position = c.show_position;
        // Set for each case, because an empty message is what clears the one before it.
        set_status_message(ctx, c.message);
        draw_editor_screen(ctx);
        EXPECT_EQ(row_text(24), c.expected);
    }
    // The documents of the loop are gone by now; the context must not keep pointing at the last
    // one.
    ctx.doc = &doc;
}

TEST_F(PromptTest, StatusMessageIsCutTo199Characters) {
    std::string long_text(300, 'm');
    set_status_message(ctx, long_text.c_str());
    // A longer message is shortened without an error, and a null pointer clears it.
    EXPECT_EQ(std::strlen(ctx.status_message), 199u);
    set_status_message(ctx, nullptr);
    EXPECT_EQ(ctx.status_message[0], '\0');
}

// ---------------------------------------------------------------- draw_prompt

TEST_F(PromptTest, PromptInputScrollsSoThatItsEndStaysVisible) {
    std::string typed;
    for (int i = 0; i < 100; ++i) typed.push_back(static_cast<char>('a' + i % 26));
    // The prompt takes 6 columns, so the last 72 characters fill columns 6 to 77 and the cursor
    // goes to 78. The column returned is the same one stored in the screen.
    int col = draw_prompt(screen, CC "2Find: " CC "1", typed.c_str(), false);
    // Room after "Find: " is 73 columns; 72 of the input stay in view.
    EXPECT_EQ(row_text(24), "Find: " + typed.substr(100 - 72));
    EXPECT_EQ(col, 78);
    EXPECT_EQ(screen.cursor_col, 78);
    EXPECT_EQ(screen.cursor_row, 24);
    EXPECT_EQ(screen.at(0, 24).attr, 0x0E);
}

TEST_F(PromptTest, PromptInputShowsControlBytesOrColours) {
    // With the last argument false, control bytes are data: byte 1 appears as a grey-backed A and
    // takes up a column.
    draw_prompt(screen, "? ", "a\x01" "b", false);
    EXPECT_EQ(row_text(24), "? aAb");
    EXPECT_EQ(screen.at(2, 24).attr, 0x0B);
    EXPECT_EQ(screen.at(3, 24).attr, 0x70);

    // With true, the code and its digit are obeyed and not drawn, so the two letters take two
    // columns and the cursor ends at 4.
    draw_prompt(screen, "? ", "a" CC "3b", true);
    EXPECT_EQ(row_text(24), "? ab");
    EXPECT_EQ(screen.at(2, 24).attr, 0x07);
    EXPECT_EQ(screen.at(3, 24).attr, 0x05);
    EXPECT_EQ(screen.cursor_col, 4);
}

TEST_F(PromptTest, OverlongPromptKeepsTheCursorOnScreen) {
    // The prompt alone is wider than the screen, which leaves no room for the input; the cursor
    // still has to stay within the row.
    std::string prompt(200, 'p');
    draw_prompt(screen, prompt.c_str(), "abc", false);
    EXPECT_EQ(row_text(24).substr(0, 78), std::string(78, 'p'));
    EXPECT_LT(screen.cursor_col, 80);
}

// ---------------------------------------------------------------- ask_choice

TEST_F(PromptTest, AskChoiceAnswers) {
    struct Case {
        const char* name;
        const char* allowed;
        std::initializer_list<std::string> keys;
        // A listed letter comes back in upper case, while without a set the key comes back as
        // typed. Functions are returned negated, which keeps them apart from characters. A lost
        // link gives 27, the same answer as Esc, so callers cannot tell the two apart by the
        // result.
        int expected;
    } cases[] = {
        {"lower case counts as upper", "ASRDC", {"s"}, 'S'},
        {"Enter not listed is ignored", "ASRDC", {"\r", "a"}, 'A'},
        {"Enter listed", "YN\r", {"\r"}, 13},
        {"Esc answers though not listed", "ASRDC", {"\x1b", "a"}, 27},
        {"other keys and functions ignored", "ASRDC", {"x", "\x08", "\x15", "D"}, 'D'},
        {"no set: any key", nullptr, {"x"}, 'x'},
        {"no set: a function comes negative", nullptr, {"\x15"}, -FN_CURSOR_UP},
        {"no set: backspace as 8", "", {"\x08"}, 8},
        {"lost link", "ASRDC", {"x"}, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases can leave keys unread, such as the a after Esc, so each one gets a link of its
        // own.
        script_case(c.keys);
        EXPECT_EQ(ask_choice(ctx, CC "2Save? " CC "0", c.allowed), c.expected);
    }
}

TEST_F(PromptTest, AskChoiceDrawsOverTheEditorUnlessInPageMode) {
    script({"y"});
    ask_choice(ctx, "Really? ", "YN");
    ASSERT_FALSE(frames.shown.empty());
    EXPECT_EQ(frame_row(frames.shown.back(), 0), "Title : A title");
    EXPECT_EQ(frame_row(frames.shown.back(), 24), "Really?");
    // The prompt is 8 characters long, its trailing blank included, and the cursor waits right
    // after it.
    EXPECT_EQ(screen.cursor_col, 8);

    screen_fill(screen, 0x07);
    screen_put_text(screen, 0, 0, "aid's own screen", 0x07);
    // In page mode the editor is not redrawn underneath, so the text put on row 0 must survive
    // while the prompt still takes the bottom row.
    ctx.page_mode = true;
    script({"n"});
    ask_choice(ctx, "Really? ", "YN");
    EXPECT_EQ(frame_row(frames.shown.back(), 0), "aid's own screen");
    EXPECT_EQ(frame_row(frames.shown.back(), 24), "Really?");
}

// ---------------------------------------------------------------- ask_yes_no

TEST_F(PromptTest, AskYesNoAnswers) {
    struct Case {
        int default_answer;
        std::initializer_list<std::string> keys;
        // The default applies to Enter alone. Esc and a lost link give 0 even where the default is
        // 1, and other keys are passed over until y, n, Enter or Esc arrives.
        int expected;
    } cases[] = {
        {1, {"\r"}, 1}, {0, {"\r"}, 0}, {1, {"y"}, 1}, {1, {"n"}, 0}, {0, {"Y"}, 1},
        {1, {"\x1b", "y"}, 0}, {1, {"q", "7", "n"}, 0}, {1, {}, 0}, // lost link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "default " << c.default_answer << ", first key "
                                          << (c.keys.size() ? *c.keys.begin() : std::string("(none)")));
        script_case(c.keys);
        EXPECT_EQ(ask_yes_no(ctx, "Sure? ", c.default_answer), c.expected);
    }
}

// ---------------------------------------------------------------- ask_line

TEST_F(PromptTest, AskLineEditing) {
    struct Case {
        const char* name;
        const char* start;
        // Counts the terminator, so a size of 12 holds 11 characters.
        int size;
        bool colour;
        std::initializer_list<std::string> keys;
        // The length of the text in bytes, or -1 when cancelled. A colour code counts as two: a,
        // the code with its digit, and b make 4. With size 8 a code is accepted after four
        // characters (4 + 2 = 6) but refused after five, where it would fill all 7 places; its
        // digit is then dropped too.
        int expected;
        std::string text;
    } cases[] = {
        {"typing", "", 40, false, {"hello\r"}, 5, "hello"},
        {"starts from the buffer's text", "old", 40, false, {" new\r"}, 7, "old new"},
        {"twelfth character ignored", "", 12, false, {"abcdefghijkl\r"}, 11, "abcdefghijk"},
        {"backspace", "", 40, false, {"abc\x08\r"}, 2, "ab"},
        {"cursor left and delete also remove the last", "abcd", 40, false, {"\x07\x7f\r"}, 2, "ab"},
        {"backspace on empty", "", 40, false, {"\x08\x08x\r"}, 1, "x"},
        {"delete line empties", "old", 40, false, {"\x19new\r"}, 3, "new"},
        {"delete to start empties", "old", 40, false, {"\x18\r"}, 0, ""},
        {"colour code appended", "", 40, true, {"a\x10" "3b\r"}, 4, "a" CC "3b"},
        {"colour code goes in one backspace", "", 40, true, {"a\x10" "3b\x08\x08\r"}, 1, "a"},
        {"colour code not allowed", "", 40, true, {"a\x10x\r"}, 1, "a"},
        {"colour code without room", "abcde", 8, true, {"\x10" "3\r"}, 5, "abcde"},
        {"colour code with room", "abcd", 8, true, {"\x10" "3\r"}, 6, "abcd" CC "3"},
        {"no colour: prefix ignored", "", 40, false, {"\x10" "3\r"}, 1, "3"},
        {"no colour: byte 3 removed alone", "a" CC "3", 40, false, {"\x08\r"}, 2, "a" CC},
        {"Esc cancels and keeps the text", "", 40, false, {"ab", "\x1b", "c\r"}, -1, "ab"},
        {"lost link mid-prompt", "", 40, false, {"ab"}, -1, "ab"},
        {"unterminated start is cut to the buffer", "123456789", 4, false, {"\r"}, 3, "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_case(c.keys);
        // The Z filling past the given size acts as a guard area.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 16, 'Z');
        // Copies the terminator only where it fits. The last case gets four digits and no
        // terminator, and ask_line has to cut that to three itself.
        std::memcpy(buffer.data(), c.start, std::min(std::strlen(c.start) + 1, static_cast<size_t>(c.size)));
        set_status_message(ctx, "pending");
        EXPECT_EQ(ask_line(ctx, "Find: ", buffer.data(), c.size, c.colour), c.expected);
        EXPECT_EQ(std::string(buffer.data()), c.text);
        EXPECT_EQ(buffer[static_cast<size_t>(c.size)], 'Z') << "wrote past the buffer";
        // Finishing the prompt clears a pending message, and so does cancelling it or losing the
        // link.
        EXPECT_EQ(ctx.status_message[0], '\0');
    }
}

TEST_F(PromptTest, AskLineTimeOutCancels) {
    settings.ABORTTIME = 60;
    // The link stays open but silent, so the prompt must end through the time limit and not
    // through a lost connection.
    link.drop_at_end = false;
    script({"ab"});
    char buffer[20] = "";
    EXPECT_EQ(ask_line(ctx, "Find: ", buffer, sizeof buffer, false), -1);
    // Esc, a lost link and a time-out all return -1; the decoder is where a caller can tell that
    // time ran out.
    EXPECT_TRUE(decoder.timed_out());
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(PromptTest, AskLineCtrlZEndsTaglineEntry) {
    // Switches the decoder to treat Ctrl-Z as the end of entry. The result is then -2 and not -1,
    // the typed text stays in the buffer and the status message is left alone.
    decoder.set_end_mark_mode(true);
    script({"tag\x1a"});
    set_status_message(ctx, "kept");
    char buffer[20] = "";
    EXPECT_EQ(ask_line(ctx, "> ", buffer, sizeof buffer, false), -2);
    EXPECT_STREQ(buffer, "tag");
    EXPECT_STREQ(ctx.status_message, "kept");
}

TEST_F(PromptTest, AskLineShowsColourAndScrolls) {
    // There is no Enter, so the prompt ends when the link drops, and the last frame shows the
    // finished input.
    script({"a\x10" "3b"});
    char buffer[200] = "";
    ask_line(ctx, "Title: ", buffer, sizeof buffer, true);
    const std::vector<Cell>& shown = frames.shown.back(); // after "b", before the link dropped
    EXPECT_EQ(frame_row(shown, 24), "Title: ab");
    // The label takes seven columns, so a is at column 7 in the normal colour and b at column 8 in
    // colour 3.
    EXPECT_EQ(shown[static_cast<size_t>(24 * 80 + 7)].attr, 0x07);
    EXPECT_EQ(shown[static_cast<size_t>(24 * 80 + 8)].attr, 0x05);

    std::string typed(150, 'q');
    typed.back() = 'E';
    // The first link has dropped by now, so more keys need a fresh one.
    script_case(std::vector<std::string>{typed});
    char wide[200] = "";
    ask_line(ctx, "Title: ", wide, sizeof wide, false);
    EXPECT_STREQ(wide, typed.c_str());
    const std::vector<Cell>& last = frames.shown.back();
    // Of the 150 characters the last 71 are visible, in columns 7 to 77, while the buffer keeps
    // them all.
    EXPECT_EQ(frame_row(last, 24), "Title: " + std::string(70, 'q') + "E");
}

// ---------------------------------------------------------------- show_and_wait

TEST_F(PromptTest, ShowAndWaitReturnsTheKey) {
    struct Case {
        std::initializer_list<std::string> keys;
        // Any key ends the wait, functions included, and comes back in the same form as from
        // ask_choice without a set. A lost link gives -1 here, not 27.
        int expected;
    } cases[] = {{{"x"}, 'x'}, {{"\x1b", "x"}, 27}, {{"\x08"}, 8}, {{"\r"}, 13}, {{"\x15"}, -FN_CURSOR_UP}, {{}, -1}};
    for (const Case& c : cases) {
        script_case(c.keys);
        EXPECT_EQ(show_and_wait(ctx, CC "6Could not write file." CC "0"), c.expected);
    }
    const std::vector<Cell>& shown = frames.shown.back();
    EXPECT_EQ(frame_row(shown, 0), "Title : A title");
    EXPECT_EQ(frame_row(shown, 24), "Could not write file. Press any key to continue.");
    EXPECT_EQ(shown[static_cast<size_t>(24 * 80)].attr, 0x8C);
    // The message is 21 characters and a blank follows, so the added hint starts at column 22, in
    // its own colour.
    EXPECT_EQ(shown[static_cast<size_t>(24 * 80 + 22)].attr, 0x05);
}

// ---------------------------------------------------------------- paged listing

TEST_F(PromptTest, PausePromptAnswers) {
    struct Case {
        std::initializer_list<std::string> keys;
        // Zero tells the caller to stop the listing: Esc, q in either case, or a lost link. Other
        // keys, cursor functions among them, go on.
        int expected;
    } cases[] = {{{"\x1b", "x"}, 0}, {{"Q"}, 0}, {{"q"}, 0}, {{}, 0}, {{" "}, 1}, {{"\r"}, 1}, {{"x"}, 1}, {{"\x15"}, 1}};
    for (const Case& c : cases) {
        script_case(c.keys);
        EXPECT_EQ(pause_prompt(ctx, CC "3[PAUSE]" CC "0"), c.expected);
    }
}

TEST_F(PromptTest, ListingPausesAfterEachPageAndStopsOnQ) {
    ctx.page_mode = true;
    script({" ", "q"});
    page_clear(ctx);
    int shown = 0;
    for (int i = 0; i < 60; ++i) {
        // The pause comes when a line finds the page full, not after the line that fills it. Entry
        // 24 triggers the first pause and, after the space, opens the new page; entry 48 triggers
        // the second, where q makes the call return 0, so it is not counted.
        if (page_line(ctx, ("entry " + std::to_string(i)).c_str()) == 0) break;
        ++shown;
    }
    EXPECT_EQ(shown, 48); // two pages of 24; Q at the second pause
    // The console is updated at the pauses and not for each line, which gives one frame per page.
    ASSERT_EQ(frames.shown.size(), 2u);
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(frame_row(frames.shown[static_cast<size_t>(page)], 0), "entry " + std::to_string(page * 24));
        EXPECT_EQ(frame_row(frames.shown[static_cast<size_t>(page)], 23), "entry " + std::to_string(page * 24 + 23));
        EXPECT_EQ(frame_row(frames.shown[static_cast<size_t>(page)], 24), "[PAUSE]");
    }
}

TEST_F(PromptTest, ListingCentresCtrlBLines) {
    page_clear(ctx);
    std::string twenty(20, 'c');
    EXPECT_EQ(page_line(ctx, ("\x02" + twenty).c_str()), 1);
    EXPECT_EQ(page_line(ctx, "\x02" CC "5" "abc"), 1);
    std::string wide(100, 'w');
    EXPECT_EQ(page_line(ctx, ("\x02" + wide).c_str()), 1);
    // Both centred rows fit (width - 1 - length) / 2: 59 / 2 = 29 for twenty characters, and 76 /
    // 2 = 38 for three. The colour code before abc is not counted in the length, and text wider
    // than the screen starts at column 0 and is cut.
    EXPECT_EQ(row_text(0), at_column("", 29, twenty));
    EXPECT_EQ(row_text(1), at_column("", 38, "abc"));
    EXPECT_EQ(screen.at(38, 1).attr, 0x02);
    EXPECT_EQ(row_text(2), std::string(80, 'w'));
    EXPECT_EQ(ctx.page_row, 3);
}

TEST_F(PromptTest, ListingEnd) {
    page_clear(ctx);
    page_line(ctx, "only line");
    script({"x"});
    EXPECT_EQ(page_end(ctx, true), 1);
    EXPECT_EQ(frame_row(frames.shown.back(), 24), "Press any key to return to the editor.");
    EXPECT_EQ(frame_row(frames.shown.back(), 0), "only line");
    // The frame still had the line while waiting; once the key is read the page is cleared.
    EXPECT_EQ(row_text(0), "");

    // Without asking nothing is read: the dropped link is never noticed.
    page_line(ctx, "again");
    EXPECT_EQ(page_end(ctx, false), 1);
    EXPECT_EQ(row_text(1), "");
    EXPECT_FALSE(link.lost());
    // Asking does read, so this call is the one that finds the link gone, and it returns 0.
    EXPECT_EQ(page_end(ctx, true), 0);
}

// ---------------------------------------------------------------- a context without terminals

TEST_F(PromptTest, ContextWithoutTerminalsGivesCancelledAnswers) {
    char buffer[8] = "x";
    // Nothing is filled in, so each prompt must return its cancelled answer at once, without
    // drawing or waiting. ask_yes_no gives 0 here although its default is 1.
    PromptContext none;
    EXPECT_EQ(ask_choice(none, "? ", "YN"), 27);
    EXPECT_EQ(ask_yes_no(none, "? ", 1), 0);
    EXPECT_EQ(ask_line(none, "? ", buffer, sizeof buffer, false), -1);
    EXPECT_EQ(show_and_wait(none, "done"), -1);
    EXPECT_EQ(page_line(none, "line"), 0);

    set_status_message(ctx, "note");
    EXPECT_STREQ(ctx.status_message, "note");
    script({"y"});
    EXPECT_EQ(ask_yes_no(ctx, "? ", 0), 1);
}

void to_terminal(const char* data, size_t length, void* context) {
    // The data comes with a length and is passed on as such, so no terminator is needed.
    static_cast<VTermTerminal*>(context)->feed(std::string_view(data, length));
}

TEST_F(PromptTest, CallerSeesThePromptOnTheBottomRow) {
    VTermTerminal terminal(80, 25);
    screen_set_remote(screen, to_terminal, &terminal);
    // The emulator starts out empty, so it needs the whole picture and not just what has changed
    // since the last update.
    request_full_redraw(screen);
    script({"n"});
    EXPECT_EQ(ask_yes_no(ctx, CC "2Abort this message? " CC "1", 1), 0);
    // The terminal is local to this test while the screen belongs to the fixture and outlives it,
    // so the callback must be detached before the test returns.
    screen_set_remote(screen, nullptr, nullptr);

    std::string bottom;
    // The prompt is exactly 20 characters with its trailing blank, which is also why the cursor is
    // expected at column 20.
    for (int c = 0; c < 20; ++c) {
        std::optional<Cell> cell = terminal.cell(c, 24);
        ASSERT_TRUE(cell.has_value());
        bottom.push_back(static_cast<char>(cell->ch));
        EXPECT_EQ(cell->attr, 0x0E);
    }
    EXPECT_EQ(bottom, "Abort this message? ");
    EXPECT_EQ(terminal.cursor(), std::make_pair(20, 24));
    std::optional<Cell> title = terminal.cell(0, 0);
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(title->ch, 'T');
}

} // namespace
