/*
 * Steps two 16-bit words by adding and rotating and returns their sum, so equal seeds give equal
 * sequences.
 */
#include "engine/shell/Random.h"

#include "platform/clock.h"

namespace {
// Every step is masked to 16 bits: the words promote to int in C++.
uint16_t RotateLeft2(uint16_t v) { return static_cast<uint16_t>(((v << 2) | (v >> 14)) & 0xFFFF); }
uint16_t RotateRight1(uint16_t v) { return static_cast<uint16_t>(((v >> 1) | (v << 15)) & 0xFFFF); }
}  // namespace

RandomGenerator::RandomGenerator(uint32_t seed)
    : lo(static_cast<uint16_t>(seed & 0xFFFF)), hi(static_cast<uint16_t>(seed >> 16)) {}

uint32_t RandomGenerator::SeedFromClock() {
    uint32_t now = timeGetTime();
    lo = static_cast<uint16_t>(now & 0xFFFF);
    hi = static_cast<uint16_t>(now >> 16);
    return now;
}

uint16_t RandomGenerator::Next() {
    uint16_t a = RotateLeft2(static_cast<uint16_t>(lo + 0xA137));
    // Uses the new a, not the old lo, so the order of these two lines matters.
    uint16_t b = RotateRight1(static_cast<uint16_t>(hi + 0x63F7 + a));
    lo = a;
    hi = b;
    return static_cast<uint16_t>(a + b);
}

uint32_t RandomGenerator::Range(uint32_t low, uint32_t high) {
    uint64_t span = static_cast<uint32_t>(high - low);
    // The product can need 48 bits, hence the 64-bit span. Range(10, 20) with Next at 32768 gives
    // 10 + 327680 / 65535 = 15.
    return low + static_cast<uint32_t>(span * Next() / 65535u);
}
