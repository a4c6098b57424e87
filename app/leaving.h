// Every road out of the editor: the save kinds with their reply question, the
// exit menu, abandoning, the commands typed as a line of text, the title
// change, and the two writes that go on editing.
#pragma once

#include <string>

#include "app/message_file.h"
#include "app/slash_commands.h"

struct Session;

// Whether the destination is an e-mail address (it holds "#" or "@").
bool is_email(const char* destination);

// How the board's and the caller's REPLY values decide whether a save asks
// about a reply.
enum class ReplyRule : int {
    // Never when the board or the caller says never; with the board's 1
    // only on e-mail; otherwise as the caller chose (always, or on e-mail).
    editor,
    // The smaller of the two: 2 always asks, 1 asks on e-mail.
    dos,
};
bool asks_reply(const Session& s, ReplyRule rule);
// The reply question ("?" shows the longer one); false when the caller went
// back to the editor (Q, Escape).
bool ask_reply(Session& s, ReplyChoice& reply);
// The exit menu's choices, by the same letters in both programs: Abort,
// Save, Resume, Defaults, Check spelling, and Taglines where they are on.
enum class ExitChoice : int { abort, save, resume, defaults, check, taglines };
struct ExitLetter {
    char letter;
    ExitChoice choice;
};
inline constexpr ExitLetter kExitLetters[] = {
    {'A', ExitChoice::abort},    {'S', ExitChoice::save},  {'R', ExitChoice::resume},
    {'D', ExitChoice::defaults}, {'C', ExitChoice::check}, {'T', ExitChoice::taglines},
};
// The letters the menu takes ("T" only with taglines on).
std::string exit_menu_letters(bool taglines);
// What a key of the menu chose: resume for Escape and any other key.
ExitChoice exit_choice(int key);
// The menu's question: numbered string 97, then 96 with taglines on, then
// the DOS build's " [letters] > " or the editor's " > ".
std::string exit_menu_prompt(Session& s, bool taglines, bool letters_shown);

// "Are you sure?": true for Y.
bool confirmed(Session& s);

enum class SaveKind : int { normal = 0, anonymous = 1, named = 2, quiet = 3 };

// Writes the message with its reply line, taglines and result file.  1 when
// it was written (the exit state becomes 1); 0 when the caller backed out of
// the reply question or the file could not be written, and editing goes on.
int save_message(Session& s, SaveKind kind);

// NORMAL EXIT: abort, save, resume and the aids, until one of them leaves
// the menu.
void exit_menu(Session& s);

// ABORT DOCUMENT: abandons the message when the caller confirms.
void abort_document(Session& s);

// SAVE AND CONTINUE and SAVE AS: the text alone, and editing goes on.
void save_and_continue(Session& s);
void save_as(Session& s);

// The exit menu's D: the caller's own settings, which take effect at once.
void run_setup_menu(Session& s);
// "/TI": edits the title in place, where the board lets it change.
void change_title(Session& s);

// The command a line of 1 to 8 characters starting with "/" names, upper-
// cased and trimmed, in the editor's table.  When it is one, the line is
// emptied and the command runs: true.  Any other text: false, nothing
// changed.
bool run_slash_command(Session& s, const char* line_text);
// What a command does in the editor (the line already emptied).
void run_slash_action(Session& s, SlashAction action);
