// The eased camera distance against the clear space behind the camera as
// it widens again: the distance grows back toward it at 0.0025 per ms and
// stops on it, never beyond, in every eased view.
#include <gtest/gtest.h>

#include <cmath>

#include "aim_fixtures.h"

namespace {

using aim_fixtures::AimTest;

constexpr uint32_t kType = motion_fixtures::kTankType;

class CameraClearSpace : public AimTest {
protected:
    // A vehicle of the object world at the point, heading north, its boxes
    // placed.
    VehicleEntry& Place(float x, float y, float z) {
        VehicleEntry* entry = world_->AddVehicle(kType, kType, 0, x, y, z, 0.0f);
        Vehicle& v = *entry->vehicle;
        v.y = y;
        BuildMatrixFromAxes(v.orientation, {0, 1, 0}, {0, 0, 1}, 9);
        entry->UpdateBoxes();
        return *entry;
    }
    // The other vehicle moved to stand `behind` units behind the camera
    // node, its hull at the node's height.
    static void StandBehind(VehicleEntry& other, const Matrix4& node, float behind) {
        Vehicle& o = *other.vehicle;
        o.x = node.m[12] - node.m[0] * behind;
        o.y = node.m[13] - 30.0f;
        o.z = node.m[14] - node.m[2] * behind;
        other.UpdateBoxes();
    }
    float Clear(const Vehicle& v, const Matrix4& node) const {
        const Vector3 position{node.m[12], node.m[13], node.m[14]};
        const Vector3 reach{node.m[0] * 500.0f, node.m[1] * 500.0f, node.m[2] * 500.0f};
        return world_->ProbeSegment(&v, 1.0f, position, reach);
    }
};

// In the power view, another vehicle behind the camera holds the distance
// short; moved 30 back, the space is 0.06 longer and the distance takes a
// step of 0.05 and then stops on it; moved away, it grows back to the zoom
// of 1 and stops there.
TEST_F(CameraClearSpace, TheDistanceGrowsBackOntoTheClearSpaceAndNoFurther) {
    InstallAimTank();
    VehicleEntry& self = Place(0.0f, 0.0f, 0.0f);
    Vehicle& v = *self.vehicle;
    v.cameraZoom[1] = 1.0f;
    v.cameraMode = 1;
    const Matrix4 node = NodeWorld(v, v.detailedModel, GetVehicleType(kType).nodes.cameraPower);
    VehicleEntry& other = Place(5000.0f, 0.0f, 5000.0f);
    StandBehind(other, node, 300.0f);
    const float near = Clear(v, node);
    ASSERT_GT(near, 0.0f);
    ASSERT_LT(near, 0.5f);
    v.PlaceCamera(4);
    for (int frame = 0; frame < 40 && v.cameraDistance != near; ++frame) v.PlaceCamera(4);
    ASSERT_EQ(v.cameraDistance, near);

    StandBehind(other, node, 330.0f);
    const float wider = Clear(v, node);
    ASSERT_NEAR(wider - near, 0.06f, 1e-4f);
    v.PlaceCamera(4);
    EXPECT_NEAR(v.cameraDistance, near + 0.05f, 1e-6f);
    v.PlaceCamera(4);
    EXPECT_EQ(v.cameraDistance, wider);
    v.PlaceCamera(4);
    EXPECT_EQ(v.cameraDistance, wider);

    StandBehind(other, node, 5000.0f);
    ASSERT_EQ(Clear(v, node), 1.0f);
    float previous = v.cameraDistance;
    int frames = 0;
    while (v.cameraDistance != 1.0f && frames < 40) {
        v.PlaceCamera(4);
        ++frames;
        EXPECT_LE(v.cameraDistance, 1.0f) << frames;
        if (v.cameraDistance != 1.0f) {
            EXPECT_NEAR(v.cameraDistance - previous, 0.05f, 1e-5f) << frames;
        }
        previous = v.cameraDistance;
    }
    EXPECT_EQ(frames, static_cast<int>(std::ceil((1.0f - wider) / 0.05f - 1e-4f)));
    v.PlaceCamera(4);
    EXPECT_EQ(v.cameraDistance, 1.0f);
}

}  // namespace
