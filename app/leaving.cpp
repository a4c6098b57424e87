/*
 * Carries out the ways of leaving or saving a message, and the slash commands, on one shared
 * Session. Leaving is signalled through exit_state, 1 for saved and 2 for abandoned, while
 * refusals and failed saves leave it alone so that editing goes on. When the session has a leave
 * hook, save_message, exit_menu and abort_document hand it a function code and do nothing else.
 * Otherwise the final save collects the reply choice, the tagline hook and the result file options
 * and passes them to message_file_save in one call.
 */
#include "app/leaving.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "aids/setup_menu.h"
#include "aids/taglines.h"
#include "app/command_loop.h"
#include "app/message_file.h"
#include "app/quoter_help.h"
#include "app/session.h"
#include "app/spell_check.h"
#include "config/functions.h"
#include "config/string_numbers.h"
#include "platform/platform.h"
#include "term/colour.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kEsc = 27;

const char* text(Session& s, int number) { return numbered_string(s.prompts.strings, number); }

// The options borrow pointers from the session, so they are built just before each save and must
// not be kept.
SaveOptions base_options(Session& s) {
    SaveOptions options;
    options.strings = s.prompts.strings;
    options.profile = &s.profile;
    options.exchange_dir = s.exchange_dir.c_str();
    options.title = s.caller.title;
    return options;
}

// The text alone to `path`; "Saved." on success, the failure on the status line.
void write_text_only(Session& s, const char* path) {
    if (message_file_save(path, s.document, s.settings, base_options(s), s.prompts.status_message,
                          static_cast<int>(sizeof s.prompts.status_message))) {
        set_status_message(s.prompts, kTextSaved);
    }
}

// "/LI": the whole message, page by page, each line with its colour codes.
void list_message(Session& s) {
    PromptContext& ctx = s.prompts;
    const bool was_page_mode = ctx.page_mode;
    ctx.page_mode = true;
    page_clear(ctx);
    // One byte beyond the encoder's limit leaves room for the terminator added after each line.
    std::string buffer(static_cast<size_t>(kEncodedLineMax) + 1, '\0');
    bool going = true;
    for (int i = 0; going && i < s.document.line_count(); ++i) {
        int n = encode_colour_line(s.document.line(i), buffer.data(), kEncodedLineMax, false);
        buffer[static_cast<size_t>(n)] = '\0';
        // A zero from page_line ends the listing early, and then page_end is skipped too.
        going = page_line(ctx, buffer.c_str()) != 0;
    }
    if (going) page_end(ctx, true);
    ctx.page_mode = was_page_mode;
    request_full_redraw(s.screen);
}

// "/RL": the command line goes, and the line above is emptied for retyping.
void retype_line(Session& s) {
    Document& doc = s.document;
    if (doc.cursor_line > 0) {
        doc.delete_line(doc.cursor_line);
        doc.cursor_line -= 1;
    }
    Line& line = doc.line(doc.cursor_line);
    cut_line(line, 0);
    // A hard end keeps a later re-wrap from joining the emptied line with the text after it.
    line.hard_end = 1;
    line.split_in_word = 0;
    doc.set_cursor(doc.cursor_line, 0);
}

void clear_message(Session& s) {
    if (!confirmed(s)) return;
    s.document.clear();
}

// The pointer members refer to the session's own objects, so the context must not outlive the
// session.
TaglineContext tagline_context(Session& s) {
    TaglineContext c;
    c.settings = &s.settings;
    c.user = &s.user;
    c.state = &s.taglines;
    c.random = &s.random;
    c.prompts = &s.prompts;
    c.profile = &s.profile;
    c.program_dir = s.dirs.program;
    c.user_dir = s.dirs.users;
    c.user_number = s.caller.user_number;
    c.destination = s.caller.destination;
    c.caller_flags = s.caller.flags;
    c.message_existed = s.message_existed;
    return c;
}

} // namespace

bool is_email(const char* destination) {
    return std::strchr(destination, '#') != nullptr || std::strchr(destination, '@') != nullptr;
}

// For settings from 0 to 2 both rules agree: board 2 with caller 1 asks on e-mail only, and 2 with
// 2 asks always. They part outside that range: 3 with 3 never asks under dos, but asks on e-mail
// under editor.
bool asks_reply(const Session& s, ReplyRule rule) {
    const int32_t board = s.settings.REPLY;
    const int32_t caller = s.user.REPLY;
    if (board == 0) return false;
    const bool email = is_email(s.caller.destination);
    if (rule == ReplyRule::dos) {
        const int32_t choice = std::min(board, caller);
        return choice == 2 || (choice == 1 && email);
    }
    if (caller == 0) return false;
    if (board == 1) return email;
    return caller == 2 || email;
}

// The reply question; false when the caller went back to the editor.
bool ask_reply(Session& s, ReplyChoice& reply) {
    int prompt = kStringReplyQuestion;
    for (;;) {
        // The help text is asked without "?" among its keys, as it is already showing.
        int k = ask_choice(s.prompts, text(s, prompt), prompt == kStringReplyQuestion ? "YNMD?Q" : "YNMDQ");
        switch (k) {
        case 'Y': reply = ReplyChoice::yes; return true;
        case 'N': reply = ReplyChoice::no; return true;
        case 'M': reply = ReplyChoice::maybe; return true;
        case 'D': reply = ReplyChoice::none; return true;
        case 'Q':
        case kEsc: return false;
        case '?': prompt = kStringReplyHelp; break;
        default: prompt = kStringReplyQuestion; break;
        }
    }
}

// Enter is accepted as an answer but is not 'Y', so it declines.
bool confirmed(Session& s) { return ask_choice(s.prompts, text(s, kStringAreYouSure), "YN\r") == 'Y'; }

// The header mode follows a changed HEADER at once; a new height has
// re-allocated the screen.
void run_setup_menu(Session& s) {
    SetupMenuContext c;
    c.prompts = &s.prompts;
    c.user = &s.user;
    c.settings = &s.settings;
    c.keys = &s.keys;
    c.profile = &s.profile;
    c.config_dir = s.dirs.config;
    c.user_dir = s.dirs.users;
    c.user_number = s.caller.user_number;
    c.key_name = s.options.key_name;
    c.remote_present = s.remote_present;
    c.security_level = s.caller.security_level;
    // Remembered before the menu, which works on s.user directly; header_mode is left alone unless
    // HEADER really changed.
    const int32_t header = s.user.HEADER;
    setup_menu(c);
    // The remainder of a negative number is negative in C++, so 5 is added and the remainder taken
    // again: -1 becomes 4, and 7 becomes 2.
    if (s.user.HEADER != header) s.prompts.view.header_mode = ((s.user.HEADER % 5) + 5) % 5;
    s.screen_size.height = s.screen.height;
}

int save_message(Session& s, SaveKind kind) {
    if (s.leave != nullptr) {
        // Indexed by SaveKind, so the order has to match its values 0 to 3.
        static constexpr int kCodes[] = {FN_EXIT_AND_SAVE, FN_SAVE_ANONYMOUSLY, FN_SAVE_NON_ANONYMOUSLY,
                                         FN_QUIET_EXIT_AND_SAVE};
        return s.leave(s, kCodes[static_cast<int>(kind)], s.leave_context);
    }
    ReplyChoice reply = ReplyChoice::none;
    // A quiet save never asks. The reply then stays none, for which message_file_save writes no
    // reply line.
    if (kind != SaveKind::quiet && asks_reply(s, ReplyRule::editor) && !ask_reply(s, reply)) return 0;

    SaveOptions options = base_options(s);
    options.final = true;
    options.extras = kind == SaveKind::quiet ? SaveExtras::quiet : SaveExtras::normal;
    options.reply = reply;
    options.anonymous = kind == SaveKind::anonymous;
    // The options keep only the address of this local, so it has to live until message_file_save
    // returns.
    TaglineContext taglines = tagline_context(s);
    options.tagline = append_taglines_hook;
    options.tagline_context = &taglines;
    // Must be empty before the save: after a success, any text found there is taken as the warning
    // about the result file.
    clear_status_message(s.prompts);
    if (message_file_save(s.options.message_file.c_str(), s.document, s.settings, options, s.prompts.status_message,
                          static_cast<int>(sizeof s.prompts.status_message))) {
        // Saved, but the result file could not be written.
        if (s.prompts.status_message[0] != 0) show_and_wait(s.prompts, s.prompts.status_message);
        s.exit_state = 1;
        return 1;
    }
    // Nothing was saved: the reason is shown, then cleared, and exit_state stays as it was so that
    // editing goes on.
    show_and_wait(s.prompts, s.prompts.status_message);
    clear_status_message(s.prompts);
    request_full_redraw(s.screen);
    return 0;
}

// Letters follow the order of kExitLetters: "ASRDC", or "ASRDCT" with taglines.
std::string exit_menu_letters(bool taglines) {
    std::string letters;
    for (const ExitLetter& entry : kExitLetters) {
        if (entry.choice != ExitChoice::taglines || taglines) letters += entry.letter;
    }
    return letters;
}

// The comparison is exact, so a lower-case 's' would mean resume, not save.
ExitChoice exit_choice(int key) {
    for (const ExitLetter& entry : kExitLetters) {
        if (key == entry.letter) return entry.choice;
    }
    return ExitChoice::resume;
}

std::string exit_menu_prompt(Session& s, bool taglines, bool letters_shown) {
    std::string prompt = text(s, kStringExitMenu);
    if (taglines) prompt += text(s, kStringTaglinesChoice);
    prompt += letters_shown ? " [" + exit_menu_letters(taglines) + "] > " : std::string(CC "2 > " CC "1");
    return prompt;
}

// Asks again only after a declined abort or a save that returned 0; every other choice returns to
// the caller.
void exit_menu(Session& s) {
    if (s.leave != nullptr) {
        s.leave(s, FN_NORMAL_EXIT, s.leave_context);
        return;
    }
    const bool taglines = s.settings.TAG == 0;
    const std::string prompt = exit_menu_prompt(s, taglines, false);
    for (;;) {
        const int k = ask_choice(s.prompts, prompt.c_str(), exit_menu_letters(taglines).c_str());
        // Checked before the key is used, so a lost link or a timeout cannot start a save or an
        // abort.
        if (s.link.lost() || s.decoder.timed_out()) return;
        switch (exit_choice(k)) {
        case ExitChoice::abort:
            if (confirmed(s)) {
                s.exit_state = 2;
                return;
            }
            break;
        case ExitChoice::save:
            if (save_message(s, SaveKind::normal) != 0) return;
            break;
        case ExitChoice::check: check_spelling(s); return;
        case ExitChoice::defaults: run_setup_menu(s); return;
        case ExitChoice::taglines:
            tagline_menu(s.prompts, s.user, s.taglines, s.profile, s.dirs.users.c_str(), s.caller.user_number);
            return;
        case ExitChoice::resume: return; // R, Esc
        }
    }
}

// With a leave hook no confirmation is asked here; the hook receives the request directly.
void abort_document(Session& s) {
    if (s.leave != nullptr) {
        s.leave(s, FN_ABORT_DOCUMENT, s.leave_context);
        return;
    }
    if (confirmed(s)) s.exit_state = 2;
}

void save_and_continue(Session& s) { write_text_only(s, s.options.message_file.c_str()); }

void save_as(Session& s) {
    // The security level is checked only when a remote caller is present.
    if (s.remote_present && s.caller.security_level < kSecurityForFiles) {
        set_status_message(s.prompts, kTextNotAvailable);
        return;
    }
    char path[512] = "";
    // A result of 0 gives up here, while change_title accepts it.
    if (ask_line(s.prompts, kTextSaveAsPrompt, path, static_cast<int>(sizeof path), false) <= 0) return;
    if (file_exists(path) && ask_choice(s.prompts, kTextOverwriteQuestion, "YN\r") != 'Y') return;
    write_text_only(s, path);
}

void change_title(Session& s) {
    // With RESULT at 0 no result file is written, so a changed title would not reach the board
    // that way.
    if (!s.caller.information_present || s.settings.RESULT == 0) {
        set_status_message(s.prompts, kTextTitleFixed);
        return;
    }
    char title[100];
    // Edited in a copy, so a negative result from ask_line leaves the caller's title untouched.
    copy_text(title, s.caller.title, static_cast<int>(sizeof title));
    const int room = s.settings.BBS == 1 && s.settings.COLORFMT == 0 ? 60 : 70;
    if (ask_line(s.prompts, text(s, kStringTitle), title, room + 1, s.settings.COLORTITLE != 0) >= 0) {
        copy_text(s.caller.title, title, static_cast<int>(sizeof s.caller.title));
    }
}

bool run_slash_command(Session& s, const char* line_text) {
    char command[kSlashCommandMax + 1];
    // Upper-casing and trimming work in place, so they are done on a copy and ordinary text stays
    // as typed.
    copy_text(command, line_text, static_cast<int>(sizeof command));
    upper_ascii_text(command);
    trim_blanks(command);
    const SlashAction action = slash_action(command, kEditorSlashTable, true);
    if (action == SlashAction::none) return false;
    Document& doc = s.document;
    // Emptied before the action runs; otherwise "/S"-style text would be saved or listed as part
    // of the message.
    cut_line(doc.line(doc.cursor_line), 0);
    doc.set_cursor(doc.cursor_line, 0);
    run_slash_action(s, action);
    return true;
}

// Results of save_message are not needed here, as exit_state already tells whether to leave.
// Abandon and clear_unasked act without the question that abort_document and clear_message ask.
void run_slash_action(Session& s, SlashAction action) {
    switch (action) {
    case SlashAction::save: save_message(s, SaveKind::normal); break;
    case SlashAction::save_anonymous: save_message(s, SaveKind::anonymous); break;
    case SlashAction::save_named: save_message(s, SaveKind::named); break;
    case SlashAction::abandon: s.exit_state = 2; break;
    case SlashAction::title: change_title(s); break;
    case SlashAction::clear: clear_message(s); break;
    case SlashAction::clear_unasked: s.document.clear(); break;
    case SlashAction::help: run_help(s); break;
    case SlashAction::list: list_message(s); break;
    case SlashAction::retype: retype_line(s); break;
    case SlashAction::check: check_spelling(s); break;
    case SlashAction::quote: run_quoter(s); break;
    case SlashAction::redraw: request_full_redraw(s.screen); break;
    case SlashAction::defaults: run_setup_menu(s); break;
    case SlashAction::none: break;
    }
}
