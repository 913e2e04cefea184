/*
 * Checks the clock in both modes: real readings are held against CLOCK_MONOTONIC, while the fixed
 * clock is moved by hand through FixedClockOnPresent and Sleep. The fixed setting outlives a
 * single case, so those cases use a fixture whose teardown sets it back to zeros.
 */
#include <ctime>
#include <gtest/gtest.h>
#include <vector>

#include "platform/clock.h"

namespace {

class FixedClockTest : public ::testing::Test {
protected:
    void TearDown() override { SetFixedClockForTesting(0, 0); }
};

DWORD MonotonicMilliseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000u);
}

std::vector<DWORD>* heard = nullptr;
void RecordAdvance(DWORD now) {
    if (heard) heard->push_back(now);
}

}  // namespace

TEST(Clock, RealClockTracksMonotonicMilliseconds) {
    DWORD before = MonotonicMilliseconds();
    DWORD now = timeGetTime();
    DWORD after = MonotonicMilliseconds();
    // The differences are unsigned, so one check bounds now on both sides: a reading earlier than
    // before would wrap to a huge value.
    EXPECT_LE(now - before, after - before);
}

TEST(Clock, SleepWaitsInRealTime) {
    DWORD start = timeGetTime();
    Sleep(20);
    EXPECT_GE(timeGetTime() - start, 20u);
    Sleep(0);
}

TEST_F(FixedClockTest, AdvancesOnlyOnPresentAndSleep) {
    SetFixedClockForTesting(16, 65536);
    EXPECT_TRUE(FixedClockEnabled());
    EXPECT_EQ(timeGetTime(), 65536u);
    EXPECT_EQ(timeGetTime(), 65536u);
    FixedClockOnPresent();
    EXPECT_EQ(timeGetTime(), 65552u);
    Sleep(5);
    EXPECT_EQ(timeGetTime(), 65557u);
    Sleep(0);
    EXPECT_EQ(timeGetTime(), 65557u);
}

TEST_F(FixedClockTest, BusyWaitEndsExactlyOnTime) {
    SetFixedClockForTesting(16, 1000);
    DWORD t0 = timeGetTime();
    // The body is empty, so repeated reads alone must move the clock on. It has to stop at 41, not
    // at 48, the next multiple of the 16 ms frame.
    while (timeGetTime() - t0 < 41) {
    }
    EXPECT_EQ(timeGetTime(), t0 + 41);
}

TEST_F(FixedClockTest, WrapsAtTwoToThe32) {
    // This start is 16 below 2^32, so one frame lands on 0.
    SetFixedClockForTesting(16, 0xFFFFFFF0u);
    FixedClockOnPresent();
    EXPECT_EQ(timeGetTime(), 0u);
    FixedClockOnPresent();
    EXPECT_EQ(timeGetTime(), 16u);
}

TEST_F(FixedClockTest, ListenersRunBeforeTheAdvancingCallReturns) {
    std::vector<DWORD> calls;
    heard = &calls;
    AddFixedClockListener(RecordAdvance);
    SetFixedClockForTesting(10, 100);
    FixedClockOnPresent();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], 110u);
    Sleep(3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], 113u);
    // RecordAdvance stays registered, so this keeps later advances from reaching the destroyed
    // vector.
    heard = nullptr;
}

TEST(Clock, CpuidAndTimeStampCounter) {
    uint32_t regs[4];
    ReadCpuid(0, regs);
    if (TimeStampCounterAvailable()) {
        EXPECT_NE(regs[0] | regs[1] | regs[2] | regs[3], 0u);
        uint64_t a = ReadTimeStampCounter();
        uint64_t b = ReadTimeStampCounter();
        EXPECT_GE(b, a);
    }
}
