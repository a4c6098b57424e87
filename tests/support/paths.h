// Paths as this system writes them, for what the editor builds from names.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

// The separator this system joins names with, as the editor does: a
// backslash on Windows, where the same tests run too.
inline constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
inline const std::string kSeparatorText(1, kSeparator);

// A path written with "/" between its names, as this system writes it.
inline std::string native_path(std::string path) {
    std::replace(path.begin(), path.end(), '/', kSeparator);
    return path;
}
