/*
 * Looks a typed line up in a table of command names and, for a save, reads from its letters
 * whether it is anonymous or named. The table passed in brings its own names and rules, so the
 * lookup itself knows no command beyond the "/S" and "/ES" prefixes of short saves.
 */
#include "app/slash_commands.h"

#include <string>

#include "util/text.h"

namespace {

constexpr SlashCommand kEditorCommands[] = {
    {"/S", SlashAction::save},
    {"/ES", SlashAction::save},
    {"/SY", SlashAction::save_anonymous},
    {"/ESY", SlashAction::save_anonymous},
    {"/SN", SlashAction::save_named},
    {"/ESN", SlashAction::save_named},
    {"/ABT", SlashAction::abandon},
    {"/TI", SlashAction::title},
    {"/CLR", SlashAction::clear},
    {"/HELP", SlashAction::help},
    {"/LI", SlashAction::list},
    {"/RL", SlashAction::retype},
    {"/CHECK", SlashAction::check},
    {"/SPELL", SlashAction::check},
    {"/QUOTE", SlashAction::quote},
    {"/Q", SlashAction::quote},
    {"/RD", SlashAction::redraw},
};

} // namespace

// Lines of 1 to 8 characters are read as commands.
const SlashTable kEditorSlashTable{kEditorCommands, sizeof kEditorCommands / sizeof kEditorCommands[0], 8, false, 0};

SlashAction slash_action(std::string_view command, const SlashTable& table, bool title_may_change) {
    if (command.empty()) return SlashAction::none;
    for (size_t i = 0; i < table.count; ++i) {
        const SlashCommand& entry = table.commands[i];
        if (command != entry.name) continue;
        if (entry.action == SlashAction::title && table.title_only_where_it_may_change && !title_may_change) {
            return SlashAction::none;
        }
        return entry.action;
    }
    // Reached only when no name matched, so "/SPELL" in the table stays a check although it starts
    // with "/S". With short_saves 0 no line passes, since the command has at least one character
    // here.
    const bool short_save = static_cast<int>(command.size()) <= table.short_saves &&
                            (begins_with(command, "/S") || begins_with(command, "/ES"));
    return short_save ? SlashAction::save : SlashAction::none;
}

int slash_save_anonymity(std::string_view command) {
    std::string c(command);
    // Dropping the E turns "/ESY" into "/SY", so the two tests below serve both spellings.
    if (begins_with(c, "/ES")) c.erase(1, 1);
    if (begins_with(c, "/SY")) return 1;
    if (begins_with(c, "/SN")) return -1;
    return 0;
}
