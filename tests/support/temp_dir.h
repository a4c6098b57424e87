// A fresh directory under the system's temporary area, removed with all its
// contents when the test ends.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "support/paths.h"

class TempDir {
public:
    // A new name until one is free: std::filesystem alone, so that the
    // tests that run on Windows too make their directories the same way.
    TempDir() {
        std::random_device seed;
        std::mt19937_64 random(seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            std::string candidate = (base / ("scrivlet-test-" + std::to_string(random() % 100000000))).string();
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // A name below the directory; "/" in it stands for the system's separator.
    std::string file(const std::string& name) const { return path_ + kSeparator + native_path(name); }
    // The names in the directory, sorted: what a save left behind, where a
    // check for a file by another letter case would not tell on a file
    // system that ignores case.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // A file below folders of 60 letters each, made, at least `folders_at_least`
    // characters deep, with a name of `name_length` "M"s, holding `bytes`:
    // a board's message path longer than any fixed buffer would hold.
    std::string deep_file(size_t folders_at_least, size_t name_length, const std::string& bytes) const {
        std::string folder = path_;
        for (int i = 0; folder.size() < folders_at_least; ++i) folder += "/" + std::string(60, static_cast<char>('a' + i));
        std::filesystem::create_directories(folder);
        const std::string full = folder + "/" + std::string(name_length, 'M');
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

    // Writes bytes to a file below the directory and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string full = file(name);
        std::ofstream out(full, std::ios::binary);
        out << bytes;
        return full;
    }
    std::string read(const std::string& name) const { return read_file(file(name)); }

    static std::string read_file(const std::string& full) {
        std::ifstream in(full, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};
