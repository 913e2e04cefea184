// The mission editor's free camera (camera mode 0): the numpad turns it,
// I, J, K, L, Y and H move it, and the editor's selected map object moves
// and turns with E, D, F, S, T, G and the numpad's / and *. Play never
// enters this mode.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

struct FrameInput;
struct MouseEvent;

// The ground component of the larger size (x when |x| >= |z|) as +1 or -1
// by its sign (+1 for 0); the other two 0.
Vector3 SnapToDominantAxis(const Vector3& direction);

// The free camera's keys for a frame of dt ms, then the selected object's.
void RunEditorCamera(const FrameInput& input, int32_t dt);

// The oldest mouse event of a frame in mode 0: a left click places a
// building of the first type where the pointer's ray meets the terrain, a
// right click picks the map object under the pointer; either becomes the
// editor's selection.
void HandleEditorMouseEvent(const MouseEvent& event);

// The view of the free camera: its orientation transposed, moved by minus
// its position.
void SetFreeCameraView();
