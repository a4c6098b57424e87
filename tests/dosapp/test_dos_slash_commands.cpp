// The commands typed as a line: the DOS program's table and the editor's,
// read by the same reader, and where the two programs differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/slash_commands.h"
#include "core/editing.h"
#include "dosapp/run.h"
#include "support/doc_lines.h"

namespace {

// The action a line names in a table, "" when the line is no command.
SlashAction action_of(const std::string& text, const SlashTable& table, bool title_may_change) {
    char command[32];
    if (!slash_command_text(make_line(text), table.longest, command, static_cast<int>(sizeof command))) {
        return SlashAction::none;
    }
    return slash_action(command, table, title_may_change);
}

TEST(DosSlashCommands, CommandLines) {
    struct Case {
        const char* text;
        bool title_may_change;
        SlashAction command;
        int anonymity;
    };
    const std::vector<Case> cases = {
        {"/s", false, SlashAction::save, 0},
        {"/ESY", false, SlashAction::save, 1},
        {"/esn ", false, SlashAction::save, -1},
        {"/SX", false, SlashAction::save, 0},
        // Five characters are too many for a save, and name nothing else.
        {"/SAVE", false, SlashAction::none, 0},
        {"/SPELL", false, SlashAction::check, 0},
        {"/defaults", false, SlashAction::defaults, 0},
        {" /s", false, SlashAction::none, 0},
        {"/ti", false, SlashAction::none, 0},
        {"/TI", true, SlashAction::title, 0},
        {"/Q", false, SlashAction::quote, 0},
        {"/clr", false, SlashAction::clear_unasked, 0},
        {"", false, SlashAction::none, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(action_of(c.text, kDosSlashTable, c.title_may_change), c.command) << c.text;
        if (c.command == SlashAction::save) {
            char command[32];
            ASSERT_TRUE(slash_command_text(make_line(c.text), kDosSlashTable.longest, command, 32));
            EXPECT_EQ(slash_save_anonymity(command), c.anonymity) << c.text;
        }
    }
}

// Each difference between the two tables, once.
TEST(DosSlashCommands, WhereTheTwoProgramsDiffer) {
    struct Case {
        const char* text;
        SlashAction editor;
        SlashAction dos;
    };
    const std::vector<Case> cases = {
        {"/ESY", SlashAction::save_anonymous, SlashAction::save}, // the DOS save reads its letters itself
        {"/SX", SlashAction::none, SlashAction::save},            // any short "/S" line saves in DOS
        {"/CLR", SlashAction::clear, SlashAction::clear_unasked},
        {"/DEFAULTS", SlashAction::none, SlashAction::defaults},  // 9 characters: past the editor's 8
        {"/TI", SlashAction::title, SlashAction::none},           // the title is fixed here
        {"/RD", SlashAction::redraw, SlashAction::redraw},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(action_of(c.text, kEditorSlashTable, false), c.editor) << c.text;
        EXPECT_EQ(action_of(c.text, kDosSlashTable, false), c.dos) << c.text;
    }
}

} // namespace
