#include "engine/TransformPipeline.h"

#include "engine/MatrixMath.h"

#include <new>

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
    Transforms.dirty |= (1u << MatrixSlotView) | (1u << (MatrixSlotView + 8));
}

void GetViewMatrix(Matrix4& out) { out = Transforms.View; }

MatrixStack TheMatrixStack;

void CreateMatrixStack() {
    FreeMatrixStack();  // a second start-up must not keep the old chain
    Transforms.dirty = 0;
    TheMatrixStack.top = new (std::nothrow) MatrixStackBlock{};
}

void FreeMatrixStack() {
    while (MatrixStackBlock* block = TheMatrixStack.top) {
        TheMatrixStack.top = block->previous;
        delete block;
    }
}

void SetViewportTransform(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float min_z, float max_z) {
    Transforms.viewport_rect[0] = static_cast<int32_t>(x);
    Transforms.viewport_rect[1] = static_cast<int32_t>(y);
    Transforms.viewport_rect[2] = static_cast<int32_t>(x + width);
    Transforms.viewport_rect[3] = static_cast<int32_t>(y + height);
    Matrix4& viewport = Transforms.Viewport;
    viewport = Matrix4{};
    viewport.m[0] = static_cast<float>(width >> 1);
    viewport.m[5] = -static_cast<float>(height >> 1);
    viewport.m[10] = max_z - min_z;
    viewport.m[12] = static_cast<float>((width >> 1) + x);
    viewport.m[13] = static_cast<float>((height >> 1) + y);
    viewport.m[14] = min_z;
    viewport.m[15] = 1.0f;
    MultiplyMatrices(Transforms.ProjectionViewport, Transforms.Projection, viewport);
    MultiplyMatrices(Transforms.Total, Transforms.WorldView, Transforms.ProjectionViewport);
}
