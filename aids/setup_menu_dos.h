// The DOS build's face of the setup menu: the same seven choices on
// lettered items, the key speed in hundreds, the compiled key files chosen
// by digit, and the choices kept in the caller's record of the tagline
// store (SetupMenuContext::store).
#pragma once

#include <string>
#include <vector>

#include "aids/setup_menu.h"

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
void dos_setup_menu(SetupMenuContext& context);
