// The DOS program's readings of what callers and sysops write: the spell
// check's words, help file lines and the text offered for quoting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aids/help_dos.h"
#include "aids/quoter_dos.h"
#include "aids/spell_dos.h"
#include "support/doc_lines.h"

namespace {

// Feeds short literal inputs to the DOS word finder, help readers and quote filters and compares
// the exact strings that come back. The word test walks one line by repeated searches, the help
// test takes single lines and then a whole file with and without its LOCAL section, and the
// quoting test checks which lines are offered apart from the bytes stripped within a line.
TEST(DosAids, SpellCheckWords) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        // Digits split words; the apostrophe belongs to them; one letter is
        // passed over.
        {"mp3 it's a b-c", {"mp", "it's"}},
        {"\x03" "1red,green.blue", {"red", "green", "blue"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const Line line = make_line(c.text);
        std::vector<std::string> found;
        int column = 0;
        int length = 0;
        // Each search starts at column + length, the end of the last word, so a found word must
        // not be empty or the loop would never end. In "mp3 it's a b-c" the first word has column
        // 0 and length 2, and the search resumes at 2, on the digit.
        for (int p = 0; dos_next_word(line, p, column, length); p = column + length) {
            // The column indexes the raw text, so it must count colour code bytes too: "red" after
            // the two-byte code starts at 2.
            found.push_back(std::string(c.text).substr(static_cast<size_t>(column), static_cast<size_t>(length)));
        }
        EXPECT_EQ(found, c.words) << c.text;
    }
}

TEST(DosAids, HelpLines) {
    struct Case {
        const char* line;
        bool good;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"Version %version% here", true, "Version 2.5A here"},
        {"Trailing \x01", true, "Trailing"},
        {"Two blanks  ", true, "Two blanks "},
        {"50% off, 20% more", true, "50% off, 20% more"},
        {"Bad %FIELD% here", false, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_EQ(dos_help_line(c.line, shown), c.good) << c.line;
        // A refused line has no defined text to compare, so the empty string in that row is never
        // checked.
        if (c.good) {
            EXPECT_EQ(shown, c.shown) << c.line;
        }
    }
    // Unlike help_topics, a SOT ahead of START does not end the list here. The long name comes
    // back as its first 20 characters.
    const std::vector<std::string> file = {"SOT", "START", "Keys", "A very long topic name indeed", "END",
                                           "LOCAL", "Sysop", "END"};
    EXPECT_EQ(dos_help_topics(file, false), (std::vector<std::string>{"Keys", "A very long topic na"}));
    EXPECT_EQ(dos_help_topics(file, true), (std::vector<std::string>{"Keys", "A very long topic na", "Sysop"}));
}

TEST(DosAids, TextOfferedForQuoting) {
    const std::vector<std::string> file = {"From: Robin", "To: All", "plain", "\x04" "control", "with \x1b[0m",
                                           "", "colour \x03" "1kept\x07 bell"};
    EXPECT_EQ(dos_quote_offered(file), (std::vector<std::string>{"plain", "", "colour \x03" "1kept\x07 bell"}));
    EXPECT_EQ(dos_quote_strip("colour \x03" "1kept\x07 bell"), "colour \x03" "1kept bell");
    // Each backspace takes back one kept character: two of them reduce "Thi" to "T", and "hird"
    // follows.
    EXPECT_EQ(dos_quote_strip("Thi\x08\x08hird"), "Third");
    EXPECT_EQ(dos_quote_strip("\x08start"), "start");
}

} // namespace
