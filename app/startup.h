// Start-up: from the board's command line to a running editor and back to
// the exit code the board reads (0 saved, 1 not saved, 2 usage or no
// terminal at all).
#pragma once

#include <string>
#include <vector>

#include "util/profile.h"

// Runs the editor with the arguments after the program name.
int run_editor(const Profile& profile, const std::vector<std::string>& arguments);

struct Session;
// The caller's link speaks UTF-8 when the UTF8 setting says 1, or says 2
// and the caller's terminal answers the question it is sent (within a
// second) as only a UTF-8 terminal would; code page 437 otherwise.  Needs
// the link open and the key decoder reading it.
void choose_caller_utf8(Session& s);
