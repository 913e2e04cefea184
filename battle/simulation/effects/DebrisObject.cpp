/*
 * Breaks one model node into its child nodes and lets each fly, spin and fall as a separate piece.
 * Build gives every piece a world matrix, a velocity and a spin; it reads the physics values, so
 * they must be set before it runs. Update then moves and draws the pieces each frame, returning 1
 * while they last and 0 once they are done. The pieces point at the model's own nodes, so the
 * model must stay alive as long as updates run.
 */
#include "battle/simulation/effects/DebrisObject.h"

#include <algorithm>
#include <cmath>

#include "battle/simulation/common/FloatToInt.h"
#include "engine/display/FramePresentation.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/crt.h"

namespace {

float Random01() { return static_cast<float>(crt::rand()) / 32767.0f; }

// A zero, infinite or NaN length gives the zero vector; the negated test is what catches NaN.
Vector3 Unit(const Vector3& v) {
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                    static_cast<double>(v.z) * v.z);
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(v.x / length), static_cast<float>(v.y / length), static_cast<float>(v.z / length)};
}

// The node's transform in its model, root included, then the placement.
Matrix4 PlacedNodeMatrix(const ModelNode& node, const Matrix4& placement) {
    // Multiplied from the node up to its root and only then by the placement; another order would
    // put the piece elsewhere.
    Matrix4 matrix = node.local_matrix;
    for (const ModelNode* up = node.parent; up; up = up->parent) MultiplyMatrices(matrix, matrix, up->local_matrix);
    MultiplyMatrices(matrix, matrix, placement);
    return matrix;
}

}  // namespace

DebrisObject::DebrisObject(Effect** ownerSlot, ShotRecord* shot) : Effect(EffectKindDebris, ownerSlot, shot) {}

void DebrisObject::Build(NodeTree* tree, int32_t cachoNode, const Vector3& direction, float energy,
                         const Vector3& centre, const Matrix4& placement) {
    model = tree;
    pieceCount = 0;
    // Leaving here keeps pieceCount at 0, so the first Update reports the effect as ended.
    if (!tree || cachoNode < 0 || static_cast<uint32_t>(cachoNode) >= tree->NodeCount()) return;
    const ModelNode* cacho = tree->nodes[static_cast<size_t>(cachoNode)];
    if (!cacho) return;
    // Without a mass or a reach the pieces get no speed.
    const bool moves = physics.masaTotal > 0.0f && physics.radiEnergia > 0.0f;
    const float k = moves ? energy / physics.masaTotal : 0.0f;
    const Vector3 u = Unit(direction);
    for (ModelNode* node : cacho->children) {
        if (pieceCount >= kMaxDebrisPieces) break;
        DebrisPiece& piece = pieces[pieceCount++];
        piece = {};
        piece.node = node;
        piece.matrix = PlacedNodeMatrix(*node, placement);
        const float rx = Random01(), ry = Random01(), rz = Random01();
        // Each axis shifts by up to half of expansiva either way: with expansiva 2, a draw of 0.75
        // adds 0.5.
        const Vector3 heading = Unit({u.x + physics.expansiva * (rx - 0.5f), u.y + physics.expansiva * (ry - 0.5f),
                                      u.z + physics.expansiva * (rz - 0.5f)});
        const float dx = piece.matrix.m[12] - centre.x, dy = piece.matrix.m[13] - centre.y,
                    dz = piece.matrix.m[14] - centre.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Speed fades linearly with distance from the centre: reach 10 and distance 4 give 0.6, so
        // with k = 2 the speed is 1.2. At or past the reach it is 0.
        const float falloff = moves ? std::max(0.0f, 1.0f - distance / physics.radiEnergia) : 0.0f;
        const float speed = falloff * k;
        piece.velocity = {speed == 0.0f ? 0.0f : heading.x * speed, speed == 0.0f ? 0.0f : heading.y * speed,
                          speed == 0.0f ? 0.0f : heading.z * speed};
        for (int axis = 0; axis < 3; ++axis) {
            piece.spin[axis] = (2.0f * Random01() - 1.0f) * physics.velocitatRotacio[axis];
        }
    }
}

int32_t DebrisObject::Update() {
    const uint32_t ms = GetFrameTime();
    const float dt = static_cast<float>(ms) * 0.001f;
    const float gravity = physics.gravetat;
    Matrix4 savedWorld;
    GetWorldMatrix(savedWorld);
    for (int32_t i = 0; i < pieceCount; ++i) {
        DebrisPiece& piece = pieces[i];
        Vector3& v = piece.velocity;
        if (physics.coeficientFriccio != 0.0f) {
            v.x -= physics.coeficientFriccio * v.x * dt;
            v.y -= physics.coeficientFriccio * v.y * dt;
            v.z -= physics.coeficientFriccio * v.z * dt;
        }
        // Uses the velocity from before this frame's gravity. With v.y = 10, gravity = -10 and dt
        // = 0.1 the piece rises 0.95 and v.y becomes 9; updating v.y first would count gravity
        // twice.
        const Vector3 displacement{v.x * dt, v.y * dt + 0.5f * gravity * dt * dt, v.z * dt};
        v.y += gravity * dt;
        // Spins are per frame, about the piece's own axes; the fall is in
        // the world.
        RotateMatrixX(piece.matrix, piece.spin[0]);
        RotateMatrixY(piece.matrix, piece.spin[1]);
        RotateMatrixZ(piece.matrix, piece.spin[2]);
        TranslateMatrix(piece.matrix, displacement.x, displacement.y, displacement.z);
        if (piece.node) {
            // The matrix already contains the node's local transform, so the draw skips it.
            SetWorldMatrix(piece.matrix);
            piece.node->DrawTree(NodeWalkSkipLocal);
        }
    }
    // The effects after this one queue their billboards under the frame's
    // World, not the last piece's.
    if (pieceCount > 0) SetWorldMatrix(savedWorld);
    elapsed += static_cast<float>(ms);
    if (pieceCount == 0) return 0;
    // Both times are in milliseconds, and a tempsTotal of 0 sets no limit. The pieces are still
    // drawn in the frame that ends them.
    if (physics.tempsTotal != 0.0f && elapsed > physics.tempsTotal) return 0;
    return 1;
}
