// The sprite animation: the period by the table's rate, wrapping forward
// and backward, the snap of a frame outside the range, and the animations
// without a rate, which never advance.
#include "infantry_fixtures.h"

using namespace infantry_fixtures;

namespace {

using SoldierAnimationTest = InfantryTest;

TEST_F(SoldierAnimationTest, TableRanges) {
    struct Row {
        int32_t id, fps, first, last;
    };
    const Row rows[] = {{0, 15, 0, 0},     {1, 15, 120, 120}, {3, 20, 23, 36},  {4, 11, 134, 141},
                        {5, 18, 8, 22},    {6, 15, 87, 99},   {7, 15, 121, 133}, {8, 15, 72, 86},
                        {11, 15, 86, 86},  {19, 15, 100, 107}, {20, 15, 108, 113}, {21, 0, 0, 0},
                        {29, 0, 0, 0},     {30, 9, 0, 2},     {31, 8, 3, 6},     {32, 8, 7, 13},
                        {33, 8, 13, 13}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const SoldierAnimationEntry& e = SoldierAnimationOf(r.id);
        EXPECT_EQ(e.fps, r.fps);
        EXPECT_EQ(e.first, r.first);
        EXPECT_EQ(e.last, r.last);
    }
}

TEST_F(SoldierAnimationTest, AdvancesByWholePeriodsAndWraps) {
    Soldier s({0, 0, 0}, 1, {}, nullptr);
    s.animation = 3;  // 20 fps: 50 ms a frame, 23..36
    s.frame = 40;
    EXPECT_FALSE(s.AdvanceFrames(20));  // outside: snaps to the first, clock 0
    EXPECT_EQ(s.frame, 23);
    EXPECT_EQ(s.animClock, 0);
    EXPECT_FALSE(s.AdvanceFrames(49));
    EXPECT_EQ(s.frame, 23);
    EXPECT_FALSE(s.AdvanceFrames(1));
    EXPECT_EQ(s.frame, 24);
    EXPECT_EQ(s.animClock, 0);
    s.frame = 36;
    EXPECT_TRUE(s.AnimationDone());
    EXPECT_TRUE(s.AdvanceFrames(120));  // two frames and 20 ms
    EXPECT_EQ(s.frame, 24);
    EXPECT_EQ(s.animClock, 20);
    // Backward: 66 ms a frame at 15 fps, 19 runs 100..107.
    s.animation = 19;
    s.reverse = 1;
    s.frame = 1;
    EXPECT_FALSE(s.AdvanceFrames(10));
    EXPECT_EQ(s.frame, 107);
    EXPECT_FALSE(s.AnimationDone());
    s.frame = 100;
    EXPECT_TRUE(s.AnimationDone());
    EXPECT_TRUE(s.AdvanceFrames(66));
    EXPECT_EQ(s.frame, 107);
}

TEST_F(SoldierAnimationTest, AnimationsWithoutRateNeverAdvance) {
    for (int32_t id = 21; id <= 29; ++id) {
        Soldier s({0, 0, 0}, 1, {}, nullptr);
        s.animation = id;
        EXPECT_FALSE(s.AdvanceFrames(1000000));
        EXPECT_EQ(s.frame, 0);
        EXPECT_TRUE(s.AnimationDone());
    }
}

TEST_F(SoldierAnimationTest, AHugeClockFromAFileEndsAtOnce) {
    Soldier s({0, 0, 0}, 1, {}, nullptr);
    s.animation = 3;
    s.frame = 23;
    s.animClock = 2147483000;
    EXPECT_TRUE(s.AdvanceFrames(1000));
    EXPECT_GE(s.frame, 23);
    EXPECT_LE(s.frame, 36);
    EXPECT_LT(s.animClock, 50);
    // By the frame clock.
    s.animClock = 0;
    TheDisplay.frame_time = 100;
    s.frame = 23;
    EXPECT_FALSE(s.StepAnimation());
    EXPECT_EQ(s.frame, 25);
}

}  // namespace
