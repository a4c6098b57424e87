// Windows implementation of the shared record files.
#include "platform/store_io.h"

#include <windows.h>

#include <utility>

#include "platform/platform.h"
#include "platform/win32_text.h"

namespace {

// Implements StoreFile on a Win32 file handle held in fd_, with kNoHandle standing for closed.
// Both open calls close what was held before. Reads and writes carry their own offset in an
// OVERLAPPED, so none depends on a file position left by an earlier call. lock() and unlock() must
// name the same byte range, and locked_ ties them together across moves and close().
constexpr int kLockRetryMs = 20; // how often a lock held elsewhere is asked for again

HANDLE as_handle(IoHandle handle) { return reinterpret_cast<HANDLE>(handle); }

IoHandle open_file(const char* path, DWORD access, DWORD disposition) {
    // Other nodes read and write the same files at the same time.
    HANDLE file = CreateFileW(win32_wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Failure becomes kNoHandle here, so the methods have one closed value to test.
    return file == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<IoHandle>(file);
}

// Splits the offset into the two 32-bit halves Win32 takes: 0x100000010 gives Offset 0x10 and
// OffsetHigh 1.
OVERLAPPED at(int64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return where;
}

} // namespace

StoreFile::StoreFile(StoreFile&& other) noexcept
    : fd_(std::exchange(other.fd_, kNoHandle)), locked_(std::exchange(other.locked_, false)) {}

StoreFile& StoreFile::operator=(StoreFile&& other) noexcept {
    // Without this test a self-move would close the handle it is meant to keep.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, kNoHandle);
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

bool StoreFile::open_update(const char* path, bool create) {
    close();
    if (!path || !*path || path_is_dir(path)) return false;
    // OPEN_ALWAYS keeps the contents of an existing file; only a missing one starts empty.
    fd_ = open_file(path, GENERIC_READ | GENERIC_WRITE, create ? OPEN_ALWAYS : OPEN_EXISTING);
    return fd_ != kNoHandle;
}

bool StoreFile::open_read(const char* path) {
    close();
    if (!path || !*path || path_is_dir(path)) return false;
    fd_ = open_file(path, GENERIC_READ, OPEN_EXISTING);
    return fd_ != kNoHandle;
}

void StoreFile::close() {
    if (fd_ == kNoHandle) return;
    unlock();
    CloseHandle(as_handle(fd_));
    fd_ = kNoHandle;
}

bool StoreFile::lock() {
    if (fd_ == kNoHandle) return false;
    // Windows refuses an overlapping exclusive lock even through the same handle, so asking again
    // would wait on itself. Locks are not counted: one unlock() ends them.
    if (locked_) return true;
    // The whole file and beyond, so that a record added at the end is
    // covered too.  Asked for without waiting, and again after short
    // pauses, so that a stop request ends the wait however long another
    // node holds the lock.
    for (;;) {
        OVERLAPPED from = at(0);
        if (LockFileEx(as_handle(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                       &from))
            break;
        // Only a lock held elsewhere is worth retrying. A stop request is looked at after a
        // refusal, so a free lock is still granted.
        if (GetLastError() != ERROR_LOCK_VIOLATION || platform_stop_requested()) return false;
        sleep_ms(kLockRetryMs);
    }
    locked_ = true;
    return true;
}

void StoreFile::unlock() {
    if (fd_ == kNoHandle || !locked_) return;
    OVERLAPPED from = at(0);
    UnlockFileEx(as_handle(fd_), 0, MAXDWORD, MAXDWORD, &from);
    locked_ = false;
}

int64_t StoreFile::size() const {
    LARGE_INTEGER size{};
    if (fd_ == kNoHandle || !GetFileSizeEx(as_handle(fd_), &size)) return -1;
    return size.QuadPart;
}

bool StoreFile::read_at(int64_t offset, void* data, size_t length) const {
    if (fd_ == kNoHandle || offset < 0) return false;
    auto* bytes = static_cast<char*>(data);
    while (length > 0) {
        OVERLAPPED where = at(offset);
        // ReadFile counts in a DWORD, so long transfers go in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three rounds.
        DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
        DWORD got = 0;
        // The end of the file before `length` bytes gives false, with the buffer perhaps partly
        // filled.
        if (!ReadFile(as_handle(fd_), bytes, chunk, &got, &where) || got == 0) return false;
        bytes += got;
        offset += got;
        length -= got;
    }
    return true;
}

bool StoreFile::write_at(int64_t offset, const void* data, size_t length) {
    if (fd_ == kNoHandle || offset < 0) return false;
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        OVERLAPPED where = at(offset);
        DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
        DWORD written = 0;
        // A failure here does not undo earlier pieces, so false can leave part of the data in the
        // file.
        if (!WriteFile(as_handle(fd_), bytes, chunk, &written, &where) || written == 0) return false;
        bytes += written;
        offset += written;
        length -= written;
    }
    return true;
}

// FlushFileBuffers needs write access, so this fails on a file from open_read().
bool StoreFile::sync() { return fd_ != kNoHandle && FlushFileBuffers(as_handle(fd_)); }
