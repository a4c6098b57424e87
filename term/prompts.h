// How the editor talks to the caller outside the text: the header rows and
// the status line of the editor screen, one-key choices, yes/no questions,
// line input, messages that wait for a key, and paged listings.
//
// Every dialogue draws into the screen model, brings both terminals up to
// date and reads its keys through the key decoder, so the remote caller and
// the sysop see and answer the same thing.  A lost link or an idle time-out
// always comes back as a cancelled answer, so that every loop above unwinds
// to the command loop, which then ends the run.
#pragma once

#include "config/settings.h"
#include "core/line_store.h"
#include "platform/platform.h"
#include "term/editor_screen.h"
#include "util/text.h"

class KeyDecoder;
class StringSource;
struct Screen;

constexpr int kStatusMessageMax = 199;

// Everything the prompts need to know about the run, and the little state
// they keep.  Start-up fills it once; the command loop and the writing aids
// change the flags.
// Without a screen or a decoder the prompts draw nothing and give the
// cancelled answers (a lost link): ask_choice 27, ask_yes_no 0, ask_line -1,
// show_and_wait -1, the listing operations 0.
struct PromptContext {
    Screen* screen = nullptr;           // where everything is drawn
    KeyDecoder* decoder = nullptr;      // where the answers come from
    StringSource* strings = nullptr;    // the numbered texts; null: the built-in ones
    const Settings* settings = nullptr; // COLORS for line input; null: no colour code is accepted
    Document* doc = nullptr;            // the editor behind the prompts; null: nothing is drawn behind
    EditorView view;                    // header mode, SCROLL and CURSOR of the editor screen
    const char* title = nullptr;        // the message title (may hold colour codes)
    const char* destination = nullptr;  // to whom it goes (may hold colour codes)
    int max_lines = 0;                  // the line limit shown on the status line
    bool show_position = false;         // status line shows the cursor's line and column
    bool page_mode = false;             // a writing aid owns the screen: no editor behind prompts
    int page_row = 0;                   // next row of a paged listing
    int prompt_row = -1;                // the row questions are asked on; -1 the bottom row
    Centring centring = Centring::editor; // where a listing line starting with Ctrl-B goes
    LocalTime (*clock)() = nullptr;     // null: the system's local time
    char status_message[kStatusMessageMax + 1] = {};
};

// The message shown on the bottom row instead of the status line by the next
// editor screen; at most 199 characters are kept; null clears it.
void set_status_message(PromptContext& ctx, const char* text);
void clear_status_message(PromptContext& ctx);

// The editor screen with its header texts and bottom row: the document
// window of draw_editor_screen(Document&, ...) plus the title, destination
// and clock rows and the status line or pending message.  Returns the
// header rows; with no document nothing is drawn and 0 returned.
int draw_editor_screen(PromptContext& ctx);
// The header clock: "hh:mm" on the 24-hour clock, or the DOS build's
// 12-hour one: the hour without a leading zero (midnight and noon are 12),
// minutes and seconds, " AM" or " PM".  Returns the characters written.
int clock_text(const LocalTime& now, bool twelve_hour, char* out, int size);
// The EditorView hook that draws those rows; context is the PromptContext.
void draw_editor_row(EditorRow which, int row, void* context);
// The DOS build's status line (view.dos_header), colour codes and all, as
// the bottom row shows it when no message stands there: numbered string
// 108, the line limit and the typing mode.  Returns its length.
int dos_status_line(const PromptContext& ctx, char* out, int size);

// Clears the row (-1: the bottom row) and draws the prompt (colour codes,
// at most width-2 cells) and after it the input, scrolled left so that its
// end stays in view.  With colour the input's colour codes take effect;
// without, control bytes show as letters in black on grey.  Puts the cursor
// after the input and returns that column.
int draw_prompt(Screen& screen, const char* prompt, const char* input, bool colour, int row = -1);

// ask_choice, ask_yes_no and ask_line ask on the context's prompt_row.

// Waits for one of the keys in `allowed` ("a"-"z" typed count as upper
// case; "\r" in the set admits Enter).  Esc (or NORMAL EXIT) always answers
// 27, and so does a lost link or a time-out.  With allowed null or empty the
// first key is returned as read_simple_key gives it.
int ask_choice(PromptContext& ctx, const char* prompt, const char* allowed);
// 1 yes, 0 no: "Y" yes, "N" or Esc no, Enter the default (any non-zero is
// yes).  A lost link answers 0.
int ask_yes_no(PromptContext& ctx, const char* prompt, int default_answer);
// Edits the text already in `buffer` (size bytes with the terminator) at its
// end.  Returns its length on Enter, -1 when cancelled (ABORT DOCUMENT,
// NORMAL EXIT, a lost link or a time-out; the buffer keeps what was typed),
// -2 on Ctrl-Z in end-mark mode.  With colour the colour prefix and an
// allowed code append byte 3 and the code.  A null buffer or a size below 1
// returns -1 at once.
int ask_line(PromptContext& ctx, const char* prompt, char* buffer, int size, bool colour);
// Shows the text with "Press any key to continue." on the bottom row and
// returns the next key as read_simple_key gives it (-1: lost or timed out).
int show_and_wait(PromptContext& ctx, const char* text);

// Paged listings over the whole screen.  Each returns 0 when the caller
// stopped the listing (Esc, "Q", a lost link) and 1 to go on.
int pause_prompt(PromptContext& ctx, const char* text);
void page_clear(PromptContext& ctx);
// One listing line at the next row, after a "[PAUSE]" when the page is full;
// a line starting with Ctrl-B is centred.
int page_line(PromptContext& ctx, const char* text);
int page_pause(PromptContext& ctx);
// The end of a listing: with ask, waits for a key before the screen is
// cleared; without, clears it and returns 1.
int page_end(PromptContext& ctx, bool ask);
