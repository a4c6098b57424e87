#include "aids/selection_dos.h"

#include <algorithm>
#include <string_view>

#include "config/functions.h"
#include "core/blocks.h"
#include "core/editing.h"
#include "term/colour.h"
#include "term/decoder.h"
#include "term/prompts.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kNamesPerRow = 4;
constexpr int kNameColumns = 20;
constexpr int kFirstNameRow = 2;
constexpr int kSaveCommandMax = 4;
// Longest line read as a command: "/DEFAULTS" with a blank or two.
constexpr int kCommandLineMax = 12;
constexpr uint8_t kNameAttr = 0x07;

std::string command_text(const Line& line) {
    const int length = line_length(line);
    if (length < 1 || length > kCommandLineMax || line.text[0] != '/') return {};
    char command[kCommandLineMax + 1];
    copy_text(command, std::string_view(line.text.data(), static_cast<size_t>(length)),
              static_cast<int>(sizeof command));
    upper_ascii_text(command);
    trim_blanks(command);
    return command;
}

bool begins(const std::string& text, std::string_view start) { return text.compare(0, start.size(), start) == 0; }

bool is_save_command(const std::string& command) {
    return command.size() <= kSaveCommandMax && (begins(command, "/S") || begins(command, "/ES"));
}

} // namespace

DosSlash dos_slash_command(const Line& line, bool title_may_change) {
    const std::string c = command_text(line);
    if (c.empty()) return DosSlash::none;
    struct Name {
        const char* text;
        DosSlash command;
    };
    static constexpr Name kNames[] = {
        {"/DEFAULTS", DosSlash::defaults}, {"/HELP", DosSlash::help},   {"/CLR", DosSlash::clear},
        {"/RL", DosSlash::retype},         {"/LI", DosSlash::list},     {"/TI", DosSlash::title},
        {"/CHECK", DosSlash::check},       {"/SPELL", DosSlash::check}, {"/ABT", DosSlash::abandon},
        {"/QUOTE", DosSlash::quote},       {"/Q", DosSlash::quote},     {"/RD", DosSlash::redraw},
    };
    for (const Name& name : kNames) {
        if (c != name.text) continue;
        if (name.command == DosSlash::title && !title_may_change) return DosSlash::none;
        return name.command;
    }
    return is_save_command(c) ? DosSlash::save : DosSlash::none;
}

int dos_slash_anonymity(const Line& line) {
    std::string c = command_text(line);
    if (begins(c, "/ES")) c.erase(1, 1);
    if (begins(c, "/SY")) return 1;
    if (begins(c, "/SN")) return -1;
    return 0;
}

void dos_center_line(Document& doc) {
    Line& line = doc.line(doc.cursor_line);
    const int length = line_length(line);
    if (length > 0 && length < doc.line_width - 3) {
        insert_at(line, 0, "/C:", '0', doc.line_limit());
        // A centred line stands alone: a later re-wrap must not pull the
        // text around it into it.
        line.hard_end = 1;
        line.split_in_word = 0;
        end_paragraph_before(doc, doc.cursor_line);
    }
    doc.set_cursor(doc.cursor_line + 1, 0);
}

int dos_block_status_text(const Document& doc, char* buffer, int size) {
    if (doc.block_start < 0 || doc.block_end < 0) {
        return format_text(buffer, size, "%s", edit_status_text(EditStatus::no_block));
    }
    return format_text(buffer, size, kFormatDosBlockStatus, doc.block_start + 1, doc.block_end + 1);
}

std::vector<std::string> dos_matching_files(const char* pattern) {
    std::vector<std::string> names;
    list_files(
        pattern,
        [](const char* name, bool is_directory, void* context) {
            auto& list = *static_cast<std::vector<std::string>*>(context);
            if (!is_directory) list.emplace_back(name);
            return 0;
        },
        &names);
    // The directory's own order means nothing here; the caller looks names
    // up alphabetically.
    std::sort(names.begin(), names.end());
    if (names.size() > static_cast<size_t>(kDosSelectionMax)) names.resize(kDosSelectionMax);
    return names;
}

int dos_select_name(PromptContext& ctx, const char* heading, const std::vector<std::string>& names, int chosen) {
    if (ctx.screen == nullptr || ctx.decoder == nullptr) return -1;
    Screen& screen = *ctx.screen;
    const int count = static_cast<int>(names.size());
    chosen = count > 0 ? std::clamp(chosen, 0, count - 1) : 0;
    for (;;) {
        page_clear(ctx);
        page_line(ctx, heading);
        for (int i = 0; i < count; ++i) {
            const int row = kFirstNameRow + i / kNamesPerRow;
            if (row >= screen.height) break;
            std::string name = names[static_cast<size_t>(i)].substr(0, kNameColumns - 1);
            screen_put_text(screen, (i % kNamesPerRow) * kNameColumns, row, name.c_str(),
                            i == chosen ? code_to_attribute('4') : kNameAttr);
        }
        if (count > 0) set_cursor(screen, (chosen % kNamesPerRow) * kNameColumns, kFirstNameRow + chosen / kNamesPerRow);
        screen_update(screen);
        const int key = ctx.decoder->read_simple_key();
        int step = 0;
        switch (key) {
        case -FN_CURSOR_UP: step = -kNamesPerRow; break;
        case -FN_CURSOR_DOWN: step = kNamesPerRow; break;
        case -FN_CURSOR_LEFT: step = -1; break;
        case -FN_CURSOR_RIGHT: step = 1; break;
        case '\r':
            if (count > 0) return chosen;
            continue;
        default: return -1; // NORMAL EXIT, Escape, any other key, the link gone
        }
        if (count > 0) chosen = ((chosen + step) % count + count) % count;
    }
}
