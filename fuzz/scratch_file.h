// Most readers take a path, so each fuzz input goes through a file: one per
// slot and process, rewritten for every input and removed when the fuzzer
// exits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/platform.h"

namespace scratch_file {

inline std::array<std::string, 2>& paths() {
    static std::array<std::string, 2> made;
    return made;
}

inline void remove_all() {
    for (const std::string& path : paths()) {
        if (!path.empty()) remove_file(path.c_str());
    }
}

// The path of slot 0 or 1, created on first use.
inline const char* scratch_path(int slot = 0) {
    std::string& path = paths()[static_cast<size_t>(slot)];
    if (path.empty()) {
        std::FILE* made = create_temp_file(std::filesystem::temp_directory_path().string(), path);
        if (!made) std::abort();
        std::fclose(made);
        static const bool registered = std::atexit(remove_all) == 0;
        (void)registered;
    }
    return path.c_str();
}

// Writes the bytes to the slot's file and returns its path.
inline const char* write(const uint8_t* data, size_t size, int slot = 0) {
    const char* path = scratch_path(slot);
    std::FILE* out = std::fopen(path, "wb");
    if (!out) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    if (std::fclose(out) != 0) std::abort();
    return path;
}

inline std::string& dir_path() {
    static std::string made;
    return made;
}

inline void remove_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_path(), ignored);
}

// A directory of the process's own, for readers that take a directory of
// files: made on first use and removed with everything in it when the
// fuzzer exits.
inline const std::string& dir() {
    std::string& path = dir_path();
    if (path.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
        static const bool registered = std::atexit(remove_dir) == 0;
        (void)registered;
    }
    return path;
}

// Writes the bytes as the file `name` of that directory.
inline void put(const std::string& name, const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen((dir() + "/" + name).c_str(), "wb");
    if (!out) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    if (std::fclose(out) != 0) std::abort();
}

} // namespace scratch_file
