// The output queue: every byte for the caller is gathered here, so that one
// screen update leaves in one write instead of a trickle of small ones.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

class OutputQueue {
public:
    static constexpr size_t kCapacity = 8192;

    // Appends a piece of `length` bytes.  When it would not fit beside what is
    // queued, the queue is written out first; a piece larger than the whole
    // queue is then written directly.  `write(data, length)` sends bytes on;
    // its result is not looked at (a lost link discards output silently).
    template <class Write>
    void put(const void* data, size_t length, Write&& write) {
        if (data == nullptr || length == 0) return;
        if (fill_ + length > kCapacity) flush(write);
        if (length > kCapacity) {
            write(static_cast<const unsigned char*>(data), length);
            return;
        }
        std::memcpy(bytes_.data() + fill_, data, length);
        fill_ += length;
    }

    // Writes what is queued, when anything is, and empties the queue.
    template <class Write>
    void flush(Write&& write) {
        if (fill_ == 0) return;
        size_t length = fill_;
        fill_ = 0;
        write(static_cast<const unsigned char*>(bytes_.data()), length);
    }

    size_t size() const { return fill_; }
    void clear() { fill_ = 0; }

private:
    std::array<unsigned char, kCapacity> bytes_{};
    size_t fill_ = 0;
};
