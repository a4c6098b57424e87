// Check mode (-f): reads every settings and key binding file of the
// configuration directory with reporting on, so that a sysop sees what a
// caller would meet before any caller does.
#pragma once

#include "util/profile.h"

class StringSource;

// Writes the report to standard output; returns the exit code, 1 when a
// problem was counted, else 0.
int check_mode_run(const Profile& profile, StringSource* strings, const char* config_dir);
