// Windows implementation of the file time query.
#include "platform/file_time.h"

#include <windows.h>

#include "platform/win32_text.h"

bool file_modified_local(const char* path, LocalTime& out) {
    if (!path || !*path) return false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win32_wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&data.ftLastWriteTime, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return false;
    out = win32_local_time(local);
    return true;
}
