// The spell checker in the real program: a caller checks a message with a
// misspelling, picks a suggestion, and the board gets the corrected text.
#include <gtest/gtest.h>

#include <string>

#include "support/caller_session.h"

namespace {

TEST(SpellSession, MisspellingIsReplacedBySuggestionAndSaved) {
    CallerSession s;
    s.install_file("DICT/SCRIVLET.DIC", "; test words\r\nthe\r\nthen\r\nquick\r\nbrown\r\nfox\r\n");
    s.start("Teh quick brown fox\r\n");
    ASSERT_TRUE(s.escape());
    s.type("C");
    ASSERT_TRUE(s.wait_for("[Teh] >"));
    s.type("S");
    ASSERT_TRUE(s.wait_for("Suggestions:"));
    EXPECT_TRUE(s.wait_for(" 1) The"));
    EXPECT_TRUE(s.wait_for(" 2) Then"));
    s.type("1\r");
    ASSERT_TRUE(s.wait_for("Spell check complete (4 words checked)."));
    EXPECT_TRUE(s.wait_for("The quick brown fox"));
    // A word the caller adds goes to the shared list (level 100 here).
    s.type("Scrivlet rocks\r/spell\r");
    ASSERT_TRUE(s.wait_for("[Scrivlet] >"));
    s.type("A");
    ASSERT_TRUE(s.wait_for("[rocks] >"));
    s.type("\r");
    ASSERT_TRUE(s.wait_for("Spell check complete (6 words checked)."));
    s.type("/s\r");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.node().read("MSGTMP"), "The quick brown fox\r\nScrivlet rocks\r\n");
    EXPECT_EQ(s.install().read("DICT/COMMON.DIC"), "Scrivlet\r\n");
}

} // namespace
