/*
 * A second viewer over the shared help parser: dos_rules fixes how the file is read, and the topic
 * list and the topic text both go through it, so that a listed name and its heading are judged
 * alike. dos_show_help reads the file for the menu and loops between choosing and showing.
 * show_topic reads the file afresh, so a topic can have gone since it was listed and is then
 * reported as not found.
 */
#include "aids/help_dos.h"

#include <algorithm>

#include "aids/help.h"
#include "aids/selection_dos.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "term/prompts.h"
#include "term/screen.h"
#include "util/text.h"

namespace {

constexpr int kSearchingRow = 21;
constexpr int kColourEntriesPerLine = 10;
constexpr char kCtrlA = 1;
constexpr const char kVersion[] = "2.5A";

HelpRules dos_rules(bool local) {
    HelpRules rules;
    rules.show_local = local;
    rules.one_section_each = true;
    // The cut name is also what the heading search gets, so a 25-character topic matches only a
    // heading made of its first 20 characters.
    rules.name_max = kDosTopicNameMax;
    rules.semicolon_headings = local;
    rules.eof_ends_text = true;
    return rules;
}

std::vector<std::string> colour_table(const CharSet& colours) {
    return colour_table_rows(colours, kColourEntriesPerLine, [](int b) {
        char entry[32];
        // The character shows in its own colour and the number in colour 0; a code below 32 shows
        // a blank in place of a control byte. Ten entries of 7 cells take 70.
        format_text(entry, sizeof entry, CC "%c%c" CC "0(%3d) ", b, b < 32 ? ' ' : b, b);
        return std::string(entry);
    });
}

// The topic's text on the cleared screen; false when the caller stopped it.
bool show_topic(PromptContext& ctx, const DosHelpRequest& request, const std::string& topic) {
    Screen& screen = *ctx.screen;
    char colour = '0';
    screen_put_coloured(screen, 0, std::min(kSearchingRow, screen.height - 1), CC "2Searching...", -1, &colour);
    screen_update(screen);
    // The file is read again for every topic: the sysop may change it
    // while callers read it.
    std::vector<std::string> lines;
    std::vector<std::string> text;
    const bool found = help_read(request.path.c_str(), lines) &&
                       dos_help_topic_text(lines, topic, request.local, text);
    page_clear(ctx);
    if (!found) return page_line(ctx, CC "6Topic Not Found" CC "0") != 0;
    if (page_line(ctx, (CC "7Topic " CC "3: " CC "1" + topic).c_str()) == 0) return false;
    return help_show_text(
        ctx, text, colour_table(request.colours),
        [](const std::string& line, std::string& shown, const void*) {
            if (!dos_help_line(line, shown)) {
                // A fault in the help file ends the topic, not the caller's
                // edit.
                shown = CC "6Problem with help file" CC "0";
                return false;
            }
            // A centred line keeps its Ctrl-B in front.
            if (shown.empty() || shown[0] != '\x02') shown = CC "0" + shown;
            return true;
        },
        nullptr);
}

} // namespace

std::vector<std::string> dos_help_topics(const std::vector<std::string>& lines, bool local) {
    return help_topics(lines, dos_rules(local));
}

bool dos_help_line(const std::string& line, std::string& shown) {
    std::string text = line;
    if (!text.empty() && text.back() == kCtrlA) text.pop_back();
    if (!text.empty() && text.back() == ' ') text.pop_back();
    shown.clear();
    for (size_t i = 0; i < text.size();) {
        // In 50% of 100% the pair of signs holds a blank, so 50% of 100 is copied and the second
        // sign is tried as an opener; it has no partner, and the rest is copied as it stands.
        const size_t open = text.find('%', i);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
        if (close == std::string::npos) {
            shown += text.substr(i);
            break;
        }
        const std::string word = text.substr(open + 1, close - open - 1);
        // Only a word (no blank) between two signs is a field.
        if (word.empty() || word.find(' ') != std::string::npos) {
            shown += text.substr(i, close - i);
            // Going on from the second sign, not past it, lets 5% or %VERSION% still find its
            // field.
            i = close;
            continue;
        }
        // shown may already hold the start of the line here, which show_topic replaces with its
        // own message.
        if (upper_ascii_copy(word) != "VERSION") return false;
        shown += text.substr(i, open - i) + kVersion;
        i = close + 1;
    }
    return true;
}

bool dos_help_topic_text(const std::vector<std::string>& lines, const std::string& topic, bool local,
                         std::vector<std::string>& text) {
    return help_topic_text(lines, topic, dos_rules(local), text);
}

void dos_show_help(PromptContext& ctx, const DosHelpRequest& request) {
    if (ctx.screen == nullptr || ctx.decoder == nullptr) return;
    std::vector<std::string> lines;
    const std::vector<std::string> topics =
        help_read(request.path.c_str(), lines) ? dos_help_topics(lines, request.local) : std::vector<std::string>();
    // An unreadable file and one without topics end in the same message.
    if (topics.empty()) {
        page_clear(ctx);
        page_line(ctx, numbered_string(ctx.strings, kStringHelpNotFound));
        page_end(ctx, true);
        return;
    }
    int chosen = 0;
    for (;;) {
        // The last choice goes back in with the next call, and a negative answer leaves the
        // viewer.
        chosen = dos_select_name(ctx, numbered_string(ctx.strings, kStringTopicsTitle), topics, chosen);
        if (chosen < 0) break;
        if (show_topic(ctx, request, topics[static_cast<size_t>(chosen)])) page_end(ctx, true);
    }
    page_clear(ctx);
}
