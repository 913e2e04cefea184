// The player's view from the vehicle: every placement's eye, direction and
// up against its node, the eased distance against what stands behind the
// camera, the aimed views, the orbiting fixed camera, and the fall-backs
// of models that lack camera nodes, down to the chase view.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "aim_fixtures.h"
#include "battle/simulation/common/Pi.h"

namespace {

using aim_fixtures::AimTest;
using aim_fixtures::ReadView;
using aim_fixtures::Unit;
using aim_fixtures::NearVector;
using aim_fixtures::ViewRead;

constexpr uint32_t kType = motion_fixtures::kTankType;

void Orient(Vehicle& v, float heading) {
    v.heading = heading;
    BuildMatrixFromAxes(v.orientation, {0, 1, 0}, {std::sin(heading), 0.0f, std::cos(heading)}, 9);
}

Vector3 Along(const Vector3& from, const Vector3& axis, float amount) {
    return {from.x + axis.x * amount, from.y + axis.y * amount, from.z + axis.z * amount};
}

struct NodeFrame {
    Vector3 axis, up, position;
};

NodeFrame FrameOf(const Matrix4& m) {
    return {{m.m[0], m.m[1], m.m[2]}, {m.m[4], m.m[5], m.m[6]}, {m.m[12], m.m[13], m.m[14]}};
}

class VehicleCameras : public AimTest {
protected:
    // A vehicle in the object world (so that the probes of others meet it),
    // turned to the heading, with its entry's boxes placed.
    Vehicle& Place(float x, float y, float z, float heading) {
        VehicleEntry* entry = world_->AddVehicle(kType, kType, 0, x, y, z, heading);
        Vehicle& v = *entry->vehicle;
        v.y = y;
        Orient(v, heading);
        entry->UpdateBoxes();
        return v;
    }

    NodeFrame Node(const Vehicle& v, int32_t node) { return FrameOf(NodeWorld(v, v.detailedModel, node)); }
    const VehicleNodeBinding& Nodes() { return GetVehicleType(kType).nodes; }

    // Sets a view that no placement gives, to tell when one was set.
    static void MarkView() {
        Vector3 eye{1, 2, 3}, target{1, 2, 4}, up{0, 1, 0};
        SetLookAtView(&eye, &target, &up);
    }
};

// The view looks from eye along the axis with the up given (made square
// to the view, as SetLookAtView makes it).
::testing::AssertionResult LooksFrom(const ViewRead& view, const Vector3& eye, const Vector3& axis,
                                     const Vector3& up) {
    const Vector3 f = Unit(axis);
    const float along = up.x * f.x + up.y * f.y + up.z * f.z;
    const Vector3 square = Unit({up.x - along * f.x, up.y - along * f.y, up.z - along * f.z});
    if (!NearVector(view.eye, eye, 0.02f)) return NearVector(view.eye, eye, 0.02f) << " (eye)";
    if (!NearVector(view.forward, f, 1e-4f)) return NearVector(view.forward, f, 1e-4f) << " (forward)";
    if (!NearVector(view.up, square, 1e-4f)) return NearVector(view.up, square, 1e-4f) << " (up)";
    return ::testing::AssertionSuccess();
}

TEST_F(VehicleCameras, EveryPlacementLooksFromItsNode) {
    InstallAimTank();
    Vehicle& v = Place(300.0f, 40.0f, -200.0f, 0.7f);
    v.turretAngle = 0.4f;
    v.PoseTurretNodes(v.turretAngle, v.gunElevation);
    TheMissionState.aimYaw = v.turretAngle;  // the aimed views then use the same nodes
    TheMissionState.aimPitch = 0.0f;
    const float zoom[4] = {0.3f, 0.4f, 0.5f, 0.6f};
    for (uint32_t i = 0; i < 4; ++i) v.cameraZoom[i] = zoom[i];
    struct Row {
        int32_t placement;
        int32_t node;
        float distance;  // the eased distance, or -1 for the views at the node
        float look;
    };
    const Row rows[] = {
        {0, Nodes().cameraPrimary, 0.3f, 500},  {1, Nodes().cameraTurret, -1, 500},
        {2, Nodes().cameraDriver, -1, 1},       {3, Nodes().cameraMachineGun, -1, 500},
        {4, Nodes().cameraPower, 0.4f, 500},    {5, Nodes().cameraPower, 0.5f, 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.placement);
        v.cameraMode = 99;
        v.PlaceCamera(row.placement);
        EXPECT_EQ(v.cameraMode, static_cast<uint32_t>(row.placement));
        const NodeFrame node = Node(v, row.node);
        const ViewRead view = ReadView();
        if (row.distance < 0.0f) {
            EXPECT_TRUE(LooksFrom(view, node.position, node.axis, node.up));
            EXPECT_EQ(v.cameraDistance, 0.0f);
        } else {
            // Nothing stands behind: the distance is the zoom from the start.
            EXPECT_FLOAT_EQ(v.cameraDistance, row.distance);
            EXPECT_TRUE(LooksFrom(view, Along(node.position, node.axis, -row.distance * 500.0f), node.axis, node.up));
        }
    }
    // The fixed camera: its node placed with the vehicle, up halfway to the
    // world's (the hull stands level here).
    v.cameraMode = 0;
    v.PlaceCamera(6);
    const NodeFrame fixed = Node(v, Nodes().cameraFixed);
    EXPECT_FLOAT_EQ(v.cameraDistance, 0.6f);
    EXPECT_TRUE(LooksFrom(ReadView(), Along(fixed.position, fixed.axis, -0.6f * 500.0f), fixed.axis, {0, 1, 0}));
}

TEST_F(VehicleCameras, TheHullsTiltReachesTheNodeViewsButOnlyHalfTheFixedOne) {
    InstallAimTank();
    Vehicle& v = Place(0.0f, 0.0f, 0.0f, 0.0f);
    // Rolled a little about the hull's long axis.
    RotateMatrixWorldZ(v.orientation, 0.3f);
    v.cameraMode = 4;
    v.PlaceCamera(4);
    const NodeFrame power = Node(v, Nodes().cameraPower);
    EXPECT_TRUE(NearVector(ReadView().up, Unit(power.up), 1e-4f));
    v.PlaceCamera(6);
    const Vector3 softened{v.orientation.m[4] * 0.5f, (v.orientation.m[5] + 1.0f) * 0.5f, v.orientation.m[6] * 0.5f};
    const ViewRead view = ReadView();
    // Up as SetLookAtView makes it: the softened up, square to the view.
    const float along = softened.x * view.forward.x + softened.y * view.forward.y + softened.z * view.forward.z;
    const Vector3 square = Unit({softened.x - along * view.forward.x, softened.y - along * view.forward.y,
                                 softened.z - along * view.forward.z});
    EXPECT_TRUE(NearVector(view.up, square, 1e-4f));
}

TEST_F(VehicleCameras, TheDistanceEasesTowardTheClearSpaceAndNeverPassesIt) {
    InstallAimTank();
    Vehicle& v = Place(0.0f, 0.0f, 0.0f, 0.0f);
    v.cameraZoom[1] = 1.0f;
    v.cameraMode = 1;
    // Switching to the power camera starts at its zoom: nothing is behind.
    v.PlaceCamera(4);
    EXPECT_FLOAT_EQ(v.cameraDistance, 1.0f);
    // Another vehicle 300 behind the camera node, its hull at the node's
    // height, shortens the clear space.
    const NodeFrame power = Node(v, Nodes().cameraPower);
    const Vector3 behind = Along(power.position, power.axis, -300.0f);
    Place(behind.x, power.position.y - 30.0f, behind.z, 0.0f);
    const Vector3 reach{power.axis.x * 500.0f, power.axis.y * 500.0f, power.axis.z * 500.0f};
    const float clear = world_->ProbeSegment(&v, 1.0f, power.position, reach);
    ASSERT_LT(clear, 0.9f);
    ASSERT_GT(clear, 0.0f);
    float previous = v.cameraDistance;
    int frames = 0;
    while (v.cameraDistance != clear && frames < 100) {
        v.PlaceCamera(4);
        ++frames;
        EXPECT_GE(v.cameraDistance, clear);
        if (v.cameraDistance != clear) {
            EXPECT_NEAR(previous - v.cameraDistance, 0.05f, 1e-5f);
        }
        previous = v.cameraDistance;
        EXPECT_TRUE(LooksFrom(ReadView(), Along(power.position, power.axis, -v.cameraDistance * 500.0f), power.axis,
                              power.up));
    }
    EXPECT_EQ(v.cameraDistance, clear);
    EXPECT_EQ(frames, static_cast<int>(std::ceil((1.0f - clear) / 0.05f - 1e-4f)));
    // The eye stays in front of the other vehicle's hull (250 to its end).
    const float eyeBehind = 300.0f - 250.0f;
    EXPECT_LT(v.cameraDistance * 500.0f, eyeBehind + 1.0f);
    // It stays there.
    v.PlaceCamera(4);
    EXPECT_EQ(v.cameraDistance, clear);
}

TEST_F(VehicleCameras, TheAimedViewsLookAlongTheAimAndLeaveTheTurretWhereItIs) {
    InstallAimTank();
    Vehicle& v = Place(0.0f, 0.0f, 0.0f, 1.2f);
    v.turretAngle = 0.0f;
    v.PoseTurretNodes(0.0f, 0.0f);
    TheMissionState.aimYaw = 0.6f;
    TheMissionState.aimPitch = 0.1f;
    const int32_t turret = Nodes().turret;
    const Matrix4 restingTurret = NodeWorld(v, v.detailedModel, turret);
    // Where the nodes stand at the aim.
    v.PoseTurretNodes(0.6f, 0.1f);
    const NodeFrame primary = Node(v, Nodes().cameraPrimary);
    const NodeFrame power = Node(v, Nodes().cameraPower);
    Vector3 muzzle, aimed;
    v.GetCannonPose(muzzle, aimed);
    v.PoseTurretNodes(0.0f, 0.0f);
    for (int32_t placement : {0, 5}) {
        SCOPED_TRACE(placement);
        v.cameraMode = 99;
        v.PlaceCamera(placement);
        const NodeFrame& node = placement == 0 ? primary : power;
        const ViewRead view = ReadView();
        EXPECT_TRUE(LooksFrom(view, Along(node.position, node.axis, -v.cameraDistance * 500.0f), node.axis, node.up));
        // Along the aim on the ground: the way the barrel would point.
        const Vector3 ground = Unit({view.forward.x, 0.0f, view.forward.z});
        const Vector3 shot = Unit({aimed.x, 0.0f, aimed.z});
        EXPECT_TRUE(NearVector(ground, shot, 1e-4f));
        // The turret is posed back at its own angle.
        const Matrix4 after = NodeWorld(v, v.detailedModel, turret);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(after.m[i], restingTurret.m[i], 1e-4f) << i;
    }
}

TEST_F(VehicleCameras, TheFixedCameraOrbitsTheVehicleAndProbesWhereItStands) {
    InstallAimTank();
    Vehicle& v = Place(10000.0f, 0.0f, 0.0f, 0.0f);
    v.cameraZoom[3] = 1.0f;
    v.cameraMode = 0;
    v.PlaceCamera(6);
    const ViewRead front = ReadView();
    v.cameraZoom[4] = kPi / 2.0f;
    v.PlaceCamera(6);
    const ViewRead side = ReadView();
    // The same distance from the vehicle's vertical axis, a quarter turn
    // round it, both looking at the vehicle's side of the world.
    const float r0 = std::hypot(front.eye.x - v.x, front.eye.z - v.z);
    const float r1 = std::hypot(side.eye.x - v.x, side.eye.z - v.z);
    EXPECT_NEAR(r0, r1, 0.05f);
    EXPECT_NEAR(front.eye.y, side.eye.y, 0.01f);
    const float dot = (front.eye.x - v.x) * (side.eye.x - v.x) + (front.eye.z - v.z) * (side.eye.z - v.z);
    EXPECT_NEAR(dot / (r0 * r1), 0.0f, 1e-4f);
    EXPECT_NEAR(front.forward.x * side.forward.x + front.forward.z * side.forward.z, 0.0f, 1e-4f);

    // Another vehicle behind the unturned camera, out at x 10000: the placed
    // probe meets it (the model-space one, near the origin, would not).
    v.cameraZoom[4] = 0.0f;
    const NodeFrame fixed = Node(v, Nodes().cameraFixed);
    const Vector3 behind = Along(fixed.position, fixed.axis, -300.0f);
    Place(behind.x, fixed.position.y - 30.0f, behind.z, 0.0f);
    const Vector3 reach{fixed.axis.x * 500.0f, fixed.axis.y * 500.0f, fixed.axis.z * 500.0f};
    const float clear = world_->ProbeSegment(&v, 1.0f, fixed.position, reach);
    ASSERT_LT(clear, 0.9f);
    for (int frame = 0; frame < 40; ++frame) v.PlaceCamera(6);
    EXPECT_EQ(v.cameraDistance, clear);
    EXPECT_TRUE(LooksFrom(ReadView(), Along(fixed.position, fixed.axis, -clear * 500.0f), fixed.axis, {0, 1, 0}));
}

struct FallBackCase {
    const char* name;
    std::set<std::string> missing;
    int32_t placement;
    const char* node;  // the camera used; null for the chase view
    uint32_t modeAfter;
    bool eased;
};

TEST_F(VehicleCameras, AMissingNodeFallsBackDownToTheChaseView) {
    const std::set<std::string> allCameras = {"camaraprimaria",   "camaratorreta", "camaraconductor",
                                              "camaramachinegun", "camarapower",   "camarafija"};
    const FallBackCase cases[] = {
        {"primary to turret", {"camaraprimaria"}, 0, "camaratorreta", 4, false},
        {"primary to driver", {"camaraprimaria", "camaratorreta"}, 0, "camaraconductor", 4, false},
        {"turret to driver", {"camaratorreta"}, 1, "camaraconductor", 1, false},
        {"driver to machine gun", {"camaraconductor"}, 2, "camaramachinegun", 2, false},
        {"machine gun to power", {"camaramachinegun"}, 3, "camarapower", 6, true},
        {"power to fixed", {"camarapower"}, 4, "camarafija", 4, true},
        {"aimed power to fixed", {"camarapower"}, 5, "camarafija", 4, true},
        {"fixed to chase", {"camarafija"}, 6, nullptr, 6, false},
        {"aimed power to chase", {"camarapower", "camarafija"}, 5, nullptr, 4, false},
        {"no cameras at all", allCameras, 0, nullptr, 4, false},
        {"beyond the table", {}, 7, nullptr, 7, false},
        {"far beyond", {}, 1000, nullptr, 1000, false},
    };
    for (const FallBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        world_->vehicleEntries.DeleteAll();
        InstallAimTank(c.missing);
        Vehicle& v = Place(-500.0f, 20.0f, 700.0f, 2.0f);
        for (float& zoom : v.cameraZoom) zoom = 0.5f;
        v.cameraZoom[4] = 0.0f;
        v.cameraMode = c.placement == 0 ? 1 : 0;
        v.PlaceCamera(c.placement);
        EXPECT_EQ(v.cameraMode, c.modeAfter);
        const ViewRead view = ReadView();
        Matrix4 world;
        v.GetWorldMatrix(world);
        if (!c.node) {
            Vector3 eye, target;
            ApplyMatrixToPoint(eye, world, 0, 300, 600);
            ApplyMatrixToPoint(target, world, 0, 200, -100);
            EXPECT_TRUE(LooksFrom(view, eye, {target.x - eye.x, target.y - eye.y, target.z - eye.z}, {0, 1, 0}));
            continue;
        }
        const int32_t index = v.detailedModel->FindNode(c.node);
        ASSERT_GE(index, 0);
        const NodeFrame node = Node(v, index);
        const bool fixed = std::string(c.node) == "camarafija";
        const Vector3 up = fixed ? Vector3{0, 1, 0} : node.up;
        if (c.eased) {
            // The distance that the fall-back's own zoom eases: it started
            // from the slot of the placement asked for.
            EXPECT_GT(v.cameraDistance, 0.0f);
            EXPECT_LE(v.cameraDistance, 0.5f);
            EXPECT_TRUE(LooksFrom(view, Along(node.position, node.axis, -v.cameraDistance * 500.0f), node.axis, up));
        } else {
            EXPECT_TRUE(LooksFrom(view, node.position, node.axis, up));
        }
    }
}

TEST_F(VehicleCameras, ABindingIndexOutsideTheModelCountsAsMissing) {
    InstallAimTank();
    Vehicle& v = Place(0.0f, 0.0f, 0.0f, 0.0f);
    GetVehicleType(kType).nodes.cameraTurret = 100000;
    v.cameraMode = 1;
    v.PlaceCamera(1);
    const NodeFrame driver = Node(v, Nodes().cameraDriver);
    EXPECT_TRUE(LooksFrom(ReadView(), driver.position, driver.axis, driver.up));
    GetVehicleType(kType).nodes.cameraTurret = -7;
    v.PlaceCamera(1);
    EXPECT_TRUE(LooksFrom(ReadView(), driver.position, driver.axis, driver.up));
}

TEST_F(VehicleCameras, AFallBackThatWritesTheModeStartsOverEachFrame) {
    InstallAimTank({"camaramachinegun"});
    Vehicle& v = Place(0.0f, 0.0f, 0.0f, 0.0f);
    v.cameraZoom[1] = 1.0f;
    v.cameraMode = 3;
    // The mode becomes 6, so the next call with 3 resets the distance to
    // placement 3's (none), and one step of easing is all it gets.
    for (int frame = 0; frame < 5; ++frame) {
        v.PlaceCamera(3);
        EXPECT_EQ(v.cameraMode, 6u);
        EXPECT_NEAR(v.cameraDistance, 0.05f, 1e-6f);
    }
}

TEST_F(VehicleCameras, ADegenerateCameraLeavesTheViewAsItWas) {
    InstallAimTank();
    Vehicle& v = Place(0.0f, 0.0f, 0.0f, 0.0f);
    // The turret camera's axis crushed to nothing: eye and target coincide.
    const int32_t node = Nodes().cameraTurret;
    for (int i = 0; i < 3; ++i) v.detailedModel->nodes[node]->local_matrix.m[i] = 0.0f;
    MarkView();
    Matrix4 before;
    GetViewMatrix(before);
    v.cameraMode = 1;
    v.PlaceCamera(1);
    Matrix4 after;
    GetViewMatrix(after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after.m[i], before.m[i]) << i;
}

}  // namespace
