// Joining the installer's directory answers with names.
#pragma once

#include <string>
#include <string_view>

#include "platform/dir_ops.h"
#include "platform/platform.h"

// The directory and the name with one separator between them ("" + name is
// the name alone).
inline std::string join_dir(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && out.back() != kPathSeparator && !name.empty() && name.front() != kPathSeparator) {
        out += kPathSeparator;
    }
    if (!out.empty() && out.back() == kPathSeparator && !name.empty() && name.front() == kPathSeparator) {
        name.remove_prefix(1);
    }
    out.append(name);
    return out;
}

// Trailing separators removed, except from the root itself.
inline std::string strip_separators(std::string path) {
    while (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
    return path;
}

inline bool access_exists(const char* path) { return path_exists(path); }
