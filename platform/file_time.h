// When a file was last changed, as the DOS build's stored tables compare it:
// in local time, to the second.
#pragma once

#include "platform/platform.h"

// The modification time of the file at `path` (a file whose name differs
// only in letter case is found too) in local time.  False, with `out`
// untouched, when there is no such file.
bool file_modified_local(const char* path, LocalTime& out);
