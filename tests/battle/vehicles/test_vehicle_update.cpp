// A vehicle's frame update on fixture terrain cores in an empty object world,
// the controllers run before each update as the frame loop runs them for
// the player: motion and heading on flat ground, the pivot about the inner
// track, ramps and tilted planes, an aircraft's bank, pause, wrecks, the map
// border, the tracks and wheels, the ground kinds, an aircraft leaving, the
// objective hooks and hostile sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ImageWriters.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "engine/images/Image.h"
#include "engine/terrain/TerrainPolygon.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "motion_fixtures.h"

namespace {

using motion_fixtures::kFlatHeight;
using motion_fixtures::kHalfWidth;
using motion_fixtures::kTankType;
using motion_fixtures::MotionTest;
using motion_fixtures::Near;

// Adds a tank with models installed to the motion fixture. The tests step a vehicle either with
// Frame, which runs the controllers and then the update, or with Update alone; which one is used
// decides whether the commands take effect.
class VehicleUpdate : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        InstallTank();
    }
};

// Compares the three axis rows exactly, including their fourth elements, and leaves out the last
// row, the translation.
bool RowsAreIdentity(const Matrix4& m) {
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        if (m.m[i] != identity[i]) return false;
    return true;
}

TEST_F(VehicleUpdate, ForwardOnFlatGround) {
    UseFlatTerrain(10);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    EXPECT_EQ(v.y, kFlatHeight);
    // The commands are plain fields that stay set, so this one assignment holds for all 50 frames.
    v.forward = 1;
    Frames(v, 5);
    // Forward is towards -z, against row 2 of the orientation, so driving ahead at heading 0 makes
    // z fall.
    EXPECT_TRUE(Near(v.z, -5.2782607, 1e-5));
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, kFlatHeight);
    EXPECT_TRUE(RowsAreIdentity(v.orientation));
    Frames(v, 45);
    EXPECT_TRUE(Near(v.speed, 0.58598351, 1e-5));
    EXPECT_TRUE(Near(v.z, -346.33341, 1e-5));
    // Exactly zero, not merely near: at heading 0 the sideways part of the forward axis is an
    // exact zero, so no rounding builds up.
    EXPECT_EQ(v.x, 0.0f);
}

TEST_F(VehicleUpdate, TurningOnTheSpot) {
    UseFlatTerrain(10);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.right = 1;
    Frames(v, 10);
    EXPECT_TRUE(Near(v.turnValue, 0.3141593, 1e-6));
    EXPECT_TRUE(Near(v.heading, 0.018094277, 1e-5));
    // On the spot the hull turns about its own centre, so the position stays exactly put. Once it
    // drives, the pivot moves to a track, as the next test shows.
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.hullTurn, 0.0f);
}

TEST_F(VehicleUpdate, DrivingWhileTurningPivotsAboutTheInnerTrack) {
    UseFlatTerrain(10);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.forward = v.right = 1;
    for (int frame = 1; frame <= 10; ++frame) {
        const Vector3 before{v.x, 0.0f, v.z};
        // Copied before the step, because Frame overwrites the orientation and the move is made
        // along the old axis.
        const Matrix4 oldOrientation = v.orientation;
        Frame(v);
        // The drive step's move of this frame, along the old forward axis.
        const float d = ((1.0f - std::fabs(v.turnValue) * 0.6666667f) * v.speed + v.repulsionSpeed) * 20.0f;
        // At heading 0 the vehicle faces -z, so its right side is at -x. The right track, the
        // inner one in a right turn, therefore lies at the centre minus half a width along row 0.
        const double innerBeforeX = double(before.x) - double(oldOrientation.m[0]) * kHalfWidth;
        const double innerBeforeZ = double(before.z) - double(oldOrientation.m[2]) * kHalfWidth;
        const double innerX = double(v.x) - double(v.orientation.m[0]) * kHalfWidth;
        const double innerZ = double(v.z) - double(v.orientation.m[2]) * kHalfWidth;
        // Within 1e-5 of the move, and the rounding of single floats at the
        // track's distance from the centre.
        const double rounding = 2.0 * kHalfWidth * 6e-8;
        // The inner track moves by the drive step and nothing else. A hull turning about its
        // centre would also shift this point by about half a width times the angle.
        EXPECT_NEAR(innerX - innerBeforeX, -d * oldOrientation.m[8], 1e-5 * std::fabs(d) + rounding) << frame;
        EXPECT_NEAR(innerZ - innerBeforeZ, -d * oldOrientation.m[10], 1e-5 * std::fabs(d) + rounding) << frame;
        if (frame == 1) {
            EXPECT_TRUE(Near(v.turnValue, 0.0052359882, 1e-6));
            EXPECT_TRUE(Near(v.heading, 8.2246712e-5, 1e-5));
            EXPECT_TRUE(Near(v.z, -0.84940487, 1e-5));
        }
    }
    // By now the turn costs speed: 1 - 0.1466 * 0.6667 leaves about 0.90 of it for the move,
    // against 0.997 in the first frame.
    EXPECT_TRUE(Near(v.turnValue, 0.14660767, 1e-5));
    EXPECT_TRUE(Near(v.heading, 0.011925774, 1e-5));
    EXPECT_TRUE(Near(v.x, -0.076863661, 1e-4));
    EXPECT_TRUE(Near(v.z, -16.61499, 1e-5));
}

TEST_F(VehicleUpdate, ALeftTurnPivotsAboutTheLeftTrack) {
    UseFlatTerrain(10);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.forward = v.left = 1;
    Frames(v, 10);
    // The mirror of the right turn.
    EXPECT_TRUE(Near(v.x, 0.076863661, 1e-4));
    EXPECT_TRUE(Near(v.z, -16.61499, 1e-5));
    // The heading is kept within one full turn, so a small left turn from 0 reads about 6.27126
    // and not -0.0119.
    EXPECT_TRUE(Near(v.heading, 6.2831855 - 0.011925774, 1e-6));
}

TEST_F(VehicleUpdate, HeadingAQuarterTurnDrivesWest) {
    UseFlatTerrain(10);
    Vehicle& v = MakeVehicle(kTankType, 0.0f, 0.0f, 1.5707964f);
    MakePlayer(v);
    // A vehicle made at a heading keeps the identity until its first frame
    // follows the ground.
    Frame(v);
    // Row 2 is (sin, 0, cos) of the heading on flat ground, here (1, 0, 0). The vehicle drives
    // against it, so it goes west.
    EXPECT_NEAR(v.orientation.m[8], 1.0f, 1e-6f);
    v.forward = 1;
    Frames(v, 5);
    // The same distance as five frames at heading 0: the heading changes the direction and not the
    // amount.
    EXPECT_TRUE(Near(v.x, -5.2782607, 1e-5));
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
}

TEST_F(VehicleUpdate, StandingOnARampFollowsItsPlane) {
    UseRamp(5);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    Frame(v);
    // The ramp rises 40 per 250 southward (-z): its normal leans north.
    const double length = std::sqrt(40.0 * 40.0 + 250.0 * 250.0);
    EXPECT_NEAR(v.orientation.m[4], 0.0, 1e-6);
    // With a length of 253.18 the normal is (0, 0.98744, 0.15799).
    EXPECT_NEAR(v.orientation.m[5], 250.0 / length, 1e-6);
    EXPECT_NEAR(v.orientation.m[6], 40.0 / length, 1e-6);
    // Row 2 points to the rear, so a negative height part means the tail is low and the nose
    // points up the slope.
    EXPECT_LT(v.orientation.m[9], 0.0f);
    Frames(v, 19);
    // Exact zeros after 20 frames: without commands the tank does not creep down this slope.
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.speed, 0.0f);
    // At rest the pitch is no longer swinging. It settles at the slope part of row 2 times the
    // front suspension factor, with no velocity left.
    EXPECT_EQ(v.pitch, Physics().pendSuspFuerzaFrontal * v.orientation.m[9]);
    EXPECT_EQ(v.pitchVelocity, 0.0f);
}

TEST_F(VehicleUpdate, DrivingUpARampIsSlower) {
    UseFlatTerrain(10);
    Vehicle& flat = MakeVehicle();
    MakePlayer(flat);
    flat.forward = 1;
    Frames(flat, 200);
    // Replacing the terrain does not affect the first vehicle's result, since it is not updated
    // again and only its speed is read.
    UseRamp(5);
    // Starts 1500 to the north because forward is -z, the uphill direction, and 200 frames need
    // room.
    Vehicle& up = MakeVehicle(kTankType, 0.0f, 1500.0f);
    MakePlayer(up);
    up.forward = 1;
    Frames(up, 200);
    EXPECT_GT(up.speed, 0.0f);
    EXPECT_LT(up.speed, flat.speed);
    // The pull of the slope. Row 2's height part is negative when climbing, so g acts against the
    // engine.
    const float g = up.orientation.m[9] * 1.5707964f * up.slopeFactor;
    // Not above the speed at which the climb, friction and drag take the
    // whole power.
    EXPECT_LT(g, 0.0f);
    // At the limit the forces cancel: power - friction + g = drag * speed², solved for the speed.
    const double terminal = std::sqrt((double(Physics().Potencia) - up.frictionForce + g) / up.dragCoefficient);
    EXPECT_LE(up.speed, terminal * (1.0 + 1e-6));
}

TEST_F(VehicleUpdate, TiltedPlanesGiveTheirNormalAndHeading) {
    struct Plane {
        uint8_t a, b;
    } planes[] = {{3, 0}, {0, 4}, {2, 3}, {4, 1}};
    for (const Plane& plane : planes) {
        UsePlane(plane.a, plane.b);
        // Headings on the axis and in three different quadrants, so a wrong sign in either sine or
        // cosine shows.
        for (float heading : {0.0f, 0.7f, 2.5f, 4.0f}) {
            Vehicle& v = MakeVehicle(kTankType, 100.0f, -200.0f, heading);
            MakePlayer(v);
            Frame(v);
            // Heights rise a * 8 per 250 eastward and b * 8 per 250 southward.
            const double gx = plane.a * 8.0 / 250.0, gz = -plane.b * 8.0 / 250.0;
            const double length = std::sqrt(gx * gx + 1.0 + gz * gz);
            // For the plane (3, 0) the slope is 24 / 250 = 0.096 eastward, which gives the normal
            // (-0.0956, 0.9954, 0).
            const double n[3] = {-gx / length, 1.0 / length, -gz / length};
            SCOPED_TRACE(testing::Message() << int(plane.a) << "," << int(plane.b) << " heading " << heading);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(v.orientation.m[4 + i], n[i], 1e-6);
            // Row 2 lies in the plane through the heading and the normal.
            const double h[3] = {std::sin(heading), 0.0, std::cos(heading)};
            // Heading cross normal is perpendicular to the plane that holds both, so row 2 lies in
            // that plane exactly when its product with this vector is zero.
            const double cross[3] = {h[1] * n[2] - h[2] * n[1], h[2] * n[0] - h[0] * n[2], h[0] * n[1] - h[1] * n[0]};
            const double along = v.orientation.m[8] * cross[0] + v.orientation.m[9] * cross[1] +
                                 v.orientation.m[10] * cross[2];
            EXPECT_NEAR(along, 0.0, 1e-6);
            // The product above is also zero for an axis pointing the opposite way; this rules
            // that out.
            EXPECT_GT(v.orientation.m[8] * h[0] + v.orientation.m[10] * h[2], 0.0);
            EXPECT_NEAR(v.orientation.m[8] * n[0] + v.orientation.m[9] * n[1] + v.orientation.m[10] * n[2], 0.0, 1e-6);
        }
    }
}

TEST_F(VehicleUpdate, AnAircraftStaysLevelAndBanks) {
    UsePlane(4, 3);
    Physics(kAirStrikeVehicleType).Vehiculo = VehicleClassAircraft;
    InstallTank(kAirStrikeVehicleType);
    // 1200 gives 0.2, a ratio of 1 to 6000. At that ratio 9000 would give 1.5, so the third value
    // shows the limit of 0.6, and the next one the same limit on the other side.
    struct Case {
        float turn, bank;
    } cases[] = {{1200.0f, 0.2f}, {9000.0f, 0.6f}, {-9000.0f, -0.6f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        // Built directly because MakeVehicle takes no height. vehicles_ still owns it.
        Vehicle& v = vehicles_.emplace_back(std::make_unique<Vehicle>(kAirStrikeVehicleType, 0, 0.0f, 3000.0f, 0.0f, 0.3f))
                         .operator*();
        MakePlayer(v);
        v.aircraftTurn = c.turn;
        Frame(v);
        // The tilted ground below has no say: the height is kept and the up axis stays vertical.
        EXPECT_EQ(v.y, 3000.0f);
        EXPECT_NEAR(v.orientation.m[5], 1.0f, 1e-6f);
        const int32_t base = GetVehicleType(kAirStrikeVehicleType).nodes.base;
        // Starts from the model's rest matrix, not from the instance's current one. The bank is
        // set afresh from rest and does not add up.
        Matrix4 expected = v.detailedModel->model->nodes[base]->local_matrix;
        RotateMatrixZ(expected, c.bank);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(v.detailedModel->nodes[base]->local_matrix.m[k], expected.m[k], 1e-6f);
        const int32_t lowBase = TheVehicleCatalogue.lowDetailNodes[kAirStrikeVehicleType].base;
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(v.lowDetailModel->nodes[lowBase]->local_matrix.m[k], expected.m[k], 1e-6f);
    }
}

TEST_F(VehicleUpdate, PauseRunsOnlyTheEngineSound) {
    UseFlatTerrain(10);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.forward = v.right = 1;
    // Get everything moving first, so that the values compared below would change if the pause let
    // any step through.
    Frames(v, 5);
    TheMissionState.paused = 1;
    v.engineRestartDelay = 0.5f;
    const float x = v.x, z = v.z, heading = v.heading, speed = v.speed, turn = v.turnValue;
    const float leftOffset = v.leftTrackOffsets[0];
    // Update alone: the controllers run outside it and would change the turn and speed themselves.
    for (int i = 0; i < 5; ++i) v.Update();
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.heading, heading);
    EXPECT_EQ(v.speed, speed);
    EXPECT_EQ(v.turnValue, turn);
    EXPECT_EQ(v.leftTrackOffsets[0], leftOffset);
    // The engine's timers run: the restart delay falls; standing, the idle
    // time grows.
    EXPECT_TRUE(Near(v.engineRestartDelay, 0.4f, 1e-5));
    // A second vehicle is needed because the first has speed and does not count as idle. Five
    // updates of 0.02 seconds make 0.1.
    Vehicle& standing = MakeVehicle(kTankType, 500.0f, 0.0f);
    for (int i = 0; i < 5; ++i) standing.Update();
    EXPECT_TRUE(Near(standing.engineIdleTime, 0.1f, 1e-5));
    EXPECT_EQ(standing.x, 500.0f);
}

TEST_F(VehicleUpdate, AWreckStandsStill) {
    UseFlatTerrain(10);
    Vehicle& v = MakeVehicle();
    Vehicle& player = MakeVehicle(kTankType, 1000.0f, 0.0f);
    // The player is another vehicle, so the wreck is one whose commands the AI would otherwise
    // replace.
    MakePlayer(player);
    v.state = kVehicleWreckState;
    v.speed = 0.4f;
    v.turnValue = 0.3f;
    v.forward = 1;
    const float offset = v.rightTrackOffsets[0];
    EXPECT_EQ(v.Update(), 0);
    // The update itself clears the speed left over from before, so a vehicle destroyed while
    // moving stops at once.
    EXPECT_EQ(v.speed, 0.0f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.forward, 1);  // the AI's commands were not cleared
    EXPECT_EQ(v.drivePower, 0.0f);
    EXPECT_EQ(v.rightTrackOffsets[0], offset);
}

TEST_F(VehicleUpdate, TheMapBorderHoldsAGroundVehicleButNotAnAircraft) {
    UseFlatTerrain(10);
    float minX, minZ, maxX, maxZ;
    // The limits come from the terrain itself, so the test holds for its size; ground vehicles
    // stop 350 inside them.
    TerrainCutBounds(terrain_, &minX, &minZ, &maxX, &maxZ);
    Vehicle& v = MakeVehicle(kTankType, 0.0f, 0.0f, 1.5707964f);
    MakePlayer(v);
    v.forward = 1;
    for (int i = 0; i < 2000; ++i) {
        Frame(v);
        // Checked in each frame, so a single step across the limit that is corrected later would
        // also be caught.
        ASSERT_GE(v.x, minX + 350.0f) << i;
    }
    // Exact, because the position is set to the limit and not merely stopped somewhere before it.
    EXPECT_EQ(v.x, minX + 350.0f);
    Physics(kAirStrikeVehicleType).Vehiculo = VehicleClassAircraft;
    InstallTank(kAirStrikeVehicleType);
    Vehicle& plane = vehicles_.emplace_back(std::make_unique<Vehicle>(kAirStrikeVehicleType, 0, 0.0f, 2000.0f,
                                                                      0.0f, 1.5707964f))
                         .operator*();
    plane.speed = 1.0f;
    // With friction and drag at zero the speed of 1 is kept: 20 units a frame, about 4000 west
    // over the 200 frames, past the edge.
    plane.frictionForce = plane.dragCoefficient = 0.0f;
    for (int i = 0; i < 200; ++i) plane.Update();
    EXPECT_LT(plane.x, minX);
}

// The track values and what they drive, one frame each.
TEST_F(VehicleUpdate, TrackValues) {
    struct Case {
        const char* name;
        int32_t vehicleClass;
        float speed, turn;
        int8_t align;
        float right, left;
        uint8_t rightMoving, leftMoving;
    } cases[] = {
        {"standing, turning", VehicleClassTracked, 0.0f, 0.5f, 0, 1.0f, -1.0f, 0, 0},
        {"standing, aligning", VehicleClassTracked, 0.0f, 0.5f, -1, -1.4f, 1.4f, 0, 0},
        {"moving, turning right", VehicleClassTracked, 0.5f, 0.4f, 0, -6.0f, -10.0f, 0, 1},
        {"moving, turning left", VehicleClassTracked, 0.5f, -0.4f, 0, -10.0f, -6.0f, 1, 0},
        {"backing, turning right", VehicleClassTracked, -0.5f, 0.4f, 0, 10.0f, 6.0f, 1, 0},
        {"slow", VehicleClassTracked, 0.2f, 0.0f, 0, -4.0f, -4.0f, 0, 0},
        {"wheeled, standing", VehicleClassWheeled, 0.0f, 0.3f, 0, 0.0f, 0.0f, 0, 0},
    };
    // Standing, the tracks run against each other at twice the turn value. Moving, each runs at
    // -20 times the speed, and one side is reduced by the turn: 0.5 gives -10, and -10 * (1 - 0.4)
    // = -6. In reverse the reduced side changes over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics().Vehiculo = c.vehicleClass;
        Vehicle& v = MakeVehicle();
        v.speed = c.speed;
        v.turnValue = c.turn;
        v.alignToTurret = c.align;
        float right = 0.0f, left = 0.0f;
        v.ComputeTrackValues(right, left);
        EXPECT_TRUE(Near(right, c.right, 1e-6));
        EXPECT_TRUE(Near(left, c.left, 1e-6));
        EXPECT_EQ(v.rightTrackMoving, c.rightMoving);
        EXPECT_EQ(v.leftTrackMoving, c.leftMoving);
        // Takes both values by reference and limits them to 3.5 either way, so -10 comes back as
        // -3.5. The unlimited values have to be checked before this call.
        v.AnimateWheelsAndTracks(right, left);
        EXPECT_TRUE(Near(right, std::fmax(-3.5f, std::fmin(3.5f, c.right)), 1e-6));
        EXPECT_TRUE(Near(left, std::fmax(-3.5f, std::fmin(3.5f, c.left)), 1e-6));
    }
}

TEST_F(VehicleUpdate, TrackOffsetsScrollByMaterial) {
    Vehicle& v = MakeVehicle();
    ASSERT_EQ(v.leftTrackOffsets.size(), 3u);
    // Standing with this turn value the tracks run at 1 and -1, so the offsets below show the
    // scroll factors directly: -0.05 for the first two materials and 0.1 for the third.
    v.turnValue = 0.5f;
    for (int frame = 1; frame <= 3; ++frame) {
        float right, left;
        v.ComputeTrackValues(right, left);
        v.AnimateWheelsAndTracks(right, left);
        EXPECT_TRUE(Near(v.rightTrackOffsets[0], -0.05f * frame, 1e-5));
        EXPECT_TRUE(Near(v.rightTrackOffsets[1], -0.05f * frame, 1e-5));
        EXPECT_TRUE(Near(v.rightTrackOffsets[2], 0.1f * frame, 1e-5));
        EXPECT_TRUE(Near(v.leftTrackOffsets[0], 0.05f * frame, 1e-5));
        EXPECT_TRUE(Near(v.leftTrackOffsets[2], -0.1f * frame, 1e-5));
    }
    // Offsets stay in [-1, 1], also from far outside.
    v.rightTrackOffsets[2] = 1e7f;
    // 3 * 0.1 moves it from 0.95 to 1.25, beyond 1, so one is taken off and 0.25 remains.
    v.leftTrackOffsets[2] = 0.95f;
    float right = 3.0f, left = 3.0f;
    v.AnimateWheelsAndTracks(right, left);
    for (float offset : v.rightTrackOffsets) EXPECT_LE(std::fabs(offset), 1.0f);
    EXPECT_TRUE(Near(v.leftTrackOffsets[2], 0.95f + 0.3f - 1.0f, 1e-5));
}

TEST_F(VehicleUpdate, WheeledFrontWheelsSteerAndSpin) {
    Physics().Vehiculo = VehicleClassWheeled;
    Vehicle& v = MakeVehicle();
    const VehicleNodeBinding& nodes = GetVehicleType(kTankType).nodes;
    const VehicleNodeBinding& low = TheVehicleCatalogue.lowDetailNodes[kTankType];
    ASSERT_GE(nodes.frontLeftWheel, 0);
    ASSERT_GE(nodes.steeringWheel, 0);
    ASSERT_TRUE(Near(nodes.leftWheels.spinFactors[0], 1.0 / motion_fixtures::kWheelRadius, 1e-6));
    // Fast enough that a wheel would turn by more than the limit of 0.314, a tenth of a half turn,
    // in one frame. The spin runs backwards from 0 and is kept within a full turn, hence 5.969.
    v.speed = 0.5f;
    v.turnValue = 0.3f;
    float right, left;
    v.ComputeTrackValues(right, left);
    v.AnimateWheelsAndTracks(right, left);
    // The spin step is clamped.
    EXPECT_TRUE(Near(v.frontWheelSpin, 6.2831855f - 0.31415927f, 1e-6));
    const std::pair<ModelInstance*, const VehicleNodeBinding*> instances[2] = {{v.detailedModel, &nodes},
                                                                               {v.lowDetailModel, &low}};
    for (const auto& [instance, binding] : instances) {
        for (int32_t wheel : {binding->frontLeftWheel, binding->frontRightWheel}) {
            // Steering first, then spin: the two rotations do not commute, and the exact
            // comparison holds only if the update applies them in the same order to the rest
            // matrix.
            Matrix4 expected = instance->model->nodes[wheel]->local_matrix;
            RotateMatrixY(expected, 0.3f);
            RotateMatrixX(expected, v.frontWheelSpin);
            for (int k = 0; k < 16; ++k) EXPECT_EQ(instance->nodes[wheel]->local_matrix.m[k], expected.m[k]) << k;
        }
    }
    Matrix4 wheel = v.detailedModel->model->nodes[nodes.steeringWheel]->local_matrix;
    // The steering wheel turns eight times as far as the road wheels: 0.3 * 8 = 2.4.
    RotateMatrixY(wheel, 2.4f);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(v.detailedModel->nodes[nodes.steeringWheel]->local_matrix.m[k], wheel.m[k], 1e-6f);
    // Only the detailed model has its steering wheel turned.
    const int32_t lowSteering = low.steeringWheel;
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(v.lowDetailModel->nodes[lowSteering]->local_matrix.m[k],
                  v.lowDetailModel->model->nodes[lowSteering]->local_matrix.m[k]);
    }
    // The rear wheels turn by their own clamped step, frame after frame.
    const int32_t rear = nodes.leftWheels.nodes[1];
    Matrix4 expected = v.detailedModel->model->nodes[rear]->local_matrix;
    RotateMatrixX(expected, -0.31415927f);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(v.detailedModel->nodes[rear]->local_matrix.m[k], expected.m[k], 1e-6f);
}

TEST_F(VehicleUpdate, GroundKindsFromTheTypeImage) {
    // 128 by 256 cells of 250 make a map 32000 wide and 64000 long, centred on the origin.
    ASSERT_TRUE(terrain_fixtures::BuildFromLevels(terrain_, terrain_fixtures::Flat(129, 257, 10), 129, 257,
                                                  terrain_fixtures::Descriptor(250, 8, 8, 16)));
    BattleTerrain = &terrain_;
    // North z is kept in the minimum slot, as the terrain stores it.
    ASSERT_EQ(terrain_.bounds[0], -16000.0f);
    ASSERT_EQ(terrain_.bounds[2], 32000.0f);
    ASSERT_EQ(terrain_.bounds[5], -32000.0f);
    image_writers::Bytes values(645 * 1285);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>((i * 7 + i / 645) % 7);
    const image_writers::Bytes gif = image_writers::WriteGif(image_writers::GreyPicture(645, 1285, values));
    const std::string path = WriteScratchFile("tipos.gif", std::string(gif.begin(), gif.end()));
    std::unique_ptr<Image> image(Image::FromFile(path.c_str()));
    ASSERT_TRUE(image && image->GetPixels());
    EXPECT_EQ(GroundKindAt(0.0f, 0.0f), 0) << "no image";
    // A borrowed pointer to the local image; it has to be cleared before the image is destroyed at
    // the end of the test.
    TheNavGrid.typeImage = image.get();
    // Five image pixels to a cell, so a pixel covers 50 units.
    TheNavGrid.cellSize = 250;
    // Column (0 + 16000) / 50 + 4 = 324 and row 1285 - 640 + 2 = 647, so the index is 647 * 645 +
    // 324 = 417639.
    EXPECT_EQ(GroundKindAt(0.0f, 0.0f), values[417639]);
    // 49 units are still within the same pixel, and 50 begin the next one.
    EXPECT_EQ(GroundKindAt(49.0f, 0.0f), values[417639]);
    EXPECT_EQ(GroundKindAt(50.0f, 0.0f), values[417640]);
    // A row further south (smaller z) reads one row later in the image.
    EXPECT_EQ(GroundKindAt(0.0f, -50.0f), values[417639 + 645]);
    // Points whose index falls outside the image read 0.
    EXPECT_EQ(GroundKindAt(-16000.0f, 32000.0f), 0);
    EXPECT_EQ(GroundKindAt(-16000.0f, -32000.0f), values[(1285 - 1280 + 2) * 645 + 4]);
    EXPECT_EQ(GroundKindAt(1e9f, 1e9f), 0);
    // An x that is not a number counts as offset 0, which leaves column 4. The row still comes
    // from z.
    EXPECT_EQ(GroundKindAt(std::nanf(""), 0.0f), values[(1285 - 640 + 2) * 645 + 0 + 4]);
    TheNavGrid.typeImage = nullptr;
}

TEST_F(VehicleUpdate, AnAircraftFarFromThePlayerLeaves) {
    Physics(kAirStrikeVehicleType).Vehiculo = VehicleClassAircraft;
    InstallTank(kAirStrikeVehicleType);
    Vehicle& player = MakeVehicle();
    // The height of 2000 does not count towards the distance: with it, x = 19999 would already be
    // about 20099 away, yet the aircraft stays.
    auto& plane = *vehicles_.emplace_back(std::make_unique<Vehicle>(kAirStrikeVehicleType, 0, 20001.0f, 2000.0f, 0.0f, 0.0f));
    EXPECT_EQ(plane.Update(), 0) << "no player's vehicle";
    MakePlayer(player);
    // The return value 1 reports that the vehicle leaves. Just inside 20000 it is 0 again, so
    // nothing is remembered from the earlier call.
    EXPECT_EQ(plane.Update(), 1);
    plane.x = 19999.0f;
    EXPECT_EQ(plane.Update(), 0);
    // A ground vehicle never leaves.
    Vehicle& tank = MakeVehicle(kTankType, 30000.0f, 0.0f);
    EXPECT_EQ(tank.Update(), 0);
}

// An objective of each hook, on zones around the vehicles: each vehicle
// reaches only the hook of its side, and the aircraft neither.
TEST_F(VehicleUpdate, AlliedAndGermanVehiclesCallTheirObjectiveHooks) {
    UseFlatTerrain(10);
    const uint32_t german = 2;  // "panzerVpanther"
    ASSERT_EQ(GetVehicleType(kTankType).side, 0);
    ASSERT_EQ(GetVehicleType(german).side, 1);
    InstallTank(german);
    Physics(kAirStrikeVehicleType).Vehiculo = VehicleClassAircraft;
    InstallTank(kAirStrikeVehicleType);
    Vehicle& allied = MakeVehicle();
    Vehicle& enemy = MakeVehicle(german, 1000.0f, 0.0f);
    auto& plane = *vehicles_.emplace_back(std::make_unique<Vehicle>(kAirStrikeVehicleType, 0, 0.0f, 3000.0f, 0.0f, 0.0f));
    // Adds an objective of the given kind on a zone and returns it, so that its done flag can be
    // read after each update.
    const auto aimed = [](int32_t kind, TriggerZone* zone) {
        Objective* o = TheObjectives.Append(new Objective{});
        o->kind = kind;
        o->targetZone = zone;
        return o;
    };
    TriggerZone* home = TheTriggerZones.AddZone(0.0f, 0.0f, 300.0f, 300.0f);
    home->kind = TriggerAllied;
    Objective* reach = aimed(ObjectiveGoTo, home);
    Objective* holdHome = aimed(ObjectiveDefend, home);
    // Lies around the German vehicle. The two zones are 1000 apart and 300 in size, so neither
    // vehicle stands in both.
    Objective* holdFar = aimed(ObjectiveDefend, TheTriggerZones.AddZone(1000.0f, 0.0f, 300.0f, 300.0f));
    EXPECT_EQ(GetVehicleType(kAirStrikeVehicleType).side, 2);
    // The aircraft is over the home zone, so only its side, 2, keeps it from setting anything off.
    plane.Update();
    EXPECT_EQ(reach->done + holdHome->done + holdFar->done, 0u);
    allied.Update();
    EXPECT_EQ(reach->done, 1u);
    // The allied vehicle stands in this zone too, but a defended zone reacts only to the enemy.
    EXPECT_EQ(holdHome->done, 0u);
    EXPECT_EQ(TheMissionState.score, 1000u);
    enemy.Update();
    // For a defended zone, done means that the enemy has reached it, which is why the check at the
    // end finds a failure.
    EXPECT_EQ(holdFar->done, 1u);
    EXPECT_EQ(holdHome->done, 0u);
    EXPECT_EQ(TheObjectives.IsFailed(0), 1u);
}

TEST_F(VehicleUpdate, OnlyOtherVehiclesRunTheirControllersAndOnlyWithAPlayer) {
    UseFlatTerrain(10);
    Vehicle& player = MakeVehicle();
    Vehicle& other = MakeVehicle(kTankType, 1000.0f, 0.0f);
    other.forward = 1;
    // A value that no command produced, so both outcomes show: left alone without a player,
    // reduced by 0.1 once the controllers run.
    other.drivePower = 5.0f;
    // Without a player's entry the commands stand and no controller runs.
    other.Update();
    EXPECT_EQ(other.forward, 1);
    EXPECT_EQ(other.drivePower, 5.0f);
    MakePlayer(player);
    other.Update();
    // The AI (which sets nothing yet) replaces the commands, and the
    // controllers brake the engine.
    EXPECT_EQ(other.forward, 0);
    EXPECT_TRUE(Near(other.drivePower, 5.0f - 0.1f, 1e-6));
    player.forward = 1;
    player.Update();
    // The player's own update leaves the commands and the power alone. Its controllers are run by
    // the frame loop before Update, so running them here as well would apply them twice.
    EXPECT_EQ(player.forward, 1);
    EXPECT_EQ(player.drivePower, 0.0f);
}

TEST_F(VehicleUpdate, TheTurretIsPosedEveryFrame) {
    Vehicle& v = MakeVehicle();
    // No player is set, so no controller can change these two angles before the nodes are posed.
    v.turretAngle = 0.4f;
    v.gunElevation = 0.1f;
    v.Update();
    const VehicleNodeBinding& nodes = GetVehicleType(kTankType).nodes;
    Matrix4 turret = v.detailedModel->model->nodes[nodes.turret]->local_matrix;
    // The node turns against the sign of turretAngle, while the gun below takes its elevation
    // unchanged.
    RotateMatrixY(turret, -0.4f);
    Matrix4 gun = v.detailedModel->model->nodes[nodes.gunBase]->local_matrix;
    RotateMatrixX(gun, 0.1f);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(v.detailedModel->nodes[nodes.turret]->local_matrix.m[k], turret.m[k]);
        EXPECT_EQ(v.detailedModel->nodes[nodes.gunBase]->local_matrix.m[k], gun.m[k]);
    }
}

TEST_F(VehicleUpdate, TheMatrixStackIsBalanced) {
    UseFlatTerrain(10);
    Matrix4 marker;
    SetIdentityMatrix(marker);
    // A translation that the vehicle would not have by itself. If an update left its own matrix on
    // the stack, this number would be gone afterwards.
    marker.m[12] = 123.0f;
    SetWorldMatrix(marker);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.forward = v.right = 1;
    Frames(v, 10);
    Matrix4 world;
    GetWorldMatrix(world);
    EXPECT_EQ(world.m[12], 123.0f);
}

TEST_F(VehicleUpdate, HostileSetsAndInputsStayFinite) {
    // Every key zero, every class, every command, with and without terrain.
    std::memset(&Physics(), 0, sizeof(PhysicsSet));
    for (int32_t vehicleClass = -1; vehicleClass <= 5; ++vehicleClass) {
        for (bool terrain : {false, true}) {
            SCOPED_TRACE(testing::Message() << "class " << vehicleClass << (terrain ? " on terrain" : ""));
            // Cleared on each pass, or the ramp from the previous one would still be there in the
            // case without terrain.
            BattleTerrain = nullptr;
            if (terrain) UseRamp(5);
            Physics().Vehiculo = vehicleClass;
            Vehicle& v = MakeVehicle(kTankType, 100.0f, 100.0f, 0.3f);
            MakePlayer(v);
            // Without a push the sideways motion would stay at zero and its code would not be
            // tried with these values.
            v.lateralSpeed = 0.01f;
            for (int i = 0; i < 100; ++i) {
                // The low four bits of i are the four commands, so 16 frames go through all
                // combinations, contradictory ones included; frame 5 sets the first and the third.
                Commands(v, i & 1, (i >> 1) & 1, (i >> 2) & 1, (i >> 3) & 1);
                Frame(v);
            }
            const float values[] = {v.x, v.y, v.z, v.heading, v.speed, v.turnValue, v.pitch, v.roll,
                                    v.lateralSpeed, v.drivePower, v.frontWheelSpin};
            for (float value : values) ASSERT_TRUE(std::isfinite(value));
            for (int k = 0; k < 16; ++k) ASSERT_TRUE(std::isfinite(v.orientation.m[k]));
            // The posed nodes are checked too, since a bad angle can reach a matrix even when the
            // vehicle's own fields look fine.
            for (ModelNode* node : v.detailedModel->nodes)
                for (int k = 0; k < 16; ++k) ASSERT_TRUE(std::isfinite(node->local_matrix.m[k]));
        }
    }
}

TEST_F(VehicleUpdate, NoTerrainIsFlatAtZeroAndNoFrameTimeMovesNothing) {
    Vehicle& v = MakeVehicle(kTankType, 500.0f, 500.0f);
    MakePlayer(v);
    EXPECT_EQ(v.y, 0.0f);
    v.forward = 1;
    Frames(v, 5);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_TRUE(RowsAreIdentity(v.orientation));
    EXPECT_LT(v.z, 500.0f);
    // From here each step covers no time. The forward command is still set and the controllers
    // still run, yet neither the power nor the speed may grow.
    TheDisplay.frame_time = 0;
    const float z = v.z, speed = v.speed, power = v.drivePower;
    Frames(v, 5);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.speed, speed);
    EXPECT_EQ(v.drivePower, power);
}

TEST_F(VehicleUpdate, AVehicleWithoutModelsDrives) {
    ResetTypeModels();
    // SetUp has already installed a tank. The reset removes its node bindings along with the
    // physics, so the physics set has to be loaded again.
    ResetVehicleCatalogue();
    LoadPhysics(motion_fixtures::kTestSet, "");
    UseFlatTerrain(10);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.forward = 1;
    Frames(v, 5);
    // The same distance as the tank with models covers on flat ground, so the motion does not
    // depend on the models.
    EXPECT_TRUE(Near(v.z, -5.2782607, 1e-5));
    EXPECT_TRUE(RowsAreIdentity(v.orientation));
}

}  // namespace
