// Windows implementation of the file time queries.
#include "platform/file_time.h"

#include <windows.h>

#include "platform/win32_text.h"

namespace {

// Both queries take the raw UTC write time from last_write_time, which refuses empty paths and
// directories, and then convert it to local calendar time or to seconds.
bool last_write_time(const char* path, FILETIME& out) {
    if (!path || !*path) return false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win32_wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    out = data.ftLastWriteTime;
    return true;
}

} // namespace

bool file_modified_local(const char* path, LocalTime& out) {
    FILETIME written{};
    if (!last_write_time(path, written)) return false;
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    // This conversion applies the daylight-saving rule for the file's own date, not today's; the
    // null selects the system's current time zone.
    if (!FileTimeToSystemTime(&written, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return false;
    out = win32_local_time(local);
    return true;
}

bool file_modified_seconds(const char* path, int64_t& out) {
    FILETIME written{};
    if (!last_write_time(path, written)) return false;
    out = win32_seconds_since_1970(written);
    return true;
}
