// The DOS build's setup menu: the caller's choices (header, screen height,
// insert state, key speed, key file, reply question, tagline question) on
// lettered items, kept in the caller's record of the tagline store.
#pragma once

#include <string>
#include <vector>

#include "config/keys.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "term/prompts.h"

struct DosSetupContext {
    PromptContext* prompts = nullptr;
    UserDefaults* user = nullptr;
    const Settings* settings = nullptr;
    KeyBindings* keys = nullptr;     // the run's bindings, replaced when a key file is chosen
    std::string config_dir;          // where the compiled .KBD files are
    const char* key_name = "DEFAULT"; // the command line's key file name
    int32_t security_level = 0;       // the caller's, against a key file's minimum
    // Writes the choices to the caller's record; false when that failed.
    bool (*store)(const UserDefaults& user, void* context) = nullptr;
    void* store_context = nullptr;
};

// A compiled key file the caller may choose: its name and description.
struct DosKeyFileEntry {
    std::string name;
    std::string description;
};
// The .KBD files of the configuration directory that read as key tables,
// sorted by name; one marked local-only only when `local` (the LOCAL
// setting) is on, and none whose minimum level is above the caller's.
std::vector<DosKeyFileEntry> dos_key_files(const std::string& config_dir, bool local, int32_t security_level);

// Runs the menu until the caller quits it (or is gone); the choices take
// effect for the rest of the run, and when they changed the caller is asked
// whether to keep them.
void dos_setup_menu(DosSetupContext& context);
