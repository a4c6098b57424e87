// Start-up: from the board's command line to a running editor and back to
// the exit code the board reads (0 saved, 1 not saved, 2 usage or no
// terminal at all).
#pragma once

#include <string>
#include <vector>

#include "util/profile.h"

// Runs the editor with the arguments after the program name.
int run_editor(const Profile& profile, const std::vector<std::string>& arguments);
