/*
 * Checks the generator, the clocks and the vector angle against fixed numbers. The clock tests
 * replace the time source with a fixed or fake one, drive the code, then pass zeros or a null
 * source so that the test's values do not carry over into later tests. That order matters because
 * the source is shared by the whole process.
 */
#include <gtest/gtest.h>
#include <vector>

#include "engine/shell/Clock.h"
#include "engine/geometry/MathTypes.h"
#include "engine/shell/Random.h"
#include "platform/clock.h"

// The seed 881557300 is 0x348B7F34, so its low half lands in lo and its high half in hi.
TEST(RandomGenerator, GoldenValuesFromTheStartSeed) {
    RandomGenerator random(881557300u);
    EXPECT_EQ(random.lo, 0x7F34);
    EXPECT_EQ(random.hi, 0x348B);
    std::vector<unsigned> values;
    for (int i = 0; i < 6; ++i) values.push_back(random.Next());
    EXPECT_EQ(values, (std::vector<unsigned>{36547, 2521, 64948, 53475, 8067, 56049}));
}

TEST(RandomGenerator, RangeEdges) {
    RandomGenerator same(777);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(same.Range(10, 10), 10u);
    RandomGenerator a(12345), b(12345);
    // A span of all 65536 values must map each generated value to itself.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0, 65535), b.Next()) << i;
}

TEST(RandomGenerator, RangeGivesHighWhenNextIsAllOnes) {
    // Search a state whose next value is 65535.
    for (uint32_t seed = 0;; ++seed) {
        RandomGenerator probe(seed);
        if (probe.Next() != 65535) continue;
        RandomGenerator random(seed);
        EXPECT_EQ(random.Range(7, 1000000), 1000000u);
        RandomGenerator wide(seed);
        EXPECT_EQ(wide.Range(0, 0xFFFFFFFFu), 0xFFFFFFFFu);
        break;
    }
}

TEST(RandomGenerator, SeedFromClockUsesTheMillisecondClock) {
    SetFixedClockForTesting(16, 0x00020003u);
    RandomGenerator random(0);
    EXPECT_EQ(random.SeedFromClock(), 0x00020003u);
    EXPECT_EQ(random.lo, 3);
    EXPECT_EQ(random.hi, 2);
    SetFixedClockForTesting(0, 0);
}

TEST(Clock, GetTimeSecondsUsesTheSinglePrecisionFactor) {
    SetFixedClockForTesting(16, 123456u);
    EXPECT_DOUBLE_EQ(GetTimeSeconds(), 123456.0 * 0.001000000047497451);
    EXPECT_NE(GetTimeSeconds(), 123.456);  // the factor is the widened float, not 0.001
    SetFixedClockForTesting(0, 0);
}

namespace {
uint64_t fake_counter = 0;
uint64_t FakeCounter() { return fake_counter; }
}  // namespace

TEST(CycleTimer, ElapsedReplacesTheStart) {
    SetCycleCounterSourceForTesting(FakeCounter);
    fake_counter = 0x100000000ull + 1000;  // only the low 32 bits count
    StartCycleTimer();
    fake_counter = 0x100000000ull + 1600;
    EXPECT_EQ(GetCycleTimerElapsed(), 600u);
    // The second call measures from the first result (600), not from 1000.
    fake_counter = 0x100000000ull + 2000;
    EXPECT_EQ(GetCycleTimerElapsed(), 1400u);
    // The start is 5 and the later reading keeps only its low 32 bits, 9, so 9 - 5 gives 4.
    fake_counter = 5;  // wraps modulo 2^32
    StartCycleTimer();
    fake_counter = 0xFFFFFFFFull + 10;
    EXPECT_EQ(GetCycleTimerElapsed(), 4u);
    SetCycleCounterSourceForTesting(nullptr);
}

// An x just beyond 1 or -1 must still give 0 or pi, not NaN. Angles run upward from 0, so straight
// down is three quarters of a turn rather than a negative quarter.
TEST(Vector2, GetAngle) {
    EXPECT_EQ((Vector2{1.0000001f, 0.0f}.GetAngle()), 0.0f);
    EXPECT_FLOAT_EQ((Vector2{0.0f, -1.0f}.GetAngle()), 6.2831855f - 1.5707964f);
    EXPECT_FLOAT_EQ((Vector2{0.0f, 1.0f}.GetAngle()), 1.5707964f);
    EXPECT_FLOAT_EQ((Vector2{-1.0000001f, 0.0f}.GetAngle()), 3.1415927f);
}
