// POSIX implementation of the shared record files.
#include "platform/store_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "platform/posix_io.h"

namespace {

constexpr int kLockRetryMs = 20; // how often a lock held elsewhere is asked for again

} // namespace

StoreFile::StoreFile(StoreFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), locked_(std::exchange(other.locked_, false)) {}

StoreFile& StoreFile::operator=(StoreFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

bool StoreFile::open_update(const char* path, bool create) {
    close();
    if (!path || !*path) return false;
    std::string resolved = resolve_nocase(path);
    if (path_is_dir(resolved.c_str())) return false;
    fd_ = ::open(resolved.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 && create && errno == ENOENT) fd_ = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

bool StoreFile::open_read(const char* path) {
    close();
    if (!path || !*path) return false;
    std::string resolved = resolve_nocase(path);
    if (path_is_dir(resolved.c_str())) return false;
    fd_ = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

void StoreFile::close() {
    if (fd_ < 0) return;
    unlock();
    ::close(fd_);
    fd_ = -1;
}

bool StoreFile::lock() {
    if (fd_ < 0) return false;
    if (locked_) return true;
    // flock belongs to the open file, not the process, so closing another
    // descriptor of the same file elsewhere in the program cannot drop it.
    // Asked for without blocking, and again after short pauses, so that a
    // stop request ends the wait however long another node holds the lock.
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || platform_stop_requested()) return false;
        sleep_ms(kLockRetryMs);
    }
    locked_ = true;
    return true;
}

void StoreFile::unlock() {
    if (fd_ < 0 || !locked_) return;
    flock(fd_, LOCK_UN);
    locked_ = false;
}

int64_t StoreFile::size() const {
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool StoreFile::read_at(int64_t offset, void* data, size_t length) const {
    if (fd_ < 0 || offset < 0) return false;
    auto* bytes = static_cast<char*>(data);
    while (length > 0) {
        ssize_t n = pread(fd_, bytes, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        offset += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool StoreFile::write_at(int64_t offset, const void* data, size_t length) {
    if (fd_ < 0 || offset < 0) return false;
    return posix_io::put_every_byte(fd_, data, length, [this, &offset](const char* bytes, size_t count) {
        const ssize_t n = pwrite(fd_, bytes, count, static_cast<off_t>(offset));
        if (n > 0) offset += n;
        return n;
    });
}

bool StoreFile::sync() { return fd_ >= 0 && fsync(fd_) == 0; }
