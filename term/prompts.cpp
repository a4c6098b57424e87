/*
 * Puts the editor's questions, messages and listings on the screen and turns the keys that answer
 * them into small integer results. A question repaints the editor behind it unless page_mode is
 * set, draws its prompt, calls screen_update and then waits for a key. Drawing alters only the
 * desired cells of the Screen, so nothing is seen until screen_update runs. PromptContext carries
 * the state between calls, chiefly the pending status message and the next listing row. A listing
 * starts with page_clear, adds its lines with page_line and finishes with page_end.
 */
#include "term/prompts.h"

#include <algorithm>
#include <cstring>

#include "config/string_numbers.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"
#include "config/functions.h"
#include "config/strings.h"
#include "term/decoder.h"
#include "term/screen.h"

namespace {

constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlB = 0x02; // a listing line that starts with it is centred
constexpr uint8_t kNormalAttr = 0x07;
constexpr uint8_t kInputAttr = 0x0B;   // plain line input

constexpr int kEsc = 27;
constexpr int kEnter = 13;

// Room for a numbered string (at most 511 characters) with a value or a
// second text beside it.
constexpr int kTextBuffer = 1100;

const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// A context that can hold a dialogue: one with nowhere to draw or nothing to
// read from answers as a lost link does.
bool usable(const PromptContext& ctx) { return ctx.screen != nullptr && ctx.decoder != nullptr; }

int next_key(PromptContext& ctx, unsigned char& ch) {
    ch = 0;
    return ctx.decoder->read_key(ch);
}

int next_simple_key(PromptContext& ctx) { return ctx.decoder->read_simple_key(); }

int next_raw_byte(PromptContext& ctx) { return ctx.decoder->read_raw_byte(); }

// Draws a text in colour codes starting from code 0.
int put_coloured(Screen& s, int col, int row, const char* text, int max) {
    // The final colour is thrown away, so a colour left on at the end of one text does not run
    // into the next one drawn through here.
    char code = '0';
    // A negative limit means "no limit" to screen_put_coloured, so a caller's leftover width below
    // zero has to become 0.
    return screen_put_coloured(s, col, row, text_or_empty(text), std::max(max, 0), &code);
}

void draw_title_row(const PromptContext& ctx, int row) {
    Screen& s = *ctx.screen;
    int d = put_coloured(s, 0, row, numbered_string(ctx.strings, kStringTitle), s.width);
    put_coloured(s, d, row, ctx.title, s.width - d);
}

void draw_destination_row(const PromptContext& ctx, int row) {
    Screen& s = *ctx.screen;
    int width = s.width;
    int d = put_coloured(s, 0, row, numbered_string(ctx.strings, kStringDestination), width);
    // The destination ends by the middle of the row plus nine, leaving the
    // right half for the clock.
    put_coloured(s, d, row, ctx.destination, width / 2 + 10 - d);

    LocalTime now = ctx.clock != nullptr ? ctx.clock() : local_time();
    char time[16];
    clock_text(now, ctx.view.dos_header, time, static_cast<int>(sizeof time));
    char clock[kTextBuffer];
    format_text(clock, sizeof clock, "%s%s", numbered_string(ctx.strings, kStringTime), time);
    // Right-aligned with the last column left blank: at width 80 a clock of 11 visible cells
    // starts at column 68 and ends at 78. It is drawn after the destination and so wins where the
    // two meet on a narrow screen.
    int start = width - 1 - visible_length(clock);
    put_coloured(s, start, row, clock, width - std::max(start, 0));
}

void draw_status_row(const PromptContext& ctx, int row) {
    Screen& s = *ctx.screen;
    int width = s.width;
    // A pending message replaces the whole status line and is not used up by being drawn; it stays
    // until clear_status_message, which ask_line calls on Enter and on a cancel.
    if (ctx.status_message[0] != '\0') {
        // One cell short of the row, because the renderer never sends the bottom-right cell to the
        // caller.
        put_coloured(s, 0, row, ctx.status_message, width - 1);
        return;
    }
    bool insert = ctx.doc == nullptr || ctx.doc->insert_mode;
    if (ctx.view.dos_header) {
        char text[kTextBuffer];
        dos_status_line(ctx, text, static_cast<int>(sizeof text));
        put_coloured(s, 0, row, text, width - 1);
        return;
    }
    // Shared by the next two draws, so the position carries on in whatever colour the help hint
    // ended with.
    char code = '0';
    int end = screen_put_coloured(s, 0, row, numbered_string(ctx.strings, kStringHelpHint), width, &code);
    if (ctx.show_position && ctx.doc != nullptr) {
        char position[80];
        // Line and column are kept from 0 and shown from 1.
        format_text(position, sizeof position, kFormatCursorPosition,
                    ctx.doc->cursor_line + 1, ctx.doc->cursor_column + 1);
        end = screen_put_coloured(s, end, row, position, std::max(width - end, 0), &code);
    }
    char limit[kTextBuffer];
    format_text(limit, sizeof limit, "%s %d %s", numbered_string(ctx.strings, kStringMaxLines), ctx.max_lines,
                insert ? kTextInsertShort : kTextOverwriteShort);
    // Only where it leaves the help hint and the position whole.
    int start = width - 1 - visible_length(limit);
    // `end` is the first free column, so asking for more than that keeps at least one cell between
    // the texts. At width 80 a limit text of 20 cells starts at 59 and is left out once `end`
    // reaches 59.
    if (start > end) put_coloured(s, start, row, limit, width - start);
}

// Function codes below zero and values above a byte never match. The set is compared as unsigned
// bytes, so characters above 127 match where char is signed.
bool in_set(const char* set, int k) {
    if (k <= 0 || k > 255) return false;
    for (const char* p = set; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) == k) return true;
    }
    return false;
}

void redraw_behind(PromptContext& ctx) {
    if (!ctx.page_mode) draw_editor_screen(ctx);
}

} // namespace

int dos_status_line(const PromptContext& ctx, char* out, int size) {
    const bool insert = ctx.doc == nullptr || ctx.doc->insert_mode;
    return format_text(out, size, "%s %d  %s", numbered_string(ctx.strings, kStringMaxLines), ctx.max_lines,
                       numbered_string(ctx.strings, insert ? kStringInsertMode : kStringOverwriteMode));
}

void set_status_message(PromptContext& ctx, const char* text) {
    copy_text(ctx.status_message, text_or_empty(text), sizeof ctx.status_message);
}

void clear_status_message(PromptContext& ctx) { ctx.status_message[0] = '\0'; }

void draw_editor_row(EditorRow which, int row, void* context) {
    if (context == nullptr) return;
    const PromptContext& ctx = *static_cast<const PromptContext*>(context);
    if (ctx.screen == nullptr) return;
    switch (which) {
    case EditorRow::Title: draw_title_row(ctx, row); break;
    case EditorRow::Destination: draw_destination_row(ctx, row); break;
    case EditorRow::Bottom: draw_status_row(ctx, row); break;
    }
}

int draw_editor_screen(PromptContext& ctx) {
    if (ctx.doc == nullptr || ctx.screen == nullptr) return 0;
    // Works on a copy, so the hook and the context pointer last only for this call and ctx.view
    // stays as it was set.
    EditorView view = ctx.view;
    view.draw_row = draw_editor_row;
    view.context = &ctx;
    // This is the overload taking a Screen and a Document, not a recursive call; it gets back to
    // the rows above through draw_editor_row.
    return draw_editor_screen(*ctx.screen, *ctx.doc, view);
}

int draw_prompt(Screen& s, const char* prompt, const char* input, bool colour, int row) {
    if (row < 0 || row >= s.height) row = s.height - 1;
    screen_clear_rows(s, row, row, kNormalAttr);
    int b = put_coloured(s, 0, row, prompt, s.width - 2);

    // Keep the end of the input in view: drop characters from its front
    // until what is left fits before the last column.
    const char* in = text_or_empty(input);
    int i = colour ? visible_length(in) : static_cast<int>(std::strlen(in));
    // At width 80 with a 20-cell prompt the limit is 59, so at most 58 characters stay, in columns
    // 20 to 77, and the cursor stands at 78.
    int limit = s.width - b - 1;
    // A prompt that nearly fills the row still leaves the last three characters of input to be
    // drawn, even if some fall beyond the edge.
    if (limit < 5) limit = 4;
    while (i >= limit && *in != '\0') {
        if (colour && static_cast<unsigned char>(in[0]) == kCtrlC && in[1] != '\0') {
            in += 2; // a colour code takes no cell
            continue;
        }
        ++in;
        --i;
    }

    int col = b;
    if (colour) {
        char code = '0';
        // With -1 there is no cell limit; cells beyond the edge are skipped while the column keeps
        // counting.
        col = screen_put_coloured(s, b, row, in, -1, &code);
    } else {
        // Here byte 3 is an ordinary cell, shown as "C" (0x03 + 0x40), which is why the length
        // above came from strlen.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(in); *p != '\0'; ++p, ++col) {
            if (col >= 0 && col < s.width) s.at(col, row) = visible_cell(*p, kInputAttr);
        }
    }
    // A prompt that fills the row may push the input past it; the cursor
    // still has to stay on the screen.
    set_cursor(s, std::min(col, std::max(s.width - 1, 0)), row);
    // Not clamped, unlike the cursor, so it can lie beyond the last column.
    return col;
}

int ask_choice(PromptContext& ctx, const char* prompt, const char* allowed) {
    if (!usable(ctx)) return kEsc;
    for (;;) {
        redraw_behind(ctx);
        draw_prompt(*ctx.screen, prompt, "", false, ctx.prompt_row);
        screen_update(*ctx.screen);
        int k = next_simple_key(ctx);
        if (k == -1) return kEsc; // lost link or time-out: a cancelled answer
        // Tested before negative keys are dropped, so a caller without a set also receives
        // function codes, though never -1.
        if (allowed == nullptr || allowed[0] == '\0') return k;
        if (k < 0) continue; // an editor function without a character
        if (k == kEnter) {
            if (in_set(allowed, '\r')) return kEnter;
            continue;
        }
        if (k == kEsc) return kEsc;
        // Typed letters are raised by 32, so 'y' (121) becomes 'Y' (89). A lower-case letter in
        // `allowed` could therefore never match.
        if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
        if (in_set(allowed, k)) return k;
    }
}

int ask_yes_no(PromptContext& ctx, const char* prompt, int default_answer) {
    int k = ask_choice(ctx, prompt, "YN\r");
    // Only Enter consults the default; Esc and a lost link arrive as 27 and fall through to 0,
    // even when the default is yes.
    if (k == kEnter) return default_answer != 0 ? 1 : 0;
    return k == 'Y' ? 1 : 0;
}

int ask_line(PromptContext& ctx, const char* prompt, char* buffer, int size, bool colour) {
    if (buffer == nullptr || size < 1 || !usable(ctx)) return -1;
    // From here on n is the text length and stays within 0 to size - 1. Text with no terminator
    // inside the buffer is cut at size - 1.
    int n = 0;
    while (n < size - 1 && buffer[n] != '\0') ++n;
    buffer[n] = '\0';

    for (;;) {
        redraw_behind(ctx);
        draw_prompt(*ctx.screen, prompt, buffer, colour, ctx.prompt_row);
        screen_update(*ctx.screen);
        unsigned char ch = 0;
        int code = next_key(ctx, ch);
        switch (code) {
        case FN_INSERT_CHAR:
            // A NUL would end the text early; nothing types one but a macro.
            if (ch != 0 && n < size - 1) buffer[n++] = static_cast<char>(ch);
            break;
        // Editing happens only at the end of the text, so cursor left, backspace and delete all
        // remove the last character.
        case FN_CURSOR_LEFT:
        case FN_BACKSPACE:
        case FN_DELETE_CHARACTER:
            if (n > 0) {
                --n;
                // A colour code goes as one.
                if (colour && n > 0 && static_cast<unsigned char>(buffer[n - 1]) == kCtrlC) --n;
            }
            break;
        case FN_DELETE_LINE:
        case FN_DELETE_TO_START_OF_LINE:
            n = 0;
            break;
        case FN_ENTER:
            clear_status_message(ctx);
            return n;
        case FN_ABORT_DOCUMENT:
        case FN_NORMAL_EXIT:
        case KEY_LOST:
        case KEY_TIMEOUT:
            clear_status_message(ctx);
            return -1;
        case FN_VANTOR_COLOR_PREFIX:
            if (colour) {
                // The code is read raw, so that it is not taken as a command key. The byte is
                // consumed even when refused. The pair goes in only while n is below size - 3,
                // which leaves room for one more character and the terminator: with size 10, n may
                // be at most 6.
                int b = next_raw_byte(ctx);
                // A lost link here shows at the next key read.
                if (b > 0 && ctx.settings != nullptr && ctx.settings->COLORS.has(static_cast<unsigned char>(b)) &&
                    n < size - 3) {
                    buffer[n++] = static_cast<char>(kCtrlC);
                    buffer[n++] = static_cast<char>(b);
                }
            }
            break;
        case KEY_CTRL_Z:
            return -2;
        default:
            break;
        }
        // Terminating after each key keeps the buffer a valid string for the next redraw and for
        // the exits above.
        buffer[n] = '\0';
    }
}

int show_and_wait(PromptContext& ctx, const char* text) {
    if (!usable(ctx)) return -1;
    redraw_behind(ctx);
    char prompt[kTextBuffer];
    format_text(prompt, sizeof prompt, "%s " CC "3%s", text_or_empty(text), numbered_string(ctx.strings, kStringAnyKey));
    // No row is passed, so this goes to the bottom row whatever prompt_row says.
    draw_prompt(*ctx.screen, prompt, "", false);
    screen_update(*ctx.screen);
    return next_simple_key(ctx);
}

// Does not repaint the editor, so a listing above the prompt stays readable. Any key other than
// Esc, Q or a lost link means go on.
int pause_prompt(PromptContext& ctx, const char* text) {
    if (!usable(ctx)) return 0;
    Screen& s = *ctx.screen;
    int row = s.height - 1;
    screen_clear_rows(s, row, row, kNormalAttr);
    int col = put_coloured(s, 0, row, text, s.width - 1);
    set_cursor(s, std::min(col, std::max(s.width - 1, 0)), row);
    screen_update(s);
    int k = next_simple_key(ctx);
    return (k == kEsc || k == 'Q' || k == 'q' || k == -1) ? 0 : 1;
}

void page_clear(PromptContext& ctx) {
    ctx.page_row = 0;
    if (ctx.screen == nullptr) return;
    screen_fill(*ctx.screen, kNormalAttr);
    set_cursor(*ctx.screen, 0, 0);
}

int page_line(PromptContext& ctx, const char* text) {
    if (!usable(ctx)) return 0;
    Screen& s = *ctx.screen;
    // The bottom row is reserved for the pause prompt. On a 25-row screen lines fill rows 0 to 23,
    // and the 25th line pauses first and then lands on row 0. When the caller stops there, the
    // line is not drawn.
    if (ctx.page_row >= s.height - 1) {
        if (page_pause(ctx) == 0) return 0;
    }
    const char* line = text_or_empty(text);
    int col = 0;
    if (static_cast<unsigned char>(line[0]) == kCtrlB) {
        ++line;
        // The marker byte is skipped first, so it counts neither towards the width nor as a
        // visible cell.
        col = centred_column(visible_length(line), s.width, ctx.centring);
    }
    put_coloured(s, col, ctx.page_row, line, s.width - col);
    ++ctx.page_row;
    return 1;
}

int page_pause(PromptContext& ctx) {
    if (!usable(ctx)) return 0;
    int answer = pause_prompt(ctx, kTextPause);
    // Cleared whatever the answer, so after a stop the old page is already gone from the desired
    // cells; the terminals show that at the next screen_update.
    screen_fill(*ctx.screen, kNormalAttr);
    ctx.page_row = 0;
    return answer;
}

int page_end(PromptContext& ctx, bool ask) {
    if (!usable(ctx)) return 0;
    int answer = ask ? pause_prompt(ctx, numbered_string(ctx.strings, kStringReturnToEditor)) : 1;
    // page_row is left alone here; page_clear resets it for the next listing.
    screen_fill(*ctx.screen, kNormalAttr);
    return answer;
}

int clock_text(const LocalTime& now, bool twelve_hour, char* out, int size) {
    // Out-of-range fields are pulled to the nearest valid value, so a leap second of 60 shows as
    // 59.
    const int hour = std::clamp(now.hour, 0, 23);
    const int minute = std::clamp(now.minute, 0, 59);
    if (!twelve_hour) return format_text(out, size, "%02d:%02d", hour, minute);
    // Hour 0 gives 12 AM, 12 gives 12 PM and 13 gives 1 PM.
    return format_text(out, size, "%d:%02d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute,
                       std::clamp(now.second, 0, 59), hour < 12 ? "AM" : "PM");
}
