// The turret and gun travel toward the aim at the type's speeds, the short
// way round and within the limits; the machine gun turns and rises within
// its own; bad angles change nothing; the drawn barrel, the shot and the
// hull's heading agree on which way a yaw turns; and each eased camera mode
// keeps its own zoom.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aim_fixtures.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/vehicles/NodePoses.h"

namespace {

using aim_fixtures::AimTest;
using aim_fixtures::kDeg;
using aim_fixtures::Unit;

constexpr float kTwoPi = 2.0f * kPi;

// The orientation the frame update gives a hull on flat ground.
void Orient(Vehicle& v, float heading) {
    v.heading = heading;
    BuildMatrixFromAxes(v.orientation, {0, 1, 0}, {std::sin(heading), 0.0f, std::cos(heading)}, 9);
}

// The rest pose of the instance's node: its model's own matrix.
Matrix4 Rest(const Vehicle& v, NodeTree* instance, int32_t node) {
    const TypeModelSet& models = TheTypeModels.vehicles[v.type];
    const Model* source = instance == v.detailedModel ? models.detailed : models.lowDetail;
    return source->nodes[node]->local_matrix;
}

// The node's local matrix as PoseYawNode leaves it for the angle.
Matrix4 YawedRest(const Vehicle& v, NodeTree* instance, int32_t node, float angle) {
    Matrix4 m = Rest(v, instance, node);
    RotateMatrixY(m, -angle);
    return m;
}

::testing::AssertionResult MatrixNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tolerance) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

class VehicleAiming : public AimTest {
protected:
    void SetUp() override {
        AimTest::SetUp();
        InstallAimTank();
    }
};

struct ShortWayCase {
    const char* name;
    float from, to, maxRotation;  // degrees
    uint8_t snap;
    bool reaches;
    float stopsAt;  // degrees, when it does not reach
};

TEST_F(VehicleAiming, TheTurretTakesTheShortWayWithinItsTraverse) {
    // 30 degrees a second in 20 ms frames: 0.010471975 a frame.
    const ShortWayCase cases[] = {
        {"across the rear, full traverse", 170, -170, 360, 0, true, 0},
        {"across the rear at 180", 170, -170, 180, 0, true, 0},
        {"a short turn", 10, 30, 360, 0, true, 0},
        {"beyond the traverse", 0, 50, 40, 0, false, 40},
        {"a negative traverse counts by its size", 0, 50, -40, 0, false, 40},
        {"snap ignores the traverse", 0, 50, 40, 1, true, 0},
    };
    for (const ShortWayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Physics().Canyon_maxrotation = c.maxRotation * kDeg;
        Vehicle& v = MakeVehicle();
        v.turretAngle = c.from * kDeg;
        const float target = c.to * kDeg;
        bool reached = v.RotateTurretToward(target, c.snap);
        if (c.snap) {
            EXPECT_TRUE(reached);
            EXPECT_EQ(v.turretAngle, target);
            continue;
        }
        if (c.from == 170 && c.to == -170) {
            EXPECT_FLOAT_EQ(v.turretAngle, 2.9775317f);
        }
        // 20 degrees in 0.6 a frame: well within 60 frames.
        for (int frame = 0; frame < 200 && !reached; ++frame) reached = v.RotateTurretToward(target, 0);
        EXPECT_EQ(reached, c.reaches);
        if (c.reaches) {
            EXPECT_EQ(v.turretAngle, target);
        } else {
            EXPECT_FLOAT_EQ(v.turretAngle, c.stopsAt * kDeg);
        }
        // The nodes show the angle on both models.
        const VehicleNodeBinding& nodes = GetVehicleType(v.type).nodes;
        EXPECT_TRUE(MatrixNear(v.detailedModel->nodes[nodes.turret]->local_matrix,
                               YawedRest(v, v.detailedModel, nodes.turret, v.turretAngle), 1e-5f));
        const int32_t low = TheVehicleCatalogue.lowDetailNodes[v.type].turret;
        EXPECT_TRUE(MatrixNear(v.lowDetailModel->nodes[low]->local_matrix,
                               YawedRest(v, v.lowDetailModel, low, v.turretAngle), 1e-5f));
    }
}

TEST_F(VehicleAiming, AFullTraverseTurretReachesAnyAimAndStaysThere) {
    Vehicle& v = MakeVehicle();
    const float step = 20.0f * 30.0f * kDeg * 0.001f;
    const int bound = static_cast<int>(kPi / step) + 3;
    for (int pair = 0; pair < 200; ++pair) {
        const float from = (static_cast<float>(random_.Next() % 20001) / 10000.0f - 1.0f) * kPi;
        const float to = (static_cast<float>(random_.Next() % 20001) / 10000.0f - 1.0f) * kPi;
        v.turretAngle = from;
        int frames = 0;
        while (!v.RotateTurretToward(to, 0) && frames < bound) ++frames;
        ASSERT_LT(frames, bound) << "from " << from << " to " << to;
        const float reachedAt = v.turretAngle;
        EXPECT_LE(std::fabs(reachedAt), kPi);
        for (int frame = 0; frame < 5; ++frame) {
            EXPECT_TRUE(v.RotateTurretToward(to, 0));
            EXPECT_EQ(v.turretAngle, reachedAt);
        }
    }
}

TEST_F(VehicleAiming, ManualTurretTurnsStayWithinTheTraverse) {
    Vehicle& v = MakeVehicle();
    Physics().Canyon_maxrotation = 40.0f * kDeg;
    v.RotateTurretBy(30.0f * kDeg);
    EXPECT_FLOAT_EQ(v.turretAngle, 30.0f * kDeg);
    v.RotateTurretBy(30.0f * kDeg);
    EXPECT_FLOAT_EQ(v.turretAngle, 40.0f * kDeg);
    v.RotateTurretBy(-100.0f * kDeg);
    EXPECT_FLOAT_EQ(v.turretAngle, -40.0f * kDeg);
    const int32_t turret = GetVehicleType(v.type).nodes.turret;
    EXPECT_TRUE(MatrixNear(v.detailedModel->nodes[turret]->local_matrix,
                           YawedRest(v, v.detailedModel, turret, v.turretAngle), 1e-5f));
    // A full traverse keeps the angle within a turn.
    Physics().Canyon_maxrotation = 360.0f * kDeg;
    v.turretAngle = 6.0f;
    v.RotateTurretBy(0.5f);
    EXPECT_NEAR(v.turretAngle, 6.5f - kTwoPi, 1e-5f);
}

TEST_F(VehicleAiming, TheGunRisesWithinItsLimitsAndSnapsWithoutAWrap) {
    Vehicle& v = MakeVehicle();
    // 10 degrees a second: 0.2 a frame.
    bool reached = false;
    int frames = 0;
    while (!reached && frames < 100) {
        reached = v.ElevateGunToward(5.0f * kDeg, 0);
        ++frames;
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(v.gunElevation, 5.0f * kDeg);
    EXPECT_NEAR(frames, 25, 1);
    const int32_t gunBase = GetVehicleType(v.type).nodes.gunBase;
    Matrix4 raised = Rest(v, v.detailedModel, gunBase);
    RotateMatrixX(raised, v.gunElevation);
    EXPECT_TRUE(MatrixNear(v.detailedModel->nodes[gunBase]->local_matrix, raised, 1e-6f));
    // Beyond the top limit it stops there and never reports the target.
    for (int frame = 0; frame < 200; ++frame) EXPECT_FALSE(v.ElevateGunToward(50.0f * kDeg, 0));
    EXPECT_FLOAT_EQ(v.gunElevation, 20.0f * kDeg);
    for (int frame = 0; frame < 300; ++frame) v.ElevateGunToward(-50.0f * kDeg, 0);
    EXPECT_FLOAT_EQ(v.gunElevation, -10.0f * kDeg);
    // Snap jumps to the target as it is given: no limit and no wrap.
    EXPECT_TRUE(v.ElevateGunToward(200.0f * kDeg, 1));
    EXPECT_EQ(v.gunElevation, 200.0f * kDeg);
    // A min above its max gives the min.
    Physics().Canyon_minelevation = 10.0f * kDeg;
    Physics().Canyon_maxelevation = 5.0f * kDeg;
    v.gunElevation = 0.0f;
    v.ElevateGunToward(0.0f, 0);
    EXPECT_FLOAT_EQ(v.gunElevation, 10.0f * kDeg);
}

TEST_F(VehicleAiming, TheMachineGunTurnsAndRisesWithinItsLimits) {
    Vehicle& v = MakeVehicle();
    const VehicleNodeBinding& nodes = GetVehicleType(v.type).nodes;
    const VehicleNodeBinding& low = TheVehicleCatalogue.lowDetailNodes[v.type];
    v.RotateMachineGunBy(0.5f);
    EXPECT_FLOAT_EQ(v.mgRotation, 0.5f);
    v.RotateMachineGunBy(1.0f);
    EXPECT_FLOAT_EQ(v.mgRotation, 45.0f * kDeg);
    v.RotateMachineGunBy(-3.0f);
    EXPECT_FLOAT_EQ(v.mgRotation, -45.0f * kDeg);
    EXPECT_TRUE(MatrixNear(v.detailedModel->nodes[nodes.mgMount]->local_matrix,
                           YawedRest(v, v.detailedModel, nodes.mgMount, v.mgRotation), 1e-6f));
    EXPECT_TRUE(MatrixNear(v.lowDetailModel->nodes[low.mgMount]->local_matrix,
                           YawedRest(v, v.lowDetailModel, low.mgMount, v.mgRotation), 1e-6f));
    // A positive delta raises.
    v.ElevateMachineGunBy(0.2f);
    EXPECT_FLOAT_EQ(v.mgElevation, 0.2f);
    v.ElevateMachineGunBy(1.0f);
    EXPECT_FLOAT_EQ(v.mgElevation, 30.0f * kDeg);
    v.ElevateMachineGunBy(-2.0f);
    EXPECT_FLOAT_EQ(v.mgElevation, -5.0f * kDeg);
    Matrix4 lowered = Rest(v, v.lowDetailModel, low.mgBase);
    RotateMatrixX(lowered, v.mgElevation);
    EXPECT_TRUE(MatrixNear(v.lowDetailModel->nodes[low.mgBase]->local_matrix, lowered, 1e-6f));
    // A negative traverse counts by its size; a min above its max gives the min.
    Physics().MachineGun_maxrotation = -10.0f * kDeg;
    v.RotateMachineGunBy(0.0f);
    EXPECT_FLOAT_EQ(v.mgRotation, -10.0f * kDeg);
    Physics().MachineGun_minelevation = 10.0f * kDeg;
    Physics().MachineGun_maxelevation = 0.0f;
    v.ElevateMachineGunBy(0.0f);
    EXPECT_FLOAT_EQ(v.mgElevation, 10.0f * kDeg);
}

TEST_F(VehicleAiming, AZeroSpeedNeverTurnsWithoutSnap) {
    Physics().VelocidadTorreta = 0.0f;
    Physics().VelocidadCanyon = 0.0f;
    Vehicle& v = MakeVehicle();
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_FALSE(v.RotateTurretToward(1.0f, 0));
        EXPECT_FALSE(v.ElevateGunToward(0.1f, 0));
    }
    EXPECT_EQ(v.turretAngle, 0.0f);
    EXPECT_EQ(v.gunElevation, 0.0f);
    EXPECT_TRUE(v.RotateTurretToward(1.0f, 1));
    EXPECT_TRUE(v.ElevateGunToward(0.1f, 1));
}

TEST_F(VehicleAiming, AWreckNeverMovesAndHasAlwaysArrived) {
    Vehicle& v = MakeVehicle();
    v.turretAngle = 0.3f;
    v.gunElevation = 0.05f;
    v.mgRotation = 0.1f;
    v.mgElevation = 0.02f;
    v.state = kVehicleWreckState;
    EXPECT_TRUE(v.RotateTurretToward(2.0f, 0));
    EXPECT_TRUE(v.RotateTurretToward(2.0f, 1));
    EXPECT_TRUE(v.ElevateGunToward(-0.1f, 0));
    EXPECT_TRUE(v.ElevateGunToward(-0.1f, 1));
    v.RotateTurretBy(1.0f);
    v.RotateMachineGunBy(0.3f);
    v.ElevateMachineGunBy(0.3f);
    EXPECT_EQ(v.turretAngle, 0.3f);
    EXPECT_EQ(v.gunElevation, 0.05f);
    EXPECT_EQ(v.mgRotation, 0.1f);
    EXPECT_EQ(v.mgElevation, 0.02f);
}

TEST_F(VehicleAiming, BadAnglesChangeNothing) {
    Vehicle& v = MakeVehicle();
    v.turretAngle = 0.25f;
    v.gunElevation = 0.05f;
    for (float bad : {NAN, INFINITY, -INFINITY, 1.0e6f, -1001.0f}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(v.RotateTurretToward(bad, 0));
        EXPECT_FALSE(v.RotateTurretToward(bad, 1));
        EXPECT_FALSE(v.ElevateGunToward(bad, 0));
        EXPECT_FALSE(v.ElevateGunToward(bad, 1));
        v.RotateTurretBy(bad);
        v.RotateMachineGunBy(bad);
        v.ElevateMachineGunBy(bad);
        EXPECT_EQ(v.turretAngle, 0.25f);
        EXPECT_EQ(v.gunElevation, 0.05f);
        EXPECT_EQ(v.mgRotation, 0.0f);
        EXPECT_EQ(v.mgElevation, 0.0f);
    }
    // A large but sound target is wrapped, not jumped to.
    EXPECT_FALSE(v.RotateTurretToward(0.25f + 4.0f * kTwoPi + 0.5f, 0));
    EXPECT_NEAR(v.turretAngle, 0.25f + 0.010471975f, 1e-4f);
}

TEST_F(VehicleAiming, AModelWithoutTheNodesStillTracksTheAngles) {
    InstallAimTank({"torreta", "canyonbase", "machinegunsoporte", "machinegunbase"});
    Vehicle& v = MakeVehicle();
    EXPECT_TRUE(v.RotateTurretToward(0.5f, 1));
    EXPECT_TRUE(v.ElevateGunToward(0.1f, 1));
    v.RotateMachineGunBy(0.2f);
    v.ElevateMachineGunBy(0.2f);
    EXPECT_EQ(v.turretAngle, 0.5f);
    EXPECT_FLOAT_EQ(v.mgRotation, 0.2f);
}

// ---- The sense of a yaw -------------------------------------------------

class YawSign : public AimTest {
protected:
    void SetUp() override {
        AimTest::SetUp();
        InstallAimTank();
    }

    // The barrel's direction with the turret aimed at a, as the frame
    // update poses it. The player's controls aim every frame; a snap shows
    // on the nodes from the next pose on, so two frames of it.
    static Vector3 BarrelAt(Vehicle& v, float a) {
        EXPECT_TRUE(v.RotateTurretToward(a, 1));
        EXPECT_TRUE(v.RotateTurretToward(a, 1));
        v.PoseTurretNodes(v.turretAngle, v.gunElevation);
        Vector3 muzzle, direction;
        v.GetCannonPose(muzzle, direction);
        return direction;
    }
};

struct YawCase {
    float heading, turret;
};

TEST_F(YawSign, TheShotLeavesAlongTheDrawnBarrelAtHeadingLessTurretAngle) {
    const float quarter = kPi / 2.0f;
    const YawCase cases[] = {{0.0f, 0.0f},      {0.0f, quarter},  {0.0f, -quarter}, {1.0f, 0.5f},
                             {4.0f, -2.0f},     {2.5f, quarter},  {5.5f, -quarter}, {3.0f, kPi}};
    for (const YawCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "heading " << c.heading << " turret " << c.turret);
        Vehicle& v = MakeVehicle();
        Orient(v, c.heading);
        const Vector3 d = BarrelAt(v, c.turret);
        // The direction is the drawn barrel's: minus row 2 of "canyon".
        const Matrix4 gun = NodeWorld(v, v.detailedModel, GetVehicleType(v.type).nodes.gun);
        const Vector3 drawn = Unit({-gun.m[8], -gun.m[9], -gun.m[10]});
        EXPECT_NEAR(d.x, drawn.x, 1e-6f);
        EXPECT_NEAR(d.y, drawn.y, 1e-6f);
        EXPECT_NEAR(d.z, drawn.z, 1e-6f);
        // On the ground it is the front of a hull at heading h - a.
        Vehicle& hull = MakeVehicle();
        Orient(hull, c.heading - c.turret);
        const Vector3 front = Unit({-hull.orientation.m[8], 0.0f, -hull.orientation.m[10]});
        const Vector3 ground = Unit({d.x, 0.0f, d.z});
        EXPECT_NEAR(ground.x, front.x, 1e-5f);
        EXPECT_NEAR(ground.z, front.z, 1e-5f);
        // The low-detail turret stands where the detailed one does.
        const Matrix4 detailed = NodeWorld(v, v.detailedModel, GetVehicleType(v.type).nodes.turret);
        const Matrix4 low = NodeWorld(v, v.lowDetailModel, TheVehicleCatalogue.lowDetailNodes[v.type].turret);
        EXPECT_TRUE(MatrixNear(detailed, low, 1e-4f));
    }
}

TEST_F(YawSign, ASmallerAimYawTurnsTheBarrelAsAGrowingHeadingTurnsTheHull) {
    const float e = 0.05f;
    for (float heading : {0.0f, 2.0f}) {
        for (float aim : {0.0f, 1.0f, -2.5f}) {
            Vehicle& v = MakeVehicle();
            Orient(v, heading);
            const Vector3 before = BarrelAt(v, aim);
            const Vector3 after = BarrelAt(v, aim - e);  // the mouse moved right
            Vehicle& hull = MakeVehicle();
            Orient(hull, heading);
            const Vector3 front0{-hull.orientation.m[8], 0.0f, -hull.orientation.m[10]};
            Orient(hull, heading + e);
            const Vector3 front1{-hull.orientation.m[8], 0.0f, -hull.orientation.m[10]};
            // The sign of the turn about the vertical.
            const float barrelTurn = before.z * after.x - before.x * after.z;
            const float hullTurn = front0.z * front1.x - front0.x * front1.z;
            EXPECT_GT(barrelTurn * hullTurn, 0.0f) << "heading " << heading << " aim " << aim;
        }
    }
}

// ---- Zoom ---------------------------------------------------------------

TEST_F(VehicleAiming, EachEasedCameraChangesItsOwnZoom) {
    struct ZoomCase {
        float delta, before, after;
    };
    const ZoomCase cases[] = {{3.0f, 0.0f, 0.5f}, {-0.4f, 0.9f, 0.7f}, {3.0f, 0.9f, 1.0f}, {-3.0f, -0.9f, -1.0f}};
    const uint32_t eased[] = {0, 4, 5, 6};
    Vehicle& v = MakeVehicle();
    for (uint32_t slot = 0; slot < 4; ++slot) {
        for (const ZoomCase& c : cases) {
            for (float& zoom : v.cameraZoom) zoom = 0.25f;
            v.cameraMode = eased[slot];
            v.cameraZoom[slot] = c.before;
            v.AdjustCameraZoom(c.delta);
            for (uint32_t other = 0; other < 5; ++other) {
                EXPECT_FLOAT_EQ(v.cameraZoom[other], other == slot ? c.after : 0.25f)
                    << "mode " << eased[slot] << " delta " << c.delta << " slot " << other;
            }
        }
    }
    // The views at the nodes, any other mode and a bad delta change nothing.
    for (uint32_t mode : {1u, 2u, 3u, 7u, 100u}) {
        for (float& zoom : v.cameraZoom) zoom = 0.25f;
        v.cameraMode = mode;
        v.AdjustCameraZoom(0.5f);
        for (float zoom : v.cameraZoom) EXPECT_EQ(zoom, 0.25f) << "mode " << mode;
    }
    v.cameraMode = 0;
    v.AdjustCameraZoom(NAN);
    EXPECT_EQ(v.cameraZoom[0], 0.25f);
}

}  // namespace
