// Record files shared by several processes at once (the nodes of a
// multi-node board): opened for update, read and written at given offsets,
// locked while a process changes them, and flushed to the device before a
// pointer to new data is written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/handle.h"

class StoreFile {
public:
    StoreFile() = default;
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    StoreFile(StoreFile&& other) noexcept;
    StoreFile& operator=(StoreFile&& other) noexcept;
    ~StoreFile() { close(); }

    // Opens an existing file for reading and writing (a name differing only
    // in letter case is found too); with `create`, a missing file is made
    // empty under the name as given.  False when neither works.
    bool open_update(const char* path, bool create);
    // Opens an existing file for reading only.
    bool open_read(const char* path);
    void close();
    explicit operator bool() const { return fd_ != kNoHandle; }

    // Waits for the exclusive lock on the whole file; it is released by
    // unlock() or when the file is closed.  Every process that changes the
    // store takes the same lock first, so updates never interleave.  False
    // on failure, or when a stop is requested (platform.h) while waiting.
    bool lock();
    void unlock();

    // Size in bytes, or -1 on failure.
    int64_t size() const;
    // All `length` bytes at `offset`, or false (a short read is a failure).
    bool read_at(int64_t offset, void* data, size_t length) const;
    // All `length` bytes at `offset`, or false.
    bool write_at(int64_t offset, const void* data, size_t length);
    // Flushes what was written to the device.
    bool sync();

private:
    IoHandle fd_ = kNoHandle;
    bool locked_ = false;
};
