// POSIX implementation of the file time queries.
#include "platform/file_time.h"

#include <sys/stat.h>

#include <string>

// Finds the file through resolve_nocase, refuses directories and takes the modification time in
// whole seconds; the local form converts that same number, so both accept the same paths.
bool file_modified_seconds(const char* path, int64_t& out) {
    if (!path || !*path) return false;
    std::string resolved = resolve_nocase(path);
    struct stat info {};
    if (stat(resolved.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    out = static_cast<int64_t>(info.st_mtime);
    return true;
}

bool file_modified_local(const char* path, LocalTime& out) {
    int64_t seconds = 0;
    if (!file_modified_seconds(path, seconds)) return false;
    out = local_time_at(seconds);
    return true;
}
