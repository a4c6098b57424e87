// Windows implementation of the installer's directory and file queries.
#include "platform/dir_ops.h"

#include <windows.h>

#include "platform/win32_text.h"

namespace {

// Opens a file or directory only to ask about it.
HANDLE open_for_query(const char* path, DWORD access) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, and sharing everything
    // lets the query succeed beside programs that already have the file open for reading, writing
    // or deletion.
    return CreateFileW(win32_wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

bool can_enter_dir(const char* path) { return path_is_dir(path); }

bool path_exists(const char* path) {
    return path && *path && GetFileAttributesW(win32_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string current_dir() {
    // Asked with size 0, the call returns the length including the terminator; the second call
    // returns it without. For C:\Temp that is 8, then 7.
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring buffer(needed, L'\0');
    DWORD n = GetCurrentDirectoryW(needed, buffer.data());
    // A result of needed or more means the directory changed to a longer one between the calls,
    // and the buffer was not filled.
    if (n == 0 || n >= needed) return {};
    buffer.resize(n);
    return win32_utf8(buffer.c_str());
}

bool change_dir(const char* path) { return path && *path && SetCurrentDirectoryW(win32_wide(path).c_str()); }

bool same_file(const char* a, const char* b) {
    if (!a || !b || !*a || !*b) return false;
    HANDLE first = open_for_query(a, 0);
    if (first == INVALID_HANDLE_VALUE) return false;
    // The first handle stays open meanwhile, because a file index is only sure to identify a file
    // while it is open.
    HANDLE second = open_for_query(b, 0);
    bool same = false;
    if (second != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION x{}, y{};
        same = GetFileInformationByHandle(first, &x) && GetFileInformationByHandle(second, &y) &&
               x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
               x.nFileIndexLow == y.nFileIndexLow;
        CloseHandle(second);
    }
    CloseHandle(first);
    return same;
}

int64_t file_size(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!path || !*path || !GetFileAttributesExW(win32_wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    // The low half is unsigned, so it widens without sign bits spilling into the high half: high 1
    // and low 5 give 4294967301.
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool copy_file_time(const char* from, const char* to) {
    if (!from || !to) return false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win32_wide(from).c_str(), GetFileExInfoStandard, &data)) return false;
    HANDLE target = open_for_query(to, FILE_WRITE_ATTRIBUTES);
    if (target == INVALID_HANDLE_VALUE) return false;
    // The null leaves the target's creation time alone; the last access time is copied along with
    // the modification time.
    bool ok = SetFileTime(target, nullptr, &data.ftLastAccessTime, &data.ftLastWriteTime) != 0;
    CloseHandle(target);
    return ok;
}

std::string file_system_root(const char* dir) {
    if (!dir || !*dir) return "\\";
    const std::wstring full = win32_full_path(win32_wide(dir));
    // The volume's path is never longer than the path it is found from.
    std::wstring root(full.size() + 2, L'\0');
    // For C:\Temp\x this gives C:\, while a directory below a mounted folder gives that folder.
    if (!GetVolumePathNameW(full.c_str(), root.data(), static_cast<DWORD>(root.size()))) return "\\";
    // The buffer is usually longer than the result, so c_str() is used to stop at the terminator.
    return win32_utf8(root.c_str());
}
