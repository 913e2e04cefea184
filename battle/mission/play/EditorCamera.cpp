/*
 * Turns held keys and mouse clicks into motion of the free camera and of the editor's selected map
 * object. Each frame the camera turns and moves first, then the selected object moves along the
 * ground axes nearest to the camera's new directions, and last the editor handles its own keys.
 * Mouse events go to the editor except in map object mode, where a left click places an object and
 * a right click picks one. Camera and selection are shared globals, and the view matrix follows
 * the camera only when SetFreeCameraView is called.
 */
#include "battle/mission/play/EditorCamera.h"

#include <cmath>

#include "battle/mission/editor/MissionEditor.h"
#include "battle/mission/main/FreeCamera.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainGrid.h"
#include "platform/dinput.h"

namespace {

// Radians: 0.85 a second, or 8.5 with the fast factor.
constexpr float kTurnPerMs = 0.00085f;
// World units: 1225 a second for the camera, against 25 for the selected object below, which needs
// finer steps.
constexpr float kMovePerMs = 1.225f;
constexpr float kObjectMovePerMs = 0.025f;
constexpr float kFastFactor = 10.0f;
constexpr float kPickLength = 16000.0f;
// A building of the first type, facing the camera.
constexpr uint32_t kPlacedObjectId = 1u << 16;
constexpr float kFacingCamera = -2.0f;

// The rows of the camera's orientation are its axes in the world: 0 right, 1 up, 2 forward.
Vector3 Row(const Matrix4& m, int row) { return {m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]}; }

void MoveAlong(Vector3& position, const Vector3& axis, float amount) {
    position.x += axis.x * amount;
    position.y += axis.y * amount;
    position.z += axis.z * amount;
}

void TurnAndMoveCamera(const FrameInput& input, float ms, float speed) {
    FreeCamera& camera = TheFreeCamera;
    // Scaled by frame time, so the speed does not depend on the frame rate: 16 ms at normal speed
    // turn 0.0136 radians.
    const float turn = ms * speed * kTurnPerMs;
    struct TurnKey {
        uint32_t key;
        void (*rotate)(Matrix4&, float);
        float sign;
    };
    // All held keys act, in table order. The order matters when two axes turn in one frame,
    // because rotations do not commute.
    const TurnKey turns[6] = {{DIK_NUMPAD8, RotateMatrixX, -1.0f}, {DIK_NUMPAD2, RotateMatrixX, 1.0f},
                              {DIK_NUMPAD4, RotateMatrixY, -1.0f}, {DIK_NUMPAD6, RotateMatrixY, 1.0f},
                              {DIK_NUMPAD0, RotateMatrixZ, -1.0f}, {DIK_DECIMAL, RotateMatrixZ, 1.0f}};
    for (const TurnKey& t : turns) {
        if (input.KeyDown(t.key)) t.rotate(camera.orientation, t.sign * turn);
    }
    const float step = ms * kMovePerMs * speed;
    struct MoveKey {
        uint32_t key;
        int row;
        float sign;
    };
    const MoveKey moves[6] = {{DIK_L, 0, 1.0f}, {DIK_J, 0, -1.0f}, {DIK_I, 1, 1.0f},
                              {DIK_K, 1, -1.0f}, {DIK_Y, 2, 1.0f}, {DIK_H, 2, -1.0f}};
    // Runs after the turns, so the camera moves along its new axes. Opposite keys cancel out, and
    // keys of different axes add up.
    for (const MoveKey& m : moves) {
        if (input.KeyDown(m.key)) MoveAlong(camera.position, Row(camera.orientation, m.row), m.sign * step);
    }
}

void MoveSelectedObject(MapObject& object, const FrameInput& input, float ms, bool fast) {
    const Matrix4& orientation = TheFreeCamera.orientation;
    const float m = ms * kObjectMovePerMs * (fast ? kFastFactor : 1.0f);
    // Snapping keeps the object moving parallel to a world axis however the camera is tilted. A
    // forward row of (0.3, -0.5, 0.8) becomes (0, 0, 1), and E then moves the object by 0.4 along
    // z in a frame of 16 ms.
    const Vector3 forward = SnapToDominantAxis(Row(orientation, 2));
    const Vector3 right = SnapToDominantAxis(Row(orientation, 0));
    if (input.KeyDown(DIK_E)) object.MoveBy(forward.x * m, 0.0f, forward.z * m);
    if (input.KeyDown(DIK_D)) object.MoveBy(-forward.x * m, 0.0f, -forward.z * m);
    if (input.KeyDown(DIK_F)) object.MoveBy(right.x * m, 0.0f, right.z * m);
    if (input.KeyDown(DIK_S)) object.MoveBy(-right.x * m, 0.0f, -right.z * m);
    if (input.KeyDown(DIK_T)) object.MoveBy(0.0f, m, 0.0f);
    if (input.KeyDown(DIK_G)) object.MoveBy(0.0f, -m, 0.0f);
    // The turn is given as a step number, 1 or 2 by the shift key, and not scaled by ms here.
    if (input.KeyDown(DIK_DIVIDE)) object.Rotate(fast ? 2 : 1);
    if (input.KeyDown(DIK_MULTIPLY)) object.Rotate(fast ? -2 : -1);
}

}  // namespace

Vector3 SnapToDominantAxis(const Vector3& direction) {
    const auto sign = [](float value) { return value < 0.0f ? -1.0f : 1.0f; };
    // The height part is ignored, and the result has length 1 even for a steep view: (-0.6, 0.5,
    // 0.6) is a tie and gives (-1, 0, 0).
    if (std::fabs(direction.x) >= std::fabs(direction.z)) return {sign(direction.x), 0.0f, 0.0f};
    return {0.0f, 0.0f, sign(direction.z)};
}

void RunEditorCamera(const FrameInput& input, int32_t dt) {
    const float ms = static_cast<float>(dt);
    const bool fast = input.KeyDown(DIK_LSHIFT);
    TurnAndMoveCamera(input, ms, fast ? kFastFactor : 1.0f);
    // Comes after the camera's step because it reads the orientation that step may have changed.
    if (MapObject* selected = TheEditor.selectedObject) MoveSelectedObject(*selected, input, ms, fast);
    EditorHandleKeys(input, dt);
}

void HandleEditorMouseEvent(const MouseEvent& event) {
    if (TheEditor.EditorMode != EditorMapObjects) {
        EditorHandleMouse(event);
        return;
    }
    // Releases, moves and other events do nothing in map object mode.
    if (event.code != MouseLeftDown && event.code != MouseRightDown) return;
    Vector3 origin, ray;
    GetCameraPosition(origin);
    ScreenPointToRay(ray, event.x, event.y);
    if (event.code == MouseLeftDown) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        TerrainGrid* terrain = TheLevel.terrainGrid;
        // A click that misses the ground returns before the assignment, so the old selection
        // stays.
        if (!terrain || !TheObjectWorld || !terrain->IntersectSegment(ray, origin, &x, &y, &z, nullptr, 0)) return;
        TheEditor.selectedObject = TheObjectWorld->AddMapObject(kPlacedObjectId, x, y, z, kFacingCamera,
                                                                       kFacingCamera);
        return;
    }
    // The test is written so that a NaN length fails it as well as zero, before the division
    // below.
    const float length = std::sqrt(float(ray.Dot(ray)));
    if (!TheObjectWorld || !(length > 0.0f)) return;
    Vector3 delta;
    // The pick takes a vector of full reach, so the ray is stretched to 16000 units: a ray of
    // length 2 is scaled by 8000.
    ray.Scaled(delta, kPickLength / length);
    float t = 0.0f;
    // Whatever the pick gives replaces the old selection, without a test.
    TheEditor.selectedObject = TheObjectWorld->RayPickMapObject(origin, delta, &t, 0, 1);
}

void SetFreeCameraView() {
    const FreeCamera& camera = TheFreeCamera;
    Matrix4 view;
    // For a pure rotation the transpose is the inverse, so this holds only while the orientation
    // keeps unit axes at right angles.
    TransposeMatrix(view, camera.orientation);
    TranslateMatrixLocal(view, -camera.position.x, -camera.position.y, -camera.position.z);
    SetViewMatrix(view);
}
