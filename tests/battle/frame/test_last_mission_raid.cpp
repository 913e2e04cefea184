// The last mission's recurring air raid: after 30 s of unpaused play, then
// every 15 s; five aircraft in a V over the player.
#include <cmath>

#include "battle/frame/frame_test_support.h"
#include "battle/mission/frame/LastMissionRaid.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

using frame_test::CentredInput;
using frame_test::kTank;

class LastMissionRaid : public frame_test::PlayerFrameTest {
protected:
    // The frames (counted from 1, 100 ms each) in which a raid came.
    std::vector<int> RaidFrames(int frames, int pausedFrom = -1, int pausedTo = -1) {
        std::vector<int> raids;
        for (int frame = 1; frame <= frames; ++frame) {
            TheMissionState.paused = frame >= pausedFrom && frame < pausedTo ? 1 : 0;
            Controls(CentredInput(), 100);
            const size_t before = sink_.aircraft.size();
            SpawnLastMissionRaid();
            if (sink_.aircraft.size() != before) raids.push_back(frame);
        }
        return raids;
    }
};

TEST(RaidPoints, FormAVWithThePlayerAtItsPoint) {
    const float heading = 2.2f;
    const float p = std::cos(heading) * 1000.0f, q = std::sin(heading) * 1000.0f;
    Vector2 points[5];
    RaidPoints(50.0f, 70.0f, heading, points);
    const float expected[5][2] = {{50.0f, 70.0f},
                                  {50.0f + q - p, 70.0f + p + q},
                                  {50.0f + p + q, 70.0f + p - q},
                                  {50.0f + 2 * q - 2 * p, 70.0f + 2 * p + 2 * q},
                                  {50.0f + 2 * p + 2 * q, 70.0f + 2 * p - 2 * q}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(points[i].x, expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(points[i].y, expected[i][1], 1e-3f) << i;
    }
    // The wings are mirror images about the line through the point.
    const float left = std::hypot(points[1].x - 50.0f, points[1].y - 70.0f);
    const float right = std::hypot(points[2].x - 50.0f, points[2].y - 70.0f);
    EXPECT_NEAR(left, right, 1e-2f);
}

TEST_F(LastMissionRaid, TheFirstRaidComesAfterThirtySecondsAndThenEveryFifteen) {
    AddVehicle(kTank);
    TheMissionState.lastMission = 1;
    TheMissionState.raidTimer = 30.0f;  // as the level start sets it
    TheMissionState.aircraftCounter = 3;
    const std::vector<int> raids = RaidFrames(700);
    ASSERT_EQ(raids.size(), 3u);
    EXPECT_NEAR(raids[0], 300, 1);
    EXPECT_NEAR(raids[1] - raids[0], 150, 1);
    EXPECT_NEAR(raids[2] - raids[1], 150, 1);
    EXPECT_EQ(TheMissionState.aircraftCounter, 3 + 15);
    EXPECT_EQ(sink_.aircraft.size(), 15u);
    EXPECT_EQ(sink_.Samples(), std::vector<int32_t>(3, 49));
    EXPECT_NEAR(TheMissionState.raidTimer, 15.0f - 0.1f * float(700 - raids[2]), 1e-3f);
}

TEST_F(LastMissionRaid, PausedTimeDoesNotCount) {
    AddVehicle(kTank);
    TheMissionState.lastMission = 1;
    TheMissionState.raidTimer = 30.0f;
    const std::vector<int> raids = RaidFrames(400, 100, 150);
    ASSERT_EQ(raids.size(), 1u);
    EXPECT_NEAR(raids[0], 350, 1);
}

TEST_F(LastMissionRaid, FiveAircraftStandInTheVOverThePlayer) {
    Vehicle* tank = AddVehicle(kTank);
    TheMissionState.lastMission = 1;
    TheMissionState.aircraftCounter = 11;
    Matrix4 view;
    SetIdentityMatrix(view);
    RotateMatrixY(view, -0.4f);
    SetViewMatrix(view);
    SpawnLastMissionRaid();
    ASSERT_EQ(sink_.aircraft.size(), 5u);
    Vector2 points[5];
    const float heading = StrikeHeading(view);
    RaidPoints(tank->x, tank->z, heading, points);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(sink_.aircraft[i].x, points[i].x, 1e-3f);
        EXPECT_NEAR(sink_.aircraft[i].z, points[i].y, 1e-3f);
        EXPECT_EQ(sink_.aircraft[i].heading, heading);
        EXPECT_EQ(sink_.aircraft[i].number, 11);
    }
    EXPECT_EQ(TheMissionState.aircraftCounter, 16);
    EXPECT_EQ(TheMissionState.raidTimer, 15.0f);
}

TEST_F(LastMissionRaid, NoneWithoutAPlayerOrOnAnotherMission) {
    TheMissionState.lastMission = 1;
    SpawnLastMissionRaid();
    EXPECT_TRUE(sink_.aircraft.empty());
    AddVehicle(kTank);
    TheMissionState.lastMission = 0;
    SpawnLastMissionRaid();
    EXPECT_TRUE(sink_.aircraft.empty());
    EXPECT_TRUE(sink_.sounds.empty());
}

}  // namespace
