// The drive model's operations called directly, on the test set: drive power,
// speed and the move of a frame, the turn value and its limits, the
// suspension's springs, the hull's alignment to the turret, the guards of a
// set without mass or turn rate, and the rocking of a slipping vehicle.
#include <gtest/gtest.h>

#include <cmath>

#include "motion_fixtures.h"

namespace {

using motion_fixtures::kTankType;
using motion_fixtures::MotionTest;
using motion_fixtures::Near;

class DriveModel : public MotionTest {
protected:
    // The base set-up runs first and the tank is installed on top of it; a test that needs another
    // model calls InstallTank again, as the one for a model without "base" does.
    void SetUp() override {
        MotionTest::SetUp();
        InstallTank();
    }
};

TEST_F(DriveModel, ForwardFromRestFollowsTheForceModel) {
    Vehicle& v = MakeVehicle();
    v.forward = 1;
    struct Row {
        float drivePower, speed, d;
    };
    // The power starts at the friction of 2 and gains 0.1 a frame. From rest the whole force
    // counts: 2.1 x 20 ms / 1000 of mass = 0.042, and 0.042 x 20 = 0.84 of movement. Once moving,
    // friction and drag come off: 2.2 - 2 - 13.93 x 0.042^2 = 0.1754, which adds 0.0035 and gives
    // 0.0455.
    const Row rows[] = {{2.0999999f, 0.042f, 0.84f},
                        {2.1999998f, 0.045508482f, 0.9101696f},
                        {2.2999997f, 0.050931416f, 1.0186284f},
                        {2.3999996f, 0.058208622f, 1.1641724f},
                        {2.4999995f, 0.067264527f, 1.3452905f}};
    for (const Row& row : rows) {
        const float z = v.z;
        v.UpdateDrivePower();
        v.Drive();
        EXPECT_TRUE(Near(v.drivePower, row.drivePower, 1e-6));
        EXPECT_TRUE(Near(v.speed, row.speed, 1e-6));
        // At heading 0 forward is towards minus z, so the move is the old z less the new one.
        EXPECT_TRUE(Near(z - v.z, row.d, 1e-6));
        EXPECT_EQ(v.x, 0.0f);
    }
}

TEST_F(DriveModel, TopSpeedIsWhereTheForcesCancel) {
    Vehicle& v = MakeVehicle();
    // The root of (power - friction) / drag, with drag growing by the square of the speed: sqrt(8
    // / 13.93) = 0.758.
    EXPECT_TRUE(Near(v.topSpeed, 0.75777775, 1e-6));
    // At full power and top speed the net force is zero.
    v.drivePower = Physics().Potencia;
    v.speed = v.topSpeed;
    EXPECT_NEAR(v.drivePower - v.frictionForce - v.topSpeed * v.topSpeed * v.dragCoefficient, 0.0f, 1e-6f);
    v.speed = 0.0f;
    v.drivePower = 0.0f;
    v.forward = 1;
    // 60 seconds of 20 ms frames. The power is full after about 80 of them; the rest let the speed
    // creep up to its limit from below, which the next check holds it to.
    for (int i = 0; i < 3000; ++i) {
        v.UpdateDrivePower();
        v.Drive();
    }
    EXPECT_LE(v.speed, v.topSpeed);
    EXPECT_NEAR(v.speed, v.topSpeed, 1e-6f);
}

TEST_F(DriveModel, ReverseForceStopsTheVehicleBeforeItBacks) {
    Vehicle& v = MakeVehicle();
    v.speed = 0.05f;
    v.back = 1;
    bool stopped = false;
    for (int frame = 0; frame < 50; ++frame) {
        // The speed before the step decides which rule applies. A frame that begins at exactly 0
        // falls in the else branch, so the stop must have been recorded by an earlier frame before
        // any backward speed is allowed.
        const float before = v.speed;
        v.UpdateDrivePower();
        v.Drive();
        if (before > 0.0f) {
            // Never through zero in one frame.
            EXPECT_GE(v.speed, 0.0f) << frame;
            if (v.speed == 0.0f) stopped = true;
        } else {
            EXPECT_TRUE(stopped);
            EXPECT_LE(v.speed, 0.0f) << frame;
        }
    }
    EXPECT_TRUE(stopped);
    EXPECT_LT(v.speed, 0.0f);
}

TEST_F(DriveModel, BothPedalsCoastToZero) {
    Vehicle& v = MakeVehicle();
    v.drivePower = 10.0f;
    v.forward = v.back = 1;
    // Both commands together count as a released throttle: the power falls by the brake rate, 5 a
    // second x 0.02 = 0.1 a frame.
    const float expected[] = {9.8999996f, 9.7999992f, 9.6999989f};
    for (float e : expected) {
        v.UpdateDrivePower();
        EXPECT_TRUE(Near(v.drivePower, e, 1e-6));
    }
    float last = v.drivePower;
    // From 9.7 at 0.1 a frame zero is reached after about 97 calls. The remaining calls check that
    // the last step is cut off at zero and that the power stays there instead of swinging to the
    // other sign.
    for (int i = 0; i < 200; ++i) {
        v.UpdateDrivePower();
        EXPECT_LE(v.drivePower, last);
        EXPECT_GE(v.drivePower, 0.0f);
        last = v.drivePower;
    }
    EXPECT_EQ(v.drivePower, 0.0f);
}

TEST_F(DriveModel, ATrackedVehicleStartingWhileTurningKeepsASixth) {
    Vehicle& v = MakeVehicle();
    v.turnValue = 0.6f;
    v.drivePower = 2.1f;
    v.Drive();
    EXPECT_GT(v.speed, 0.0f);
    // The step that takes the vehicle from rest into motion cuts the turn value to 0.6 / 6 = 0.1.
    // The second Drive starts with a speed above zero, so the cut must not be repeated.
    EXPECT_TRUE(Near(v.turnValue, 0.10000000149, 1e-6));
    // Once moving it keeps the rest.
    const float turn = v.turnValue;
    v.Drive();
    EXPECT_EQ(v.turnValue, turn);
}

TEST_F(DriveModel, AWheeledTurnLimitShrinksWithSpeedToItsFloor) {
    PhysicsSet& p = Physics();
    p.Vehiculo = VehicleClassWheeled;
    p.MaxPorcentajeRotacion = 30.0f;
    p.PerdidaPorcentajeRotacion = ConvertPhysicsValue(PhysicsUnit::TurnLoss, 0.2f);
    // Despite its name this value acts as the lowest limit, in degrees, and not as the largest
    // loss: a loss capped at 10 would leave 30 - 10 = 20 degrees, 0.349 radians, while the cases
    // below expect 10 degrees, 0.1745.
    p.MaximaPerdidaPorcentajeRotacion = 10.0f;
    EXPECT_TRUE(Near(p.PerdidaPorcentajeRotacion, 10.557185, 1e-6));
    Vehicle& v = MakeVehicle();
    v.right = 1;
    struct Case {
        float speed, limit;
    } cases[] = {{0.5f, 0.43146995f}, {5.0f, 0.17453292f}, {-5.0f, 0.17453292f}};
    for (const Case& c : cases) {
        v.speed = c.speed;
        v.turnValue = 0.0f;
        for (int i = 0; i < 100; ++i) v.UpdateHullTurn();
        EXPECT_TRUE(Near(v.turnValue, c.limit, 1e-6)) << c.speed;
        v.right = 0;
        v.left = 1;
        // Twice the frames of the first loop, as the turn value now has to cross from one limit to
        // the other.
        for (int i = 0; i < 200; ++i) v.UpdateHullTurn();
        EXPECT_TRUE(Near(v.turnValue, -c.limit, 1e-6)) << c.speed;
        v.left = 0;
        v.right = 1;
    }
}

TEST_F(DriveModel, TurnLimitsByClassWhileStanding) {
    struct Case {
        int32_t vehicleClass;
        float after100Frames;
    } cases[] = {{VehicleClassTracked, 1.0f}, {VehicleClassFixed, 100 * 0.031415928f}};
    for (const Case& c : cases) {
        Physics().Vehiculo = c.vehicleClass;
        Vehicle& v = MakeVehicle();
        v.right = 1;
        for (int i = 0; i < 100; ++i) v.UpdateHullTurn();
        EXPECT_TRUE(Near(v.turnValue, c.after100Frames, 1e-5)) << c.vehicleClass;
    }
}

TEST_F(DriveModel, TrackedTurningTheOtherWayOnTheMoveStartsAfresh) {
    Vehicle& v = MakeVehicle();
    v.speed = 0.3f;
    v.turnValue = 0.5f;
    v.left = 1;
    v.UpdateHullTurn();
    // The old 0.5 is dropped and the new side starts from 0, giving -0.0157; simply subtracting
    // the step would leave 0.484.
    EXPECT_TRUE(Near(v.turnValue, -0.02f * 0.7853982f, 1e-6));
    // The body leans by the change of the turn value, including the dropped 0.5, times frame time,
    // speed and 10: -0.5157 x 0.02 x 0.3 x 10 = -0.031.
    EXPECT_TRUE(Near(v.rollTarget, (v.turnValue - 0.5f) * 0.02f * 0.3f * 10.0f, 1e-6));
    // Released on the move, it returns by the brake rate.
    v.left = 0;
    v.turnValue = 0.2f;
    v.UpdateHullTurn();
    EXPECT_TRUE(Near(v.turnValue, 0.2f - 0.02f * 3.1415927f, 1e-5));
    // The brake takes 0.0628 a frame: 0.137, 0.074, 0.012, and then less than a step is left, so
    // the value must land on exactly 0 and not pass it.
    for (int i = 0; i < 3; ++i) v.UpdateHullTurn();
    EXPECT_EQ(v.turnValue, 0.0f);
}

TEST_F(DriveModel, InstantTurnFollowsTheCommandsAndFades) {
    PhysicsSet& p = Physics();
    p.VelRotInstantanea = 2.0f;
    p.AccRotacionInstantanea = 5.0f;
    Vehicle& v = MakeVehicle();
    v.speed = 0.4f;
    v.turnValue = 0.2f;
    v.right = 1;
    v.UpdateInstantTurn();
    // 2 x (0.7 - 0.2) x 0.4 = 0.4, of which 0.8 is taken: 0.32. The turn value of 0.2 already held
    // lessens the instant turn.
    EXPECT_TRUE(Near(v.instantTurn, 0.8f * (2.0f * (0.7f - 0.2f) * 0.4f), 1e-6));
    v.right = 0;
    v.left = 1;
    v.UpdateInstantTurn();
    // The command sets the value outright: changing sides goes from 0.32 to -0.32 in one call,
    // without fading through zero.
    EXPECT_TRUE(Near(v.instantTurn, -0.8f * (2.0f * (0.7f - 0.2f) * 0.4f), 1e-6));
    v.left = 0;
    v.UpdateInstantTurn();
    // With no command it fades towards zero by 5 x 0.02 = 0.1 a frame.
    EXPECT_TRUE(Near(v.instantTurn, -0.32f + 0.1f, 1e-5));
    v.speed = 0.0f;
    v.UpdateInstantTurn();
    // Standing still clears it at once; one more fading step would have left -0.12.
    EXPECT_EQ(v.instantTurn, 0.0f);
}

TEST_F(DriveModel, FixedAndBargeClassesNeverMove) {
    for (int32_t vehicleClass : {VehicleClassFixed, VehicleClassBarge}) {
        Physics().Vehiculo = vehicleClass;
        Vehicle& v = MakeVehicle();
        // The same vehicle runs through all these sets, so any drift adds up until the checks at
        // the end. A fixed vehicle still gathers a turn value under a turn command, but its
        // heading must not follow.
        const uint8_t commands[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}};
        for (const auto& c : commands) {
            Commands(v, c[0], c[1], c[2], c[3]);
            for (int i = 0; i < 20; ++i) {
                v.UpdateDrivePower();
                v.UpdateInstantTurn();
                v.UpdateHullTurn();
                v.Drive();
            }
        }
        EXPECT_EQ(v.x, 0.0f) << vehicleClass;
        EXPECT_EQ(v.z, 0.0f) << vehicleClass;
        EXPECT_EQ(v.heading, 0.0f) << vehicleClass;
    }
}

TEST_F(DriveModel, AFixedGunOnASteepSideSlopeSlips) {
    Physics().Vehiculo = VehicleClassFixed;
    Vehicle& v = MakeVehicle();
    // Row 0 tilted so that its y term is 0.9.
    const float ry = 0.9f / 1.5707964f;
    BuildMatrixFromAxes(v.orientation, {-ry, std::sqrt(1.0f - ry * ry), 0.0f}, {0, 0, 1}, 9);
    ASSERT_GE(std::fabs(v.orientation.m[1] * 1.5707964f), 0.8f);
    v.Drive();
    EXPECT_NE(v.lateralSpeed, 0.0f);
    EXPECT_NE(v.x, 0.0f);
    // A gentle slope holds it.
    Vehicle& w = MakeVehicle();
    const float gentle = 0.5f / 1.5707964f;
    BuildMatrixFromAxes(w.orientation, {-gentle, std::sqrt(1.0f - gentle * gentle), 0.0f}, {0, 0, 1}, 9);
    w.Drive();
    EXPECT_EQ(w.lateralSpeed, 0.0f);
}

TEST_F(DriveModel, PitchSettlesOnAReachableTarget) {
    Vehicle& v = MakeVehicle();
    // The velocity gains 0.04 a frame and the pitch moves by velocity x 0.02: steps of 0.0008,
    // 0.0016, 0.0024, 0.0032 and 0.004. The target is ten times the argument, -0.0158; the sixth
    // step would pass it, so the pitch snaps to it and the velocity is cleared.
    const float expected[] = {-0.0008f, -0.0024f, -0.0048f, -0.008f, -0.012f};
    for (float e : expected) {
        v.UpdatePitchSuspension(-0.00157952f);
        EXPECT_TRUE(Near(v.pitch, e, 1e-5));
    }
    for (int frame = 6; frame < 12; ++frame) {
        v.UpdatePitchSuspension(-0.00157952f);
        EXPECT_EQ(v.pitch, -0.00157952f * 10.0f) << frame;
        EXPECT_EQ(v.pitchVelocity, 0.0f) << frame;
    }
}

TEST_F(DriveModel, PitchBeyondTheLimitBouncesAndHolds) {
    Vehicle& v = MakeVehicle();
    const float limit = Physics().maxSuspDetras;
    EXPECT_TRUE(Near(limit, 0.04363323, 1e-6));
    // The target of 0.01 x 10 = 0.1 lies beyond the limit. After n frames the pitch is 0.0004 x n
    // x (n + 1): 0.036 at the ninth, and 0.044 at the tenth, which is cut to the limit of 0.0436.
    for (int frame = 1; frame <= 9; ++frame) {
        v.UpdatePitchSuspension(0.01f);
        EXPECT_LT(v.pitch, limit) << frame;
    }
    v.UpdatePitchSuspension(0.01f);
    EXPECT_EQ(v.pitch, limit);
    // The velocity had reached 10 x 0.04 = 0.4; the stop turns it round and halves it.
    EXPECT_TRUE(Near(v.pitchVelocity, -0.2, 1e-5));
    // These frames hold the smaller bounces that follow, so nothing is checked until they have
    // died away.
    for (int frame = 11; frame < 25; ++frame) v.UpdatePitchSuspension(0.01f);
    for (int frame = 25; frame < 40; ++frame) {
        v.UpdatePitchSuspension(0.01f);
        EXPECT_EQ(v.pitch, limit) << frame;
        EXPECT_EQ(v.pitchVelocity, 0.0f) << frame;
    }
}

TEST_F(DriveModel, BothInstancesPoseTheirBaseFromRest) {
    Vehicle& v = MakeVehicle();
    for (int i = 0; i < 4; ++i) v.UpdatePitchSuspension(-0.00157952f);
    v.UpdateRollSuspension();
    ASSERT_NE(v.pitch, 0.0f);
    EXPECT_EQ(v.roll, 0.0f);
    const int32_t bases[2] = {GetVehicleType(kTankType).nodes.base, TheVehicleCatalogue.lowDetailNodes[kTankType].base};
    ModelInstance* instances[2] = {v.detailedModel, v.lowDetailModel};
    for (int i = 0; i < 2; ++i) {
        ASSERT_GE(bases[i], 0);
        ModelNode* node = instances[i]->nodes[bases[i]];
        // The expected pose starts from the model's own matrix and is turned once by the present
        // pitch, although the pitch was updated four times: the instance's node is posed afresh,
        // not turned further on each call. The exact comparison also fixes the order, z before x.
        Matrix4 expected = instances[i]->model->nodes[bases[i]]->local_matrix;
        RotateMatrixZ(expected, v.pitch);
        RotateMatrixX(expected, v.roll);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(node->local_matrix.m[k], expected.m[k]) << i << " " << k;
    }
    // A model without "base" is left alone.
    InstallTank(kTankType, {.base = false});
    Vehicle& plain = MakeVehicle();
    plain.UpdatePitchSuspension(0.5f);
    plain.UpdateRollSuspension();
    EXPECT_NE(plain.pitch, 0.0f);
}

TEST_F(DriveModel, RollFollowsItsTargetAndTheSideSlope) {
    Vehicle& v = MakeVehicle();
    v.rollTarget = -0.001f;
    const float limit = Physics().maxSuspLateral;
    for (int i = 0; i < 50; ++i) v.UpdateRollSuspension();
    // The roll target is used as it is, whereas the pitch target is ten times its argument.
    EXPECT_EQ(v.roll, -0.001f);
    EXPECT_EQ(v.rollVelocity, 0.0f);
    v.rollTarget = 1.0f;
    for (int i = 0; i < 60; ++i) v.UpdateRollSuspension();
    EXPECT_EQ(v.roll, limit);
}

// The difference of two angles in (-pi, pi].
float AngleBetween(float a, float b) {
    // The remainder keeps the sign of a - b and lies within one whole turn of zero, so a single
    // correction is enough: headings of 6.27 and 0.01 differ by 6.26, which becomes -0.023.
    float d = std::fmod(a - b, 6.2831855f);
    if (d > 3.1415927f) d -= 6.2831855f;
    if (d <= -3.1415927f) d += 6.2831855f;
    return d;
}

TEST_F(DriveModel, AlignmentTurnsTheHullUnderTheTurret) {
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.turretAngle = 0.5f;
    TheMissionState.aimYaw = 0.5f;
    v.alignToTurret = 1;
    // At 0.01047 a frame the turret's 0.5 takes 48 frames, the last one a partial step, so 50 are
    // enough to finish and see the flag cleared.
    for (int frame = 0; frame < 50; ++frame) {
        const float turret = v.turretAngle;
        const float heading = v.heading;
        v.Update();
        if (frame == 0) {
            EXPECT_TRUE(Near(v.turretAngle - turret, -0.010471976, 1e-6));
            // The request of 1 is replaced by the direction of the turn, opposite in sign to the
            // turret's angle; 0 marks the end.
            EXPECT_EQ(v.alignToTurret, -1);
        }
        // The hull turns by the turret's step, so the turret's bearing in the
        // world (and the aim's) stays: within a step's rounding each frame,
        // and the heading's rounding near 2 pi over the whole turn.
        EXPECT_NEAR(AngleBetween(v.heading, heading), v.turretAngle - turret, 1e-6f) << frame;
        EXPECT_NEAR(AngleBetween(v.heading - v.turretAngle, -0.5f), 0.0f, 1e-5f) << frame;
        EXPECT_NEAR(AngleBetween(v.heading - TheMissionState.aimYaw, -0.5f), 0.0f, 1e-5f) << frame;
    }
    EXPECT_LT(std::fabs(v.turretAngle), 1e-6f);
    EXPECT_EQ(v.alignToTurret, 0);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST_F(DriveModel, AlignmentTakesTheShortWay) {
    Vehicle& v = MakeVehicle();
    v.turretAngle = -0.5f;
    v.AlignHullToTurret();
    EXPECT_EQ(v.alignToTurret, 1);
    EXPECT_TRUE(Near(v.turretAngle, -0.5f + 0.010471976f, 1e-6));
    // A turret far round past a whole turn.
    v.turretAngle = 6.2831855f * 40.0f + 0.005f;
    // Cleared so that it holds the next call's step alone.
    v.hullTurn = 0.0f;
    v.AlignHullToTurret();
    EXPECT_EQ(v.alignToTurret, -1);
    // Whole turns are dropped first, and the remaining 0.005 is less than a full step of 0.01047,
    // so the hull turns by just that. The tolerance is wide because floats near 251 are about
    // 0.000015 apart.
    EXPECT_NEAR(v.hullTurn, -0.005f, 1e-4f);
}

TEST_F(DriveModel, NoAlignmentForAWreckOrAWheeledVehicle) {
    Vehicle& wreck = MakeVehicle();
    wreck.state = kVehicleWreckState;
    wreck.turretAngle = 0.5f;
    wreck.alignToTurret = 1;
    wreck.AlignHullToTurret();
    EXPECT_EQ(wreck.turretAngle, 0.5f);
    EXPECT_EQ(wreck.hullTurn, 0.0f);
    // The request stays as it was: for a wreck the call leaves before touching the flag, the
    // turret or the hull's turn.
    EXPECT_EQ(wreck.alignToTurret, 1);
    wreck.AddHullTurn(1.0f);
    EXPECT_EQ(wreck.hullTurn, 0.0f);
    Physics().Vehiculo = VehicleClassWheeled;
    Vehicle& car = MakeVehicle();
    car.turretAngle = 0.5f;
    car.AlignHullToTurret();
    EXPECT_EQ(car.turretAngle, 0.5f);
    EXPECT_EQ(car.hullTurn, 0.0f);
}

TEST_F(DriveModel, ASetWithoutMassOrTurnRateStaysFinite) {
    Physics().Masa = 0.0f;
    Vehicle& v = MakeVehicle();
    v.forward = 1;
    for (int i = 0; i < 10; ++i) {
        v.UpdateDrivePower();
        v.Drive();
    }
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.speed, 0.0f);

    // The mass is restored so that the second half tests the zero turn rate alone. The car has
    // both speed and a turn value, so its heading would otherwise change.
    Physics().Masa = 1000.0f;
    Physics().Vehiculo = VehicleClassWheeled;
    Physics().VelocidadRotacion = 0.0f;
    Vehicle& car = MakeVehicle();
    car.speed = 0.3f;
    car.turnValue = 0.2f;
    car.right = 1;
    for (int i = 0; i < 10; ++i) {
        car.UpdateHullTurn();
        car.Drive();
    }
    EXPECT_TRUE(std::isfinite(car.heading));
    EXPECT_EQ(car.heading, 0.0f);
}

TEST_F(DriveModel, AStandingVehicleThatSlipsRocksOneBranchAFrame) {
    for (int bit = 0; bit < 2; ++bit) {
        Vehicle& v = MakeVehicle();
        // Without friction the slip lasts.
        v.frictionForce = 0.0f;
        v.dragCoefficient = 0.0f;
        v.lateralSpeed = 0.01f;
        // The first draw of the generator decides the side.
        RandomGenerator probe{vehicle_fixtures::kSeed + static_cast<uint32_t>(bit) * 7u};
        random_ = probe;
        // The draw is made on a copy, so the generator that Drive uses still has its first number
        // to give.
        RandomGenerator copy = probe;
        const bool positive = (copy.Next() >> 15) != 0;
        float lastTurn = 0.0f;
        int flips = 0;
        for (int frame = 0; frame < 60; ++frame) {
            const float timerBefore = v.rockTimer;
            // Cleared so that its sign after Drive comes from this frame's rocking alone.
            v.hullTurn = 0.0f;
            v.lateralSpeed = 0.01f;  // kept slipping
            v.Drive();
            if (frame == 0) {
                EXPECT_TRUE(Near(v.rockTimer, positive ? 0.3f - 0.02f : -0.3f + 0.02f, 1e-5));
            }
            // One branch: the turn's sign follows the timer's sign before the
            // step (or the one it was given).
            const float timer = timerBefore == 0.0f ? (positive ? 0.3f : -0.3f) : timerBefore;
            EXPECT_EQ(v.hullTurn < 0.0f, timer < 0.0f) << frame;
            EXPECT_NE(v.hullTurn, 0.0f) << frame;
            if (lastTurn != 0.0f && (lastTurn < 0.0f) != (v.hullTurn < 0.0f)) ++flips;
            lastTurn = v.hullTurn;
        }
        // The timer starts at 0.3 and loses 0.02 a frame, so a side lasts about 15 frames and 60
        // frames leave room for at least two changes.
        EXPECT_GE(flips, 2);
    }
}

}  // namespace
