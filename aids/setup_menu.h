// The caller's setup menu: the per-user defaults edited from inside the
// editor, with a save question on leaving.  Changes take effect for the rest
// of the run whether or not they are saved.
//
// The menu's seven items, their values, the lists of header modes and reply
// choices and the save question are one flow for both programs; the DOS
// build's menu (setup_menu_dos.h) differs in the data of its SetupFace: its
// letters, lines and questions, its units, and where the key files and the
// kept choices come from.
#pragma once

#include <cstdint>
#include <string>

#include "config/keys.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "term/prompts.h"
#include "util/profile.h"

struct SetupMenuContext {
    PromptContext* prompts = nullptr;
    UserDefaults* user = nullptr;
    const Settings* settings = nullptr;
    KeyBindings* keys = nullptr;        // the run's bindings, reloaded when a key file is chosen
    const Profile* profile = &kWin32Profile;
    std::string config_dir;             // where the *.KEY files are
    std::string user_dir;               // where the caller's defaults are written
    int32_t user_number = 1;
    const char* key_name = "DEFAULT";   // the command line's key file name
    bool remote_present = false;
    int32_t security_level = 0;
    // Where the DOS build keeps the choices (the caller's record of its
    // tagline store); false when that failed.  The editor writes the
    // caller's INI file instead.
    bool (*store)(const UserDefaults& user, void* context) = nullptr;
    void* store_context = nullptr;
};

// How one program's setup menu looks and asks, and what it does where the
// programs differ.
struct SetupFace {
    char first_key = '1';             // the first item's key ('1' or 'A'); the header modes alike
    const char* item_separator = ") ";// between an item's key and its label
    int label_width = 28;             // labels are padded to this
    const char* quit_line = "";       // the last line of the menu
    bool lettered_questions = false;  // choices asked as "Choice > [keys]" (and Q only on the menu)
    size_t header_piece_max = 59;     // characters of a header mode's name
    int32_t key_speed_unit = 1;       // key speeds are shown and entered in these
    int32_t key_speed_max = 0;        // in units; 0: any value
    int height_digits = 7;            // characters of a height answer
    int key_speed_digits = 7;         // characters of a key speed answer
    bool height_zero_is_automatic = true; // 0 sets "Automatic" (and 10..100 are taken); else 0 keeps it (and 10 up are taken)
    const char* height_words = "";    // after numbered string 92 and the height
    const char* height_note = nullptr;// a line under it, or none
    bool update_before_asking = true; // the menu is sent before its question
    // The key file list and the caller's choice from it.
    void (*choose_key_file)(SetupMenuContext& c, const SetupFace& face) = nullptr;
    // Keeps the changed choices; false when that failed.
    bool (*keep)(SetupMenuContext& c) = nullptr;
    // After the menu, with the screen still the menu's (the editor takes a
    // new height for a remote caller at once).
    void (*after)(SetupMenuContext& c) = nullptr;
};

// The menu with a face: until the caller quits it (or the link is lost).
void setup_menu(SetupMenuContext& context, const SetupFace& face);

// A choice among the keys, asked as the face asks it.
int setup_ask(PromptContext& ctx, const SetupFace& face, const std::string& keys);

// The key files a caller may choose: name (up to the first ".") and
// description, sorted by name.
struct UsableKeyFile {
    std::string name;
    std::string description;
};
std::vector<UsableKeyFile> usable_key_files(const std::string& config_dir, bool remote_present, int32_t security_level);

// The editor's menu: until the caller leaves it (or the link is lost); may
// reload the key bindings and re-allocate the screen for a new height.
void setup_menu(SetupMenuContext& context);
