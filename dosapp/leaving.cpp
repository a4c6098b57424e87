// The DOS program's ways out: ABORT DOCUMENT and SAVE ANONYMOUSLY leave at
// once, every other ending function goes through the exit menu (EXIT AND
// SAVE answering S itself); a save asks about a reply and puts the reply
// line at the top, and writes the message with the DOS message writer.
#include <cstring>
#include <string>

#include "aids/selection_dos.h"
#include "aids/setup_menu_dos.h"
#include "aids/taglines.h"
#include "aids/taglines_dos_menu.h"
#include "aids/taglines_dos_writer.h"
#include "app/exchange.h"
#include "app/leaving.h"
#include "config/functions.h"
#include "config/string_numbers.h"
#include "dos/editor_config.h"
#include "dos/message_writer.h"
#include "dosapp/run.h"
#include "link/cp437.h"
#include "platform/platform.h"
#include "term/colour.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

const char* text(Session& s, int number) { return numbered_string(s.prompts.strings, number); }

// The reply line and an empty line go in front of the message.
void put_reply_line(Session& s, Document& doc, int choice) {
    std::string reply = text(s, kStringReplyLabel);
    reply += text(s, kStringReplyRequested + choice - 1);
    Line line = new_line();
    uint8_t state = kCtrlAStart;
    CharSet every_code;
    for (int c = 0; c < 256; ++c) every_code.add(static_cast<unsigned char>(c));
    decode_colour_line(reply, line, false, every_code, state);
    doc.insert_line(0, new_line());
    doc.insert_line(0, line);
}

// What decides the taglines of this save.
DosTaglineChoice tagline_choice(DosRun& run, bool anonymous) {
    Session& s = run.session;
    DosTaglineChoice c;
    c.settings = &s.settings;
    c.program_dir = s.dirs.program;
    c.destination = s.caller.destination;
    c.caller_flags = s.caller.flags;
    c.disable_file = file_exists("DISABLE.TAG");
    c.message_existed = s.message_existed;
    c.board_tag_file = dos_is_board_tag_file(s.options.message_file);
    c.anonymous = anonymous;
    return c;
}

} // namespace

int dos_save(DosRun& run, int code, int command_line) {
    Session& s = run.session;
    // What is written: the message, with the reply line at its top.  The
    // line goes into the bytes, never into the caller's text, so that a
    // save that fails leaves the text as it was for the next try.
    Document written = s.document;
    if ((code == FN_EXIT_AND_SAVE || code == FN_SAVE_ANONYMOUSLY) && asks_reply(s, ReplyRule::dos)) {
        ReplyChoice reply = ReplyChoice::none;
        if (!ask_reply(s, reply)) return 0;
        if (reply != ReplyChoice::none) {
            put_reply_line(s, written, static_cast<int>(reply));
            if (command_line >= 0) command_line += 2;
        }
    }
    // A save command typed as a line says the anonymity itself and is never
    // written, wherever in the message it was typed.
    DosMessageEnding ending;
    if (command_line >= 0) {
        char command[kSlashCommandMax + 1];
        slash_command_text(written.line(command_line), kDosSlashTable.longest, command,
                           static_cast<int>(sizeof command));
        ending.anonymous = slash_save_anonymity(command);
        ending.left_out = command_line;
    } else {
        ending = dos_message_ending(written);
    }
    const int anonymous = code == FN_SAVE_ANONYMOUSLY ? 1 : ending.anonymous;
    DosTaglineChoice choice = tagline_choice(run, anonymous == 1);
    if (dos_asks_tagline(choice, s.user.TAGPROMPT != 0, run.tags)) {
        const int k = ask_choice(s.prompts, text(s, kStringTagPrompt), "YN\r");
        // A caller gone while asked saves nothing.
        if (s.link.lost() || s.decoder.timed_out()) return 0;
        choice.declined = k == 'N';
    }
    // The rotation moves on only with a message that is written.
    TagRecord tags = run.tags;
    DosTaglineKinds kinds;
    const std::string tail = dos_tagline_tail(choice, tags, s.random, &kinds);
    if (kinds.personal) run.display->write_local(kTextWritingPersonalTagline);
    if (kinds.board) run.display->write_local(kTextWritingBoardTagline);
    const std::string bytes = dos_message_bytes(written, static_cast<int>(s.settings.BBS), ending.left_out, tail);
    if (!dos_write_message(s.options.message_file.c_str(), bytes)) {
        char message[kStatusMessageMax + 1];
        format_text(message, static_cast<int>(sizeof message), kFormatCouldNotOpen, text(s, kStringCouldNotOpen),
                    cp437_from_path(s.options.message_file).c_str());
        show_and_wait(s.prompts, message);
        request_full_redraw(s.screen);
        return 0;
    }
    run.tags = tags;
    if (!dos_write_result_file("", static_cast<int>(s.settings.RESULT), s.caller.title, anonymous,
                               run.first_title != s.caller.title)) {
        // The message is saved all the same, but the board may miss the
        // title and the anonymity: the caller is told, as the editor tells it.
        show_and_wait(s.prompts, kTextResultNotWritten);
    }
    s.exit_state = 1;
    return 1;
}

namespace {

// The caller's record goes to the store as it stands.
bool store_tags(const TagRecord& record, void* context) {
    TagStore& store = static_cast<DosRun*>(context)->tag_store;
    tag_record_encode(record, store.record);
    return tag_store_write_back(store) == 0;
}

// The setup choices join the record that goes to the store; choices not
// kept stay in force for this run only.
bool store_choices(const UserDefaults& user, void* context) {
    DosRun& run = *static_cast<DosRun*>(context);
    user_to_tag_record(user, run.tags);
    return store_tags(run.tags, context);
}

} // namespace

void dos_run_setup_menu(DosRun& run) {
    Session& s = run.session;
    SetupMenuContext c;
    c.prompts = &s.prompts;
    c.user = &s.user;
    c.settings = &s.settings;
    c.keys = &s.keys;
    c.config_dir = s.dirs.config;
    c.key_name = s.options.key_name;
    c.security_level = s.caller.security_level;
    c.store = store_choices;
    c.store_context = &run;
    dos_setup_menu(c);
    s.prompts.view.header_mode = ((s.user.HEADER % 5) + 5) % 5;
}

int dos_leave(Session& s, int code, void* context) {
    DosRun& run = *static_cast<DosRun*>(context);
    if (code == FN_ABORT_DOCUMENT) {
        run.cleared = true;
        s.exit_state = 2;
        return 1;
    }
    if (code == FN_SAVE_ANONYMOUSLY) return dos_save(run, code);

    const bool taglines = s.settings.TAG == 0;
    // EXIT AND SAVE answers S itself.
    const int k = code == FN_EXIT_AND_SAVE ? 'S'
                                           : ask_choice(s.prompts, exit_menu_prompt(s, taglines, true).c_str(),
                                                        exit_menu_letters(taglines).c_str());
    if (s.link.lost() || s.decoder.timed_out()) return 0;
    switch (exit_choice(k)) {
    case ExitChoice::abort:
        if (confirmed(s)) {
            s.exit_state = 2;
            return 1;
        }
        return 0;
    case ExitChoice::save: return dos_save(run, FN_EXIT_AND_SAVE);
    case ExitChoice::taglines: dos_tagline_menu(s.prompts, run.tags, s.random, store_tags, &run); return 0;
    case ExitChoice::defaults: dos_run_setup_menu(run); return 0;
    case ExitChoice::check: dos_check_spelling(run); return 0;
    case ExitChoice::resume: // R and Escape
        break;
    }
    request_full_redraw(s.screen);
    return 0;
}
