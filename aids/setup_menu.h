// The caller's setup menu: the per-user defaults edited from inside the
// editor, with a save question on leaving.  Changes take effect for the rest
// of the run whether or not they are saved.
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
};

// The key files a caller may choose: name (up to the first ".") and
// description, sorted by name.
struct UsableKeyFile {
    std::string name;
    std::string description;
};
std::vector<UsableKeyFile> usable_key_files(const std::string& config_dir, bool remote_present, int32_t security_level);

// Runs the menu until the caller leaves it (or the link is lost); may reload
// the key bindings and re-allocate the screen for a new height.
void setup_menu(SetupMenuContext& context);
