// The random choices of a fuzz run, counting up from a byte of the input,
// so that every input always takes the same choices.
#pragma once

#include <cstdint>

#include "aids/taglines.h"

class ByteRandom final : public RandomSource {
public:
    explicit ByteRandom(uint8_t seed) : value_(seed) {}
    uint32_t next() override { return value_++; }

private:
    uint32_t value_;
};
