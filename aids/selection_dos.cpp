/*
 * Builds a sorted list of file names and lets the caller pick one from a grid. The grid is redrawn
 * from scratch for each key, and the chosen index is the one thing carried from one round to the
 * next.
 */
#include "aids/selection_dos.h"

#include <algorithm>

#include "config/functions.h"
#include "term/colour.h"
#include "term/decoder.h"
#include "term/prompts.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr int kNamesPerRow = 4;
constexpr int kNameColumns = 20;
constexpr int kFirstNameRow = 2;
constexpr uint8_t kNameAttr = 0x07;

} // namespace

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
    // Cut after sorting, so the names kept are the alphabetically first ones and not whichever the
    // directory gave first.
    if (names.size() > static_cast<size_t>(kDosSelectionMax)) names.resize(kDosSelectionMax);
    return names;
}

int dos_select_name(PromptContext& ctx, const char* heading, const std::vector<std::string>& names, int chosen) {
    if (ctx.screen == nullptr || ctx.decoder == nullptr) return -1;
    Screen& screen = *ctx.screen;
    const int count = static_cast<int>(names.size());
    // An empty list is kept away from clamp, whose upper bound of -1 would lie below its lower
    // bound.
    chosen = count > 0 ? std::clamp(chosen, 0, count - 1) : 0;
    for (;;) {
        page_clear(ctx);
        page_line(ctx, heading);
        for (int i = 0; i < count; ++i) {
            const int row = kFirstNameRow + i / kNamesPerRow;
            if (row >= screen.height) break;
            // One character short of the column width, so a blank separates neighbouring names.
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
            // Enter on an empty list chooses nothing; this goes back to the outer loop and waits
            // for another key.
            continue;
        default: return -1; // NORMAL EXIT, Escape, any other key, the link gone
        }
        // The remainder of a negative number is negative in C++, hence the added count. With 10
        // names, moving up from index 1 gives -3, which becomes 7.
        if (count > 0) chosen = ((chosen + step) % count + count) % count;
    }
}
