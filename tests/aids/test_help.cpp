// The help viewer: which topics a help file offers (LOCAL sections too), how
// the menu lays them out, finding a topic's text, and the viewer run whole
// over a scripted caller: menu, moving, a topic with pages, leaving.
#include "aids/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/scripted_prompts.h"

namespace {

using Lines = std::vector<std::string>;

// Checks the help functions one at a time on lists of lines, then runs the whole viewer on a
// generated help file with scripted keys. The viewer tests share a fixture that writes the file,
// queues the keys and calls show_help, and they judge the result from the recorded frames and the
// final screen. Keys must be queued before the viewer starts, since it runs to its end within that
// one call.
TEST(HelpTopics, SectionsGiveTheseTopics) {
    // SOT stops the scan wherever it stands: ahead of START nothing is listed, inside a section
    // the topics gathered so far remain. A hidden LOCAL section is skipped only up to its END, so
    // a later START section still adds its topics.
    struct Case {
        const char* name;
        Lines file;
        bool show_local;
        Lines expected;
    } cases[] = {
        {"start section", {"comment", "START", "One", "Two", "END", "SOT", "ONE:"}, false, {"One", "Two"}},
        {"local section shown", {"START", "One", "END", "LOCAL", "Sysop", "END", "SOT"}, true, {"One", "Sysop"}},
        {"local section hidden", {"START", "One", "END", "LOCAL", "Sysop", "END", "START", "Three", "END", "SOT"},
         false, {"One", "Three"}},
        {"SOT before START gives none", {"SOT", "START", "One", "END"}, false, {}},
        {"SOT inside a section ends the list", {"START", "One", "SOT", "Two", "END"}, false, {"One"}},
        {"lines outside sections are no topics", {"free text", "START", "One", "END", "more text", "SOT"}, false,
         {"One"}},
        {"keywords count only as whole lines", {"START", "start", " END", "END"}, false, {"start", " END"}},
    };
    for (const Case& c : cases) EXPECT_EQ(help_topics(c.file, c.show_local), c.expected) << c.name;
}

// The expected rows are the height less 4, but at least 1. Columns are the topics divided by the
// rows, rounded up and held between 1 and 3, and they share the width less 2. For 30 topics on 80
// by 25 that gives 21 rows, 2 columns and 78 / 2 = 39.
TEST(HelpLayout, TopicsFillColumns) {
    struct Case {
        int topics, width, height;
        int rows, columns, column_width;
    } cases[] = {
        {12, 80, 25, 21, 1, 78},
        {21, 80, 25, 21, 1, 78},
        {30, 80, 25, 21, 2, 39},
        {100, 80, 25, 21, 3, 26},
        {0, 80, 25, 21, 1, 78},
        {5, 40, 3, 1, 3, 12},
    };
    for (const Case& c : cases) {
        HelpLayout layout = help_layout(c.topics, c.width, c.height);
        EXPECT_EQ(layout.rows, c.rows) << c.topics;
        EXPECT_EQ(layout.columns, c.columns) << c.topics;
        EXPECT_EQ(layout.width, c.column_width) << c.topics;
    }
}

TEST(HelpTopicText, HeadingIsTheNameInUpperCase) {
    // The mixed-case "Quoting:" must not match, or "wrong" would be returned. After the real
    // heading, lines up to SOT are skipped, and the page mark .P stays in the text for the viewer
    // to act on.
    const Lines file = {"START", "Quoting", "END", "SOT", "Quoting:", "SOT", "wrong", "EOT",
                        "QUOTING:", "skipped", "SOT", "right", ".P", "more", "EOT", "after"};
    Lines text;
    ASSERT_TRUE(help_topic_text(file, "Quoting", text));
    EXPECT_EQ(text, (Lines{"right", ".P", "more"}));
    text.clear();
    EXPECT_FALSE(help_topic_text(file, "Missing", text));
    // Without an EOT the text runs to the end.
    text.clear();
    ASSERT_TRUE(help_topic_text({"A:", "SOT", "x", "y"}, "a", text));
    EXPECT_EQ(text, (Lines{"x", "y"}));
}

// The mark is matched in upper case only, and a second one on the line stays as written. The DOS
// reader tested elsewhere accepts it in lower case.
TEST(HelpExpand, FirstVersionMarkBecomesTheVersion) {
    EXPECT_EQ(help_expand("Scrivlet %VERSION%!", "2.5/Win32 r1"), "Scrivlet 2.5/Win32 r1!");
    EXPECT_EQ(help_expand("%VERSION% %VERSION%", "v"), "v %VERSION%");
    EXPECT_EQ(help_expand("%version%", "v"), "%version%");
}

TEST(HelpColourTable, EightAllowedCodesToALine) {
    // Ten digits and 0x8F make eleven codes: eight fill the first row and three go to the second.
    // Each entry is drawn in its own colour with its decimal value, then colour 0 is restored;
    // 0x8F shows # in place of its character.
    CharSet colours;
    for (unsigned char c = '0'; c <= '9'; ++c) colours.add(c);
    colours.add(0x8F);
    Lines rows = help_colour_table(colours);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, 11), "\x03" "00( 48)\x03" "0 ");
    EXPECT_EQ(rows[1], "\x03" "88( 56)\x03" "0 \x03" "99( 57)\x03" "0 \x03\x8F#(143)\x03" "0 ");
}

TEST(HelpRead, CutsLongLinesAndStopsAtEof) {
    TempDir dir;
    // The 700-character line keeps 599, and the other 101 are dropped rather than becoming a line
    // of their own. The EOF line itself is kept, and reading stops after it.
    dir.write("SCRIVLET.HLP", "START\r\n" + std::string(700, 'z') + "\nEND\r\nEOF\r\nafter\n");
    Lines lines;
    ASSERT_TRUE(help_read(dir.file("SCRIVLET.HLP").c_str(), lines));
    EXPECT_EQ(lines, (Lines{"START", std::string(599, 'z'), "END", "EOF"}));
    EXPECT_FALSE(help_read(dir.file("NONE.HLP").c_str(), lines));
}

// ------------------------------------------------------------ the viewer

constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";

// Only topics 1, 2, 24 and the local one get a text. Topic 3 is listed without a heading on
// purpose, and topic 2 has a page break, so tests that pick topics by number depend on this
// layout.
std::string help_file(int topics, bool with_local) {
    std::string file = "START\r\n";
    for (int i = 1; i <= topics; ++i) file += "Topic " + std::to_string(i) + "\r\n";
    file += "END\r\n";
    if (with_local) file += "LOCAL\r\nSysop Only\r\nEND\r\n";
    file += "SOT\r\n";
    file += "TOPIC 1:\r\nSOT\r\nFirst text, version %VERSION%\r\nEOT\r\n";
    file += "TOPIC 2:\r\nSOT\r\nPage one\r\n.P\r\nPage two\r\nEOT\r\n";
    file += "TOPIC 24:\r\nSOT\r\nTwenty-four\r\nEOT\r\n";
    file += "SYSOP ONLY:\r\nSOT\r\nFor the sysop\r\nEOT\r\nEOF\r\n";
    return file;
}

// GoogleTest builds a new fixture for each test, so the directory starts empty and no keys are
// left from the test before.
class HelpViewer : public ::testing::Test {
protected:
    void run(const std::string& file, std::initializer_list<std::string> keys, bool show_local = false) {
        // An empty string means no file is written, while the request still names its path; that
        // is how the missing file case is made.
        if (!file.empty()) dir.write("SCRIVLET.HLP", file);
        p.script(keys);
        HelpRequest request;
        request.path = dir.file("SCRIVLET.HLP");
        request.version = "2.5/Win32 r1";
        request.show_local = show_local;
        show_help(p.ctx, request);
    }
    TempDir dir;
    ScriptedPrompts p;
};

TEST_F(HelpViewer, MenuInColumns) {
    run(help_file(30, false), {kDown, "\x1b"});
    // Two columns of 21 and 9 topics.
    const auto& menu = p.frames.shown.front();
    EXPECT_EQ(menu[0].substr(0, 23), "Available Help Topics: ");
    // The second column starts 39 cells after the first: the two blanks, "Topic 1" and 32 more
    // blanks make 41, which is 2 + 39.
    EXPECT_EQ(menu[2], "  Topic 1" + std::string(32, ' ') + "Topic 22");
    EXPECT_EQ(menu[10], "  Topic 9" + std::string(32, ' ') + "Topic 30");
    EXPECT_EQ(menu[22], "  Topic 21");
    EXPECT_EQ(menu[23], "");
    // One frame for the opening menu and one after Down; Escape adds none.
    EXPECT_EQ(p.frames.shown.size(), 2u);
    // Leaving clears the screen for the editor to come back.
    EXPECT_EQ(p.screen.at(2, 2).ch, ' ');
}

TEST_F(HelpViewer, SelectedTopicIsHighlighted) {
    run(help_file(3, false), {kDown, "\x1b"});
    ASSERT_GE(p.frames.shown.size(), 2u);
    // First the first topic, after Down the second.
    EXPECT_EQ(p.frames.attr(0, 2, 2), 0x1F);
    EXPECT_EQ(p.frames.attr(0, 2, 3), 0x0B);
    EXPECT_EQ(p.frames.cursor_rows[0], 2);
    EXPECT_EQ(p.frames.attr(1, 2, 2), 0x0B);
    EXPECT_EQ(p.frames.attr(1, 2, 3), 0x1F);
    EXPECT_EQ(p.frames.cursor_rows[1], 3);
}

TEST_F(HelpViewer, TopicTextWithVersionAndPages) {
    // Enter on the first topic; a key after its text; Down; Enter; a key at
    // the page break; a key after the text; Escape.
    run(help_file(3, false), {"\r", " ", kDown, "\r", " ", " ", "\x1b"});
    EXPECT_TRUE(p.frames.any_row("First text, version 2.5/Win32 r1"));
    EXPECT_TRUE(p.frames.any_row("[PAUSE]"));
    EXPECT_TRUE(p.frames.any_row("Page two"));
    // An empty queue shows that the viewer asked for every scripted key, including those at the
    // pauses.
    EXPECT_TRUE(p.link.chunks.empty());
}

TEST_F(HelpViewer, QAtThePauseReturnsToTheMenu) {
    run(help_file(3, false), {kDown, "\r", "q", "\x1b"});
    EXPECT_TRUE(p.frames.any_row("Page one"));
    EXPECT_FALSE(p.frames.any_row("Page two"));
    // The menu came back after the pause, with the second topic still chosen.
    const auto& last = p.frames.shown.back();
    EXPECT_EQ(last[0].substr(0, 23), "Available Help Topics: ");
    // Row 3 is the second topic, since the first is on row 2.
    EXPECT_EQ(p.frames.cursor_rows.back(), 3);
}

TEST_F(HelpViewer, RightMovesAColumnOn) {
    // Right adds one column of 21 rows, so topic 1 leads to 22. Both Downs are then needed to
    // reach the only text that holds "Twenty-four".
    run(help_file(30, false), {kRight, kDown, kDown, "\r", " ", "\x1b"});
    // From topic 1 a column on is topic 22, two down topic 24.
    EXPECT_TRUE(p.frames.any_row("Twenty-four"));
}

TEST_F(HelpViewer, LocalTopicsHiddenFromCallers) {
    run(help_file(2, true), {kDown, kDown, "\r", " ", "\x1b"}, false);
    EXPECT_FALSE(p.frames.any_row("Sysop Only"));
    EXPECT_FALSE(p.frames.any_row("For the sysop"));
}

TEST_F(HelpViewer, LocalTopicsShownWhereAllowed) {
    // The same keys as in the test before, with only show_local changed. The local topic is third
    // in the list, two Downs from the top.
    run(help_file(2, true), {kDown, kDown, "\r", " ", "\x1b"}, true);
    EXPECT_TRUE(p.frames.any_row("Sysop Only"));
    EXPECT_TRUE(p.frames.any_row("For the sysop"));
}

TEST_F(HelpViewer, MissingFile) {
    run("", {" "});
    EXPECT_TRUE(p.frames.any_row("Help file not found!"));
    EXPECT_TRUE(p.frames.any_row("Please notify your sysop that the above file is missing."));
    EXPECT_TRUE(p.link.chunks.empty());
}

TEST_F(HelpViewer, TopicWithoutHeading) {
    // Two Downs reach topic 3, which has no heading. The message is the one for a missing file,
    // but after a key the menu returns instead of the viewer ending.
    run(help_file(3, false), {kDown, kDown, "\r", " ", "\x1b"});
    EXPECT_TRUE(p.frames.any_row("Help file not found!"));
    EXPECT_EQ(p.frames.shown.back()[0].substr(0, 23), "Available Help Topics: ");
}

TEST_F(HelpViewer, LostLinkLeaves) {
    // The script runs out with no Escape, so the viewer has to return by itself when no more input
    // comes, and it must still clear the screen.
    run(help_file(3, false), {kDown});
    EXPECT_TRUE(p.link.chunks.empty());
    EXPECT_EQ(p.screen.at(2, 2).ch, ' ');
}

}  // namespace
