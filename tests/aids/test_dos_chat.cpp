// The DOS chat's typing areas: what the typed bytes leave on the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aids/chat_dos.h"

namespace {

// Types bytes one by one into a chat area, draws it on a fresh screen and compares the rows read
// back as text. The table covers wrapping, erasing and a full area, with the word handling on or
// off, and a last test checks the row count chosen for a screen height.
std::vector<std::string> rows_of(const DosChatArea& area, int rows, int width) {
    Screen screen;
    screen_alloc(screen, width, rows);
    area.draw(screen);
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
        std::string text;
        for (int c = 0; c < width; ++c) text += static_cast<char>(screen.at(c, r).ch);
        // A blank row makes find_last_not_of return npos, and adding 1 wraps it to 0, so the row
        // comes out as an empty string.
        out.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return out;
}

TEST(DosChatArea, TypingLeavesTheRowsTheChatShows) {
    struct Case {
        const char* name;
        std::string typed;
        bool words; // the split chat
        std::vector<std::string> rows;
    };
    // A width of 20 leaves 19 characters to a row, so "abcdefghijklmnopqrstu" breaks after the s.
    // In the full area, the Enter after 6 keeps 3 to 6 on the first four rows, and 7 lands on the
    // fifth.
    const std::vector<Case> cases = {
        {"lines", "hello\rworld", true, {"hello", "world", "", "", "", ""}},
        {"word carried", "the quick brown foxes", true, {"the quick brown", "foxes", "", "", "", ""}},
        {"one long word breaks", "abcdefghijklmnopqrstu", true, {"abcdefghijklmnopqrs", "tu", "", "", "", ""}},
        {"line emptied", "abc\x18" "de", true, {"de", "", "", "", "", ""}},
        {"word taken back", "one two  \x17three", true, {"one three", "", "", "", "", ""}},
        {"rub out stays in its line", "a\r\b\bb\b", true, {"a", "", "", "", "", ""}},
        {"full area keeps four lines", "1\r2\r3\r4\r5\r6\r7", true, {"3", "4", "5", "6", "7", ""}},
        {"plain chat: no words", "the quick brown foxes\x18", false, {"the quick brown fox", "es", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        // A new area for each case keeps text and cursor from carrying over.
        DosChatArea area(0, 5, 20);
        for (const char b : c.typed) area.type(static_cast<unsigned char>(b), 0x0E, c.words);
        EXPECT_EQ(rows_of(area, 6, 20), c.rows) << c.name;
    }
}

TEST(DosChatArea, UsesAtMost24RowsBelow27) {
    const std::vector<std::pair<int, int>> cases = {{25, 24}, {26, 24}, {27, 27}, {43, 43}, {20, 20}};
    for (const auto& [height, rows] : cases) EXPECT_EQ(dos_chat_rows(height), rows) << height;
}

} // namespace
