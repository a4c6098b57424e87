// The DOS build's input ring: every key byte, from the local keyboard and
// from the caller, waits here in arrival order until the editor reads it.
// A byte put into a full ring takes the place of the oldest.
#pragma once

#include <array>
#include <cstddef>

class DosInputRing {
public:
    static constexpr size_t kSize = 1024;

    bool empty() const { return head_ == tail_; }
    // Bytes waiting (at most kSize - 1).
    size_t count() const { return (tail_ + kSize - head_) % kSize; }
    void put(unsigned char b) {
        buffer_[tail_] = b;
        tail_ = (tail_ + 1) % kSize;
        if (tail_ == head_) head_ = (head_ + 1) % kSize; // full: the oldest goes
    }
    // The first byte, -1 when none waits.
    int take() {
        if (empty()) return -1;
        const unsigned char b = buffer_[head_];
        head_ = (head_ + 1) % kSize;
        return b;
    }
    int peek() const { return empty() ? -1 : buffer_[head_]; }
    void clear() { head_ = tail_; }

private:
    std::array<unsigned char, kSize> buffer_{};
    size_t head_ = 0;
    size_t tail_ = 0;
};
