/*
 * Runs the menu in which a caller edits personal defaults, for either program. Each round shows
 * the items with their current values, asks for a key and passes it to a function that changes the
 * caller's record in place. A copy taken on entry decides at the end whether there is anything to
 * save. The SetupFace supplies keys, units and wording, and its hooks choose the key file, keep
 * the changes and finish up.
 */
#include "aids/setup_menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "aids/taglines.h"
#include "config/string_numbers.h"
#include "config/strings.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

const char* text(PromptContext& ctx, int number) { return numbered_string(ctx.strings, number); }

// The index-th "/"-separated piece of the header mode names, at most `max`
// characters; empty when there is no such piece.
std::string header_piece(PromptContext& ctx, int index, size_t max) {
    std::string_view all = text(ctx, kStringHeaderModes);
    for (int i = 0; i < index; ++i) {
        size_t slash = all.find('/');
        if (slash == std::string_view::npos) return {};
        all.remove_prefix(slash + 1);
    }
    // When no further slash exists, find gives the largest size_t, so min falls back to max. For
    // "A/BB/C", index 1 leaves "BB/C" and returns "BB".
    return std::string(all.substr(0, std::min(all.find('/'), max)));
}

// A hand-edited value may be negative or too large; it still names one of
// the choices.
int wrapped(int32_t value, int count) { return static_cast<int>(((value % count) + count) % count); }
constexpr int kHeaderModes = 5;
constexpr int kReplyChoices = 3;
constexpr int kItems = 7;

// `count` keys from the face's first one.
std::string keys_from(const SetupFace& face, int count) {
    // A first key of 'A' and a count of 7 give "ABCDEFG"; '1' gives "1234567".
    std::string keys;
    for (int i = 0; i < count; ++i) keys += static_cast<char>(face.first_key + i);
    return keys;
}

// A list line: the key, the choice and the mark of the current one.
void list_line(PromptContext& ctx, char key, const std::string& choice, bool current) {
    char line[256];
    format_text(line, static_cast<int>(sizeof line), CC "1%c" CC "0) %s%s", key, choice.c_str(),
                current ? text(ctx, kStringSelected) : "");
    page_line(ctx, line);
}

std::string item_value(SetupMenuContext& c, const SetupFace& face, int item) {
    PromptContext& ctx = *c.prompts;
    const UserDefaults& user = *c.user;
    char value[128];
    // The item numbers here must agree with the label strings counted from kStringSetupLabelFirst
    // and with the switch in setup_menu; a change to the order has to be made in all three.
    switch (item) {
    case 0: return header_piece(ctx, wrapped(user.HEADER, kHeaderModes), face.header_piece_max);
    case 1: return user.HEIGHT == 0 ? std::string(kTextAutomatic) : std::to_string(user.HEIGHT);
    case 2: return text(ctx, user.INSERT != 0 ? kStringInsertMode : kStringOverwriteMode);
    case 3:
        // Tested after the division, so a stored speed smaller than one unit also shows as the
        // system default. With a unit of 10, 7 shows the default and 55 shows as 5.
        if (user.KEYSPEED / face.key_speed_unit == 0) {
            format_text(value, static_cast<int>(sizeof value), kFormatSystemDefault,
                        static_cast<int>(c.settings->ESCTICKS / face.key_speed_unit));
            return value;
        }
        return std::to_string(user.KEYSPEED / face.key_speed_unit);
    // A blank name stands for the command line's key file, the same fallback reload_keys uses.
    case 4: return user.KEYFILE[0] != '\0' ? user.KEYFILE : c.key_name;
    case 5: return kTextReplyWhen[wrapped(user.REPLY, kReplyChoices)];
    default: return user.TAGPROMPT != 0 ? kTextYes : kTextNo;
    }
}

void show_items(SetupMenuContext& c, const SetupFace& face) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    char line[512];
    format_text(line, static_cast<int>(sizeof line), "\x02%s%s", text(ctx, kStringSetupTitle), text(ctx, kStringSetupTitle + 1));
    page_line(ctx, line);
    page_line(ctx, "");
    for (int item = 0; item < kItems; ++item) {
        // The labels are consecutive numbered strings, one for each item, padded to the face's
        // width so that the values line up.
        format_text(line, static_cast<int>(sizeof line), CC "1%c" CC "0%s%-*s: " CC "2%s", face.first_key + item,
                    face.item_separator, face.label_width, text(ctx, kStringSetupLabelFirst + item),
                    item_value(c, face, item).c_str());
        page_line(ctx, line);
    }
    page_line(ctx, "");
    page_line(ctx, face.quit_line);
}

// The editor asks its lists with Q among the keys; the DOS build only on
// the menu.
std::string list_keys(const SetupFace& face, int count) {
    // Adds Q for the numbered face; a lettered face offers just the choices here, while the main
    // menu has Q with both.
    return keys_from(face, count) + (face.lettered_questions ? "" : "Q");
}

void choose_header(SetupMenuContext& c, const SetupFace& face) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    page_line(ctx, text(ctx, kStringSetupLabelFirst));
    for (int n = 0; n < kHeaderModes; ++n) {
        list_line(ctx, static_cast<char>(face.first_key + n), header_piece(ctx, n, face.header_piece_max),
                  c.user->HEADER == n);
    }
    const int k = setup_ask(ctx, face, list_keys(face, kHeaderModes));
    // Anything outside the offered range, such as Q, leaves the setting as it was. The offset from
    // the first key is the stored value: the third key stores 2.
    if (k >= face.first_key && k < face.first_key + kHeaderModes) c.user->HEADER = k - face.first_key;
}

void choose_height(SetupMenuContext& c, const SetupFace& face) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    char line[256];
    const int height = ctx.screen != nullptr ? ctx.screen->height : 0;
    format_text(line, static_cast<int>(sizeof line), kFormatHeightNow, text(ctx, kStringHeightNow), height,
                face.height_words);
    page_line(ctx, line);
    if (face.height_note != nullptr) page_line(ctx, face.height_note);
    // One element more than the digits allowed, for the terminating zero.
    std::vector<char> answer(static_cast<size_t>(face.height_digits) + 1, '\0');
    // Both an empty answer and a cancelled one leave the height unchanged, so automatic height has
    // to be asked for with a typed 0.
    if (ask_line(ctx, text(ctx, kStringNewHeight), answer.data(), static_cast<int>(answer.size()), false) < 1) return;
    const int32_t v = parse_int(answer.data());
    // Where 0 means automatic, 0 and 10..100 are taken, and 5 or 120 is ignored without a message.
    // Otherwise anything from 10 up is taken, and 0 changes nothing. The new height is just
    // recorded here; resizing the screen is left to the face's after hook.
    const bool taken = face.height_zero_is_automatic ? (v == 0 || (v >= 10 && v <= 100)) : v >= 10;
    if (taken) c.user->HEIGHT = v;
}

void choose_key_speed(SetupMenuContext& c, const SetupFace& face) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    for (int n = kStringKeySpeedHelp; n < kStringKeySpeedHelp + 4; ++n) page_line(ctx, text(ctx, n));
    char line[256];
    format_text(line, static_cast<int>(sizeof line), "%s %d", text(ctx, kStringSystemSpeed),
                static_cast<int>(c.settings->ESCTICKS / face.key_speed_unit));
    page_line(ctx, line);
    std::vector<char> answer(static_cast<size_t>(face.key_speed_digits) + 1, '\0');
    if (ask_line(ctx, text(ctx, kStringNewValue), answer.data(), static_cast<int>(answer.size()), false) < 1) return;
    const int32_t v = parse_int(answer.data());
    if (face.key_speed_max == 0) {
        // The answer is in the face's units but the record holds the raw value: with a unit of 10,
        // typing 3 stores 30. item_value divides by the same unit to show it again.
        c.user->KEYSPEED = v * face.key_speed_unit;
    } else if (v >= 0 && v <= face.key_speed_max) {
        c.user->KEYSPEED = v * face.key_speed_unit;
    }
}

void choose_reply(SetupMenuContext& c, const SetupFace& face) {
    PromptContext& ctx = *c.prompts;
    page_clear(ctx);
    page_line(ctx, text(ctx, kStringReplyWhen));
    // Wrapped so that an out-of-range stored value still marks one of the choices as current.
    const int current = wrapped(c.user->REPLY, kReplyChoices);
    for (int n = 0; n < kReplyChoices; ++n) list_line(ctx, static_cast<char>('1' + n), kTextReplyWhen[n], current == n);
    page_line(ctx, "");
    page_line(ctx, text(ctx, kStringLimitedNote));
    page_line(ctx, text(ctx, kStringLimitedNote + 1));
    // The reply choices go by digit in both programs.
    SetupFace digits = face;
    digits.first_key = '1';
    // The changed copy supplies just the keys; the question itself keeps the form of the original
    // face.
    const int k = setup_ask(ctx, face, list_keys(digits, kReplyChoices));
    if (k >= '1' && k <= '3') c.user->REPLY = k - '1';
}

// The run's bindings from the chosen file.  A file the caller may not use
// (local-only while remote, a higher minimum level) leaves the built-in
// bindings, as an unreadable one does: a blank answer must not hand a
// remote caller a sysop's key file.
void reload_keys(SetupMenuContext& c) {
    const char* name = c.user->KEYFILE[0] ? c.user->KEYFILE : c.key_name;
    const std::string path = c.config_dir + name + ".KEY";
    KeyBindings& keys = *c.keys;
    // The read has to come first, because it fills in the local_only and minimum_level that the
    // other two tests look at. It also goes straight into the run's live bindings, so a file that
    // is then refused has already replaced them and must be overwritten with the built-in set.
    const bool usable = keys_read(path.c_str(), keys, false) != -1 && !(keys.local_only && c.remote_present) &&
                        c.security_level >= keys.minimum_level;
    if (!usable) keys_builtin(keys);
}

// The editor's key files: the usable ones listed by name, one typed.
void choose_key_file(SetupMenuContext& c, const SetupFace&) {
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
    // Cancelling keeps the current key file, while an empty answer goes on and clears the name.
    if (ask_line(ctx, kTextKeyFilePrompt, answer, static_cast<int>(sizeof answer), false) < 0) return;
    // A blank answer counts as listed: it empties KEYFILE, which brings back the command line's
    // key file. Any other answer must match a listed name, ignoring case, or nothing changes.
    bool listed = answer[0] == 0;
    for (const UsableKeyFile& file : files) listed = listed || compare_nocase(answer, file.name.c_str()) == 0;
    if (!listed) return;
    upper_ascii_text(answer);
    copy_text(c.user->KEYFILE, answer, static_cast<int>(sizeof c.user->KEYFILE));
    // Takes effect at once, before the save question is asked, so the new bindings apply even if
    // the caller then declines to save.
    reload_keys(c);
}

// The editor keeps the choices in the caller's INI file.
bool write_defaults(SetupMenuContext& c) {
    return user_defaults_write(*c.profile, *c.user, c.user_dir.c_str(), c.user_number);
}

// A new height takes effect at once for a remote caller, saved or not.
void take_height(SetupMenuContext& c) {
    Screen* screen = c.prompts->screen;
    // A height of 0 means automatic and gives no size to allocate, so the screen stays as it is;
    // so does one that already has the height asked for.
    if (screen != nullptr && c.user->HEIGHT != 0 && c.user->HEIGHT != screen->height && c.remote_present) {
        screen_alloc(*screen, screen->width, c.user->HEIGHT);
    }
}

// The editor's menu: numbered items, a typed key file name, the choices in
// the caller's INI file.
constexpr SetupFace kEditorFace{.quit_line = kTextQuitItem,
                                .height_words = kTextLinesHigh,
                                .height_note = kTextHeightFromBoard,
                                .choose_key_file = choose_key_file,
                                .keep = write_defaults,
                                .after = take_height};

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
    // Files are read into a scratch set so that listing them leaves the run's bindings untouched.
    // The tests below match those in reload_keys; if they differed, a name could be listed and
    // then refused when loaded.
    KeyBindings scratch;
    for (const std::string& name : names) {
        const std::string path = config_dir + name;
        if (keys_read(path.c_str(), scratch, false) == -1) continue;
        if (scratch.local_only && remote_present) continue;
        if (security_level < scratch.minimum_level) continue;
        // At most 63 characters of the name are kept, also when it has no dot, since min then
        // picks 63 over the not-found value.
        usable.push_back({name.substr(0, std::min<size_t>(name.find('.'), 63)), scratch.description});
    }
    return usable;
}

// The result may also be something other than one of the keys, for instance when the link is gone,
// so callers check the range before using it.
int setup_ask(PromptContext& ctx, const SetupFace& face, const std::string& keys) {
    if (!face.lettered_questions) return ask_choice(ctx, kTextWhich, keys.c_str());
    char prompt[128];
    format_text(prompt, static_cast<int>(sizeof prompt), kFormatChoice, keys.c_str());
    return ask_choice(ctx, prompt, keys.c_str());
}

void setup_menu(SetupMenuContext& c, const SetupFace& face) {
    if (c.prompts == nullptr || c.user == nullptr || c.settings == nullptr || c.keys == nullptr) return;
    PromptContext& ctx = *c.prompts;
    if (!prompts_alive(ctx) || ctx.screen == nullptr) return;
    // Kept for comparison at the end: a setting changed and then changed back raises no save
    // question.
    const UserDefaults entry = *c.user;
    // The caller's page mode is put back at the end; a return added between here and there would
    // leave it switched on.
    const bool was_page_mode = ctx.page_mode;
    ctx.page_mode = true;
    const std::string menu_keys = keys_from(face, kItems) + "Q";
    for (bool going = true; going && prompts_alive(ctx);) {
        show_items(c, face);
        if (face.update_before_asking) screen_update(*ctx.screen);
        const int k = setup_ask(ctx, face, menu_keys);
        // Q falls outside 0..6 with either kind of key: 'Q' - '1' is 32 and 'Q' - 'A' is 16, so it
        // reaches the default case and ends the menu.
        switch (k - face.first_key) {
        case 0: choose_header(c, face); break;
        case 1: choose_height(c, face); break;
        case 2: c.user->INSERT = c.user->INSERT != 0 ? 0 : 1; break;
        case 3: choose_key_speed(c, face); break;
        case 4:
            if (face.choose_key_file != nullptr) face.choose_key_file(c, face);
            break;
        case 5: choose_reply(c, face); break;
        case 6: c.user->TAGPROMPT = c.user->TAGPROMPT != 0 ? 0 : 1; break;
        default: going = false; break; // Q, Esc, the link gone
        }
    }
    if (prompts_alive(ctx)) {
        // The order matters: the question is asked only if something changed, the link is checked
        // again because it may drop during the question, and keep runs only after a yes. Answering
        // no does not restore the entry copy, so the changes stay in force for this run.
        if (!same_user_defaults(*c.user, entry) && ask_yes_no(ctx, text(ctx, kStringSaveChanges), 1) != 0 &&
            prompts_alive(ctx) && face.keep != nullptr && !face.keep(c)) {
            show_and_wait(ctx, kTextDefaultsNotSaved);
        }
        // Runs whether or not the changes were saved, but not once the link is lost. It comes
        // before the fill below, so a screen re-allocated here is the one that gets cleared.
        if (face.after != nullptr) face.after(c);
    }
    ctx.page_mode = was_page_mode;
    // The menu has overwritten the editor's picture, so the screen is blanked and a full redraw
    // requested, even when the link is gone.
    screen_fill(*ctx.screen, 0x07);
    request_full_redraw(*ctx.screen);
}

void setup_menu(SetupMenuContext& c) { setup_menu(c, kEditorFace); }
