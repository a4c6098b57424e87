// POSIX implementation of the platform layer.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/file.h"
#include "platform/posix_io.h"

const char kPathSeparator = '/';

namespace {

// The signal that asked for a stop; -1 for a stop asked for without one.
volatile sig_atomic_t g_stop_signal = 0;

// The restore hook is process-wide by nature: a signal or the out-of-memory
// exit can come from anywhere, and only what is reachable from here can be
// run then.
RestoreHook g_restore = nullptr;
void* g_restore_context = nullptr;

void on_stop_signal(int signal_number) {
    if (g_stop_signal == 0) g_stop_signal = signal_number;
}

// A step of a longer wait: a signal that comes just before the step begins
// interrupts nothing, so no step may be longer than the time a stop may take.
constexpr int kLongestStepMs = 1000;

} // namespace

namespace posix_io {

bool write_every_byte(int fd, const void* data, size_t length) {
    return put_every_byte(fd, data, length, [fd](const char* bytes, size_t count) { return ::write(fd, bytes, count); });
}

void catch_stop_signals(SavedStopActions* saved) {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked wait returns at once with EINTR and sees the flag.
    action.sa_flags = 0;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &action, saved != nullptr ? &(*saved)[i] : nullptr);
    }
}

void release_stop_signals(const SavedStopActions& saved) {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &saved[i], nullptr);
}

void set_foreground(int fd, pid_t group) {
    sigset_t block;
    sigset_t previous;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &previous);
    tcsetpgrp(fd, group);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

int wait_readable(int fd, int ms) {
    if (fd < 0) return -1;
    const uint32_t start = tick_ms();
    for (;;) {
        if (platform_stop_requested()) return 0;
        int step = kLongestStepMs;
        if (ms >= 0) {
            const uint32_t waited = tick_ms() - start;
            const int left = waited >= static_cast<uint32_t>(ms) ? 0 : ms - static_cast<int>(waited);
            step = std::min(step, left);
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, step);
        if (ready > 0) return (entry.revents & POLLNVAL) ? -1 : 1;
        if (ready < 0 && errno != EINTR) return -1;
        if (ready == 0 && step < kLongestStepMs) return 0;
    }
}

} // namespace posix_io

void platform_catch_stop_signals() { posix_io::catch_stop_signals(nullptr); }

bool platform_stop_requested() { return g_stop_signal != 0; }

void platform_request_stop() {
    if (g_stop_signal == 0) g_stop_signal = -1;
}

void platform_end_by_stop_signal() {
    const int signal_number = g_stop_signal;
    if (signal_number <= 0) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    raise(signal_number);
}

void platform_set_restore(RestoreHook hook, void* context) {
    g_restore = hook;
    g_restore_context = context;
}

void platform_run_restore() {
    RestoreHook hook = g_restore;
    g_restore = nullptr;
    if (hook != nullptr) hook(g_restore_context);
}

bool platform_command_line(std::string&) { return false; }

std::string program_path() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

uint32_t tick_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void sleep_ms(int milliseconds) {
    while (milliseconds > 0 && !platform_stop_requested()) {
        const int step = std::min(milliseconds, kLongestStepMs);
        milliseconds -= step;
        timespec wait{step / 1000, static_cast<long>(step % 1000) * 1000000L};
        // A signal ends the step early; the flag decides whether to go on.
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR && !platform_stop_requested()) {
        }
    }
}

LocalTime local_time() { return local_time_at(wall_clock_seconds()); }

int64_t wall_clock_seconds() { return static_cast<int64_t>(time(nullptr)); }

LocalTime local_time_at(int64_t seconds) {
    const time_t when = static_cast<time_t>(seconds);
    tm parts{};
    localtime_r(&when, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

const char* get_env(const char* name) { return std::getenv(name); }

void write_stdout_bytes(const char* data, size_t length) { posix_io::write_every_byte(STDOUT_FILENO, data, length); }

bool path_is_file(const char* path) {
    struct stat info {};
    return path && *path && stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

bool path_is_dir(const char* path) {
    struct stat info {};
    return path && *path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool path_is_free(const char* path) {
    struct stat info {};
    if (!path || !*path || stat(path, &info) == 0 || errno != ENOENT) return false;
    // ENOENT also stands for a directory on the way that is missing.
    const std::string whole = path;
    const size_t cut = whole.find_last_of('/');
    const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : whole.substr(0, cut));
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool path_is_regular_file(const char* path) {
    struct stat info {};
    return path && *path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int create_dir(const char* path) { return mkdir(path, 0777) == 0 ? 0 : -1; }

namespace {

bool equal_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
        if (x == 0) return true;
    }
}

} // namespace

std::string resolve_nocase(const std::string& path) {
    struct stat info {};
    if (path.empty() || lstat(path.c_str(), &info) == 0) return path;
    // Component by component: each one that is missing as written is looked
    // for in the directory resolved so far, so that "config/default.def"
    // finds CONFIG/DEFAULT.DEF as well as the other way round.
    std::string done = path[0] == '/' ? "/" : "";
    size_t pos = done.size();
    for (;;) {
        const size_t slash = path.find('/', pos);
        const std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (!part.empty()) {
            std::string candidate = done + part;
            if (lstat(candidate.c_str(), &info) != 0) {
                DIR* stream = opendir(done.empty() ? "." : done.c_str());
                if (!stream) return path;
                bool matched = false;
                while (dirent* entry = readdir(stream)) {
                    if (equal_nocase(entry->d_name, part.c_str())) {
                        candidate = done + entry->d_name;
                        matched = true;
                        break;
                    }
                }
                closedir(stream);
                if (!matched) return path;
            }
            done = candidate;
        }
        if (slash == std::string::npos) return done;
        done += '/';
        pos = slash + 1;
    }
}

int scan_dir(const char* directory, DirCallback callback, void* context) {
    std::string dir = resolve_nocase((directory && *directory) ? directory : ".");
    DIR* stream = opendir(dir.c_str());
    if (!stream) return 0;
    if (dir.back() != '/') dir += '/';
    int count = 0;
    while (dirent* entry = readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") == 0) continue;
        bool is_dir = path_is_dir((dir + entry->d_name).c_str());
        ++count;
        if (callback(entry->d_name, is_dir, context) != 0) break;
    }
    closedir(stream);
    return count;
}

bool sync_file(std::FILE* file) {
    if (!file || std::fflush(file) != 0 || std::ferror(file)) return false;
    return fsync(fileno(file)) == 0;
}

bool replace_file(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool place_new_file(const char* from, const char* to) {
    // A link fails when the name is taken, where a rename would replace.
    if (!from || !to || link(from, to) != 0) return false;
    unlink(from);
    return true;
}

bool copy_permissions(const char* from, const char* to) {
    struct stat info {};
    if (stat(from, &info) != 0) return false;
    return chmod(to, info.st_mode & 07777) == 0;
}

std::FILE* create_temp_file(const std::string& directory, std::string& name_out, bool owner_only) {
    std::string pattern = directory.empty() ? std::string() : directory;
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += ".scrivlet-XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    // mkstemp makes the file private; a file that is new to the board should
    // get the usual permissions instead (an existing one's are copied later).
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, owner_only ? 0600 : 0666 & ~mask);
    std::FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        close(fd);
        unlink(pattern.c_str());
        return nullptr;
    }
    name_out = pattern;
    return stream;
}

bool remove_file(const char* path) { return unlink(path) == 0; }

void console_beep() {
    int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t ignored = write(fd, "\a", 1);
    (void)ignored;
    close(fd);
}

File File::open_read(const char* path) {
    if (!path || !*path) return File();
    std::string resolved = resolve_nocase(path);
    if (path_is_dir(resolved.c_str())) return File();
    return File(std::fopen(resolved.c_str(), "rbe")); // "e": close-on-exec, nothing leaks to a shell
}

File File::create(const char* path) {
    if (!path || !*path) return File();
    return File(std::fopen(path, "wbe"));
}

File File::open_append(const char* path) {
    if (!path || !*path) return File();
    std::string resolved = resolve_nocase(path);
    if (path_is_dir(resolved.c_str())) return File();
    return File(std::fopen(resolved.c_str(), "abe"));
}

void platform_exit(int code) {
    platform_run_restore();
    _exit(code);
}
