#include "term/prompts.h"

#include <algorithm>
#include <cstring>

#include "util/text.h"
#include "config/functions.h"
#include "config/strings.h"
#include "term/decoder.h"
#include "term/screen.h"

namespace {

// Byte 3 starts a colour code.  Kept as its own literal so that the code
// character after it is never read as more hex digits of the escape.
#define CC "\x03"

constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlB = 0x02; // a listing line that starts with it is centred
constexpr uint8_t kNormalAttr = 0x07;
constexpr uint8_t kControlAttr = 0x70; // a control byte shows as a letter in black on grey
constexpr uint8_t kInputAttr = 0x0B;   // plain line input

constexpr int kStringTitle = 104;
constexpr int kStringDestination = 105;
constexpr int kStringTime = 106;
constexpr int kStringHelpHint = 107;
constexpr int kStringMaxLines = 108;
constexpr int kStringReturnToEditor = 124;
constexpr int kStringAnyKey = 127;

constexpr int kEsc = 27;
constexpr int kEnter = 13;

// Room for a numbered string (at most 511 characters) with a value or a
// second text beside it.
constexpr int kTextBuffer = 1100;

PromptContext* g_installed = nullptr;

const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

KeyDecoder* decoder_of(PromptContext& ctx) { return ctx.decoder != nullptr ? ctx.decoder : key_decoder(); }

// The decoder's answers, with an absent decoder standing for a lost link.
int next_key(PromptContext& ctx, unsigned char& ch) {
    KeyDecoder* decoder = decoder_of(ctx);
    ch = 0;
    return decoder != nullptr ? decoder->read_key(ch) : KEY_LOST;
}

int next_simple_key(PromptContext& ctx) {
    KeyDecoder* decoder = decoder_of(ctx);
    return decoder != nullptr ? decoder->read_simple_key() : -1;
}

int next_raw_byte(PromptContext& ctx) {
    KeyDecoder* decoder = decoder_of(ctx);
    return decoder != nullptr ? decoder->read_raw_byte() : -1;
}

int bottom_row() { return screen_state().height - 1; }

// Draws a text in colour codes starting from code 0.
int put_coloured(int col, int row, const char* text, int max) {
    char code = '0';
    return screen_put_coloured(col, row, text_or_empty(text), std::max(max, 0), &code);
}

void draw_title_row(const PromptContext& ctx, int row) {
    int width = screen_state().width;
    int d = put_coloured(0, row, numbered_string(kStringTitle), width);
    put_coloured(d, row, ctx.title, width - d);
}

void draw_destination_row(const PromptContext& ctx, int row) {
    int width = screen_state().width;
    int d = put_coloured(0, row, numbered_string(kStringDestination), width);
    // The destination ends by the middle of the row plus nine, leaving the
    // right half for the clock.
    put_coloured(d, row, ctx.destination, width / 2 + 10 - d);

    LocalTime now = ctx.clock != nullptr ? ctx.clock() : local_time();
    char clock[kTextBuffer];
    format_text(clock, sizeof clock, "%s%02d:%02d", numbered_string(kStringTime), std::clamp(now.hour, 0, 23),
                std::clamp(now.minute, 0, 59));
    int start = width - 1 - visible_length(clock);
    put_coloured(start, row, clock, width - std::max(start, 0));
}

void draw_status_row(const PromptContext& ctx, int row) {
    int width = screen_state().width;
    if (ctx.status_message[0] != '\0') {
        put_coloured(0, row, ctx.status_message, width - 1);
        return;
    }
    char code = '0';
    int end = screen_put_coloured(0, row, numbered_string(kStringHelpHint), width, &code);
    if (ctx.show_position && ctx.doc != nullptr) {
        char position[80];
        format_text(position, sizeof position, "  " CC "5Line " CC "2%d" CC "5 Col " CC "2%d",
                    ctx.doc->cursor_line + 1, ctx.doc->cursor_column + 1);
        end = screen_put_coloured(end, row, position, std::max(width - end, 0), &code);
    }
    bool insert = ctx.doc == nullptr || ctx.doc->insert_mode;
    char limit[kTextBuffer];
    format_text(limit, sizeof limit, "%s %d %s", numbered_string(kStringMaxLines), ctx.max_lines,
                insert ? CC "3Ins" : CC "6Ovr");
    // Only where it leaves the help hint and the position whole.
    int start = width - 1 - visible_length(limit);
    if (start > end) put_coloured(start, row, limit, width - start);
}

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

void set_status_message(PromptContext& ctx, const char* text) {
    copy_text(ctx.status_message, text_or_empty(text), sizeof ctx.status_message);
}

void clear_status_message(PromptContext& ctx) { ctx.status_message[0] = '\0'; }

void draw_editor_row(EditorRow which, int row, void* context) {
    if (context == nullptr) return;
    const PromptContext& ctx = *static_cast<const PromptContext*>(context);
    switch (which) {
    case EditorRow::Title: draw_title_row(ctx, row); break;
    case EditorRow::Destination: draw_destination_row(ctx, row); break;
    case EditorRow::Bottom: draw_status_row(ctx, row); break;
    }
}

int draw_editor_screen(PromptContext& ctx) {
    if (ctx.doc == nullptr) return 0;
    EditorView view = ctx.view;
    view.draw_row = draw_editor_row;
    view.context = &ctx;
    return draw_editor_screen(*ctx.doc, view);
}

int draw_prompt(const char* prompt, const char* input, bool colour) {
    const Screen& s = screen_state();
    int row = s.height - 1;
    screen_clear_rows(row, row, kNormalAttr);
    int b = put_coloured(0, row, prompt, s.width - 2);

    // Keep the end of the input in view: drop characters from its front
    // until what is left fits before the last column.
    const char* in = text_or_empty(input);
    int i = colour ? visible_length(in) : static_cast<int>(std::strlen(in));
    int limit = s.width - b - 1;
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
        col = screen_put_coloured(b, row, in, -1, &code);
    } else {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(in); *p != '\0'; ++p, ++col) {
            if (*p < 0x20) {
                screen_put(col, row, static_cast<unsigned char>(*p + 0x40), kControlAttr);
            } else {
                screen_put(col, row, *p, kInputAttr);
            }
        }
    }
    // A prompt that fills the row may push the input past it; the cursor
    // still has to stay on the screen.
    set_cursor(std::min(col, std::max(s.width - 1, 0)), row);
    return col;
}

int ask_choice(PromptContext& ctx, const char* prompt, const char* allowed) {
    for (;;) {
        redraw_behind(ctx);
        draw_prompt(prompt, "", false);
        screen_update();
        int k = next_simple_key(ctx);
        if (k == -1) return kEsc; // lost link or time-out: a cancelled answer
        if (allowed == nullptr || allowed[0] == '\0') return k;
        if (k < 0) continue; // an editor function without a character
        if (k == kEnter) {
            if (in_set(allowed, '\r')) return kEnter;
            continue;
        }
        if (k == kEsc) return kEsc;
        if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
        if (in_set(allowed, k)) return k;
    }
}

int ask_yes_no(PromptContext& ctx, const char* prompt, int default_answer) {
    int k = ask_choice(ctx, prompt, "YN\r");
    if (k == kEnter) return default_answer != 0 ? 1 : 0;
    return k == 'Y' ? 1 : 0;
}

int ask_line(PromptContext& ctx, const char* prompt, char* buffer, int size, bool colour) {
    if (buffer == nullptr || size < 1) return -1;
    int n = 0;
    while (n < size - 1 && buffer[n] != '\0') ++n;
    buffer[n] = '\0';

    for (;;) {
        redraw_behind(ctx);
        draw_prompt(prompt, buffer, colour);
        screen_update();
        unsigned char ch = 0;
        int code = next_key(ctx, ch);
        switch (code) {
        case FN_INSERT_CHAR:
            // A NUL would end the text early; nothing types one but a macro.
            if (ch != 0 && n < size - 1) buffer[n++] = static_cast<char>(ch);
            break;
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
        buffer[n] = '\0';
    }
}

int show_and_wait(PromptContext& ctx, const char* text) {
    redraw_behind(ctx);
    char prompt[kTextBuffer];
    format_text(prompt, sizeof prompt, "%s " CC "3%s", text_or_empty(text), numbered_string(kStringAnyKey));
    draw_prompt(prompt, "", false);
    screen_update();
    return next_simple_key(ctx);
}

int pause_prompt(PromptContext& ctx, const char* text) {
    const Screen& s = screen_state();
    int row = bottom_row();
    screen_clear_rows(row, row, kNormalAttr);
    int col = put_coloured(0, row, text, s.width - 1);
    set_cursor(std::min(col, std::max(s.width - 1, 0)), row);
    screen_update();
    int k = next_simple_key(ctx);
    return (k == kEsc || k == 'Q' || k == 'q' || k == -1) ? 0 : 1;
}

void page_clear(PromptContext& ctx) {
    screen_fill(kNormalAttr);
    ctx.page_row = 0;
    set_cursor(0, 0);
}

int page_line(PromptContext& ctx, const char* text) {
    const Screen& s = screen_state();
    if (ctx.page_row >= s.height - 1) {
        if (page_pause(ctx) == 0) return 0;
    }
    const char* line = text_or_empty(text);
    int col = 0;
    if (static_cast<unsigned char>(line[0]) == kCtrlB) {
        ++line;
        col = std::max((s.width - 1 - visible_length(line)) / 2, 0);
    }
    put_coloured(col, ctx.page_row, line, s.width - col);
    ++ctx.page_row;
    return 1;
}

int page_pause(PromptContext& ctx) {
    int answer = pause_prompt(ctx, CC "3[PAUSE]" CC "0");
    screen_fill(kNormalAttr);
    ctx.page_row = 0;
    return answer;
}

int page_end(PromptContext& ctx, bool ask) {
    int answer = ask ? pause_prompt(ctx, numbered_string(kStringReturnToEditor)) : 1;
    screen_fill(kNormalAttr);
    return answer;
}

void prompts_install(PromptContext* ctx) { g_installed = ctx; }
PromptContext* prompt_context() { return g_installed; }

void set_status_message(const char* text) {
    if (g_installed != nullptr) set_status_message(*g_installed, text);
}
void clear_status_message() {
    if (g_installed != nullptr) clear_status_message(*g_installed);
}
int ask_choice(const char* prompt, const char* allowed) {
    return g_installed != nullptr ? ask_choice(*g_installed, prompt, allowed) : kEsc;
}
int ask_yes_no(const char* prompt, int default_answer) {
    return g_installed != nullptr ? ask_yes_no(*g_installed, prompt, default_answer) : 0;
}
int ask_line(const char* prompt, char* buffer, int size, bool colour) {
    return g_installed != nullptr ? ask_line(*g_installed, prompt, buffer, size, colour) : -1;
}
int show_and_wait(const char* text) { return g_installed != nullptr ? show_and_wait(*g_installed, text) : -1; }
int pause_prompt(const char* text) { return g_installed != nullptr ? pause_prompt(*g_installed, text) : 0; }
void page_clear() {
    if (g_installed != nullptr) page_clear(*g_installed);
}
int page_line(const char* text) { return g_installed != nullptr ? page_line(*g_installed, text) : 0; }
int page_pause() { return g_installed != nullptr ? page_pause(*g_installed) : 0; }
int page_end(bool ask) { return g_installed != nullptr ? page_end(*g_installed, ask) : 0; }
