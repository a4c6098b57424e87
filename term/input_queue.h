// The input queue: every byte that may become a key waits here, whether it
// came from the local console, the caller's link or a macro, each tagged with
// where it came from, because the decoder treats the same byte differently by
// origin (a macro's text is inserted as it stands, only the link's escape keys
// wait for the rest of a sequence, and so on).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class InputOrigin : uint8_t {
    console = 1, // local console key events, already turned into bytes
    link = 2,    // the caller's link, line ends folded
    keys = 3,    // macro text to be decoded as keystrokes
    text = 4,    // macro text to be inserted literally
};

class InputQueue {
public:
    static constexpr int kCapacity = 8192;

    int count() const { return count_; }
    bool empty() const { return count_ == 0; }
    int space() const { return kCapacity - count_; }

    // The queued bytes, first one first, contiguous for `count()` bytes.
    const unsigned char* bytes() const { return bytes_.data() + head_; }
    unsigned char byte(int index) const { return bytes_[static_cast<size_t>(head_ + index)]; }
    InputOrigin origin(int index) const { return origins_[static_cast<size_t>(head_ + index)]; }

    // Adds bytes behind everything queued.  What does not fit is dropped;
    // returns how many were taken.
    int append(const unsigned char* data, int length, InputOrigin origin);
    // Puts bytes in front of everything queued: the first ones of `data`, as
    // many as fit.  Returns how many were taken.
    int prepend(const unsigned char* data, int length, InputOrigin origin);
    // Removes up to `n` bytes from the front.
    void remove(int n);
    // Removes up to `n` bytes from `index` on; those behind close up.
    void erase(int index, int n);
    void clear();

private:
    // The bytes occupy [head_, head_ + count_).  Taking from the front only
    // moves head_; the contents are shifted only when one end runs out of room,
    // so decoding a long stream does not copy the queue for every key.
    std::array<unsigned char, kCapacity> bytes_{};
    std::array<InputOrigin, kCapacity> origins_{};
    int head_ = 0;
    int count_ = 0;

    void move_to(int new_head);
};
