// Time as the editor's waiting loops see it, behind an interface so that
// tests can run them on a scripted clock.
#pragma once

#include <cstdint>

// Milliseconds that wrap like a 32-bit counter (only differences are used,
// taken modulo 2^32), and a way to pass time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t now_ms() = 0;
    virtual void sleep_ms(int ms) = 0;
};

// The system tick count.
class SystemClock final : public Clock {
public:
    uint32_t now_ms() override;
    void sleep_ms(int ms) override;
};
