/*
 * Holds the queued bytes and their origins in two parallel arrays that share one head and count,
 * so every shift or copy is done to both. The contents stay contiguous instead of wrapping round,
 * and move_to slides them when an end lacks room.
 */
#include "term/input_queue.h"

#include <algorithm>
#include <cstring>

// The old and new ranges may overlap, hence memmove. The caller picks a new_head that leaves room
// for count_ bytes.
void InputQueue::move_to(int new_head) {
    if (new_head == head_) return;
    std::memmove(bytes_.data() + new_head, bytes_.data() + head_, static_cast<size_t>(count_));
    std::memmove(origins_.data() + new_head, origins_.data() + head_, static_cast<size_t>(count_));
    head_ = new_head;
}

int InputQueue::append(const unsigned char* data, int length, InputOrigin origin) {
    if (data == nullptr || length <= 0) return 0;
    int n = std::min(length, space());
    if (n == 0) return 0;
    // With head 8000, count 100 and 200 new bytes the end would be 8300, past 8192, so the
    // contents slide to 0 first.
    if (head_ + count_ + n > kCapacity) move_to(0);
    size_t at = static_cast<size_t>(head_ + count_);
    std::memcpy(bytes_.data() + at, data, static_cast<size_t>(n));
    std::fill_n(origins_.data() + at, n, origin);
    count_ += n;
    return n;
}

int InputQueue::prepend(const unsigned char* data, int length, InputOrigin origin) {
    if (data == nullptr || length <= 0) return 0;
    int n = std::min(length, space());
    if (n == 0) return 0;
    // Room in front: push the contents to the far end, which leaves at
    // least n free places before them since n <= kCapacity - count_.
    if (head_ < n) move_to(kCapacity - count_);
    head_ -= n;
    count_ += n;
    std::memcpy(bytes_.data() + head_, data, static_cast<size_t>(n));
    std::fill_n(origins_.data() + head_, n, origin);
    return n;
}

void InputQueue::remove(int n) {
    if (n <= 0) return;
    n = std::min(n, count_);
    head_ += n;
    count_ -= n;
    // An empty queue starts again at 0, which gives the next append the whole array without a
    // slide.
    if (count_ == 0) head_ = 0;
}

void InputQueue::erase(int index, int n) {
    if (index < 0 || index >= count_ || n <= 0) return;
    n = std::min(n, count_ - index);
    size_t at = static_cast<size_t>(head_ + index);
    // With count 10, index 2 and n 3, the five bytes behind move down to index 2.
    size_t behind = static_cast<size_t>(count_ - index - n);
    std::memmove(bytes_.data() + at, bytes_.data() + at + static_cast<size_t>(n), behind);
    std::memmove(origins_.data() + at, origins_.data() + at + static_cast<size_t>(n), behind);
    count_ -= n;
    if (count_ == 0) head_ = 0;
}

void InputQueue::clear() {
    head_ = 0;
    count_ = 0;
}
