// Owning handle for a C stream, so that every early return closes its file.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

class File {
public:
    File() = default;
    explicit File(std::FILE* stream) : stream_(stream) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            close();
            stream_ = std::exchange(other.stream_, nullptr);
        }
        return *this;
    }
    ~File() { close(); }

    // Opens an existing file for binary reading; a system file whose name
    // differs only in letter case is found too.
    static File open_read(const char* path);
    // Creates or truncates a file for binary writing, with the name as given.
    static File create(const char* path);
    // Opens a file for appending at its end, creating it when it is missing;
    // an existing file whose name differs only in letter case is used.
    static File open_append(const char* path);

    explicit operator bool() const { return stream_ != nullptr; }
    std::FILE* get() const { return stream_; }

    // Closes the stream; false when the final flush or close failed.
    bool close() {
        if (!stream_) return true;
        bool ok = std::fclose(stream_) == 0;
        stream_ = nullptr;
        return ok;
    }

private:
    std::FILE* stream_ = nullptr;
};
