// Directory and file queries the installer needs beyond the editor's own.
#pragma once

#include <cstdint>
#include <string>

// A directory this process could make its current directory.
bool can_enter_dir(const char* path);
// Anything (file, directory, link) stands at the path.
bool path_exists(const char* path);
// The current directory, or "" when it can't be had.
std::string current_dir();
bool change_dir(const char* path);
// Both paths name one and the same existing file.
bool same_file(const char* a, const char* b);
// Size in bytes, or -1.
int64_t file_size(const char* path);
// Gives `to` the modification time of `from`.
bool copy_file_time(const char* from, const char* to);
// The top directory of the file system that holds `dir`.
std::string file_system_root(const char* dir);
