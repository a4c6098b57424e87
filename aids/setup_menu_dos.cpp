/*
 * Fills a SetupFace with the DOS settings and two callbacks, and hands it with the caller's
 * context to the shared setup_menu. One callback lists the key files that dos_key_files finds fit
 * for this caller, takes a digit and puts the chosen table into effect; the other passes the user
 * record to the context's store function. Both work through SetupMenuContext, so the record and
 * key table they change belong to whoever called dos_setup_menu.
 */
#include "aids/setup_menu_dos.h"

#include <algorithm>

#include "config/string_numbers.h"
#include "config/strings.h"
#include "dos/editor_config.h"
#include "dos/tables.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

// The key files a digit can choose.
constexpr size_t kKeyFilesMax = 9;
constexpr int kKeyNameWidth = 8;
constexpr const char kFormatKeyFile[] = CC "1%d" CC "0. %-*s - %s";

const char* text(PromptContext& ctx, int number) { return numbered_string(ctx.strings, number); }

// False when the file can't be read or its bytes don't decode; decoding is not tried after a
// failed read.
bool read_key_table(const std::string& path, DosKeyTable& table) {
    std::string bytes;
    return read_file(path, bytes) && decode_keys(bytes, table);
}

// The compiled key files, numbered from 1 and chosen by digit.
void choose_key_file(SetupMenuContext& c, const SetupFace& face) {
    PromptContext& ctx = *c.prompts;
    std::vector<DosKeyFileEntry> files = dos_key_files(c.config_dir, c.settings->LOCAL != 0, c.security_level);
    // Each choice must be one digit character, so only the first nine by name are offered; for a
    // tenth, '1' + 9 would give ':'.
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
    const int k = setup_ask(ctx, face, digits);
    // Anything but a listed digit leaves the settings alone. With three files '1' to '3' pass, and
    // '3' gives index 2.
    if (k < '1' || k >= '1' + static_cast<int>(files.size())) return;
    const DosKeyFileEntry& chosen = files[static_cast<size_t>(k - '1')];
    DosKeyTable table;
    // The list kept only name and description, so the table is read again here. This comes before
    // both changes below, so a failed read alters neither KEYFILE nor the keys in use.
    if (!read_key_table(c.config_dir + chosen.name + ".KBD", table)) return;
    copy_text(c.user->KEYFILE, chosen.name, static_cast<int>(sizeof c.user->KEYFILE));
    dos_keys_to_editor(table, *c.keys);
}

// The choices go to the caller's record in the tagline store.
bool store_choices(SetupMenuContext& c) { return c.store == nullptr || c.store(*c.user, c.store_context); }

// Lettered items; key speeds kept and entered in hundreds of polling
// passes; the compiled key files; the choices in the tagline store.
constexpr SetupFace kDosFace{.first_key = 'A',
                             .item_separator = ">",
                             .label_width = 25,
                             .quit_line = kTextQuit,
                             .lettered_questions = true,
                             .header_piece_max = std::string::npos,
                             .key_speed_unit = 100,
                             .key_speed_max = 255,
                             .height_digits = 2,
                             .key_speed_digits = 3,
                             .height_zero_is_automatic = false,
                             .height_words = kTextRowsHigh,
                             .update_before_asking = false,
                             .choose_key_file = choose_key_file,
                             .keep = store_choices};

} // namespace

std::vector<DosKeyFileEntry> dos_key_files(const std::string& config_dir, bool local, int32_t security_level) {
    std::vector<std::string> names;
    // Folder and pattern are joined as they stand, so config_dir must already end in its
    // separator.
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
        // "us.kbd" is listed as "US", the bare form to which choose_key_file adds ".KBD" again.
        files.push_back({upper_ascii_copy(name.substr(0, name.find('.'))), std::string(table.description.view())});
    }
    return files;
}

void dos_setup_menu(SetupMenuContext& c) { setup_menu(c, kDosFace); }
