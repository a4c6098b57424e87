#include "aids/setup_menu.h"

#include <algorithm>
#include <cstring>

#include "aids/taglines.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kEsc = 27;

const char* text(PromptContext& ctx, int number) { return numbered_string(ctx.strings, number); }

// The index-th "/"-separated piece of the header mode names, at most 59
// characters; empty when there is no such piece.
std::string header_piece(PromptContext& ctx, int index) {
    std::string_view all = text(ctx, kStringHeaderModes);
    for (int i = 0; i < index; ++i) {
        size_t slash = all.find('/');
        if (slash == std::string_view::npos) return {};
        all.remove_prefix(slash + 1);
    }
    return std::string(all.substr(0, std::min<size_t>(all.find('/'), 59)));
}

// A hand-edited REPLY may be negative; it still names one of the three.
int reply_index(int32_t reply) { return static_cast<int>(((reply % 3) + 3) % 3); }

void show_items(SetupMenuContext& c) {
    PromptContext& ctx = *c.prompts;
    const UserDefaults& user = *c.user;
    char line[512];
    format_text(line, static_cast<int>(sizeof line), "\x02%s%s", text(ctx, kStringSetupTitle), text(ctx, kStringSetupTitle + 1));
    page_line(ctx, line);
    page_line(ctx, "");
    char value[128];
    for (int n = 1; n <= 7; ++n) {
        switch (n) {
        case 1: copy_text(value, header_piece(ctx, user.HEADER).c_str(), static_cast<int>(sizeof value)); break;
        case 2:
            if (user.HEIGHT == 0) {
                copy_text(value, kTextAutomatic, static_cast<int>(sizeof value));
            } else {
                format_text(value, static_cast<int>(sizeof value), "%d", static_cast<int>(user.HEIGHT));
            }
            break;
        case 3:
            copy_text(value, text(ctx, user.INSERT != 0 ? kStringInsertMode : kStringOverwriteMode),
                      static_cast<int>(sizeof value));
            break;
        case 4:
            if (user.KEYSPEED == 0) {
                format_text(value, static_cast<int>(sizeof value), kFormatSystemDefault,
                            static_cast<int>(c.settings->ESCTICKS));
            } else {
                format_text(value, static_cast<int>(sizeof value), "%d", static_cast<int>(user.KEYSPEED));
            }
            break;
        case 5: copy_text(value, user.KEYFILE[0] ? user.KEYFILE : c.key_name, static_cast<int>(sizeof value)); break;
        case 6: copy_text(value, kTextReplyWhen[reply_index(user.REPLY)], static_cast<int>(sizeof value)); break;
        default: copy_text(value, user.TAGPROMPT != 0 ? kTextYes : kTextNo, static_cast<int>(sizeof value)); break;
        }
        format_text(line, static_cast<int>(sizeof line), CC "1%d" CC "0) %-28s: " CC "2%s", n,
                    text(ctx, kStringSetupLabelFirst + n - 1), value);
        page_line(ctx, line);
    }
    page_line(ctx, "");
    page_line(ctx, kTextQuitItem);
}

void choose_header(SetupMenuContext& c) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    page_line(ctx, text(ctx, kStringSetupLabelFirst));
    char line[256];
    for (int n = 1; n <= 5; ++n) {
        format_text(line, static_cast<int>(sizeof line), CC "1%d" CC "0) %s%s", n, header_piece(ctx, n - 1).c_str(),
                    c.user->HEADER == n - 1 ? text(ctx, kStringSelected) : "");
        page_line(ctx, line);
    }
    int k = ask_choice(ctx, kTextWhich, "12345Q");
    if (k >= '1' && k <= '5') c.user->HEADER = k - '1';
}

void choose_height(SetupMenuContext& c) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    char line[256];
    const int height = ctx.screen != nullptr ? ctx.screen->height : 0;
    format_text(line, static_cast<int>(sizeof line), kFormatLinesHigh, text(ctx, kStringHeightNow),
                height);
    page_line(ctx, line);
    page_line(ctx, kTextHeightFromBoard);
    char answer[8] = "";
    if (ask_line(ctx, text(ctx, kStringNewHeight), answer, static_cast<int>(sizeof answer), false) < 1) return;
    const int32_t v = parse_int(answer);
    if (v == 0 || (v >= 10 && v <= 100)) c.user->HEIGHT = v;
}

void choose_key_speed(SetupMenuContext& c) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    for (int n = kStringKeySpeedHelp; n < kStringKeySpeedHelp + 4; ++n) page_line(ctx, text(ctx, n));
    char line[256];
    format_text(line, static_cast<int>(sizeof line), "%s %d", text(ctx, kStringSystemSpeed),
                static_cast<int>(c.settings->ESCTICKS));
    page_line(ctx, line);
    char answer[8] = "";
    if (ask_line(ctx, text(ctx, kStringNewValue), answer, static_cast<int>(sizeof answer), false) < 1) return;
    c.user->KEYSPEED = parse_int(answer);
}

// The run's bindings from the chosen file.  A file the caller may not use
// (local-only while remote, a higher minimum level) leaves the built-in
// bindings, as an unreadable one does: a blank answer must not hand a
// remote caller a sysop's key file.
void reload_keys(SetupMenuContext& c) {
    const char* name = c.user->KEYFILE[0] ? c.user->KEYFILE : c.key_name;
    const std::string path = c.config_dir + name + ".KEY";
    KeyBindings& keys = *c.keys;
    const bool usable = keys_read(path.c_str(), keys, false) != -1 && !(keys.local_only && c.remote_present) &&
                        c.security_level >= keys.minimum_level;
    if (!usable) keys_builtin(keys);
}

void choose_key_file(SetupMenuContext& c) {
    PromptContext& ctx = *c.prompts;
    const std::vector<UsableKeyFile> files = usable_key_files(c.config_dir, c.remote_present, c.security_level);
    page_clear(ctx);
    page_line(ctx, text(ctx, kStringUsableKeys));
    char line[512];
    for (const UsableKeyFile& file : files) {
        format_text(line, static_cast<int>(sizeof line), "  " CC "1%-10s" CC "0 %s", file.name.c_str(),
                    file.description.c_str());
        page_line(ctx, line);
    }
    page_line(ctx, "");
    page_line(ctx, text(ctx, kStringLimitedNote));
    page_line(ctx, text(ctx, kStringLimitedNote + 1));
    char answer[32] = "";
    if (ask_line(ctx, kTextKeyFilePrompt, answer, static_cast<int>(sizeof answer), false) < 0) return;
    bool listed = answer[0] == 0;
    for (const UsableKeyFile& file : files) listed = listed || compare_nocase(answer, file.name.c_str()) == 0;
    if (!listed) return;
    upper_ascii_text(answer);
    copy_text(c.user->KEYFILE, answer, static_cast<int>(sizeof c.user->KEYFILE));
    reload_keys(c);
}

void choose_reply(SetupMenuContext& c) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    page_line(ctx, text(ctx, kStringReplyWhen));
    char line[256];
    const int current = reply_index(c.user->REPLY);
    for (int n = 1; n <= 3; ++n) {
        format_text(line, static_cast<int>(sizeof line), CC "1%d" CC "0) %s%s", n, kTextReplyWhen[n - 1],
                    current == n - 1 ? text(ctx, kStringSelected) : "");
        page_line(ctx, line);
    }
    page_line(ctx, "");
    page_line(ctx, text(ctx, kStringLimitedNote));
    page_line(ctx, text(ctx, kStringLimitedNote + 1));
    int k = ask_choice(ctx, kTextWhich, "123Q");
    if (k >= '1' && k <= '3') c.user->REPLY = k - '1';
}

} // namespace

std::vector<UsableKeyFile> usable_key_files(const std::string& config_dir, bool remote_present,
                                            int32_t security_level) {
    std::vector<std::string> names;
    const std::string pattern = config_dir + "*.KEY";
    list_files(
        pattern.c_str(),
        [](const char* name, bool is_directory, void* context) {
            if (!is_directory) static_cast<std::vector<std::string>*>(context)->emplace_back(name);
            return 0;
        },
        &names);
    std::sort(names.begin(), names.end());
    std::vector<UsableKeyFile> usable;
    KeyBindings scratch;
    for (const std::string& name : names) {
        const std::string path = config_dir + name;
        if (keys_read(path.c_str(), scratch, false) == -1) continue;
        if (scratch.local_only && remote_present) continue;
        if (security_level < scratch.minimum_level) continue;
        usable.push_back({name.substr(0, std::min<size_t>(name.find('.'), 63)), scratch.description});
    }
    return usable;
}

void setup_menu(SetupMenuContext& c) {
    if (c.prompts == nullptr || c.user == nullptr || c.settings == nullptr || c.keys == nullptr) return;
    PromptContext& ctx = *c.prompts;
    const UserDefaults entry = *c.user;
    const bool was_page_mode = ctx.page_mode;
    ctx.page_mode = true;
    bool going = true;
    while (going && prompts_alive(ctx)) {
        page_clear(ctx);
        show_items(c);
        if (ctx.screen != nullptr) screen_update(*ctx.screen);
        switch (ask_choice(ctx, kTextWhich, "1234567Q")) {
        case '1': choose_header(c); break;
        case '2': choose_height(c); break;
        case '3': c.user->INSERT = c.user->INSERT != 0 ? 0 : 1; break;
        case '4': choose_key_speed(c); break;
        case '5': choose_key_file(c); break;
        case '6': choose_reply(c); break;
        case '7': c.user->TAGPROMPT = c.user->TAGPROMPT != 0 ? 0 : 1; break;
        case 'Q':
        case kEsc:
        default: going = false; break;
        }
    }
    const bool alive = prompts_alive(ctx);
    if (alive) {
        if (!same_user_defaults(*c.user, entry) && ask_yes_no(ctx, text(ctx, kStringSaveChanges), 1) != 0 &&
            !user_defaults_write(*c.profile, *c.user, c.user_dir.c_str(), c.user_number)) {
            show_and_wait(ctx, kTextDefaultsNotSaved);
        }
        Screen* screen = ctx.screen;
        if (screen != nullptr && c.user->HEIGHT != 0 && c.user->HEIGHT != screen->height && c.remote_present) {
            screen_alloc(*screen, screen->width, c.user->HEIGHT);
        }
    }
    ctx.page_mode = was_page_mode;
    if (ctx.screen != nullptr) {
        screen_fill(*ctx.screen, 0x07);
        request_full_redraw(*ctx.screen);
    }
}
