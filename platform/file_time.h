// When a file was last changed, as the DOS build's stored tables compare it:
// in local time, to the second.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The modification time of the file at `path` (a file whose name differs
// only in letter case is found too) in local time.  False, with `out`
// untouched, when there is no such file.
bool file_modified_local(const char* path, LocalTime& out);
// The same as seconds since 1970 (UTC).
bool file_modified_seconds(const char* path, int64_t& out);
