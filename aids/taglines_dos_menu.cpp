#include "aids/taglines_dos_menu.h"

#include <algorithm>
#include <string>

#include "config/functions.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "term/decoder.h"
#include "term/screen.h"
#include "util/control_bytes.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kModes = 7;
// A mode name is padded to this many characters before the mark of the
// current one.
constexpr int kModeNameWidth = 40;

const char* text(PromptContext& ctx, int number) { return numbered_string(ctx.strings, number); }

bool alive(PromptContext& ctx) { return prompts_alive(ctx) && ctx.screen != nullptr; }

bool defined(const TagRecord& record, int number) { return record.taglines[number - 1][0] != '\0'; }

// A tagline's lines as the screen shows them: byte 13 starts a new one.
void show_tagline(PromptContext& ctx, const std::string& label, const char* tagline) {
    std::string_view rest(tagline);
    std::string line = label;
    for (;;) {
        const size_t cut = rest.find('\r');
        line += rest.substr(0, cut);
        page_line(ctx, line.c_str());
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
        line.clear();
    }
}

// The taglines, the seven modes (the current one marked) and, below, a
// notice of what the last choice did.  `highlight`: the mode row being
// chosen, -1 none.
void show_menu(PromptContext& ctx, const TagRecord& record, int highlight, const std::string& notice) {
    page_clear(ctx);
    for (int n = 1; n <= 3; ++n) {
        const std::string label = std::string(kTextTaglineNumber) + kTextNumberWords[n - 1] + " ";
        if (defined(record, n)) {
            show_tagline(ctx, label, record.taglines[n - 1]);
        } else {
            page_line(ctx, (label + text(ctx, kStringNoneEntered)).c_str());
        }
    }
    page_line(ctx, "");
    for (int mode = 0; mode < kModes; ++mode) {
        const bool current = mode == record.mode;
        // The current mode stands out, or the one being chosen.
        const bool lit = highlight >= 0 ? mode == highlight : current;
        char line[256];
        format_text(line, static_cast<int>(sizeof line), "%s%-*s" CC "1%s", lit ? CC "4" : CC "1",
                    kModeNameWidth, text(ctx, kStringTagMethodFirst + mode), current ? text(ctx, kStringSelected) : "");
        page_line(ctx, line);
    }
    if (!notice.empty()) {
        page_line(ctx, "");
        page_line(ctx, notice.c_str());
    }
}

// The highlight moves through the modes with the cursor keys; Enter takes
// the highlighted mode, NORMAL EXIT leaves the mode as it was.
void choose_mode(PromptContext& ctx, TagRecord& record) {
    int highlight = std::min<int>(record.mode, kModes - 1);
    while (alive(ctx)) {
        show_menu(ctx, record, highlight, "");
        screen_update(*ctx.screen);
        const int k = ctx.decoder->read_simple_key();
        if (k == -1 || k == kEsc) return;
        if (k == -FN_CURSOR_UP) highlight = (highlight + kModes - 1) % kModes;
        if (k == -FN_CURSOR_DOWN) highlight = (highlight + 1) % kModes;
        if (k == kCr) {
            if (highlight == record.mode) return;
            // "None for this message" remembers the mode to return to.
            if (highlight == kTagModeSkipOnce) record.rotation = record.mode;
            record.mode = static_cast<uint8_t>(highlight);
            return;
        }
    }
}

// A new tagline typed key by key, Enter a line break within it, up to
// Ctrl-Z or 80 characters; then the caller says which of the three it
// replaces.
void make_tagline(PromptContext& ctx, TagRecord& record) {
    std::string typed;
    ctx.decoder->set_end_mark_mode(true);
    while (alive(ctx) && typed.size() < static_cast<size_t>(kTaglineTextMax)) {
        draw_prompt(*ctx.screen, text(ctx, kStringEnterTagline), typed.c_str(), false);
        screen_update(*ctx.screen);
        const int k = ctx.decoder->read_simple_key();
        if (k == -1 || k == kCtrlZ) break;
        if (k == kBackspace) {
            if (!typed.empty()) typed.pop_back();
        } else if (k > 0 && k <= 255) {
            typed += static_cast<char>(k);
        }
    }
    ctx.decoder->set_end_mark_mode(false);
    if (!alive(ctx)) return;
    const int k = ask_choice(ctx, text(ctx, kStringSaveUnder), "123Q");
    if (k >= '1' && k <= '3') copy_text(record.taglines[k - '1'], typed, kTaglineTextMax + 1);
}

} // namespace

bool dos_same_record(const TagRecord& a, const TagRecord& b) {
    TagRecordBytes x{};
    TagRecordBytes y{};
    tag_record_encode(a, x);
    tag_record_encode(b, y);
    return x == y;
}

void dos_set_rotation(TagRecord& record, RandomSource& random) {
    if (record.mode == kTagModeSkipOnce) return;
    if (record.mode == kTagModeRandom) {
        int r = static_cast<int>(random.next() % 3) + 1;
        if (!defined(record, r)) {
            for (int n = 3; n >= 1; --n) {
                if (defined(record, n)) {
                    r = n;
                    break;
                }
            }
        }
        record.rotation = static_cast<uint8_t>(r);
    } else if (record.mode == kTagModeRotate) {
        record.rotation = 1;
        for (int n = 1; n <= 3; ++n) {
            if (defined(record, n)) {
                record.rotation = static_cast<uint8_t>(n);
                break;
            }
        }
    } else if (record.mode <= 3) {
        record.rotation = record.mode;
    }
    if ((record.mode == kTagModeRotate || record.mode == kTagModeRandom) && !defined(record, record.rotation))
        record.rotation = 1;
}

void dos_tagline_menu(PromptContext& ctx, TagRecord& record, RandomSource& random, DosRecordStore store,
                      void* store_context) {
    if (ctx.decoder == nullptr || ctx.screen == nullptr) return;
    const TagRecord entry = record;
    const bool was_page_mode = ctx.page_mode;
    ctx.page_mode = true;
    std::string notice;
    for (bool going = true; going && alive(ctx);) {
        show_menu(ctx, record, -1, notice);
        notice.clear();
        switch (ask_choice(ctx, text(ctx, kStringTagMenu), "CEMQ")) {
        case 'C': choose_mode(ctx, record); break;
        case 'E': {
            const int k = ask_choice(ctx, text(ctx, kStringTagErase), "123AQ");
            if (k >= '1' && k <= '3') {
                record.taglines[k - '1'][0] = '\0';
                char line[64];
                format_text(line, static_cast<int>(sizeof line), kFormatTaglineErased, k - '0');
                notice = line;
            }
            break;
        }
        case 'M': make_tagline(ctx, record); break;
        default: going = false; break; // Q and Esc
        }
    }
    if (!dos_same_record(record, entry) && alive(ctx)) {
        dos_set_rotation(record, random);
        if (ask_yes_no(ctx, text(ctx, kStringSaveChanges), 1) != 0 && alive(ctx)) {
            set_status_message(ctx, store(record, store_context) ? kTextRecordSaved : kTextDefaultsNotSaved);
        } else {
            record = entry;
            set_status_message(ctx, kTextRecordNotSaved);
        }
    } else if (!alive(ctx)) {
        // A caller gone mid-menu: nothing was agreed to.
        record = entry;
    }
    ctx.page_mode = was_page_mode;
    screen_fill(*ctx.screen, 0x07);
    request_full_redraw(*ctx.screen);
}
