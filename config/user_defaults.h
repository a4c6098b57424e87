// A caller's own preferences that outlast the run, kept as one small text
// file per user number (<n>.INI) in the user directory.
#pragma once

#include "util/profile.h"

#include <cstdint>
#include <string>

constexpr int kTaglineCount = 3;     // personal taglines 1 to 3
constexpr int kTaglineMaxLines = 6;  // lines per tagline
constexpr int kTaglineLineSize = 161; // 160 bytes and the terminator

struct UserDefaults {
    int32_t HEADER;    // starting header mode, 0..4
    int32_t HEIGHT;    // screen rows; 0: the board's height
    int32_t INSERT;    // 1: typing starts in insert mode
    int32_t KEYSPEED;  // escape-sequence wait in ms; 0 or less: ESCTICKS
    char KEYFILE[32];  // key file name without extension; empty: command line's
    int32_t REPLY;     // 0 Never, 1 Only on E-Mail, 2 Always
    int32_t TAGPROMPT; // 1: ask before adding the personal tagline
    int32_t TAGMODE;   // 0 none, 1..3 that tagline, 4 rotate, 5 random
    int32_t ROTATE;    // next tagline to try when rotating, 0..2
    int32_t ANSIEXT;   // the caller's own choice of the ANSIEXT setting: 0 off, 1 on, -1 the board's
    int32_t tagline_lines[kTaglineCount]; // lines held by taglines 1..3 (0..6)
    char taglines[kTaglineCount][kTaglineMaxLines][kTaglineLineSize];
};

// Everything zero and empty, INSERT on, ANSIEXT the board's.
void user_defaults_reset(UserDefaults& defaults);

// The file's path: user_dir joined with "<n>.INI"; user numbers below 2 use 1.
std::string user_defaults_file_name(const char* user_dir, int32_t user_number);

// Resets the record, then reads the caller's file; a missing or unreadable
// file leaves the reset values.
void user_defaults_read(UserDefaults& defaults, const char* user_dir, int32_t user_number);

// Writes the whole record to the caller's file, creating the user directory
// when it is missing.  The old file is replaced only by a complete new one.
// Nothing is reported; false when the file could not be written.
bool user_defaults_write(const Profile& profile, const UserDefaults& defaults, const char* user_dir, int32_t user_number);
