// The mission editor's free camera: its keys, its view, the selected
// object's moves along the snapped axes and the mouse's picks.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/mission/editor/MissionEditor.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/main/FreeCamera.h"
#include "battle/mission/play/EditorCamera.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/dinput.h"

namespace {

// The tests work on globals: the free camera, the editor's selection and the object world. The
// reset before each test gives the start that the numbers below rely on, a camera at height 150
// with x and z at 0 and its rows along the world axes; the reset afterwards keeps changes from
// reaching other tests.
class EditorCamera : public ::testing::Test {
protected:
    void SetUp() override { ResetBattleState(); }
    void TearDown() override { ResetBattleState(); }

    // Each call starts from a fresh input, so a key that isn't listed counts as released in that
    // frame.
    static FrameInput Keys(std::initializer_list<uint32_t> keys) {
        FrameInput input;
        for (uint32_t key : keys) input.SetKey(key, true);
        return input;
    }
};

TEST(SnapToDominantAxis, KeepsTheLargerGroundComponentsSign) {
    struct Case {
        Vector3 in, out;
    };
    // Height plays no part, even when it is the largest component, and the result has none. A tie
    // goes to x with x's own sign, and a vector without a ground part gives +x, so the result is a
    // unit axis in each case.
    const Case cases[] = {
        {{0.8f, 0.5f, 0.2f}, {1, 0, 0}},   {{-0.8f, 0.9f, 0.2f}, {-1, 0, 0}}, {{0.1f, 0.0f, -0.7f}, {0, 0, -1}},
        {{0.5f, 0.0f, 0.5f}, {1, 0, 0}},   {{-0.5f, 0.0f, 0.5f}, {-1, 0, 0}}, {{0.0f, 1.0f, 0.0f}, {1, 0, 0}},
        {{0.0f, 0.0f, 0.3f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Vector3 out = SnapToDominantAxis(c.in);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.z, c.out.z);
    }
}

TEST_F(EditorCamera, TheKeysMoveAlongTheCamerasRowsTenTimesFasterWithShift) {
    FreeCamera& camera = TheFreeCamera;
    // The speed is 1.225 per unit of time: 100 gives 122.5. With Shift it is 12.25, so the next
    // call covers the same distance in 10. The position carries over between calls, and each call
    // checks another axis.
    RunEditorCamera(Keys({DIK_L}), 100);
    EXPECT_FLOAT_EQ(camera.position.x, 122.5f);
    RunEditorCamera(Keys({DIK_K, DIK_LSHIFT}), 10);
    EXPECT_FLOAT_EQ(camera.position.y, 150.0f - 122.5f);
    RunEditorCamera(Keys({DIK_Y}), 20);
    EXPECT_FLOAT_EQ(camera.position.z, 24.5f);
    // A quarter turn about Y (numpad 6): forward now runs along the old right
    // or left axis, and Y moves that way.
    const float quarter = 1.5707964f;
    // The quotient rounds to 1848 whole steps, a turn of 1.5708. The expected matrix uses the same
    // rounded count, so the rounding doesn't show up as an error.
    RunEditorCamera(Keys({DIK_NUMPAD6}), static_cast<int32_t>(std::lround(quarter / 0.00085f)));
    Matrix4 expected;
    SetIdentityMatrix(expected);
    RotateMatrixY(expected, 0.00085f * std::lround(quarter / 0.00085f));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(camera.orientation.m[i], expected.m[i], 1e-5f) << i;
    const Vector3 before = camera.position;
    RunEditorCamera(Keys({DIK_H}), 10);
    // H is the reverse of Y: it moves against the forward row, m[8] to m[10], by 10 * 1.225 =
    // 12.25.
    EXPECT_NEAR(camera.position.x, before.x - expected.m[8] * 12.25f, 1e-3f);
    EXPECT_NEAR(camera.position.z, before.z - expected.m[10] * 12.25f, 1e-3f);
}

TEST_F(EditorCamera, TheViewIsTheTransposedOrientationMovedByMinusThePosition) {
    // Two rotations leave no row along a world axis, so a missing transpose or a wrong row would
    // show.
    RotateMatrixX(TheFreeCamera.orientation, 0.3f);
    RotateMatrixY(TheFreeCamera.orientation, 1.1f);
    TheFreeCamera.position = {500.0f, 800.0f, -250.0f};
    SetFreeCameraView();
    Vector3 camera;
    GetCameraPosition(camera);
    EXPECT_NEAR(camera.x, 500.0f, 1e-2f);
    EXPECT_NEAR(camera.y, 800.0f, 1e-2f);
    EXPECT_NEAR(camera.z, -250.0f, 1e-2f);
    Matrix4 view;
    GetViewMatrix(view);
    // The camera's forward row (its third) is the view's third column.
    EXPECT_NEAR(view.m[2], TheFreeCamera.orientation.m[8], 1e-6f);
    // With the column checks at m[2], m[6] and m[10], a view that copied the orientation
    // untransposed would fail.
    EXPECT_NEAR(view.m[6], TheFreeCamera.orientation.m[9], 1e-6f);
    EXPECT_NEAR(view.m[10], TheFreeCamera.orientation.m[10], 1e-6f);
}

TEST_F(EditorCamera, TheSelectedObjectMovesAlongTheSnappedAxes) {
    MapObject object;
    TheEditor.selectedObject = &object;
    // Looking mostly along -x: forward snaps to -x, right to +z or -z.
    RotateMatrixY(TheFreeCamera.orientation, -1.3f);
    const Vector3 forward = SnapToDominantAxis({TheFreeCamera.orientation.m[8], 0, TheFreeCamera.orientation.m[10]});
    const Vector3 right = SnapToDominantAxis({TheFreeCamera.orientation.m[0], 0, TheFreeCamera.orientation.m[2]});
    // The expected -2.5 below depends on this direction, so the test stops here if the turn went
    // the other way.
    ASSERT_EQ(forward.x, -1.0f);
    // The object moves 0.025 per unit of time: 100 gives 2.5, and 25 with Shift. T and G use the
    // same rate vertically, 40 * 0.025 = 1.
    RunEditorCamera(Keys({DIK_E}), 100);
    EXPECT_FLOAT_EQ(object.position.x, -2.5f);
    EXPECT_EQ(object.position.z, 0.0f);
    RunEditorCamera(Keys({DIK_F, DIK_LSHIFT}), 100);
    // The sign comes from the snapped right axis, so the test holds whichever way right points.
    EXPECT_FLOAT_EQ(object.position.z, right.z * 25.0f);
    RunEditorCamera(Keys({DIK_T}), 40);
    EXPECT_FLOAT_EQ(object.position.y, 1.0f);
    RunEditorCamera(Keys({DIK_G}), 40);
    EXPECT_FLOAT_EQ(object.position.y, 0.0f);
}

TEST_F(EditorCamera, AClickWithoutTerrainPlacesNothingAndARightClickPicksNothing) {
    // The world has no terrain and no objects, so neither click can meet anything. The left click
    // keeps the selection, while the right click's empty pick clears it.
    TheObjectWorld = new ObjectWorld(nullptr);
    MapObject object;
    TheEditor.selectedObject = &object;
    HandleEditorMouseEvent(MouseEvent{100, 100, MouseLeftDown, MouseButtonLeft});
    EXPECT_EQ(TheEditor.selectedObject, &object);
    HandleEditorMouseEvent(MouseEvent{100, 100, MouseRightDown, MouseButtonRight});
    EXPECT_EQ(TheEditor.selectedObject, nullptr);
    delete TheObjectWorld;
    // Cleared after the delete so that TearDown doesn't find a pointer to a freed world.
    TheObjectWorld = nullptr;
}

}  // namespace
