// The engine's random generator: two 16-bit words, the low word first.
#pragma once

#include <cstdint>

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed);

    // The state takes the millisecond clock; returns the value used.
    uint32_t SeedFromClock();
    uint16_t Next();
    // low + (high - low) * Next() / 65535, unsigned; high itself when Next gives 65535.
    uint32_t Range(uint32_t low, uint32_t high);

    uint16_t lo;
    uint16_t hi;
};
