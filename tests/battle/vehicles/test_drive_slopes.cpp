// The drive model on slopes, on the test set: the engine's power when the
// throttle is released or pressed on a climb or a descent, full throttle
// giving out against a slope too steep to hold, the same on ramps of the
// terrain, the sprung body's roll after its pitch, and the sideways slip
// down a steep side slope.
//
// The test set's figures that decide these rules: "InclinacionCaida" 40
// degrees (0.698 radians), a slope factor of (Potencia - friction) /
// "MaximaPendiente" = 8 / 0.5236 = 15.28, so that a released throttle
// coasts on any climb steeper than about 1.4 degrees, and a slope term
// |row 2's y x pi / 2| of 0.698 or more (about 26.4 degrees) is too steep
// to hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "motion_fixtures.h"

namespace {

using motion_fixtures::kTankType;
using motion_fixtures::MotionTest;
using motion_fixtures::Near;

constexpr float kDegree = 0.017453292f;
constexpr float kPi = 3.1415927f;

class DriveSlopes : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        InstallTank();
    }
};

// The vehicle pitched on a slope of the given angle: positive climbs (its
// front, along minus row 2, higher than its back), negative descends.
void Pitch(Vehicle& v, float degrees) {
    const float s = std::sin(degrees * kDegree), c = std::cos(degrees * kDegree);
    SetIdentityMatrix(v.orientation);
    // Row 2 points to the back: on a climb it goes down.
    v.orientation.m[5] = c;
    v.orientation.m[6] = s;
    v.orientation.m[9] = -s;
    v.orientation.m[10] = c;
}

// One frame of the drive power's controller, on a slope, from a power and
// with the commands; 20 ms frames, so "AccelPotencia" and "FrenoPotencia"
// of 5 a second make 0.1.
TEST_F(DriveSlopes, TheDrivePowerOnClimbsAndDescents) {
    struct Row {
        const char* what;
        float slope;  // degrees, positive climbing
        float power;
        uint8_t forward, back;
        float expected;  // NAN: friction - g + 0.1 (forward) or -friction - g - 0.1 (back)
    };
    const Row rows[] = {
        // Released on a climb steeper than the threshold, the engine gives
        // out at once: 0.3, less the brake's step.
        {"coasting up 3 degrees", 3.0f, 5.0f, 0, 0, 0.2f},
        {"coasting up 1 degree", 1.0f, 5.0f, 0, 0, 4.9f},
        {"coasting down 3 degrees", -3.0f, 5.0f, 0, 0, 4.9f},
        {"both pedals up 3 degrees", 3.0f, 5.0f, 1, 1, 0.2f},
        // Backing up the slope (facing down it), released: 0.3 capped at 0.
        {"coasting back up 3 degrees", -3.0f, -5.0f, 0, 0, 0.0f},
        {"coasting back up 1 degree", -1.0f, -5.0f, 0, 0, -4.9f},
        {"coasting back down 3 degrees", 3.0f, -5.0f, 0, 0, -4.9f},
        // Pressing forward downhill starts at friction alone (the slope is
        // taken as 0); uphill the engine starts at friction and the climb.
        {"forward down 3 degrees", -3.0f, 0.0f, 1, 0, 2.1f},
        {"forward up 3 degrees", 3.0f, 0.0f, 1, 0, NAN},
        // Backing: the mirror.
        {"back down the slope", 3.0f, 0.0f, 0, 1, -2.1f},
        {"back up the slope", -3.0f, 0.0f, 0, 1, NAN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Vehicle& v = MakeVehicle();
        Pitch(v, row.slope);
        v.drivePower = row.power;
        v.forward = row.forward;
        v.back = row.back;
        v.UpdateDrivePower();
        float expected = row.expected;
        if (std::isnan(expected)) {
            const float g = v.orientation.m[9] * 1.5707964f * v.slopeFactor;
            expected = row.forward ? v.frictionForce - g + 0.1f : -v.frictionForce - g - 0.1f;
            ASSERT_GT(std::fabs(g), 1.0f) << "the slope counts";
        }
        EXPECT_TRUE(Near(v.drivePower, expected, 1e-5)) << v.drivePower;
    }
}

// The drive step: full throttle, forward or back, against a slope too steep
// to hold gives out; anything less, or with the slope, or on a slope that
// holds, keeps its power. Whatever the power, the slope's force acts in
// full, so a vehicle that gave out rolls down.
TEST_F(DriveSlopes, FullThrottleAgainstATooSteepSlopeGivesOut) {
    struct Row {
        const char* what;
        float slope;  // degrees, positive climbing
        float power;
        float expected;
        int rolls;  // the sign of the speed after the step
    };
    const Row rows[] = {
        {"full forward up 30 degrees", 30.0f, 10.0f, 0.0f, -1},
        {"nearly full forward up 30 degrees", 30.0f, 9.9f, 9.9f, -1},
        {"full forward down 30 degrees", -30.0f, 10.0f, 10.0f, 1},
        {"full reverse up 30 degrees", -30.0f, -5.0f, 0.0f, 1},
        {"full reverse down 30 degrees", 30.0f, -5.0f, -5.0f, -1},
        {"full forward up 20 degrees", 20.0f, 10.0f, 10.0f, 1},
        // On a slope that holds, gravity never exceeds the engine's force.
        {"full reverse up 20 degrees", -20.0f, -5.0f, -5.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Vehicle& v = MakeVehicle();
        Pitch(v, row.slope);
        v.drivePower = row.power;
        v.Drive();
        EXPECT_EQ(v.drivePower, row.expected);
        EXPECT_EQ(v.speed > 0.0f ? 1 : (v.speed < 0.0f ? -1 : 0), row.rolls) << v.speed;
    }
    // Too steep: the slope's whole force, not the engine's, moves a vehicle
    // that gave out.
    Vehicle& v = MakeVehicle();
    Pitch(v, 30.0f);
    v.drivePower = 10.0f;
    v.Drive();
    const float g = v.orientation.m[9] * 1.5707964f * v.slopeFactor;
    EXPECT_TRUE(Near(v.speed, 20.0f * g / 1000.0f, 1e-5));
}

// On a ramp of the terrain (level 10 at the north edge, rising 2 levels a
// row southward, about 3.7 degrees), the tank driven up it, then released:
// it coasts to a stop within a few frames and stays there, where without
// the rule its engine would run down at 5 a second and carry it on up for
// seconds.
TEST_F(DriveSlopes, ReleasedOnARampTheClimbStopsAtOnce) {
    struct Row {
        const char* what;
        float heading;
        uint8_t forward, back;
        float released;  // the power after the first released frame
    };
    const Row rows[] = {
        {"forward up the ramp", 0.0f, 1, 0, 0.2f},
        {"backing up the ramp", kPi, 0, 1, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UseRamp(2);
        Vehicle& v = MakeVehicle(kTankType, 0.0f, 0.0f, row.heading);
        MakePlayer(v);
        Commands(v, row.forward, row.back, 0, 0);
        Frames(v, 60);
        ASSERT_LT(v.z, -50.0f) << "climbed south";
        Commands(v, 0, 0, 0, 0);
        Frame(v);
        EXPECT_TRUE(Near(v.drivePower, row.released, 1e-5)) << v.drivePower;
        int frames = 1;
        while (v.speed != 0.0f && frames < 100) {
            Frame(v);
            ++frames;
        }
        EXPECT_LE(frames, 20) << "still rolling on";
        // Stopped, it holds: on the climb the released engine stays at its
        // 0.2, which the slope takes whole.
        const float z = v.z;
        Frames(v, 20);
        EXPECT_EQ(v.z, z);
        EXPECT_TRUE(Near(v.drivePower, row.released, 1e-5)) << v.drivePower;
    }
}

// The test set with "InclinacionCaida" 35 degrees: the ramp of 15 levels a
// row (a slope term of 0.68) is too steep to hold, the one of 5 holds.
std::string SetTooSteepAt35() {
    std::string set = motion_fixtures::kTestSet;
    const std::string key = "InclinacionCaida=40;";
    set.replace(set.find(key), key.size(), "InclinacionCaida=35;");
    return set;
}

// Holding full throttle up a ramp too steep to hold, the engine gives out
// every frame and the vehicle rolls back down, north; on a ramp that holds
// it climbs at full power.
TEST_F(DriveSlopes, FullThrottleUpATooSteepRampRollsBack) {
    LoadPhysics(SetTooSteepAt35(), "");
    struct Row {
        const char* what;
        uint8_t step;
        float heading;
        uint8_t forward, back;
        bool givesOut;
    };
    const Row rows[] = {
        {"forward up the steep ramp", 15, 0.0f, 1, 0, true},
        {"backing up the steep ramp", 15, kPi, 0, 1, true},
        {"forward up the gentle ramp", 5, 0.0f, 1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UseRamp(row.step);
        Vehicle& v = MakeVehicle(kTankType, 0.0f, 0.0f, row.heading);
        MakePlayer(v);
        Frame(v);  // on the ramp's plane
        Commands(v, row.forward, row.back, 0, 0);
        for (int frame = 0; frame < 60; ++frame) {
            const float z = v.z;
            Frame(v);
            if (row.givesOut) {
                EXPECT_EQ(v.drivePower, 0.0f) << frame;
                EXPECT_GT(v.z, z) << frame << ": rolls north, down the ramp";
            } else {
                EXPECT_LT(v.z, z) << frame << ": climbs south";
            }
        }
        if (!row.givesOut) {
            EXPECT_EQ(v.drivePower, Physics().Potencia);
        }
    }
}

// The body's roll turns the "base" node about its own x axis after the
// pitch has turned it about z: a turn about x keeps the node's x axis where
// the pitch left it.
TEST_F(DriveSlopes, TheRollTurnsTheBaseAboutItsXAxisAfterThePitch) {
    Vehicle& v = MakeVehicle();
    v.rollTarget = 0.02f;
    for (int i = 0; i < 4; ++i) {
        v.UpdatePitchSuspension(-0.00157952f);
        v.UpdateRollSuspension();
    }
    ASSERT_NE(v.pitch, 0.0f);
    ASSERT_GT(v.roll, 0.001f);
    const int32_t bases[2] = {GetVehicleType(kTankType).nodes.base, TheVehicleCatalogue.lowDetailNodes[kTankType].base};
    ModelInstance* instances[2] = {v.detailedModel, v.lowDetailModel};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(bases[i], 0);
        const Matrix4& rest = instances[i]->model->nodes[bases[i]]->local_matrix;
        const Matrix4& posed = instances[i]->nodes[bases[i]]->local_matrix;
        Matrix4 pitched = rest;
        RotateMatrixZ(pitched, v.pitch);
        Matrix4 expected = pitched;
        RotateMatrixX(expected, v.roll);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(posed.m[k], expected.m[k], 1e-6f) << k;
        // The x axis stays where the pitch put it; the up axis leans.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(posed.m[k], pitched.m[k], 1e-6f) << k;
        EXPECT_NEAR(std::fabs(posed.m[6]), std::sin(v.roll), 1e-5f);
    }
}

// Terrain levels falling or rising 22 levels (176 units) a 250 column, about
// 35 degrees, over the middle of the core; level 10 where the slope would
// leave the level range.
std::vector<uint8_t> SteepSideSlope(bool risingEast) {
    std::vector<uint8_t> levels(17 * 17);
    for (uint32_t r = 0; r < 17; ++r) {
        for (uint32_t c = 0; c < 17; ++c) {
            const int steps = risingEast ? std::max(0, static_cast<int>(c) - 5) : std::max(0, 11 - static_cast<int>(c));
            levels[r * 17 + c] = static_cast<uint8_t>(10 + 22 * steps);
        }
    }
    return levels;
}

// A standing tank on a side slope steep enough to slip (|row 0's y x pi/2|
// of 0.8 or more) slides down it, whichever way it faces; on a gentle one
// it stands.
TEST_F(DriveSlopes, ASteepSideSlopeSlipsTheVehicleDownhill) {
    struct Row {
        const char* what;
        int terrain;  // 1 rising east, -1 rising west, 0 the gentle side slope
        float heading;
        int downhill;  // the sign of the move in x
    };
    const Row rows[] = {
        {"rising east, facing north", 1, 0.0f, -1},
        {"rising east, facing south", 1, kPi, -1},
        {"rising west, facing north", -1, 0.0f, 1},
        {"gentle, rising east", 0, 0.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.terrain == 0) UseSideSlope(5);
        else UseLevels(SteepSideSlope(row.terrain > 0));
        Vehicle& v = MakeVehicle(kTankType, 0.0f, 0.0f, row.heading);
        MakePlayer(v);
        Frame(v);  // on the slope's plane
        const float side = std::fabs(v.orientation.m[1] * 1.5707964f);
        if (row.terrain != 0) {
            ASSERT_GE(side, 0.8f);
        } else {
            ASSERT_LT(side, 0.8f);
        }
        const float x = v.x, y = v.y;
        Frames(v, 60);
        if (row.downhill == 0) {
            EXPECT_EQ(v.x, x);
            EXPECT_EQ(v.y, y);
        } else {
            EXPECT_GT((v.x - x) * static_cast<float>(row.downhill), 2.0f) << v.x;
            EXPECT_LT(v.y, y - 1.0f) << "lower on the slope";
        }
        EXPECT_EQ(v.speed, 0.0f);
    }
}

}  // namespace
