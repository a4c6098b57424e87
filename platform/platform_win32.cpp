// Windows implementation of the platform layer.
#include "platform/platform.h"

#include <winsock2.h>
#include <windows.h>
#include <sddl.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/win32_text.h"

const char kPathSeparator = '\\';

namespace {

std::atomic<bool> g_stop_requested{false};
// The stop came from the console (Ctrl-C, Ctrl-Break, a closed window).
std::atomic<bool> g_stop_by_console{false};

// The restore hook is process-wide by nature: the console control handler
// runs on a thread of its own, and the out-of-memory exit can come from
// anywhere; only what is reachable from here can be run then.
std::atomic<RestoreHook> g_restore{nullptr};
void* g_restore_context = nullptr;

HANDLE stop_event() {
    // Manual reset: once set, every later wait sees it too.
    static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

BOOL WINAPI on_console_control(DWORD kind) {
    if ((kind == CTRL_C_EVENT || kind == CTRL_BREAK_EVENT) && process_command_running()) return TRUE;
    g_stop_by_console = true;
    platform_request_stop();
    if (kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process soon after this returns; the console
        // goes back now, and the editor gets a moment to wind up its run
        // (the message file stays as it was).
        platform_run_restore();
        Sleep(2000);
    }
    return TRUE;
}

} // namespace

HANDLE win32_stop_event() { return stop_event(); }

std::wstring win32_wide(const char* text) {
    if (!text || !*text) return {};
    const int length = static_cast<int>(std::strlen(text));
    UINT code_page = CP_UTF8;
    int needed = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
    if (needed <= 0) {
        code_page = CP_ACP;
        needed = MultiByteToWideChar(code_page, 0, text, length, nullptr, 0);
        if (needed <= 0) return {};
    }
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(code_page, code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, text, length, wide.data(), needed);
    return wide;
}

std::string win32_utf8(const wchar_t* text) {
    if (!text || !*text) return {};
    const int length = static_cast<int>(wcslen(text));
    int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string narrow(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

std::wstring win32_full_path(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return full;
}

LocalTime win32_local_time(const SYSTEMTIME& time) {
    return LocalTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, time.wDayOfWeek};
}

bool win32_sockets_ready() {
    static const bool ready = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

bool win32_is_socket(intptr_t handle) {
    if (handle == -1 || !win32_sockets_ready()) return false;
    int type = 0;
    int size = sizeof type;
    return getsockopt(static_cast<SOCKET>(handle), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0;
}

void platform_catch_stop_signals() {
    stop_event();
    SetConsoleCtrlHandler(on_console_control, TRUE);
}

bool platform_stop_requested() { return g_stop_requested.load(); }

void platform_request_stop() {
    g_stop_requested = true;
    SetEvent(stop_event());
}

void platform_end_by_stop_signal() {
    // As Windows ends a console program on Ctrl-C.
    if (g_stop_by_console) ExitProcess(STATUS_CONTROL_C_EXIT);
}

void platform_set_restore(RestoreHook hook, void* context) {
    g_restore_context = context;
    g_restore = hook;
}

void platform_run_restore() {
    RestoreHook hook = g_restore.exchange(nullptr);
    if (hook != nullptr) hook(g_restore_context);
}

bool platform_command_line(std::string& out) {
    const wchar_t* line = GetCommandLineW();
    if (!line) return false;
    out = win32_utf8(line);
    return true;
}

std::string program_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return win32_utf8(buffer.c_str());
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

uint32_t tick_ms() { return static_cast<uint32_t>(GetTickCount64()); }

void sleep_ms(int milliseconds) {
    if (milliseconds <= 0 || platform_stop_requested()) return;
    // A stop ends the pause at once.
    WaitForSingleObject(stop_event(), static_cast<DWORD>(milliseconds));
}

LocalTime local_time() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return win32_local_time(now);
}

int64_t win32_seconds_since_1970(const FILETIME& time) {
    // A FILETIME counts 100-nanosecond steps from 1601.
    constexpr int64_t kStepsTo1970 = 116444736000000000LL;
    const int64_t steps = static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (steps - kStepsTo1970) / 10000000;
}

int64_t wall_clock_seconds() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return win32_seconds_since_1970(now);
}

LocalTime local_time_at(int64_t seconds) {
    const uint64_t steps = static_cast<uint64_t>(seconds) * 10000000ULL + 116444736000000000ULL;
    FILETIME when{static_cast<DWORD>(steps & 0xFFFFFFFFu), static_cast<DWORD>(steps >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&when, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return local_time();
    return win32_local_time(local);
}

const char* get_env(const char* name) { return std::getenv(name); }

void write_stdout_bytes(const char* data, size_t length) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    while (length > 0) {
        DWORD written = 0;
        DWORD chunk = length > 65536 ? 65536 : static_cast<DWORD>(length);
        if (!WriteFile(out, data, chunk, &written, nullptr) || written == 0) return;
        data += written;
        length -= written;
    }
}

namespace {

DWORD attributes_of(const char* path) {
    if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(win32_wide(path).c_str());
}

} // namespace

bool path_is_file(const char* path) {
    DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool path_is_dir(const char* path) {
    DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The system tells a name that is merely absent (its directory found) from
// one it can't look up: a missing directory, a name too long or invalid.
bool path_is_free(const char* path) {
    return path && *path && attributes_of(path) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool path_is_regular_file(const char* path) {
    if (!path_is_file(path)) return false;
    // A device (NUL, CON, COM1) has attributes too; only a disk file is plain.
    HANDLE file = CreateFileW(win32_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return disk;
}

int create_dir(const char* path) {
    if (!path || !*path) return -1;
    return CreateDirectoryW(win32_wide(path).c_str(), nullptr) ? 0 : -1;
}

// Windows file systems ignore letter case themselves.  What is left is the
// name's own case: a file replaced through another spelling of its name
// must keep the name it has, as it does where names are matched by hand.
std::string resolve_nocase(const std::string& path) {
    const size_t cut = path.find_last_of("\\/:");
    const size_t start = cut == std::string::npos ? 0 : cut + 1;
    if (start >= path.size() || path.find_first_of("*?", start) != std::string::npos) return path;
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(win32_wide(path).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return path;
    FindClose(search);
    return path.substr(0, start) + win32_utf8(entry.cFileName);
}

int scan_dir(const char* directory, DirCallback callback, void* context) {
    std::string pattern = (directory && *directory) ? directory : ".";
    if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(win32_wide(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        if (std::wcscmp(entry.cFileName, L".") == 0) continue;
        const std::string name = win32_utf8(entry.cFileName);
        ++count;
        if (callback(name.c_str(), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, context) != 0) break;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return count;
}

bool sync_file(std::FILE* file) {
    if (!file || std::fflush(file) != 0 || std::ferror(file)) return false;
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

bool replace_file(const char* from, const char* to) {
    if (!from || !to) return false;
    const std::wstring source = win32_wide(from);
    const std::wstring target = win32_wide(to);
    // ReplaceFileW keeps the replaced file's attributes and security; a file
    // that is new (or one it can't replace) is moved in one step instead.
    if (path_is_file(to) &&
        ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool place_new_file(const char* from, const char* to) {
    if (!from || !to) return false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    return MoveFileExW(win32_wide(from).c_str(), win32_wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool copy_permissions(const char* from, const char* to) {
    DWORD source = attributes_of(from);
    DWORD target = attributes_of(to);
    if (source == INVALID_FILE_ATTRIBUTES || target == INVALID_FILE_ATTRIBUTES) return false;
    // Hidden and system carry over; read-only does not, or the copy could
    // never take the old file's place.
    const DWORD carried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    DWORD wanted = (target & ~carried) | (source & carried);
    if (wanted == target) return true;
    return SetFileAttributesW(win32_wide(to).c_str(), wanted) != 0;
}

namespace {

// A security descriptor whose list lets the user this process runs as alone
// at the file (and is protected from the directory's inherited entries).
class OwnerOnlySecurity {
public:
    OwnerOnlySecurity() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> user(size);
        const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
        CloseHandle(token);
        LPWSTR sid = nullptr;
        if (!known || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) return;
        const std::wstring text = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
        LocalFree(sid);
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor_, nullptr)) {
            descriptor_ = nullptr;
        }
    }
    ~OwnerOnlySecurity() {
        if (descriptor_ != nullptr) LocalFree(descriptor_);
    }
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;
    // Null when the descriptor could not be made.
    SECURITY_ATTRIBUTES* attributes() {
        if (descriptor_ == nullptr) return nullptr;
        attributes_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor_, FALSE};
        return &attributes_;
    }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

} // namespace

std::FILE* create_temp_file(const std::string& directory, std::string& name_out, bool owner_only) {
    OwnerOnlySecurity private_file;
    SECURITY_ATTRIBUTES* security = nullptr;
    if (owner_only) {
        // A file that must be private is not made at all when it can't be.
        security = private_file.attributes();
        if (security == nullptr) return nullptr;
    }
    std::string base = directory;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    uint32_t seed = static_cast<uint32_t>(GetTickCount64()) ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base + ".scrivlet-";
        for (int i = 0; i < 6; ++i) {
            seed = seed * 1103515245u + 12345u;
            name += kLetters[(seed >> 16) % (sizeof kLetters - 1)];
        }
        HANDLE file = CreateFileW(win32_wide(name).c_str(), GENERIC_WRITE, 0, security, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return nullptr;
        }
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(file);
            DeleteFileW(win32_wide(name).c_str());
            return nullptr;
        }
        std::FILE* stream = _fdopen(fd, "wb");
        if (!stream) {
            _close(fd);
            DeleteFileW(win32_wide(name).c_str());
            return nullptr;
        }
        name_out = name;
        return stream;
    }
    return nullptr;
}

bool remove_file(const char* path) { return path && *path && DeleteFileW(win32_wide(path).c_str()); }

void console_beep() { MessageBeep(0xFFFFFFFF); }

namespace {

// "N": the handle is not inherited by a command the editor starts.
File open_stream(const char* path, const wchar_t* mode) {
    if (!path || !*path || path_is_dir(path)) return File();
    return File(_wfopen(win32_wide(path).c_str(), mode));
}

} // namespace

File File::open_read(const char* path) { return open_stream(path, L"rbN"); }

File File::create(const char* path) { return open_stream(path, L"wbN"); }

File File::open_append(const char* path) { return open_stream(path, L"abN"); }

void platform_exit(int code) {
    platform_run_restore();
    ExitProcess(static_cast<UINT>(code));
}
