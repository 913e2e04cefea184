/*
 * Keeps the software transforms, which start as identities, and updates the view together with
 * what depends on it.
 */
#include "engine/TransformPipeline.h"

#include "engine/MatrixMath.h"

namespace {

constexpr Matrix4 kIdentity = {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};

TransformPipeline MakeInitialPipeline() {
    TransformPipeline pipeline;
    pipeline.World = pipeline.View = pipeline.Projection = pipeline.Viewport = kIdentity;
    pipeline.ProjectionViewport = pipeline.WorldView = pipeline.Total = pipeline.CameraMatrix = kIdentity;
    return pipeline;
}

}  // namespace

TransformPipeline Transforms = MakeInitialPipeline();

void SetViewMatrix(const Matrix4& m) {
    Transforms.View = m;
    InvertRigidMatrix(Transforms.CameraMatrix, m);
    // Sets bits 1 and 9 (0x202): the combined matrices are stale and the device lacks the new
    // view. Other slots' bits stay set.
    Transforms.dirty |= (1u << MatrixSlotView) | (1u << (MatrixSlotView + 8));
}

void GetViewMatrix(Matrix4& out) { out = Transforms.View; }
