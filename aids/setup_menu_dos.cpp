#include "aids/setup_menu_dos.h"

#include <algorithm>

#include "aids/taglines.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "dos/editor_config.h"
#include "dos/tables.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kItems = 7;
constexpr int kHeaderModes = 5;
constexpr int kReplyChoices = 3;
// The key files a digit can choose.
constexpr size_t kKeyFilesMax = 9;
// Key speeds are kept and entered in hundreds of polling passes.
constexpr int32_t kKeySpeedUnit = 100;
constexpr int32_t kKeySpeedMax = 255;
constexpr int32_t kHeightMin = 10;
constexpr int kLabelWidth = 25;
constexpr int kKeyNameWidth = 8;

// The menu's layout; its words are numbered strings or stand in
// util/unnumbered_texts.h.
constexpr const char kFormatItem[] = CC "1%c" CC "0>%-*s: " CC "2%s";
// A numbered list line: the digit or letter, the choice and the mark of
// the current one.
constexpr const char kFormatListLine[] = CC "1%c" CC "0) %s%s";
constexpr const char kFormatKeyFile[] = CC "1%d" CC "0. %-*s - %s";

const char* text(PromptContext& ctx, int number) { return numbered_string(ctx.strings, number); }

bool alive(PromptContext& ctx) { return prompts_alive(ctx) && ctx.screen != nullptr; }

int ask(PromptContext& ctx, const std::string& allowed) {
    char prompt[128];
    format_text(prompt, static_cast<int>(sizeof prompt), kFormatChoice, allowed.c_str());
    return ask_choice(ctx, prompt, allowed.c_str());
}

std::string header_piece(PromptContext& ctx, int index) {
    std::string_view all = text(ctx, kStringHeaderModes);
    for (int i = 0; i < index; ++i) {
        const size_t slash = all.find('/');
        if (slash == std::string_view::npos) return {};
        all.remove_prefix(slash + 1);
    }
    return std::string(all.substr(0, all.find('/')));
}

int reply_index(int32_t reply) { return static_cast<int>(((reply % kReplyChoices) + kReplyChoices) % kReplyChoices); }

std::string item_value(DosSetupContext& c, int item) {
    PromptContext& ctx = *c.prompts;
    const UserDefaults& user = *c.user;
    char value[128];
    switch (item) {
    case 0: return header_piece(ctx, ((user.HEADER % kHeaderModes) + kHeaderModes) % kHeaderModes);
    case 1: return user.HEIGHT == 0 ? std::string(kTextAutomatic) : std::to_string(user.HEIGHT);
    case 2: return text(ctx, user.INSERT != 0 ? kStringInsertMode : kStringOverwriteMode);
    case 3:
        if (user.KEYSPEED / kKeySpeedUnit == 0) {
            format_text(value, static_cast<int>(sizeof value), kFormatSystemDefault,
                        static_cast<int>(c.settings->ESCTICKS / kKeySpeedUnit));
            return value;
        }
        return std::to_string(user.KEYSPEED / kKeySpeedUnit);
    case 4: return user.KEYFILE[0] != '\0' ? user.KEYFILE : c.key_name;
    case 5: return kTextReplyWhen[reply_index(user.REPLY)];
    default: return user.TAGPROMPT != 0 ? kTextYes : kTextNo;
    }
}

void show_items(DosSetupContext& c) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    char line[512];
    format_text(line, static_cast<int>(sizeof line), "\x02%s%s", text(ctx, kStringSetupTitle),
                text(ctx, kStringSetupTitle + 1));
    page_line(ctx, line);
    page_line(ctx, "");
    for (int item = 0; item < kItems; ++item) {
        format_text(line, static_cast<int>(sizeof line), kFormatItem, 'A' + item, kLabelWidth,
                    text(ctx, kStringSetupLabelFirst + item), item_value(c, item).c_str());
        page_line(ctx, line);
    }
    page_line(ctx, "");
    page_line(ctx, kTextQuit);
}

void list_line(PromptContext& ctx, char key, const std::string& choice, bool current) {
    char line[256];
    format_text(line, static_cast<int>(sizeof line), kFormatListLine, key, choice.c_str(),
                current ? text(ctx, kStringSelected) : "");
    page_line(ctx, line);
}

void choose_header(DosSetupContext& c) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    page_line(ctx, text(ctx, kStringSetupLabelFirst));
    for (int n = 0; n < kHeaderModes; ++n) list_line(ctx, static_cast<char>('A' + n), header_piece(ctx, n), c.user->HEADER == n);
    const int k = ask(ctx, "ABCDE");
    if (k >= 'A' && k <= 'E') c.user->HEADER = k - 'A';
}

// Two digits at most; 0 keeps the height.
void choose_height(DosSetupContext& c) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    char line[256];
    format_text(line, static_cast<int>(sizeof line), kFormatRowsHigh, text(ctx, kStringHeightNow), ctx.screen->height);
    page_line(ctx, line);
    char answer[3] = "";
    if (ask_line(ctx, text(ctx, kStringNewHeight), answer, static_cast<int>(sizeof answer), false) < 1) return;
    const int32_t v = parse_int(answer);
    if (v >= kHeightMin) c.user->HEIGHT = v;
}

// In hundreds, three digits at most: 0 is the system's own again.
void choose_key_speed(DosSetupContext& c) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    for (int n = kStringKeySpeedHelp; n < kStringKeySpeedHelp + 4; ++n) page_line(ctx, text(ctx, n));
    char line[256];
    format_text(line, static_cast<int>(sizeof line), "%s %d", text(ctx, kStringSystemSpeed),
                static_cast<int>(c.settings->ESCTICKS / kKeySpeedUnit));
    page_line(ctx, line);
    char answer[4] = "";
    if (ask_line(ctx, text(ctx, kStringNewValue), answer, static_cast<int>(sizeof answer), false) < 1) return;
    const int32_t v = parse_int(answer);
    if (v >= 0 && v <= kKeySpeedMax) c.user->KEYSPEED = v * kKeySpeedUnit;
}

bool read_key_table(const std::string& path, DosKeyTable& table) {
    std::string bytes;
    return read_file(path, bytes) && decode_keys(bytes, table);
}

void choose_key_file(DosSetupContext& c) {
    PromptContext& ctx = *c.prompts;
    std::vector<DosKeyFileEntry> files = dos_key_files(c.config_dir, c.settings->LOCAL != 0, c.security_level);
    if (files.size() > kKeyFilesMax) files.resize(kKeyFilesMax);
    page_clear(ctx);
    page_line(ctx, text(ctx, kStringUsableKeys));
    std::string digits;
    char line[512];
    for (size_t i = 0; i < files.size(); ++i) {
        format_text(line, static_cast<int>(sizeof line), kFormatKeyFile, static_cast<int>(i + 1), kKeyNameWidth,
                    files[i].name.c_str(), files[i].description.c_str());
        page_line(ctx, line);
        digits += static_cast<char>('1' + i);
    }
    page_line(ctx, "");
    page_line(ctx, text(ctx, kStringLimitedNote));
    page_line(ctx, text(ctx, kStringLimitedNote + 1));
    if (digits.empty()) {
        pause_prompt(ctx, text(ctx, kStringAnyKey));
        return;
    }
    const int k = ask(ctx, digits);
    if (k < '1' || k >= '1' + static_cast<int>(files.size())) return;
    const DosKeyFileEntry& chosen = files[static_cast<size_t>(k - '1')];
    DosKeyTable table;
    if (!read_key_table(c.config_dir + chosen.name + ".KBD", table)) return;
    copy_text(c.user->KEYFILE, chosen.name, static_cast<int>(sizeof c.user->KEYFILE));
    dos_keys_to_editor(table, *c.keys);
}

void choose_reply(DosSetupContext& c) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    page_line(ctx, text(ctx, kStringReplyWhen));
    const int current = reply_index(c.user->REPLY);
    for (int n = 0; n < kReplyChoices; ++n) list_line(ctx, static_cast<char>('1' + n), kTextReplyWhen[n], current == n);
    page_line(ctx, "");
    page_line(ctx, text(ctx, kStringLimitedNote));
    page_line(ctx, text(ctx, kStringLimitedNote + 1));
    const int k = ask(ctx, "123");
    if (k >= '1' && k <= '3') c.user->REPLY = k - '1';
}

} // namespace

std::vector<DosKeyFileEntry> dos_key_files(const std::string& config_dir, bool local, int32_t security_level) {
    std::vector<std::string> names;
    list_files(
        (config_dir + "*.KBD").c_str(),
        [](const char* name, bool is_directory, void* context) {
            if (!is_directory) static_cast<std::vector<std::string>*>(context)->emplace_back(name);
            return 0;
        },
        &names);
    std::sort(names.begin(), names.end());
    std::vector<DosKeyFileEntry> files;
    for (const std::string& name : names) {
        DosKeyTable table;
        if (!read_key_table(config_dir + name, table)) continue;
        if (table.local_only != 0 && !local) continue;
        // The minimum level says who may pick the file; a caller below it
        // is not offered it.
        if (security_level < table.minimum_level) continue;
        std::string base = name.substr(0, name.find('.'));
        for (char& ch : base) ch = upper_ascii(ch);
        files.push_back({base, std::string(table.description.view())});
    }
    return files;
}

void dos_setup_menu(DosSetupContext& c) {
    if (c.prompts == nullptr || c.user == nullptr || c.settings == nullptr || c.keys == nullptr) return;
    PromptContext& ctx = *c.prompts;
    if (!alive(ctx)) return;
    const UserDefaults entry = *c.user;
    const bool was_page_mode = ctx.page_mode;
    ctx.page_mode = true;
    for (bool going = true; going && alive(ctx);) {
        show_items(c);
        switch (ask(ctx, "ABCDEFGQ")) {
        case 'A': choose_header(c); break;
        case 'B': choose_height(c); break;
        case 'C': c.user->INSERT = c.user->INSERT != 0 ? 0 : 1; break;
        case 'D': choose_key_speed(c); break;
        case 'E': choose_key_file(c); break;
        case 'F': choose_reply(c); break;
        case 'G': c.user->TAGPROMPT = c.user->TAGPROMPT != 0 ? 0 : 1; break;
        default: going = false; break; // Q and Esc
        }
    }
    if (!same_user_defaults(*c.user, entry) && alive(ctx) && ask_yes_no(ctx, text(ctx, kStringSaveChanges), 1) != 0 &&
        alive(ctx) && c.store != nullptr && !c.store(*c.user, c.store_context)) {
        show_and_wait(ctx, kTextDefaultsNotSaved);
    }
    ctx.page_mode = was_page_mode;
    screen_fill(*ctx.screen, 0x07);
    request_full_redraw(*ctx.screen);
}
