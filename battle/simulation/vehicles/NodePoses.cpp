/*
 * Turns single nodes of a model tree, chosen by index. Both poses start from the node's rest
 * matrix, so angles are absolute: 0.3 followed by 0.5 leaves 0.5, and a pitch replaces an earlier
 * yaw of the same node.
 */
#include "battle/simulation/vehicles/NodePoses.h"

#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"

namespace {

ModelNode* NodeAt(NodeTree* tree, int32_t node) {
    if (!tree || node < 0 || static_cast<uint32_t>(node) >= tree->NodeCount()) return nullptr;
    return tree->nodes[node];
}

}  // namespace

void PoseYawNode(NodeTree* tree, int32_t node, float angle) {
    ModelNode* target = NodeAt(tree, node);
    if (!target) return;
    target->RestoreLocalMatrix();
    RotateMatrixY(target->local_matrix, -angle);
}

void PosePitchNode(NodeTree* tree, int32_t node, float angle) {
    ModelNode* target = NodeAt(tree, node);
    if (!target) return;
    target->RestoreLocalMatrix();
    RotateMatrixX(target->local_matrix, angle);
}
