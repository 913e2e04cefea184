// Steering: driving to a point, turning to a heading, the obstacle
// avoidance with a scripted probe, the wheeled vehicles' reverse and the
// speed limits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ai_fixtures.h"
#include "battle/simulation/ai/AIGeometry.h"
#include "engine/display/DisplayDevice.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kStep = 0.3926991f;

// The probe the tests script: its value by bearing, and the bearings asked.
std::function<float(float)> gProbe;
std::vector<float> gAsked;
Vehicle* gBlocker = nullptr;

float ScriptedProbe(const Vehicle&, float bearing) {
    gAsked.push_back(bearing);
    TheObjectWorldState.blockingVehicle = gBlocker;
    return gProbe ? gProbe(bearing) : 0.0f;
}

// True when the bearing lies within tolerance of b, whole turns aside.
bool Near(float bearing, float b, float tolerance = 0.01f) { return std::fabs(WrapAngle(bearing - b)) < tolerance; }

class AISteering : public ai_fixtures::AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        InstallTank();
        gProbe = nullptr;
        gAsked.clear();
        gBlocker = nullptr;
        TheObstacleProbe = ScriptedProbe;
    }
    void TearDown() override {
        gProbe = nullptr;
        gBlocker = nullptr;
        AITest::TearDown();
    }
    // A vehicle at the origin whose direction of travel is +x (bearing 0).
    Vehicle& Eastward() {
        Vehicle& v = MakeVehicle(0, 0.0f, 0.0f, 1.5f * kPi);
        Commands(v, 0, 0, 0, 0);
        v.cruiseSpeed = 10.0f;
        return v;
    }
};

TEST_F(AISteering, ReachedWithin250) {
    Vehicle& v = Eastward();
    EXPECT_TRUE(v.DriveTo(249.0f, 0.0f, -1.0f));
    EXPECT_EQ(v.forward + v.back + v.left + v.right, 0);
    EXPECT_FALSE(v.DriveTo(251.0f, 0.0f, -1.0f));
    EXPECT_EQ(v.forward, 1);
    Physics().Vehiculo = 0;
    Commands(v, 0, 0, 0, 0);
    EXPECT_FALSE(v.DriveTo(5000.0f, 0.0f, -1.0f));
    EXPECT_EQ(v.forward + v.back + v.left + v.right, 0);
}

TEST_F(AISteering, TurnToHeadingCaps) {
    struct Case {
        float error, turnValue;
        uint8_t turn;
        bool snap;
    } cases[] = {
        {0.5f, 0.45f, 0, false},  {0.5f, 0.35f, 1, false}, {2.1f, 0.95f, 1, false}, {2.1f, -0.95f, 1, false},
        {0.005f, 0.05f, 0, true}, {0.5f, -0.45f, 0, false}, {0.5f, -0.35f, 1, false}, {1.1f, 0.7f, 1, false},
        {0.05f, 0.15f, 0, false}, {0.05f, 0.05f, 1, false},
    };
    for (const Case& k : cases) {
        for (float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(::testing::Message() << "e " << sign * k.error << " r " << k.turnValue);
            Vehicle& v = MakeVehicle(0, 0, 0, 3.0f);
            Commands(v, 0, 0, 0, 0);
            v.turnValue = k.turnValue;
            v.instantTurn = 0.25f;
            // A target a whole turn away is the same heading.
            const float t = v.TurnToHeading(3.0f + sign * k.error + 2.0f * kPi);
            EXPECT_NEAR(t, 3.0f + sign * k.error, 1e-4f);
            EXPECT_EQ(sign > 0 ? v.right : v.left, k.turn);
            EXPECT_EQ(sign > 0 ? v.left : v.right, 0);
            if (k.snap) {
                EXPECT_NEAR(v.heading, 3.0f + sign * k.error, 1e-6f);
                EXPECT_EQ(v.turnValue, 0.0f);
                EXPECT_EQ(v.instantTurn, 0.0f);
            } else {
                EXPECT_EQ(v.heading, 3.0f);
            }
        }
    }
}

TEST_F(AISteering, AvoidanceTakesTheSideOfTheFirstClearBearing) {
    struct Case {
        const char* name;
        std::function<float(float)> probe;
        uint8_t avoidMode;
    } cases[] = {
        {"clear", [](float) { return 0.0f; }, 0},
        {"larger side first", [](float b) { return Near(b, 0.0f, 0.2f) ? 0.9f : 0.0f; }, 1},
        {"smaller side", [](float b) { return Near(b, 0.0f, 0.2f) || Near(b, kStep) ? 0.9f : 0.0f; }, 2},
        {"nothing clear", [](float) { return 0.9f; }, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Vehicle& v = Eastward();
        gProbe = k.probe;
        v.DriveTo(5000.0f, 0.0f, -1.0f);
        EXPECT_EQ(v.avoidMode, k.avoidMode);
    }
    // An obstacle that is far enough, against the point's nearness, is no
    // reason to turn aside: 1000 away, s = 1/3.
    Vehicle& v = Eastward();
    gProbe = [](float b) { return Near(b, 0.0f, 0.2f) ? 0.3f : 0.0f; };
    v.DriveTo(1000.0f, 0.0f, -1.0f);
    EXPECT_EQ(v.avoidMode, 0);
}

TEST_F(AISteering, ClearBearingSearches) {
    Vehicle& v = Eastward();
    // Around B: +k pi/8 before -k pi/8.
    gProbe = [](float b) { return Near(b, 0.0f, 0.9f) ? 0.5f : 0.0f; };
    gAsked.clear();
    EXPECT_NEAR(ClearBearingAround(v, 0.0f), 3 * kStep, 1e-5f);
    ASSERT_EQ(gAsked.size(), 5u);
    EXPECT_NEAR(gAsked[0], kStep, 1e-5f);
    EXPECT_NEAR(gAsked[1], -kStep, 1e-5f);
    gProbe = [](float) { return 0.2f; };  // 0.2 is not clear
    EXPECT_EQ(ClearBearingAround(v, 1.0f), 1.0f);

    // From hp on a side, up to 15 steps.
    gAsked.clear();
    EXPECT_EQ(ClearBearingFromSide(v, 0.5f, 1), 0.5f);
    EXPECT_EQ(gAsked.size(), 15u);
    EXPECT_NEAR(gAsked.back(), 0.5f + 15 * kStep, 1e-4f);
    gProbe = [](float b) { return b < -1.0f ? 0.0f : 0.9f; };
    EXPECT_NEAR(ClearBearingFromSide(v, 0.0f, 2), -3 * kStep, 1e-5f);

    // From hp toward B, against the side, stopping at the first blocked step.
    gProbe = [](float) { return 0.2f; };  // at most 0.2 counts as clear here
    EXPECT_EQ(ClearBearingToward(v, 0.0f, -1.0f, 1), -1.0f);  // reached: B itself
    gProbe = [](float b) { return Near(b, -2 * kStep) ? 0.5f : 0.0f; };
    EXPECT_NEAR(ClearBearingToward(v, 0.0f, -1.0f, 1), -kStep, 1e-5f);
    // Side 2 walks the other way round to the same bearing.
    gAsked.clear();
    gProbe = [](float) { return 0.0f; };
    EXPECT_EQ(ClearBearingToward(v, 0.0f, -1.0f, 2), -1.0f);
    EXPECT_GT(gAsked.size(), 10u);
    EXPECT_GT(gAsked.front(), 0.0f);
    gProbe = [](float b) { return Near(b, 3 * kStep) ? 0.5f : 0.0f; };
    EXPECT_NEAR(ClearBearingToward(v, 0.0f, -1.0f, 2), 2 * kStep, 1e-5f);
}

TEST_F(AISteering, AvoidingVehiclesSteerOnOrBack) {
    // Ahead (hp = 0) and toward the point (B = 0.5) both blocked: the side
    // search from hp.
    Vehicle& v = Eastward();
    v.avoidMode = 1;
    gProbe = [](float b) { return b > -0.1f && b < 1.0f ? 0.9f : 0.0f; };
    v.DriveTo(5000.0f * std::cos(0.5f), -5000.0f * std::sin(0.5f), -1.0f);
    EXPECT_EQ(v.avoidMode, 1);
    EXPECT_EQ(v.right, 1);  // toward 3 pi / 8, larger bearings
    // The point itself is clear: avoidance ends.
    Vehicle& w = Eastward();
    w.avoidMode = 2;
    gProbe = [](float) { return 0.0f; };
    w.DriveTo(5000.0f, 0.0f, -1.0f);
    EXPECT_EQ(w.avoidMode, 0);
}

TEST_F(AISteering, APlayerOfTheSameSideIsWaitedFor) {
    Vehicle& player = MakeVehicle(0, 300, 0);
    MakePlayer(player);
    gBlocker = &player;
    gProbe = [](float b) { return Near(b, 0.0f) ? 0.3f : 0.0f; };
    Vehicle& v = Eastward();
    v.passesPlayer = 0;
    EXPECT_FALSE(v.DriveTo(5000.0f, 0.0f, -1.0f));
    EXPECT_EQ(v.forward + v.back + v.left + v.right, 0);
    gProbe = [](float b) { return Near(b, 0.0f) ? 0.04f : 0.0f; };
    v.DriveTo(5000.0f, 0.0f, -1.0f);
    EXPECT_EQ(v.forward, 1);  // not blocked enough to wait
    Vehicle& passing = Eastward();
    gProbe = [](float b) { return Near(b, 0.0f) ? 0.3f : 0.0f; };
    passing.DriveTo(5000.0f, 0.0f, -1.0f);
    EXPECT_EQ(passing.forward, 1);
    player.type = 2;  // a German vehicle is no reason to wait
    Vehicle& other = Eastward();
    other.passesPlayer = 0;
    other.DriveTo(5000.0f, 0.0f, -1.0f);
    EXPECT_EQ(other.forward, 1);
}

TEST_F(AISteering, WheeledVehiclesReverseToTurn) {
    Physics().Vehiculo = 2;
    // Heading 0: travel along bearing pi/2; the point due east needs a
    // quarter turn to the left (smaller headings).
    struct Case {
        const char* name;
        float p0, pR, speed, turnValue;
        uint8_t forward, back, left, right;
    } cases[] = {
        {"open ahead", 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 1, 0},
        {"rolling on", 0.75f, 0.0f, 0.1f, 0.0f, 1, 0, 1, 0},
        {"backs up", 0.9f, 0.5f, 0.0f, 0.0f, 0, 1, 0, 1},
        {"worse behind", 0.9f, 0.95f, 0.0f, 0.0f, 1, 0, 1, 0},
        {"still backing", 0.75f, 0.8f, -0.1f, 0.0f, 0, 1, 0, 1},
        {"rolling back, blocked behind", 0.9f, 0.95f, -0.1f, 0.0f, 0, 0, 1, 0},
        {"steering the other way", 0.0f, 0.0f, 0.0f, 0.3f, 0, 0, 1, 0},
        {"backing, steering the other way", 0.9f, 0.5f, 0.0f, -0.3f, 0, 0, 0, 1},
        {"backing while rolling forward", 0.9f, 0.5f, 0.05f, 0.0f, 0, 0, 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Vehicle& v = MakeVehicle(0, 0, 0, 0.0f);
        Commands(v, 0, 0, 0, 0);
        v.cruiseSpeed = 10.0f;
        v.speed = k.speed;
        v.turnValue = k.turnValue;
        const float p0 = k.p0, pR = k.pR;
        gProbe = [p0, pR](float b) {
            if (Near(b, 0.5f * kPi)) return p0;
            if (Near(b, 1.5f * kPi)) return pR;
            return 0.0f;
        };
        v.DriveTo(5000.0f, 0.0f, -1.0f);
        EXPECT_EQ(v.forward, k.forward);
        EXPECT_EQ(v.back, k.back);
        EXPECT_EQ(v.left, k.left);
        EXPECT_EQ(v.right, k.right);
    }
}

TEST_F(AISteering, SpeedLimits) {
    struct Case {
        const char* name;
        float d, p0, speed, cap;
        uint8_t busy;
        float cruise;
        uint8_t forward;
    } cases[] = {
        {"free", 5000, 0, 0.45f, -1, 0, 1.0f, 1},
        {"above cruise", 5000, 0, 0.45f, -1, 0, 0.4f, 0},
        {"above cruise, busy", 5000, 0, 0.45f, -1, 1, 0.4f, 1},
        {"above the cap", 5000, 0, 0.25f, 0.2f, 0, 1.0f, 0},
        {"below the cap", 5000, 0, 0.15f, 0.2f, 0, 1.0f, 1},
        {"p0 0.55", 5000, 0.45f, 0.45f, -1, 0, 1.0f, 1},
        {"p0 0.55 fast", 5000, 0.55f, 0.45f, -1, 0, 1.0f, 0},
        {"p0 0.55 slow", 5000, 0.55f, 0.35f, -1, 0, 1.0f, 1},
        {"p0 0.65", 5000, 0.65f, 0.35f, -1, 0, 1.0f, 0},
        {"p0 0.75", 5000, 0.75f, 0.25f, -1, 0, 1.0f, 0},
        {"p0 0.85", 5000, 0.85f, 0.15f, -1, 0, 1.0f, 0},
        {"p0 0.95", 5000, 0.95f, 0.06f, -1, 0, 1.0f, 0},
        {"p0 0.95 creeping", 5000, 0.95f, 0.04f, -1, 0, 1.0f, 1},
        {"near", 900, 0, 0.55f, -1, 0, 1.0f, 0},
        {"near, slower", 900, 0, 0.45f, -1, 0, 1.0f, 1},
        {"nearer", 450, 0, 0.35f, -1, 0, 1.0f, 0},
        {"nearer, slower", 450, 0, 0.25f, -1, 0, 1.0f, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Vehicle& v = Eastward();
        v.speed = k.speed;
        v.busy = k.busy;
        v.cruiseSpeed = k.cruise;
        // The point 0.15 off the way ahead: still driven at (e < 0.2), and
        // the probe toward it stays apart from the one ahead.
        const float p0 = k.p0;
        gProbe = [p0](float b) { return Near(b, 0.0f) ? p0 : 0.0f; };
        v.DriveTo(k.d * std::cos(0.15f), -k.d * std::sin(0.15f), k.cap);
        EXPECT_EQ(v.forward, k.forward);
    }
    // Backing up: the limits by the probe behind and the distance.
    Physics().Vehiculo = 2;
    struct Back {
        float d, pR, speed;
        uint8_t back;
    } backs[] = {
        {5000, 0.8f, -0.6f, 0}, {5000, 0.8f, -0.4f, 0}, {5000, 0.8f, -0.2f, 1}, {5000, 0.6f, -0.4f, 1},
        {900, 0.3f, -0.6f, 0},  {5000, 0.3f, -0.6f, 1}, {450, 0.3f, -0.4f, 0},  {450, 0.3f, -0.2f, 1},
    };
    for (const Back& k : backs) {
        SCOPED_TRACE(::testing::Message() << "back d " << k.d << " pR " << k.pR << " speed " << k.speed);
        Vehicle& v = MakeVehicle(0, 0, 0, 0.0f);
        Commands(v, 0, 0, 0, 0);
        v.cruiseSpeed = 10.0f;
        v.speed = k.speed;
        const float pR = k.pR;
        gProbe = [pR](float b) {
            if (Near(b, 0.5f * kPi)) return 0.9f;
            if (Near(b, 1.5f * kPi)) return pR;
            return 0.0f;
        };
        v.DriveTo(k.d, 0.0f, -1.0f);
        EXPECT_EQ(v.back, k.back);
        EXPECT_EQ(v.forward, 0);
    }
}

TEST_F(AISteering, ApproachAngleAcrossAFullTurn) {
    TheDisplay.frame_time = 20;
    float angle = 6.2f, target = 0.1f;
    EXPECT_TRUE(ApproachAngle(&angle, &target, 10.0f));
    EXPECT_NEAR(angle, 0.1f, 1e-5f);
    angle = 6.2f;
    target = 0.3f;
    EXPECT_FALSE(ApproachAngle(&angle, &target, 1.0f));
    EXPECT_NEAR(angle, 6.22f, 1e-5f);
    EXPECT_NEAR(target, 0.3f + 2 * kPi, 1e-5f);
    angle = 0.1f;
    target = 6.2f;
    EXPECT_TRUE(ApproachAngle(&angle, &target, 10.0f));
    EXPECT_NEAR(angle, 6.2f - 2 * kPi, 1e-5f);
    angle = 1.0f;
    target = 1.0f;
    EXPECT_TRUE(ApproachAngle(&angle, &target, 0.0f));
}

}  // namespace
