// The view matrix that positioned sounds hear from: its rigid inverse is the
// camera, kept by SetViewMatrix.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// A turn of 0.6 rad about y, then a move to (3, -2, 7).
Matrix4 Camera() {
    // Translation sits in elements 12 to 14, the last row, so points are multiplied as row
    // vectors.
    float c = std::cos(0.6f), s = std::sin(0.6f);
    return {{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 3, -2, 7, 1}};
}

}  // namespace

TEST(ViewMatrix, RigidInverseUndoesTheTransform) {
    Matrix4 camera = Camera(), view;
    InvertRigidMatrix(view, camera);
    Vector3 point = {1.5f, 4.0f, -2.0f}, there, back;
    TransformPointByMatrix(there, camera, point.x, point.y, point.z);
    TransformPointByMatrix(back, view, there.x, there.y, there.z);
    EXPECT_NEAR(back.x, point.x, 1e-5);
    EXPECT_NEAR(back.y, point.y, 1e-5);
    EXPECT_NEAR(back.z, point.z, 1e-5);
    for (int row = 0; row < 3; ++row) {
        // A rotation's inverse is its transpose, which needs no arithmetic, so these nine elements
        // must match exactly; the translation is computed and gets a tolerance.
        for (int column = 0; column < 3; ++column) EXPECT_EQ(view.m[row * 4 + column], camera.m[column * 4 + row]);
        EXPECT_EQ(view.m[row * 4 + 3], 0.0f);
    }
    EXPECT_EQ(view.m[15], 1.0f);
    // Source and destination are the same matrix here, so no element may be overwritten before its
    // last use. Inverting twice must lead back to the camera.
    InvertRigidMatrix(view, view);  // in place
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(view.m[i], camera.m[i], 1e-6) << i;
}

TEST(ViewMatrix, SetViewMatrixKeepsTheCameraAndMarksTheViewDirty) {
    Matrix4 camera = Camera(), view, out;
    InvertRigidMatrix(view, camera);
    // Transforms is shared state, so the flags are cleared first; the equality below then sees
    // only the bits set by this call.
    Transforms.dirty = 0;
    SetViewMatrix(view);
    GetViewMatrix(out);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], view.m[i]);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(Transforms.CameraMatrix.m[i], camera.m[i], 1e-6) << i;
    EXPECT_EQ(Transforms.dirty, (1u << 1) | (1u << 9));
    // Indices 0, 5, 10 and 15 are the diagonal, so World is expected to be the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Transforms.World.m[i], i % 5 == 0 ? 1.0f : 0.0f);
}
