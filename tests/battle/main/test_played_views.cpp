// The player's views played through the frame loop's own steps (the input
// read from the devices, then every step of the frame) on the sample
// campaign's missions, in process: a pause by "P" or by the in-game
// menu gives back the aim, the turret and the view it found; each view key
// shows its own camera node of the player's tank; and S and X turn the
// fixed view round the tank, S the way a heading grows (clockwise seen
// from above) and X back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PlayedViews.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/main/FrameLoop.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/DisplayDevice.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/dinput.h"

namespace {

using namespace played_views;


float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Unit(const Vector3& v) {
    const float length = Length(v);
    return {v.x / length, v.y / length, v.z / length};
}

// The eye and the view direction of the view matrix.
struct View {
    Vector3 eye{}, forward{};
};

View CurrentView() {
    Matrix4 view;
    GetViewMatrix(view);
    View v;
    GetCameraPosition(v.eye);
    v.forward = Unit({view.m[2], view.m[6], view.m[10]});
    return v;
}

// The bearing of a ground vector, measured as a heading is: 0 along +z,
// growing toward +x.
float BearingOf(const Vector3& v) { return std::atan2(v.x, v.z); }

float Wrapped(float angle) { return std::remainder(angle, 2.0f * kPi); }




Matrix4 CurrentViewMatrix() {
    Matrix4 view;
    GetViewMatrix(view);
    return view;
}

// The view is one of those seen: a standing tank on a slope sways on its
// springs in a short cycle, so its views are a few, each seen again and
// again.
::testing::AssertionResult AmongViews(const Matrix4& view, const std::vector<Matrix4>& seen) {
    float nearest = INFINITY;
    for (const Matrix4& other : seen) {
        float gap = 0.0f;
        // The rotation is unitless, the translation in world units.
        for (int i = 0; i < 16; ++i) gap = std::max(gap, std::fabs(view.m[i] - other.m[i]) * (i >= 12 ? 1e-3f : 1.0f));
        nearest = std::min(nearest, gap);
    }
    if (nearest <= 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a view " << nearest << " from the nearest of those seen before";
}

// The player aims off the hull's line, the loop turns the turret and gun
// there, and the game is paused for three seconds, by "P" or by the menu,
// and resumed, the mouse moved meanwhile: the aim and the turret are as they
// were, and the view one of those seen before the pause, for the next second
// too. The paused view orbits meanwhile.
TEST_F(PlayedViews, APauseGivesBackTheAimTheTurretAndTheView) {
    enum class By { Key, Menu };
    for (By by : {By::Key, By::Menu}) {
        SCOPED_TRACE(by == By::Key ? "by P" : "by the menu's continue");
        ASSERT_NO_FATAL_FAILURE(Start(1));
        ASSERT_EQ(TheMissionState.cameraMode, CameraVehicle1);
        TheMissionState.aimYaw = 0.8f;
        TheMissionState.aimPitch = 0.05f;
        for (int frame = 0; frame < 10 * kFramesPerSecond && Player().turretAngle != 0.8f; ++frame) Play(1);
        ASSERT_FLOAT_EQ(Player().turretAngle, 0.8f);
        std::vector<Matrix4> seen;
        for (int frame = 0; frame < kFramesPerSecond; ++frame) {
            Play(1);
            seen.push_back(CurrentViewMatrix());
        }
        const Aim before = CurrentAim(Player());
        ASSERT_FLOAT_EQ(before.gun, 0.05f);

        if (by == By::Key) {
            Type('p');
        } else {
            PressEscape();
        }
        Play(1);
        ASSERT_EQ(TheMissionState.paused, 1);
        ASSERT_EQ(TheMissionState.menuOpen, by == By::Menu ? 1 : 0);
        Play(3 * kFramesPerSecond);
        // Three seconds of orbit have turned the view with the aim.
        const View paused = CurrentView();
        const Matrix4& last = seen.back();
        const float along = paused.forward.x * last.m[2] + paused.forward.y * last.m[6] + paused.forward.z * last.m[10];
        EXPECT_GT(std::acos(std::clamp(along, -1.0f, 1.0f)), 1.0f);

        if (by == By::Key) {
            // The mouse moved while the game stood.
            MovePointer(400, 300);
            Play(1);
            Type('P');
            Play(1);
        } else {
            // The pointer taken to "CONTINUE", the menu's first row, and
            // clicked there.
            MovePointer(kScreenWidth / 2, 185);
            Play(1);
            SetButtons(MouseButtonLeft);
            Play(1);
            SetButtons(0);
            ASSERT_EQ(TheMissionState.menuOpen, 0);
        }
        ASSERT_EQ(TheMissionState.paused, 0);
        EXPECT_TRUE(SameAim(CurrentAim(Player()), before));
        // The menu's choice comes after the frame's view: from the next frame
        // on, the view is the player's again.
        for (int frame = 0; frame < kFramesPerSecond; ++frame) {
            Play(1);
            EXPECT_TRUE(SameAim(CurrentAim(Player()), before)) << "frame " << frame;
            EXPECT_TRUE(AmongViews(CurrentViewMatrix(), seen)) << "frame " << frame;
        }
    }
}

// The node's world frame on the player's detailed model, placed with the
// vehicle: row 0 its axis, row 3 its position.
Matrix4 NodeWorld(const Vehicle& vehicle, const char* name) {
    Matrix4 world, out;
    vehicle.GetWorldMatrix(world);
    const int32_t node = vehicle.detailedModel->FindNode(name);
    PushMatrix(MatrixSlotWorld);
    SetWorldMatrix(world);
    vehicle.detailedModel->ApplyNodeTransform(node);
    GetWorldMatrix(out);
    PopMatrix(MatrixSlotWorld);
    return out;
}

struct ViewKey {
    uint8_t key;
    int32_t mode;
    int32_t placement;  // the vehicle's camera placement the frame asks for
    const char* node;
    bool behind;  // the eye eased behind the node, else at it
};

// Each view key, pressed in play, places the view at its own camera node of
// the player's tank, none of them the chase view that a missing node falls
// back to, and no two of them alike.
TEST_F(PlayedViews, EachViewKeyShowsItsOwnCameraNode) {
    const ViewKey keys[] = {
        {KeyF1, CameraVehicle1, 0, "camaraprimaria", true}, {KeyF2, CameraVehicle2, 1, "camaratorreta", false},
        {KeyF3, CameraVehicle3, 2, "camaraconductor", false}, {KeyF4, CameraVehicle6, 6, "camarafija", true},
        {KeyF5, CameraVehicle5, 5, "camarapower", true},
    };
    // The table runs on the type the player drives in each mission of the
    // sample campaign, once a type, each with its own models.
    std::set<uint32_t> types;
    const size_t missions = sample_battle::LevelNames().size();
    ASSERT_GT(missions, 0u);
    for (uint32_t mission = 1; mission <= missions; ++mission) {
        ASSERT_NO_FATAL_FAILURE(Start(mission));
        const uint32_t type = Player().type;
        if (!types.insert(type).second || GetVehicleType(type).nodes.turret < 0) continue;
        SCOPED_TRACE(GetVehicleType(type).name);
        Play(kFramesPerSecond);
        std::vector<Vector3> eyes;
        for (const ViewKey& k : keys) {
            SCOPED_TRACE(k.node);
            Type(k.key);
            Play(1);
            ASSERT_EQ(TheMissionState.cameraMode, k.mode);
            ASSERT_GE(Player().detailedModel->FindNode(k.node), 0);
            // The node and the chase view where the next frame places its
            // view: the tank as the frame before left it.
            const Matrix4 node = NodeWorld(Player(), k.node);
            Matrix4 world;
            Player().GetWorldMatrix(world);
            Vector3 chase;
            ApplyMatrixToPoint(chase, world, 0.0f, 300.0f, 600.0f);
            Play(1);
            EXPECT_EQ(Player().cameraMode, static_cast<uint32_t>(k.placement));
            const Vector3 axis = Unit({node.m[0], node.m[1], node.m[2]});
            const Vector3 at{node.m[12], node.m[13], node.m[14]};
            const float back = k.behind ? Player().cameraDistance * 500.0f : 0.0f;
            const Vector3 eye{at.x - axis.x * back, at.y - axis.y * back, at.z - axis.z * back};
            const View view = CurrentView();
            EXPECT_LT(Length(Minus(view.eye, eye)), 0.05f);
            // The driver's view looks a unit ahead, which the eye's place far
            // out on the map leaves few bits of.
            EXPECT_LT(Length(Minus(view.forward, axis)), 1e-3f);
            EXPECT_GT(Length(Minus(view.eye, chase)), 50.0f);
            for (const Vector3& other : eyes) EXPECT_GT(Length(Minus(view.eye, other)), 20.0f);
            eyes.push_back(view.eye);
        }
    }
    EXPECT_FALSE(types.empty());
}

// In the F4 view, S held for a second turns the eye a radian round the
// tank, growing its bearing from the tank as a heading grows (clockwise
// seen from above), while the tank backs up; X held as long turns it back.
TEST_F(PlayedViews, SAndXTurnTheFixedViewRoundTheTankEachItsOwnWay) {
    Play(kFramesPerSecond);
    Type(KeyF4);
    Play(2 * kFramesPerSecond);
    // The view's bearing from the tank where the frame placed it: the tank
    // as it stood before the frame moved it on.
    const auto bearing = [this](float* radius) {
        const Vector3 at{Player().x, Player().y, Player().z};
        Play(1);
        const Vector3 offset = Minus(CurrentView().eye, at);
        *radius = std::hypot(offset.x, offset.z);
        return BearingOf(offset);
    };
    float radius0 = 0.0f, radius1 = 0.0f, radius2 = 0.0f;
    const float heading = Player().heading;
    const float start = bearing(&radius0);
    held_ = {DIK_S};
    Play(kFramesPerSecond - 1);
    const float turned = bearing(&radius1);
    EXPECT_GT(Player().back, 0) << "S drives backward as well";
    held_ = {DIK_X};
    Play(kFramesPerSecond - 1);
    const float back = bearing(&radius2);
    held_.clear();
    ASSERT_NEAR(Player().heading, heading, 1e-3f);
    EXPECT_NEAR(Wrapped(turned - start), 1.0f, 0.05f);
    EXPECT_NEAR(Wrapped(back - start), 0.0f, 0.05f);
    // The same circle, but for the body's sway on its springs.
    EXPECT_NEAR(radius1, radius0, 8.0f);
    EXPECT_NEAR(radius2, radius0, 8.0f);
}

}  // namespace

using played_views::PlayedViews;

// The play begins with the pointer where it clicked the loading screen's
// button, at the screen's foot: the first frames leave the aim, the turret
// and the gun at rest, as the mission set them.
TEST_F(PlayedViews, ThePointerThatClickedTheLoadingScreenDoesNotTurnTheGun) {
    const Aim atStart = CurrentAim(Player());
    MovePointer(340, 465);
    BeginPlay();
    Play(kFramesPerSecond);
    EXPECT_TRUE(SameAim(CurrentAim(Player()), atStart));
}
