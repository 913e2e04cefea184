// The mission editor's free camera, a record of the frame loop: the view is
// taken from it whenever the camera mode is 0 or there is no player's
// vehicle. The render set-up makes its orientation the identity.
#pragma once

#include "engine/geometry/MathTypes.h"

struct FreeCamera {
    Matrix4 orientation{};
    Vector3 position{0.0f, 150.0f, 0.0f};
};

extern FreeCamera TheFreeCamera;

void ResetFreeCamera();
