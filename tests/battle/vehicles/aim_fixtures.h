// The aiming and camera tests' state: the moving-vehicle fixture with a
// tank that carries every aiming and camera node (turret, gun, machine gun,
// the six cameras, "cm"), variants that lack any of them, aiming values
// set per test, and readers of the view that PlaceCamera sets.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/vehicles/PhysicsSet.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "motion_fixtures.h"

namespace aim_fixtures {

using motion_fixtures::NearVector;
using motion_fixtures::PlacedBox;
using motion_fixtures::Translation;

constexpr float kDeg = kDegreesToRadians;

// Local x to the front (-z), y up, z to the left (+x): a camera's frame.
inline Matrix4 CameraAt(float x, float y, float z) {
    Matrix4 m = Translation(x, y, z);
    const float rows[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r * 4 + c] = rows[r * 3 + c];
    return m;
}

// Where the fixture's nodes stand in model space at rest (the turret turns
// about x = z = 0).
constexpr float kTurretY = 100.0f;
const Vector3 kPrimary{0, kTurretY + 100, 400};
const Vector3 kPower{0, kTurretY + 200, 700};
const Vector3 kTurretCamera{0, kTurretY + 30, 0};
const Vector3 kDriver{50, 70, -120};
const Vector3 kFixed{0, 160, 500};
const Vector3 kMachineGunCamera{40, kTurretY + 20 + 8 + 12, 14};

// The names of the nodes that the aiming and camera code looks up.
inline const std::set<std::string>& AimNodeNames() {
    static const std::set<std::string> names = {
        "torreta", "canyonbase", "canyon", "machinegunsoporte", "machinegunbase", "machinegun",
        "camaraprimaria", "camaratorreta", "camaraconductor", "camaramachinegun", "camarapower", "camarafija", "cm"};
    return names;
}

// The fixture tank with the aiming and camera nodes; a node whose name is in
// `missing` is kept under another name, so that the tree stays the same.
inline Model3dbDescription AimTankDescription(const std::set<std::string>& missing = {}) {
    Model3dbDescription d = motion_fixtures::TankDescription();
    const auto named = [&](const std::string& name) { return missing.count(name) ? "no" + name : name; };
    const auto camera = [&](const std::string& name, Vector3 at) {
        Model3dbNode node = PlacedBox(named(name), 0, 0, 0, {2, 2, 2});
        node.local = CameraAt(at.x, at.y, at.z);
        return node;
    };
    Model3dbNode& base = d.root.children[0];  // at y 60
    Model3dbNode& turret = base.children[0];  // at y 100
    turret.name = named("torreta");
    Model3dbNode& gunBase = turret.children[0];
    gunBase.name = named("canyonbase");
    gunBase.children[1].name = named("canyon");
    // The machine gun on the turret's roof, its camera behind it.
    Model3dbNode mount = PlacedBox(named("machinegunsoporte"), 40, 20, 0, {3, 4, 3});
    Model3dbNode cradle = PlacedBox(named("machinegunbase"), 0, 8, 0, {3, 2, 4});
    cradle.children.push_back(PlacedBox(named("machinegun"), 0, 0, -50, {1, 1, 1}));
    cradle.children.push_back(camera("camaramachinegun", {0, 12, 14}));
    mount.children.push_back(cradle);
    turret.children.push_back(mount);
    // The cameras that follow the turret, relative to it.
    turret.children.push_back(camera("camaraprimaria", {kPrimary.x, kPrimary.y - kTurretY, kPrimary.z}));
    turret.children.push_back(camera("camarapower", {kPower.x, kPower.y - kTurretY, kPower.z}));
    turret.children.push_back(camera("camaratorreta", {kTurretCamera.x, kTurretCamera.y - kTurretY, kTurretCamera.z}));
    // The hull's, relative to the base at y 60.
    base.children.push_back(camera("camaraconductor", {kDriver.x, kDriver.y - 60, kDriver.z}));
    base.children.push_back(camera("camarafija", {kFixed.x, kFixed.y - 60, kFixed.z}));
    base.children.push_back(PlacedBox(named("cm"), 0, 0, 0, {1, 1, 1}));
    return d;
}

class AimTest : public motion_fixtures::MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        PhysicsSet& p = Physics();
        p.VelocidadTorreta = 30.0f * kDeg;
        p.VelocidadCanyon = 10.0f * kDeg;
        p.Canyon_maxrotation = 360.0f * kDeg;
        p.Canyon_minelevation = -10.0f * kDeg;
        p.Canyon_maxelevation = 20.0f * kDeg;
        p.MachineGun_maxrotation = 45.0f * kDeg;
        p.MachineGun_minelevation = -5.0f * kDeg;
        p.MachineGun_maxelevation = 30.0f * kDeg;
    }

    // The aiming tank's detailed and low-detail models, both lacking the
    // same nodes.
    void InstallAimTank(const std::set<std::string>& missing = {}, uint32_t type = motion_fixtures::kTankType) {
        Model* detailed = Own(AimTankDescription(missing));
        Model* low = Own(AimTankDescription(missing));
        ASSERT_TRUE(detailed && low);
        InstallModels(type, detailed, low);
    }

    // The instance node's matrix under World = the vehicle's world matrix.
    static Matrix4 NodeWorld(const Vehicle& v, ModelInstance* instance, int32_t node) {
        Matrix4 world;
        v.GetWorldMatrix(world);
        PushMatrix(MatrixSlotWorld);
        SetWorldMatrix(world);
        instance->ApplyNodeTransform(node);
        Matrix4 out;
        GetWorldMatrix(out);
        PopMatrix(MatrixSlotWorld);
        return out;
    }
};

// What the view matrix says: the eye, the unit view direction and the unit
// up, read back as a caller of the pipeline would.
struct ViewRead {
    Vector3 eye, forward, up;
};

inline ViewRead ReadView() {
    Matrix4 view;
    GetViewMatrix(view);
    ViewRead r;
    GetCameraPosition(r.eye);
    // The view's columns are the camera's axes in world space: x right, y
    // up, z forward.
    r.up = {view.m[1], view.m[5], view.m[9]};
    r.forward = {view.m[2], view.m[6], view.m[10]};
    return r;
}

inline Vector3 Unit(Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

}  // namespace aim_fixtures
