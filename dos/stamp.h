// DOS date-and-time stamps: what decides whether a stored table is older than
// the text it was made from.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct DosStamp {
    uint16_t date = 0; // (year - 1980) << 9 | month << 5 | day
    uint16_t time = 0; // hour << 11 | minute << 5 | second / 2
    bool operator==(const DosStamp&) const = default;
};

// The stamp of a local time: two-second resolution, years clamped to the
// 1980..2107 that the stamp can hold.
DosStamp dos_stamp(const LocalTime& when);

// The stamp of a file's modification time; stamp 0 when there is no file.
DosStamp file_stamp(const char* path);

// True when the source's stamp is later than the compiled file's, dates
// compared first, then times.  A missing file has stamp 0, so a missing
// compiled file is stale when its source exists, and a missing source never
// makes anything stale.
bool is_stale(const char* compiled_path, const char* source_path);
