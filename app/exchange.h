// The files the board and the editor exchange about the caller and the
// result of editing: EDITOR.INF, CHAIN.TXT and DOOR32.SYS in, RESULT.ED or
// FEDIT.INF out.
#pragma once

#include "util/profile.h"

#include <cstdint>
#include <cstdio>
#include <string>


struct CallerInfo {
    char title[128];
    char destination[128]; // e-mail when it holds "#" or "@"
    int32_t user_number;
    char alias[64];
    char real_name[64];
    int32_t security_level;
    int32_t flags; // bit 0: no taglines for this caller
    bool information_present;
    int32_t time_left; // seconds, -1 when unknown
};

// All zero, time left unknown.
void caller_info_reset(CallerInfo& info);

// Each reader fills what its file holds; a missing file changes nothing.
void read_editor_inf(const char* path, CallerInfo& info);
void read_chain_txt(const char* path, CallerInfo& info);
// True when the communication type and handle (lines 1 and 2) were read;
// comm_type is then 0 local, 1 serial, 2 telnet.  The caller fields are only
// taken when no other exchange file delivered the caller; the time left always.
bool read_door32_sys(const char* path, CallerInfo& info, int32_t& comm_type, int32_t& handle);

// Writes RESULT.ED (result_setting 1) or FEDIT.INF (2) into the exchange
// directory; any other setting writes nothing.  False when the file could not
// be written, in which case any older one is left as it was.
bool write_result_file(const Profile& profile, const char* exchange_dir, int32_t result_setting, const char* title, bool anonymous);

