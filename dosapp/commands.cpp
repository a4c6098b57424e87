// The editor functions the DOS program carries out its own way, in the
// editor's command loop: everything else stays the editor's.
#include <string>
#include <vector>

#include "app/command_loop.h"
#include "app/leaving.h"
#include "app/message_file.h"
#include "config/functions.h"
#include "config/string_numbers.h"
#include "core/blocks.h"
#include "dos/commands.h"
#include "dos/help_viewer.h"
#include "dos/quoter.h"
#include "dos/spell_dialogue.h"
#include "dosapp/run.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

// Files are read into the message only by the sysop or a trusted caller.
constexpr int kSecurityForFiles = 90;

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
    const DosSlash command = dos_slash_command(doc.line(doc.cursor_line), title_may_change(s));
    if (command == DosSlash::none) return false;
    if (command == DosSlash::save) {
        // The line stays until the save is done: it tells the anonymity.
        dos_save(run, FN_EXIT_AND_SAVE, doc.cursor_line);
        return true;
    }
    empty_cursor_line(doc);
    switch (command) {
    case DosSlash::defaults: dos_run_setup_menu(run); break;
    case DosSlash::help: help(s); break;
    case DosSlash::clear: doc.clear(); break;
    case DosSlash::check: dos_check_spelling(run); break;
    case DosSlash::quote:
        if (!dos_stuff_quote(s)) quoter(s);
        break;
    case DosSlash::title: change_title(s); break;
    // These are the editor's own.
    case DosSlash::retype: run_slash_command(s, "/RL"); break;
    case DosSlash::list: run_slash_command(s, "/LI"); break;
    case DosSlash::abandon: run_slash_command(s, "/ABT"); break;
    case DosSlash::redraw: run_slash_command(s, "/RD"); break;
    default: break;
    }
    return true;
}

int load_file(const char* path, Document& doc, int index, void* context) {
    return message_file_load(path, doc, index, static_cast<const Session*>(context)->settings);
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
    if (s.settings.QUOTER == 0) {
        set_status_message(s.prompts, kTextNoQuoter);
        return;
    }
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
    show_edit_status(s, ::insert_file(s.document, request.out_path.c_str(), s.max_lines, load_file, &s),
                     request.out_path.c_str());
    remove_file(request.out_path.c_str());
    s.document.set_cursor(text_lines(s.document), 0);
}

void enter(DosRun& run) {
    Session& s = run.session;
    if (!slash_command(run)) show_edit_status(s, enter_split(s.document, s.max_lines));
}

void find(Session& s, bool ask) {
    const EditStatus status = search_again(s, ask);
    if (status == EditStatus::not_found) {
        set_status_message(s.prompts, kTextNoMatch);
    } else {
        show_edit_status(s, status);
    }
}

// INSERT FILE: the caller chooses among the matching names instead of
// typing one.
void insert_file(Session& s) {
    if (s.remote_present && s.caller.security_level < kSecurityForFiles) {
        set_status_message(s.prompts, kTextNotAvailable);
        return;
    }
    char pattern[512];
    char base[512];
    insert_file_pattern(s.settings.INSDIR, pattern, static_cast<int>(sizeof pattern), base,
                        static_cast<int>(sizeof base));
    const std::vector<std::string> names = dos_matching_files(pattern);
    char heading[600];
    format_text(heading, sizeof heading, kFormatFilesIn, pattern);
    PromptContext& ctx = s.prompts;
    const int chosen = on_whole_screen(ctx, [&] { return dos_select_name(ctx, heading, names); });
    request_full_redraw(s.screen);
    if (chosen < 0) return;
    const std::string& name = names[static_cast<size_t>(chosen)];
    const std::string path = std::string(base) + name;
    show_edit_status(s, ::insert_file(s.document, path.c_str(), s.max_lines, load_file, &s), name.c_str());
}

// How long the words of a fault that ends the run stay in view.
constexpr int kFaultPauseMs = 1500;

} // namespace

void dos_check_spelling(DosRun& run) {
    Session& s = run.session;
    DosSpellRequest request;
    request.doc = &s.document;
    request.dict_dir = s.dirs.dict;
    request.added_list = dos_added_list(s.dirs.dict, s.settings.PERSONALDICT != 0, s.caller.user_number);
    PromptContext& ctx = s.prompts;
    const DosSpellEnd end = on_whole_screen(ctx, [&] { return dos_spell_check(ctx, request); });
    if (end == DosSpellEnd::no_dictionary) {
        // The run ends here, and the board hears "not saved".
        s.clock.sleep_ms(kFaultPauseMs);
        s.exit_state = 2;
        s.unsaved_by_fault = true;
    }
    request_full_redraw(s.screen);
}

bool dos_function(Session& s, int code, unsigned char, void* context) {
    DosRun& run = *static_cast<DosRun*>(context);
    switch (code) {
    case FN_ENTER: enter(run); return true;
    case FN_CENTER_LINE: dos_center_line(s.document); return true;
    case FN_FIND: find(s, true); return true;
    case FN_REPEAT_LAST_SEARCH: find(s, false); return true;
    case FN_SHOW_BLOCK_STATUS: {
        char message[kStatusMessageMax + 1];
        dos_block_status_text(s.document, message, static_cast<int>(sizeof message));
        set_status_message(s.prompts, message);
        return true;
    }
    case FN_INSERT_FILE: insert_file(s); return true;
    case FN_INVOKE_QUOTER: quoter(s); return true;
    case FN_HELP: help(s); return true;
    default: return dos_terminal_function(run, code);
    }
}
