// POSIX implementation of the file time query.
#include "platform/file_time.h"

#include <sys/stat.h>
#include <time.h>

#include <string>

bool file_modified_local(const char* path, LocalTime& out) {
    if (!path || !*path) return false;
    std::string resolved = resolve_nocase(path);
    struct stat info {};
    if (stat(resolved.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    time_t when = info.st_mtime;
    tm parts{};
    if (!localtime_r(&when, &parts)) return false;
    out = LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                    parts.tm_min,         parts.tm_sec,     parts.tm_wday};
    return true;
}
