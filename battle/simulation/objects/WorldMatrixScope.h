// The model walks and the draws read the global World matrix; a scope saves
// it on the engine's stack and gives it back on every way out.
#pragma once

#include "engine/geometry/MathTypes.h"
#include "engine/pipeline/TransformPipeline.h"

class WorldMatrixScope {
public:
    WorldMatrixScope() { PushMatrix(MatrixSlotWorld); }
    explicit WorldMatrixScope(const Matrix4& world) : WorldMatrixScope() { SetWorldMatrix(world); }
    ~WorldMatrixScope() { PopMatrix(MatrixSlotWorld); }
    WorldMatrixScope(const WorldMatrixScope&) = delete;
    WorldMatrixScope& operator=(const WorldMatrixScope&) = delete;
};
