// The debris of a destroyed building or vehicle: the children of its
// destroyed model's "cacho" node, thrown from the blast and tumbling as they
// fall.
#pragma once

#include <cstdint>

#include "battle/simulation/effects/Effect.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "engine/geometry/MathTypes.h"

class ModelNode;
class NodeTree;

constexpr int32_t kMaxDebrisPieces = 100;

struct DebrisPiece {
    float unused[3];
    Vector3 velocity;
    float spin[3];  // about x, y and z, radians per frame
    Matrix4 matrix;  // the piece in the world
    ModelNode* node;
};

class DebrisObject : public Effect {
public:
    explicit DebrisObject(Effect** ownerSlot = nullptr, ShotRecord* shot = nullptr);

    // The pieces from the children of node cachoNode of the model (none when
    // the index is not a node), each placed by its world transform under the
    // placement, flying from centre along direction with the energy.
    void Build(NodeTree* model, int32_t cachoNode, const Vector3& direction, float energy, const Vector3& centre,
               const Matrix4& placement);
    // Moves, turns and draws every piece: 0 once there is none or the time is
    // over, else 1.
    int32_t Update() override;

    int32_t pieceCount = 0;
    DebrisPhysics physics;
    float elapsed = 0.0f;  // ms
    DebrisPiece pieces[kMaxDebrisPieces] = {};
    NodeTree* model = nullptr;
};
