/*
 * Runs the editing session: command_loop draws the screen, reads a key as a function code, lets
 * carry_out act on it and repeats until exit_state is set or the link is lost. Plain edits go to
 * the core functions on the Document, and show_edit_status turns their EditStatus into a beep or a
 * message. The other commands prompt, list, save or leave through the shared Session. A message
 * set by a command appears with the next pass's drawing and is cleared once a further key is read,
 * redisplay and mouse excepted.
 */
#include "app/command_loop.h"

#include <cstring>
#include <string>

#include "app/console_aids.h"
#include "app/leaving.h"
#include "app/message_file.h"
#include "app/quoter_help.h"
#include "app/session.h"
#include "app/slash_commands.h"
#include "config/functions.h"
#include "config/string_numbers.h"
#include "core/blocks.h"
#include "core/editing.h"
#include "link/cp437.h"
#include "term/colour.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kTimeOutPauseMs = 1500;
constexpr int kListingColumn = 15;

int header_mode(const Session& s) { return s.prompts.view.header_mode; }

// Worked out anew for each use, because the header mode can change between two commands and the
// rows left for text depend on it.
int window_height(const Session& s) { return text_window_rows(s.screen.height, header_mode(s)); }

void show_status(Session& s, EditStatus status) { show_edit_status(s, status); }

// The status line is drawn with the message before a key is read.
void redraw(Session& s) {
    draw_editor_screen(s.prompts);
    screen_update(s.screen);
}

// A line typed at the bottom row, in colour 1 after a colour 2 prompt.
int ask_text(Session& s, const char* prompt, char* buffer, int size) {
    return ask_line(s.prompts, prompt, buffer, size, false);
}

// The level counts for remote callers only; without a remote caller the test passes at whatever
// level.
bool remote_below(const Session& s, int level) { return s.remote_present && s.caller.security_level < level; }

void not_available(Session& s) { set_status_message(s.prompts, kTextNotAvailable); }

// The byte read after a prefix key, with a message on the status line
// while the caller decides.
int read_prefixed_byte(Session& s, const char* message) {
    set_status_message(s.prompts, message);
    // The loop draws only before it reads a command key, so the message has to be drawn here or it
    // would not be seen while the byte is awaited.
    redraw(s);
    int b = read_raw_byte(s);
    clear_status_message(s.prompts);
    return b;
}

void cursor_jump(Session& s) {
    char typed[12] = "";
    if (ask_text(s, kTextJumpPrompt, typed, static_cast<int>(sizeof typed)) < 0) return;
    cursor_jump(s.document, typed);
}

// FIND and REPEAT LAST SEARCH ask for the text when there is none yet.
bool ask_search_text(Session& s) {
    char typed[kSearchTextMax + 1];
    copy_text(typed, s.search.view(), static_cast<int>(sizeof typed));
    // An empty or refused answer returns before the set, so the previous search text survives.
    if (ask_text(s, kTextFindPrompt, typed, static_cast<int>(sizeof typed)) <= 0) return false;
    s.search.set(typed);
    return true;
}


ReplaceChoice ask_replace(Document&, void* context) {
    Session& s = *static_cast<Session*>(context);
    switch (ask_choice(s.prompts, kTextReplaceChoice, "YNAQ")) {
    case 'Y': return ReplaceChoice::yes;
    case 'N': return ReplaceChoice::no;
    case 'A': return ReplaceChoice::all;
    // Whatever comes back other than Y, N or A ends the replacing, not just Q.
    default: return ReplaceChoice::quit;
    }
}

void beep_session(void* context) { beep(*static_cast<Session*>(context)); }

void find_and_replace(Session& s) {
    if (!ask_search_text(s)) return;
    char replacement[kSearchTextMax + 1] = "";
    // Only a negative result stops here. An empty replacement goes on, so matches can be replaced
    // with nothing.
    if (ask_text(s, kTextReplaceWithPrompt, replacement, static_cast<int>(sizeof replacement)) < 0) return;
    ReplaceHooks hooks;
    hooks.ask = ask_replace;
    hooks.beep = beep_session;
    hooks.context = &s;
    int count = find_and_replace(s.document, s.search.view(), replacement, s.settings.COLORS.member, hooks);
    // A negative count is no number of replacements, so it gets a beep and no count message.
    if (count < 0) {
        beep(s);
        return;
    }
    char message[kStatusMessageMax + 1];
    replace_status_text(count, message, static_cast<int>(sizeof message));
    set_status_message(s.prompts, message);
}

int encode_line(const Line& line, char* buffer, int size, void* context) {
    const Session& s = *static_cast<const Session*>(context);
    return encode_colour_line(line, buffer, size, s.settings.COLORFMT != 0);
}

// The block and the caller's level are both checked before a path is asked for. A missing block is
// reported first, whatever the level.
void save_block(Session& s) {
    if (!block_valid(s.document)) {
        show_status(s, EditStatus::no_block);
        return;
    }
    if (remote_below(s, kSecurityForFiles)) {
        not_available(s);
        return;
    }
    char path[512] = "";
    if (ask_text(s, kTextSaveBlockPrompt, path, static_cast<int>(sizeof path)) <= 0) return;
    SaveBlockMode mode = SaveBlockMode::replace;
    // A new file is written without a question. For an existing one, O keeps the replace mode set
    // above, A appends, and another answer leaves with nothing written.
    if (file_exists(path)) {
        int k = ask_choice(s.prompts, kTextAppendChoice, "OAQ");
        if (k == 'A') {
            mode = SaveBlockMode::append;
        } else if (k != 'O') {
            return;
        }
    }
    show_status(s, save_block(s.document, path, mode, encode_line, &s));
}

// The INSERT FILE listing: a heading, then the names in 15-character columns.
struct Listing {
    Session* session;
    std::string row;
    int per_row;
    int in_row = 0;
    bool going = true;
};

int list_entry(const char* name, bool is_directory, void* context) {
    Listing& l = *static_cast<Listing*>(context);
    if (std::strcmp(name, "..") == 0) return 0;
    char cell[64];
    // The format pads and cuts a name to exactly 15 characters, which keeps the columns in line; a
    // longer name is therefore not shown whole.
    format_text(cell, sizeof cell, "%s%-15.15s", is_directory ? CC "3" : CC "0", name);
    l.row += cell;
    if (++l.in_row >= l.per_row) {
        l.going = page_line(l.session->prompts, l.row.c_str()) != 0;
        l.row.clear();
        l.in_row = 0;
    }
    return l.going ? 0 : 1;
}

int load_file(const char* path, Document& doc, int index, void* context) {
    const Session& s = *static_cast<const Session*>(context);
    return message_file_load(path, doc, index, s.settings);
}

// The editor's way of choosing: the matching names listed in columns, and
// a name typed below them.
std::string typed_file_name(Session& s, const char* pattern, const char* base, std::string& name) {
    PromptContext& ctx = s.prompts;
    const bool was_page_mode = ctx.page_mode;
    ctx.page_mode = true;
    page_clear(ctx);
    char heading[600];
    format_text(heading, sizeof heading, kFormatFilesIn, pattern);
    // A width of 80 gives (80 - 1) / 15 = 5 names a row. A width of 15 would give 0, so the lower
    // bound of 1 keeps the row count usable.
    Listing listing{&s, {}, std::max((s.screen.width - 1) / kListingColumn, 1)};
    listing.going = page_line(ctx, heading) != 0;
    if (listing.going) list_files(pattern, list_entry, &listing);
    // list_entry shows only full rows, so names left over in a part row are shown here, unless the
    // listing was stopped.
    if (listing.going && !listing.row.empty()) page_line(ctx, listing.row.c_str());

    // The listing stays in view while the name is typed.
    char typed[512] = "";
    const int length = ask_text(s, kTextInsertFilePrompt, typed, static_cast<int>(sizeof typed));
    // Page mode is put back and the redraw requested before the length is looked at, so that a
    // cancelled prompt also returns to the normal editor screen.
    ctx.page_mode = was_page_mode;
    request_full_redraw(s.screen);
    if (length <= 0) return {};
    name = typed;
    return insert_file_path(base, typed);
}

// The screen the console showed before the editor, until a key.
void show_alternate_screen(Session& s) {
    if (!s.console_present) {
        set_status_message(s.prompts, kTextNotRemotely);
        return;
    }
    s.console.console_show_prior();
    read_simple_key(s);
    s.console.console_show_own();
    // The console has shown another screen in the meantime, so the next update must draw
    // everything, not just what changed.
    request_full_redraw(s.screen);
}

// A command batch runs only for a key from the local console: a caller's
// key, also one bound to these functions, must not start a command on the
// board's machine.
void run_macro(Session& s, const char* name) { run_session_macro(s, name, s.decoder.last_key_local()); }

void enter(Session& s) {
    char command[kSlashCommandMax + 1];
    // A command that run_slash_command takes uses up the Enter. One it turns down is ordinary
    // text, and the line is split as usual.
    if (slash_command_candidate(s.document, command, static_cast<int>(sizeof command)) &&
        run_slash_command(s, command)) {
        return;
    }
    show_status(s, enter_split(s.document, s.max_lines));
}

void time_out(Session& s) {
    // Set before the link test, so the loop ends even when there is no caller left to tell.
    s.exit_state = 2;
    if (s.link.lost()) return;
    set_status_message(s.prompts, numbered_string(s.prompts.strings, kStringTimeOut));
    // With exit_state set the loop returns before it draws again, so the message must be drawn
    // here; the pause then leaves time to read it.
    redraw(s);
    beep(s);
    s.clock.sleep_ms(kTimeOutPauseMs);
}

// One editor function.  The codes that need no more than the document are
// the core's; the rest ask, show or leave.
void carry_out(Session& s, int code, unsigned char ch) {
    // The session's own handler sees the code first, and true means nothing below runs. That
    // includes KEY_TIMEOUT, so a handler that takes it must set exit_state itself or the loop
    // carries on.
    if (s.own_function != nullptr && s.own_function(s, code, ch, s.own_context)) return;
    Document& doc = s.document;
    const ByteFlags& colours = s.settings.COLORS.member;
    switch (code) {
    case FN_INSERT_CHAR: show_status(s, type_byte(doc, ch, colours)); break;
    case FN_CURSOR_UP: cursor_up(doc); break;
    case FN_CURSOR_DOWN: cursor_down(doc); break;
    case FN_CURSOR_LEFT: cursor_left(doc); break;
    case FN_CURSOR_RIGHT: cursor_right(doc); break;
    case FN_CURSOR_WORD_LEFT: cursor_word_left(doc); break;
    case FN_CURSOR_WORD_RIGHT: cursor_word_right(doc); break;
    case FN_CURSOR_TOP_OF_PAGE: cursor_top_of_page(doc, window_height(s)); break;
    case FN_CURSOR_BOTTOM_OF_PAGE: cursor_bottom_of_page(doc, window_height(s)); break;
    case FN_CURSOR_START_OF_LINE: cursor_start_of_line(doc); break;
    case FN_CURSOR_END_OF_LINE: cursor_end_of_line(doc); break;
    case FN_CURSOR_TOP_OF_DOCUMENT: cursor_top_of_document(doc); break;
    case FN_CURSOR_BOTTOM_OF_DOCUMENT: cursor_bottom_of_document(doc); break;
    case FN_CURSOR_PAGE_UP: cursor_page_up(doc, window_height(s)); break;
    case FN_CURSOR_PAGE_DOWN: cursor_page_down(doc, window_height(s)); break;
    case FN_CURSOR_JUMP: cursor_jump(s); break;
    case FN_BACKSPACE: show_status(s, backspace(doc)); break;
    case FN_DELETE_CHARACTER: show_status(s, delete_character(doc)); break;
    case FN_DELETE_LINE: delete_cursor_line(doc); break;
    case FN_DELETE_TO_START_OF_LINE: delete_to_start_of_line(doc); break;
    case FN_DELETE_TO_END_OF_LINE: delete_to_end_of_line(doc); break;
    case FN_ERASE_WORD_LEFT: show_status(s, erase_word_left(doc)); break;
    case FN_ERASE_WORD_RIGHT: show_status(s, erase_word_right(doc)); break;
    case FN_INSERT_LITERAL: {
        int b = read_prefixed_byte(s, kTextLiteralPrefix);
        // A zero byte is dropped here as well as a failed read, whereas the colour prefix below
        // passes zero on.
        if (b > 0) show_status(s, type_byte(doc, static_cast<unsigned char>(b), colours));
        break;
    }
    case FN_TAB: show_status(s, tab(doc, s.settings.TABSTOP, colours)); break;
    case FN_INSERT_BLANK_LINE_BEFORE: show_status(s, insert_blank_line_before(doc, s.max_lines)); break;
    case FN_INSERT_BLANK_LINE_AFTER: show_status(s, insert_blank_line_after(doc, s.max_lines)); break;
    case FN_ENTER: enter(s); break;
    case FN_CENTER_LINE: show_status(s, center_line(doc, s.max_lines)); break;
    case FN_INSERT_FILE: run_insert_file(s, typed_file_name); break;
    case FN_TOGGLE_INSERT_STATE: doc.insert_mode = !doc.insert_mode; break;
    case FN_FIND_AND_REPLACE: find_and_replace(s); break;
    case FN_MARK_BLOCK_START: mark_block_start(doc); break;
    case FN_MARK_BLOCK_END: mark_block_end(doc); break;
    case FN_DELETE_BLOCK: show_status(s, delete_block(doc)); break;
    case FN_MOVE_BLOCK: show_status(s, move_block(doc)); break;
    case FN_COPY_BLOCK: show_status(s, copy_block(doc, s.max_lines)); break;
    case FN_SHOW_BLOCK_STATUS: {
        char message[kStatusMessageMax + 1];
        block_status_text(doc, message, static_cast<int>(sizeof message));
        set_status_message(s.prompts, message);
        break;
    }
    case FN_SAVE_BLOCK: save_block(s); break;
    case FN_REPEAT_LAST_SEARCH: run_find(s, false); break;
    case FN_REDISPLAY_SCREEN: request_full_redraw(s.screen); break;
    // Steps through modes 0 to 4 and from 4 back to 0.
    case FN_TOGGLE_TOP_OF_SCREEN: s.prompts.view.header_mode = (header_mode(s) + 1) % 5; break;
    case FN_DISPLAY_ALTERNATE_SCREEN: show_alternate_screen(s); break;
    case FN_HELP: run_help(s); break;
    case FN_FIND: run_find(s, true); break;
    case FN_TOGGLE_DISPLAY_OF_CURSOR_POSITION: s.prompts.show_position = !s.prompts.show_position; break;
    case FN_QUIET_EXIT_AND_SAVE: save_message(s, SaveKind::quiet); break;
    case FN_ABORT_DOCUMENT: abort_document(s); break;
    case FN_EXIT_AND_SAVE: save_message(s, SaveKind::normal); break;
    case FN_NORMAL_EXIT: exit_menu(s); break;
    case FN_SAVE_ANONYMOUSLY: save_message(s, SaveKind::anonymous); break;
    case FN_SAVE_NON_ANONYMOUSLY: save_message(s, SaveKind::named); break;
    case FN_SAVE_AND_CONTINUE: save_and_continue(s); break;
    case FN_MOUSE:
        // The code itself carries no position, so it is taken from the decoder; the header's rows
        // are passed along because the text starts below them.
        mouse_place(doc, s.decoder.mouse_row(), s.decoder.mouse_column(), header_rows(header_mode(s)),
                    window_height(s));
        break;
    case FN_VANTOR_COLOR_PREFIX: {
        int b = read_prefixed_byte(s, kTextColourPrefix);
        if (b >= 0) show_status(s, colour_prefix(doc, static_cast<unsigned char>(b), colours, s.settings.MCI.member));
        break;
    }
    case FN_VANTOR_MACRO_1: run_macro(s, "^D"); break;
    case FN_VANTOR_MACRO_2: run_macro(s, "^F"); break;
    case FN_VANTOR_MACRO_3: run_macro(s, "^A"); break;
    // Byte 8 is typed into the text like a character, where FN_BACKSPACE deletes instead.
    case FN_NON_DESTRUCTIVE_BACKSPACE: show_status(s, type_byte(doc, 8, colours)); break;
    case FN_INVOKE_QUOTER: run_quoter(s); break;
    case FN_SAVE_AS: save_as(s); break;
    case KEY_LOST: s.exit_state = 2; break;
    case KEY_TIMEOUT: time_out(s); break;
    default: break; // *INSERT MCI*, Ctrl-Z outside tagline entry, unknown codes
    }
}

// These moves may cross shorter lines, so the remembered column has to outlast them; other
// commands reset it in the loop.
bool keeps_desired_column(int code) {
    return code == FN_CURSOR_UP || code == FN_CURSOR_DOWN || code == FN_CURSOR_PAGE_UP || code == FN_CURSOR_PAGE_DOWN;
}

} // namespace

// The beep is decided apart from the text. Only could_not_open uses the name, and a null one shows
// as empty. A status without text leaves the current message standing.
void show_edit_status(Session& s, EditStatus status, const char* name) {
    if (edit_status_beeps(status)) beep(s);
    if (status == EditStatus::could_not_open) {
        char message[kStatusMessageMax + 1];
        format_text(message, sizeof message, kFormatCouldNotOpen, numbered_string(s.prompts.strings, kStringCouldNotOpen),
                    cp437_from_path(name ? name : "").c_str());
        set_status_message(s.prompts, message);
        return;
    }
    const char* text = edit_status_text(status);
    if (text[0] != '\0') set_status_message(s.prompts, text);
}

void run_find(Session& s, bool ask, const char* not_found) {
    const EditStatus status = search_again(s, ask);
    // A caller's own text replaces the standard handling entirely, including the beep that
    // show_edit_status might give.
    if (status == EditStatus::not_found && not_found != nullptr) {
        set_status_message(s.prompts, not_found);
    } else {
        show_edit_status(s, status);
    }
}

// The path is what gets loaded, while the name serves only the message shown when the file can't
// be opened.
void insert_into_message(Session& s, const char* path, const char* name) {
    show_edit_status(s, ::insert_file(s.document, path, s.max_lines, load_file, &s), name);
}

void run_insert_file(Session& s, FileChooser choose) {
    if (remote_below(s, kSecurityForFiles)) {
        not_available(s);
        return;
    }
    char pattern[512];
    char base[512];
    insert_file_pattern(s.settings.INSDIR, pattern, static_cast<int>(sizeof pattern), base,
                        static_cast<int>(sizeof base));
    std::string name;
    // The chooser only picks a file: the level check before it and the insertion after it apply
    // whichever chooser is passed. An empty path means nothing was chosen.
    const std::string path = choose(s, pattern, base, name);
    if (!path.empty()) insert_into_message(s, path.c_str(), name.c_str());
}

EditStatus search_again(Session& s, bool ask) {
    // A refused prompt counts as done, so giving up a search brings no "not found" message.
    if ((ask || s.search.empty()) && !ask_search_text(s)) return EditStatus::done;
    return find_next(s.document, s.search.view());
}

int command_loop(Session& s) {
    Document& doc = s.document;
    // One column less than the screen, which is first held to the maximum: a width of 80 within
    // that limit gives 79.
    doc.line_width = std::min(s.screen.width, kMaxScreenWidth) - 1;
    doc.insert_mode = s.user.INSERT != 0;
    // The remainder of a negative number is negative in C++, so 5 is added and the remainder taken
    // again: -1 becomes 4, and 7 becomes 2.
    s.prompts.view.header_mode = ((s.user.HEADER % 5) + 5) % 5;
    s.prompts.view.scroll = s.settings.SCROLL != 0;
    s.prompts.view.block_cursor = s.settings.CURSOR != 0;
    doc.clamp_cursor();
    s.exit_state = 0;
    request_full_redraw(s.screen);

    for (;;) {
        // State 1 returns 0 and every other nonzero state returns 1. Testing before the redraw
        // keeps the editor from being drawn again after a command has left it.
        if (s.exit_state != 0) return s.exit_state == 1 ? 0 : 1;
        redraw(s);
        unsigned char ch = 0;
        int code = read_key(s, ch);
        if (code != FN_REDISPLAY_SCREEN && code != FN_MOUSE) clear_status_message(s.prompts);
        if (!keeps_desired_column(code)) doc.desired_column = -1;

        // The copy must be taken before the command runs, as it is what undo_if_over goes back to
        // when the document ends up over max_lines.
        RollbackCopy rollback(doc, s.max_lines);
        carry_out(s, code, ch);
        // Undoing takes back the whole command, and its message then gives way to the one about
        // lines.
        if (rollback.undo_if_over(doc)) show_status(s, EditStatus::no_lines);
        // Commands and the rollback can change the lines under the cursor, so it is brought back
        // into range before the next draw.
        doc.clamp_cursor();

        // A state the command has already set is kept, so a save that completed before the link
        // dropped still returns 0 on the next pass.
        if (s.link.lost() && s.exit_state == 0) {
            s.exit_state = 2;
            return 1;
        }
    }
}
