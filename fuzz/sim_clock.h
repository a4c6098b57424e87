// A clock for the key-input fuzz targets: time passes only when the code
// under test sleeps, so a run is the same every time, and it starts just
// short of the 32-bit wrap so that every run crosses it early.
#pragma once

#include <algorithm>
#include <cstdint>

#include "util/clock.h"

class SimClock final : public Clock {
public:
    explicit SimClock(uint32_t start) : now_(start) {}

    uint32_t now_ms() override { return now_; }
    void sleep_ms(int ms) override { now_ += static_cast<uint32_t>(std::max(ms, 0)); }

private:
    uint32_t now_;
};
