/*
 * Keeps the one free camera and resets it before use.
 */
#include "battle/mission/main/FreeCamera.h"

#include "engine/pipeline/MatrixMath.h"

FreeCamera TheFreeCamera;

void ResetFreeCamera() {
    TheFreeCamera = FreeCamera{};
    SetIdentityMatrix(TheFreeCamera.orientation);
}
