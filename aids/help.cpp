/*
 * Reads a marked-up help file, draws its topic names in up to three columns and pages the text of
 * the chosen one. show_help drives this: help_read loads the lines once, help_topics picks out the
 * names, and a chosen name goes back to the same lines through help_topic_text. help_show_text
 * writes the result, with a callback wording the ordinary lines. HelpRules carries the differences
 * between file dialects, so another viewer can share the parsing. A zero from the page functions
 * means stop and travels up as false.
 */
#include "aids/help.h"

#include <algorithm>

#include "config/functions.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "platform/file.h"
#include "term/decoder.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr uint8_t kNormalAttr = 0x07;
constexpr uint8_t kTopicAttr = 0x0B;
constexpr uint8_t kSelectedAttr = 0x1F;
constexpr int kHeadingMax = 99;
constexpr int kColourEntriesPerLine = 8;

std::string heading_for(const std::string& topic) {
    std::string heading = topic + ":";
    // The limit includes the colon, so a name of up to 98 characters keeps it.
    if (heading.size() > kHeadingMax) heading.resize(kHeadingMax);
    return upper_ascii_copy(heading);
}

// The topic's text on the paged screen; false when the caller stopped it.
bool show_text(PromptContext& ctx, const std::vector<std::string>& lines, const std::string& topic,
               const HelpRequest& request) {
    const Settings* settings = ctx.settings;
    std::vector<std::string> text;
    if (!help_topic_text(lines, topic, text)) {
        return page_line(ctx, numbered_string(ctx.strings, kStringHelpNotFound)) != 0;
    }
    CharSet none;
    // The callback is a plain function pointer, so the lambda can capture nothing; the version
    // travels through the untyped context and must be a C string or null.
    return help_show_text(
        ctx, text, help_colour_table(settings ? settings->COLORS : none),
        [](const std::string& line, std::string& shown, const void* version) {
            shown = help_expand(line, static_cast<const char*>(version));
            return true;
        },
        request.version);
}

void draw_menu(PromptContext& ctx, const std::vector<std::string>& topics, int selected) {
    Screen& screen = *ctx.screen;
    const HelpLayout layout = help_layout(static_cast<int>(topics.size()), screen.width, screen.height);
    page_clear(ctx);
    page_line(ctx, numbered_string(ctx.strings, kStringTopicsTitle));
    for (int i = 0; i < static_cast<int>(topics.size()); ++i) {
        // Topics fill a column before the next one starts. On an 80 by 24 screen with 45 topics a
        // column has 20 rows and 26 cells, so index 25 lands at x 28, row 7.
        const int column = i / layout.rows;
        const int row = 2 + i % layout.rows;
        if (column >= 3 || row >= screen.height - 1) continue;
        // A long name stops short of the next column instead of running into it.
        std::string name = topics[static_cast<size_t>(i)];
        if (static_cast<int>(name.size()) > layout.width - 1) name.resize(static_cast<size_t>(std::max(layout.width - 1, 1)));
        screen_put_text(screen, 2 + layout.width * column, row, name.c_str(), i == selected ? kSelectedAttr : kTopicAttr);
    }
    // These sums must match the ones in the loop, or the cursor parts from the highlighted name.
    if (!topics.empty()) {
        set_cursor(screen, 2 + layout.width * (selected / layout.rows), 2 + selected % layout.rows);
    }
    screen_update(screen);
}

}  // namespace

bool help_read(const char* path, std::vector<std::string>& lines) {
    File file = File::open_read(path);
    if (!file) return false;
    char buffer[kHelpLineMax + 1];
    int length;
    while ((length = read_text_line(file.get(), buffer, sizeof buffer)) >= 0) {
        lines.emplace_back(buffer, static_cast<size_t>(length));
        // The marker stays in the list, because help_topic_text ends its heading search on it.
        if (lines.back() == "EOF") break;
    }
    return true;
}

// A small state machine. Section words count only outside a section, so START inside one is an
// ordinary name. Under the default rules a hidden LOCAL section is still walked to its END, with
// its names dropped.
std::vector<std::string> help_topics(const std::vector<std::string>& lines, const HelpRules& rules) {
    enum class State { outside, start, local_shown, local_hidden } state = State::outside;
    bool start_taken = false;
    bool local_taken = false;
    std::vector<std::string> topics;
    for (const std::string& line : lines) {
        if (state == State::outside) {
            if (line == "START" && !(rules.one_section_each && start_taken)) {
                state = State::start;
                start_taken = true;
                continue;
            }
            // With one_section_each a LOCAL opens only after a START, once, and when offered;
            // otherwise the line is passed over.
            if (line == "LOCAL" && !(rules.one_section_each && (!start_taken || local_taken || !rules.show_local))) {
                state = rules.show_local ? State::local_shown : State::local_hidden;
                local_taken = true;
                continue;
            }
        } else if (line == "END") {
            state = State::outside;
            // Both wanted sections are closed, so START, A, END, LOCAL, B, END gives A and B and
            // reading stops. With LOCAL off the first END is enough.
            if (rules.one_section_each && start_taken && (local_taken || !rules.show_local)) break;
            continue;
        }
        // This holds inside a section too, so a list without its END stops before the first topic
        // text.
        if (line == "SOT" && !rules.one_section_each) break;
        if (state == State::start || state == State::local_shown) topics.push_back(line.substr(0, rules.name_max));
    }
    return topics;
}

std::vector<std::string> help_topics(const std::vector<std::string>& lines, bool show_local) {
    HelpRules rules;
    rules.show_local = show_local;
    return help_topics(lines, rules);
}

HelpLayout help_layout(int topics, int screen_width, int screen_height) {
    HelpLayout layout;
    layout.rows = std::max(screen_height - 4, 1);
    // Rounds up: 45 topics in 20 rows give 64 / 20 = 3 columns, while 100 give 5 and are held to
    // 3. The lower limits keep rows and columns usable as divisors on a tiny screen or with no
    // topics.
    int columns = (topics + layout.rows - 1) / layout.rows;
    if (topics <= layout.rows) columns = 1;
    layout.columns = std::clamp(columns, 1, 3);
    layout.width = std::max((screen_width - 2) / layout.columns, 1);
    return layout;
}

bool help_topic_text(const std::vector<std::string>& lines, const std::string& topic, const HelpRules& rules,
                     std::vector<std::string>& text) {
    const std::string heading = heading_for(topic);
    std::string semicolon = heading;
    semicolon.back() = ';';
    auto at = lines.begin();
    for (; at != lines.end() && *at != "EOF"; ++at) {
        if (*at == heading || (rules.semicolon_headings && *at == semicolon)) break;
    }
    if (at == lines.end() || *at == "EOF") return false;
    // Whatever lies between heading and SOT is skipped, so several headings in a row can share one
    // text. A heading with no SOT after it still counts as found, with no lines.
    at = std::find(at + 1, lines.end(), std::string("SOT"));
    if (at == lines.end()) return true;
    for (++at; at != lines.end() && *at != "EOT" && !(rules.eof_ends_text && *at == "EOF"); ++at) text.push_back(*at);
    return true;
}

bool help_topic_text(const std::vector<std::string>& lines, const std::string& topic,
                     std::vector<std::string>& text) {
    return help_topic_text(lines, topic, HelpRules{}, text);
}

bool help_show_text(PromptContext& ctx, const std::vector<std::string>& text,
                    const std::vector<std::string>& colour_rows, HelpLineShown shown_line, const void* context) {
    for (const std::string& line : text) {
        int going_on = 1;
        if (line == ".P") {
            going_on = page_pause(ctx);
        } else if (line == ".COLORTABLE") {
            // A stop here leaves only the inner loop; going_on stays 0 and the check after the
            // branches ends the topic.
            for (const std::string& row : colour_rows) {
                going_on = page_line(ctx, row.c_str());
                if (going_on == 0) break;
            }
        } else {
            std::string shown;
            const bool fine = shown_line(line, shown, context);
            going_on = page_line(ctx, shown.c_str());
            if (!fine) return true;
        }
        if (going_on == 0) return false;
    }
    return true;
}

std::string help_expand(const std::string& line, const char* version) {
    static constexpr std::string_view kVersion = "%VERSION%";
    size_t at = line.find(kVersion);
    if (at == std::string::npos) return line;
    std::string out = line;
    out.replace(at, kVersion.size(), version ? version : "");
    return out;
}

std::vector<std::string> colour_table_rows(const CharSet& colours, int per_line, std::string (*entry)(int b)) {
    std::vector<std::string> rows;
    std::string row;
    int entries = 0;
    // b is an int because an unsigned char could never pass 255 and the loop would not end.
    for (int b = 1; b <= 255; ++b) {
        if (!colours.has(static_cast<unsigned char>(b))) continue;
        row += entry(b);
        if (++entries == per_line) {
            rows.push_back(row);
            row.clear();
            entries = 0;
        }
    }
    if (entries > 0) rows.push_back(row);
    return rows;
}

std::vector<std::string> help_colour_table(const CharSet& colours) {
    return colour_table_rows(colours, kColourEntriesPerLine, [](int b) {
        char entry[32];
        // A code outside printable ASCII shows # in its place. Code 65 gives A( 65) and a blank, 7
        // cells, so a row of 8 takes 56.
        if (b >= 32 && b <= 126) {
            format_text(entry, sizeof entry, CC "%c%c(%3d)" CC "0 ", b, b, b);
        } else {
            format_text(entry, sizeof entry, CC "%c#(%3d)" CC "0 ", b, b);
        }
        return std::string(entry);
    });
}

void show_help(PromptContext& ctx, const HelpRequest& request) {
    if (ctx.screen == nullptr || ctx.decoder == nullptr) return;
    std::vector<std::string> lines;
    if (!help_read(request.path.c_str(), lines)) {
        page_clear(ctx);
        page_line(ctx, numbered_string(ctx.strings, kStringHelpNotFound));
        page_line(ctx, numbered_string(ctx.strings, kStringFileMissing));
        page_end(ctx, true);
        return;
    }
    const std::vector<std::string> topics = help_topics(lines, request.show_local);
    const int count = static_cast<int>(topics.size());
    // The column height draw_menu also uses, so left and right keep the row. With 20 rows and 45
    // topics, right from 24 goes to 44, but from 25 it stays put, as 45 is out of range.
    const int rows = help_layout(count, ctx.screen->width, ctx.screen->height).rows;
    int selected = 0;
    for (;;) {
        draw_menu(ctx, topics, selected);
        const int key = ctx.decoder->read_simple_key();
        // A lost or timed-out link comes back as -1 and leaves like Esc.
        if (key == -1 || key == 27 || key == 'Q' || key == 'q' || key == -FN_NORMAL_EXIT) break;
        // An empty menu can only be left; without this, selected could become -1 or index an empty
        // list.
        if (count == 0) continue;
        switch (key) {
        case -FN_CURSOR_UP: selected = std::max(selected - 1, 0); break;
        case -FN_CURSOR_DOWN: selected = std::min(selected + 1, count - 1); break;
        case -FN_CURSOR_LEFT:
            if (selected - rows >= 0) selected -= rows;
            break;
        case -FN_CURSOR_RIGHT:
            if (selected + rows < count) selected += rows;
            break;
        case -FN_CURSOR_START_OF_LINE:
        case -FN_CURSOR_TOP_OF_DOCUMENT:
        case -FN_CURSOR_PAGE_UP: selected = 0; break;
        case -FN_CURSOR_END_OF_LINE:
        case -FN_CURSOR_BOTTOM_OF_DOCUMENT:
        case -FN_CURSOR_PAGE_DOWN: selected = count - 1; break;
        case 13:
        case ' ':
            page_clear(ctx);
            // A text that was stopped skips page_end and goes straight back to the menu.
            if (show_text(ctx, lines, topics[static_cast<size_t>(selected)], request)) {
                page_end(ctx, true);
            } else {
                screen_fill(*ctx.screen, kNormalAttr);
            }
            break;
        default: break;
        }
    }
    screen_fill(*ctx.screen, kNormalAttr);
}
