// POSIX implementation of the installer's directory and file queries.
#include "platform/dir_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

// Answers path questions from stat and its relatives and keeps no state of its own; change_dir
// alters the process, and copy_file_time alters a file. Failures come back as false, -1, "" or
// "/", with no reason given.
bool can_enter_dir(const char* path) {
    struct stat info {};
    return path && *path && stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, X_OK) == 0;
}

bool path_exists(const char* path) {
    struct stat info {};
    // lstat looks at a link itself, so a dangling link still counts as present.
    return path && *path && lstat(path, &info) == 0;
}

std::string current_dir() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool change_dir(const char* path) { return path && *path && chdir(path) == 0; }

bool same_file(const char* a, const char* b) {
    struct stat x {}, y {};
    if (!a || !b || stat(a, &x) != 0 || stat(b, &y) != 0) return false;
    // Inode numbers are unique only within one device, so both must match; hard links to one file
    // do.
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

int64_t file_size(const char* path) {
    struct stat info {};
    if (!path || stat(path, &info) != 0 || S_ISDIR(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool copy_file_time(const char* from, const char* to) {
    struct stat info {};
    if (!from || !to || stat(from, &info) != 0) return false;
    timespec times[2] = {info.st_atim, info.st_mtim};
    return utimensat(AT_FDCWD, to, times, 0) == 0;
}

std::string file_system_root(const char* dir) {
    char resolved[PATH_MAX];
    // Resolving links and ".." first makes cutting at the last slash yield the real parent.
    if (!dir || !realpath(dir, resolved)) return "/";
    std::string path = resolved;
    struct stat here {};
    if (stat(path.c_str(), &here) != 0) return "/";
    // Climb while the parent is still on the same device.
    while (path != "/") {
        size_t cut = path.find_last_of('/');
        // For "/mnt" the cut is 0, and substr would give an empty path instead of the root.
        std::string parent = cut == 0 ? std::string("/") : path.substr(0, cut);
        struct stat up {};
        if (stat(parent.c_str(), &up) != 0 || up.st_dev != here.st_dev) break;
        path = parent;
    }
    return path;
}
