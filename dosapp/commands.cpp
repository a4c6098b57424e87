// The editor functions the DOS program carries out its own way, in the
// editor's command loop: everything else stays the editor's.
#include <string>
#include <vector>

#include "aids/help_dos.h"
#include "aids/quoter_dos.h"
#include "aids/selection_dos.h"
#include "aids/spell_dos.h"
#include "app/command_loop.h"
#include "app/leaving.h"
#include "app/quoter_help.h"
#include "app/spell_check.h"
#include "config/functions.h"
#include "config/string_numbers.h"
#include "dosapp/run.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr SlashCommand kDosCommands[] = {
    {"/DEFAULTS", SlashAction::defaults}, {"/HELP", SlashAction::help},   {"/CLR", SlashAction::clear_unasked},
    {"/RL", SlashAction::retype},         {"/LI", SlashAction::list},     {"/TI", SlashAction::title},
    {"/CHECK", SlashAction::check},       {"/SPELL", SlashAction::check}, {"/ABT", SlashAction::abandon},
    {"/QUOTE", SlashAction::quote},       {"/Q", SlashAction::quote},     {"/RD", SlashAction::redraw},
};

} // namespace

// The longest line read as a command: "/DEFAULTS" with a blank or two; a
// line of at most four characters starting with "/S" or "/ES" saves.
constexpr int kDosCommandLineMax = 12;
static_assert(kDosCommandLineMax <= kSlashCommandMax);
const SlashTable kDosSlashTable{kDosCommands, sizeof kDosCommands / sizeof kDosCommands[0], kDosCommandLineMax, true, 4};

namespace {

// SHOW BLOCK STATUS: "Block Begin Line <first>, Block Ending Line <last>"
// (line numbers from 1), or "No block marked." while a mark is unset.
void show_block_status(Session& s) {
    const Document& doc = s.document;
    char message[kStatusMessageMax + 1];
    if (doc.block_start < 0 || doc.block_end < 0) {
        format_text(message, static_cast<int>(sizeof message), "%s", edit_status_text(EditStatus::no_block));
    } else {
        format_text(message, static_cast<int>(sizeof message), kFormatDosBlockStatus, doc.block_start + 1,
                    doc.block_end + 1);
    }
    set_status_message(s.prompts, message);
}

bool title_may_change(const Session& s) { return s.caller.information_present && s.settings.RESULT != 0; }

void quoter(Session& s);

// Runs a writing aid that owns the whole screen meanwhile; its result.
template <class Aid>
auto on_whole_screen(PromptContext& ctx, Aid aid) {
    struct Restore {
        PromptContext& ctx;
        bool was;
        ~Restore() { ctx.page_mode = was; }
    } restore{ctx, ctx.page_mode};
    ctx.page_mode = true;
    return aid();
}

void help(Session& s) {
    DosHelpRequest request;
    request.path = s.dirs.program + "SCRIVLET.HLP";
    request.local = s.settings.LOCAL != 0;
    request.colours = s.settings.COLORS;
    PromptContext& ctx = s.prompts;
    on_whole_screen(ctx, [&] { dos_show_help(ctx, request); });
    request_full_redraw(s.screen);
}

// ENTER on a line that names a DOS command runs it; false for any other
// line.
bool slash_command(DosRun& run) {
    Session& s = run.session;
    Document& doc = s.document;
    char command[kSlashCommandMax + 1];
    if (!slash_command_text(doc.line(doc.cursor_line), kDosSlashTable.longest, command,
                            static_cast<int>(sizeof command))) {
        return false;
    }
    const SlashAction action = slash_action(command, kDosSlashTable, title_may_change(s));
    if (action == SlashAction::none) return false;
    if (action == SlashAction::save) {
        // The line stays until the save is done: it tells the anonymity.
        dos_save(run, FN_EXIT_AND_SAVE, doc.cursor_line);
        return true;
    }
    empty_cursor_line(doc);
    switch (action) {
    case SlashAction::defaults: dos_run_setup_menu(run); break;
    case SlashAction::help: help(s); break;
    case SlashAction::check: dos_check_spelling(run); break;
    case SlashAction::quote:
        if (!dos_stuff_quote(s)) quoter(s);
        break;
    default: run_slash_action(s, action); break; // the editor's own
    }
    return true;
}

// The last line that holds text, counted from 1; 0 for none.
int text_lines(const Document& doc) {
    int n = doc.line_count();
    while (n > 0 && line_length(doc.line(n - 1)) == 0) --n;
    return n;
}

// INVOKE QUOTER: the DOS dialogue writes QUOTES.OUT, which goes in at the
// cursor like an inserted file and is then deleted.
void quoter(Session& s) {
    if (!quoter_installed(s)) return;
    std::string bytes;
    if (!read_file("QUOTES.TXT", bytes)) {
        set_status_message(s.prompts, numbered_string(s.prompts.strings, kStringNoQuoteText));
        return;
    }
    const int used = text_lines(s.document);
    if (s.max_lines - used <= 5) {
        set_status_message(s.prompts, kTextNoLinesLeft);
        return;
    }
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    DosQuoteRequest request;
    request.quotes_path = "QUOTES.TXT";
    request.out_path = "QUOTES.OUT";
    request.prefix = s.settings.PREFIX;
    request.allowance = s.max_lines - used - 5;
    PromptContext& ctx = s.prompts;
    const bool written = on_whole_screen(ctx, [&] { return dos_quote_dialogue(ctx, request, lines); });
    request_full_redraw(s.screen);
    if (!written) return;
    insert_into_message(s, request.out_path.c_str(), request.out_path.c_str());
    remove_file(request.out_path.c_str());
    s.document.set_cursor(text_lines(s.document), 0);
}

void enter(DosRun& run) {
    Session& s = run.session;
    if (!slash_command(run)) show_edit_status(s, enter_split(s.document, s.max_lines));
}

// INSERT FILE: the caller chooses among the matching names instead of
// typing one.
std::string chosen_file_name(Session& s, const char* pattern, const char* base, std::string& name) {
    const std::vector<std::string> names = dos_matching_files(pattern);
    char heading[600];
    format_text(heading, sizeof heading, kFormatFilesIn, pattern);
    PromptContext& ctx = s.prompts;
    const int chosen = on_whole_screen(ctx, [&] { return dos_select_name(ctx, heading, names); });
    request_full_redraw(s.screen);
    if (chosen < 0) return {};
    name = names[static_cast<size_t>(chosen)];
    return std::string(base) + name;
}

} // namespace

void dos_check_spelling(DosRun& run) {
    Session& s = run.session;
    const SpellContext ctx = spell_context(s);
    const std::string added_list = dos_added_list(s.dirs.dict, s.settings.PERSONALDICT != 0, s.caller.user_number);
    on_whole_screen(s.prompts, [&] { dos_spell_check(ctx, added_list); });
    request_full_redraw(s.screen);
}

bool dos_function(Session& s, int code, unsigned char, void* context) {
    DosRun& run = *static_cast<DosRun*>(context);
    switch (code) {
    case FN_ENTER: enter(run); return true;
    case FN_CENTER_LINE: show_edit_status(s, center_line(s.document, s.max_lines, Centring::dos)); return true;
    case FN_FIND: run_find(s, true, kTextNoMatch); return true;
    case FN_REPEAT_LAST_SEARCH: run_find(s, false, kTextNoMatch); return true;
    case FN_SHOW_BLOCK_STATUS: show_block_status(s); return true;
    case FN_INSERT_FILE: run_insert_file(s, chosen_file_name); return true;
    case FN_INVOKE_QUOTER: quoter(s); return true;
    case FN_HELP: help(s); return true;
    default: return dos_terminal_function(run, code);
    }
}
