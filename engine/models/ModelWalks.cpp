// The walks over a model's node tree. Every walk leaves World as it found
// it: a node pushes World on entry and pops it on every way out.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/images/Material.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/models/Model.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// Stands for "nothing hit": any finite distance or fraction is below it, so a search for the
// nearest can start from it.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class WorldScope {
public:
    WorldScope() { PushMatrix(MatrixSlotWorld); }
    ~WorldScope() { PopMatrix(MatrixSlotWorld); }
    // A copy would pop a second time for a single push.
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;
};

// The node entry shared by the walks, inside the caller's WorldScope:
// ancestors with flag 2, then the local matrix unless flag 16.
void EnterNode(ModelNode& node, uint32_t flags) {
    // Ancestors must go in first: each PreMultiplyMatrix places its matrix inside the frame World
    // holds so far.
    if (flags & NodeWalkAncestors) node.ApplyAncestorTransforms();
    if (!(flags & NodeWalkSkipLocal)) PreMultiplyMatrix(node.local_matrix, MatrixSlotWorld);
}

// The node's own work runs in a second scope with the mesh matrix applied
// unless flag 32.
void EnterMesh(ModelNode& node, uint32_t flags) {
    if (!(flags & NodeWalkSkipMesh)) PreMultiplyMatrix(node.mesh_matrix, MatrixSlotWorld);
}

void MergeBox(AxisBox& into, const AxisBox& box) {
    into.min_x = std::fmin(into.min_x, box.min_x);
    into.min_y = std::fmin(into.min_y, box.min_y);
    into.min_z = std::fmin(into.min_z, box.min_z);
    into.max_x = std::fmax(into.max_x, box.max_x);
    into.max_y = std::fmax(into.max_y, box.max_y);
    into.max_z = std::fmax(into.max_z, box.max_z);
}

// A world matrix whose 3x3 part cannot be inverted places a node flattened
// to nothing: it is skipped rather than divided by zero.
bool InvertWorld(const Matrix4& world, Matrix4& inverse) {
    const float* a = world.m;
    float det = a[0] * (a[5] * a[10] - a[6] * a[9]) - a[1] * (a[4] * a[10] - a[6] * a[8]) +
                a[2] * (a[4] * a[9] - a[5] * a[8]);
    // A scale of 0 on one axis gives a determinant of 0. The finite test also catches NaN and
    // overflow. On false, inverse is left unwritten.
    if (det == 0.0f || !std::isfinite(det)) return false;
    InvertAffineMatrix(inverse, world);
    return true;
}

// Reads the current World, so it must be called after EnterMesh, while the mesh scope is still
// open.
OrientedBox WorldBoxOf(ModelNode& node) {
    OrientedBox box = node.GetOrientedBox();
    Matrix4 world;
    GetWorldMatrix(world);
    TransformOrientedBox(&box, &world);
    return box;
}

// The sign is tested before the cast, because -1 would turn into a huge size_t. The -1 that
// FindNode and FindMaterial return for no match is therefore rejected here.
bool IndexIsValid(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace

// ---- Node operations ---------------------------------------------------

uint32_t ModelNode::CountNodes() const {
    uint32_t count = 1;
    for (const ModelNode* child : children) count += child->CountNodes();
    return count;
}

// The search starts at this node, so a node counts as its own descendant. A null other gives 0,
// since the loop ends before comparing null.
uint32_t ModelNode::IsDescendantOf(const ModelNode* other) const {
    for (const ModelNode* node = this; node; node = node->parent)
        if (node == other) return 1;
    return 0;
}

// Appends in pre-order, a parent ahead of its children and siblings in child order. The list is
// not cleared first.
void ModelNode::Flatten(std::vector<ModelNode*>& list) {
    list.push_back(this);
    for (ModelNode* child : children) child->Flatten(list);
}

// Recurses with ApplyTransform up to the root and multiplies on the way back. For root, arm and
// hand, calling this on hand applies root, then arm. The ancestors' mesh matrices take no part.
void ModelNode::ApplyAncestorTransforms() {
    if (parent) parent->ApplyTransform();
}

// Changes World without a push, as do the other Apply methods, so a caller that needs the old
// World must save it.
void ModelNode::ApplyTransform() {
    ApplyAncestorTransforms();
    PreMultiplyMatrix(local_matrix, MatrixSlotWorld);
}

void ModelNode::ApplyMeshTransform() {
    ApplyTransform();
    PreMultiplyMatrix(mesh_matrix, MatrixSlotWorld);
}

void ModelNode::DrawTree(uint32_t flags) {
    // A disabled node hides its whole subtree, and returns before anything is pushed.
    if (!enabled) return;
    WorldScope scope;
    EnterNode(*this, flags);
    if (!IsEmpty()) {
        // The queue's depth is the node's origin, before the mesh matrix.
        Matrix4 world_view;
        GetWorldViewMatrix(world_view);
        WorldScope mesh_scope;
        EnterMesh(*this, flags);
        Draw(world_view, flags);
    }
    if (!(flags & NodeWalkChildren)) return;
    // World already holds the ancestors here; keeping the flag would apply them a second time in
    // each child.
    for (ModelNode* child : children) child->DrawTree(flags & ~NodeWalkAncestors);
}

// Resets out before the enabled test, so a disabled node reports an empty box rather than old
// contents. The box is in world space with NodeWalkWorldSpace, otherwise in view space.
void ModelNode::GetBounds(AxisBox& out, uint32_t flags) {
    out = EmptyAxisBox();
    if (!enabled) return;
    WorldScope scope;
    EnterNode(*this, flags);
    if (!IsEmpty()) {
        WorldScope mesh_scope;
        EnterMesh(*this, flags);
        if (flags & NodeWalkWorldSpace) TransformBoxToWorldSpace(GetAxisBox(), out);
        else TransformBoxToViewSpace(GetAxisBox(), out);
    }
    if (!(flags & NodeWalkChildren)) return;
    // The skip flags concern only the node where the walk starts; children apply their own local
    // and mesh matrices.
    const uint32_t child_flags = flags & ~(NodeWalkAncestors | NodeWalkSkipLocal | NodeWalkSkipMesh);
    for (ModelNode* child : children) {
        AxisBox box;
        child->GetBounds(box, child_flags);
        MergeBox(out, box);
    }
}

// Finds the nearest hit in the subtree by testing this node's triangles, then letting each child
// compete. World must already hold the parent's placement, because the walk starts with flags 0
// and does not apply ancestors.
ModelNode* ModelNode::RayTest(const Vector3& origin, const Vector3& direction, float& distance) {
    distance = kInfinity;
    if (!enabled) return nullptr;
    ModelNode* result = nullptr;
    WorldScope scope;
    EnterNode(*this, 0);
    if (!IsEmpty()) {
        WorldScope mesh_scope;
        EnterMesh(*this, 0);
        OrientedBox box = WorldBoxOf(*this);
        float box_t;  // the pre-test only gates the triangles
        Matrix4 world, inverse;
        GetWorldMatrix(world);
        // The cheap box test runs first, in world space; only a node it lets through has its
        // matrix inverted for the triangle test.
        if (RayHitsOrientedBox(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, &box, &box_t) &&
            InvertWorld(world, inverse)) {
            float t;
            if (IntersectRay(inverse, origin, direction, t)) {
                result = this;
                distance = t;
            }
        }
    }
    for (ModelNode* child : children) {
        float t;
        ModelNode* hit = child->RayTest(origin, direction, t);
        // Strictly less, so on a tie the earlier find stays: a parent before its child, an earlier
        // sibling before a later one.
        if (hit && t >= 0.0f && t < distance) {
            result = hit;
            distance = t;
        }
    }
    return result;
}

// The outer half of a tree against tree test: each enabled, non-empty node reached here is tried
// against the whole other tree, until the first hit ends the walk. World places this tree and
// other_matrix places the other.
uint32_t ModelNode::CollideSubtree(NodeTree* other, const Matrix4& other_matrix, uint32_t boxes_only,
                                   Vector3* contact) {
    if (!enabled) return 0;
    WorldScope scope;
    EnterNode(*this, 0);
    if (!IsEmpty()) {
        WorldScope mesh_scope;
        EnterMesh(*this, 0);
        OrientedBox box = WorldBoxOf(*this);
        Matrix4 world;
        GetWorldMatrix(world);
        // The other tree's walk builds on World, so its placement replaces this node's during the
        // call. This node's matrix travels along as an argument instead.
        SetWorldMatrix(other_matrix);
        uint32_t hit = other->CollideBoxWithTree(this, world, box, boxes_only, contact);
        SetWorldMatrix(world);
        if (hit) return 1;
    }
    for (ModelNode* child : children)
        if (child->CollideSubtree(other, other_matrix, boxes_only, contact)) return 1;
    return 0;
}

// The inner half: walks the other tree with node a fixed. a_world and a_box are already in world
// space, so only this node's side is computed from World.
uint32_t ModelNode::CollideWithBox(ModelNode* a, const Matrix4& a_world, const OrientedBox& a_box,
                                   uint32_t boxes_only, Vector3* contact) {
    if (!enabled) return 0;
    WorldScope scope;
    EnterNode(*this, 0);
    if (!IsEmpty()) {
        WorldScope mesh_scope;
        EnterMesh(*this, 0);
        OrientedBox box = WorldBoxOf(*this);
        if (OrientedBoxesOverlap(&a_box, &box)) {
            // With boxes_only, overlapping boxes are the answer and contact is not written.
            if (boxes_only) return 1;
            Matrix4 world, a_inverse, to_a;
            GetWorldMatrix(world);
            if (InvertWorld(a_world, a_inverse)) {
                // Goes from this node's mesh space to world and on into a's mesh space, so the
                // triangles of both nodes are compared in a's own coordinates.
                MultiplyMatrices(to_a, world, a_inverse);
                Vector3 point{};
                if (EnumerateTriangles(to_a, a, &point)) {
                    // The point found is in a's mesh space and is brought back to world space for
                    // the caller. contact may be null.
                    if (contact) TransformPointByMatrix(*contact, a_world, point.x, point.y, point.z);
                    return 1;
                }
            }
        }
    }
    for (ModelNode* child : children)
        if (child->CollideWithBox(a, a_world, a_box, boxes_only, contact)) return 1;
    return 0;
}

// Returns the smallest sweep fraction found in the subtree, or infinity when nothing stops the
// mover. Each node takes part as the ground rectangle of its world box, not with its triangles.
float ModelNode::SweepGroundRect(const OrientedRect& mover, const Transform2D& to_travel_frame) {
    if (!enabled) return kInfinity;
    float best = kInfinity;
    WorldScope scope;
    EnterNode(*this, 0);
    if (!IsEmpty()) {
        WorldScope mesh_scope;
        EnterMesh(*this, 0);
        OrientedBox box = WorldBoxOf(*this);
        OrientedRect rect;
        GetBoxGroundRect(&rect, &box);
        if (OrientedRectsOverlap(&mover, &rect)) {
            float fraction = SweepRectAgainstRect(&mover, &rect, &to_travel_frame);
            // A fraction of 1 or more counts as no obstacle. With 0.7 from this node and 0.4 from
            // a child, the result is 0.4.
            if (fraction < 1.0f) best = fraction;
        }
    }
    for (ModelNode* child : children) best = std::fmin(best, child->SweepGroundRect(mover, to_travel_frame));
    return best;
}

// ---- Tree operations ---------------------------------------------------

void NodeTree::ApplyNodeTransform(int32_t index) {
    if (IndexIsValid(index, nodes.size())) nodes[index]->ApplyTransform();
}

void NodeTree::ApplyNodeMeshTransform(int32_t index) {
    if (IndexIsValid(index, nodes.size())) nodes[index]->ApplyMeshTransform();
}

// Only the query is lower-cased; node names are compared as stored, so "Door" finds "door" but a
// node stored as "Door" is not found. The first match wins, and its index fits ApplyNodeTransform.
int32_t NodeTree::FindNode(const char* name) const {
    std::string query = name ? name : "";
    for (char& c : query)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (size_t i = 0; i < nodes.size(); ++i) {
        const char* node_name = nodes[i]->GetName();
        if (node_name && query == node_name) return static_cast<int32_t>(i);
    }
    return -1;
}

// Unlike FindNode, the comparison is case-sensitive, and a null name matches nothing.
int32_t NodeTree::FindMaterial(const char* name) const {
    for (size_t i = 0; i < materials.size(); ++i) {
        const char* material_name = materials[i]->name;
        if (name && material_name && std::strcmp(name, material_name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

void NodeTree::LoadMaterialTextures(const char* folder, uint32_t texture_flags) {
    for (Material* material : materials) material->LoadTextures(folder, texture_flags);
}

void NodeTree::SetMaterialTextureOffset(int32_t index, float u, float v) {
    if (IndexIsValid(index, materials.size())) materials[index]->SetTextureOffset(u, v);
}

void NodeTree::EnableMaterialTextureTransform(int32_t index) {
    if (IndexIsValid(index, materials.size())) materials[index]->EnableTextureTransform(1);
}

void NodeTree::DrawTree(uint32_t flags) {
    if (root) root->DrawTree(flags);
}

void NodeTree::GetBounds(AxisBox& out, uint32_t flags) {
    if (root) root->GetBounds(out, flags);
    else out = EmptyAxisBox();
}

ModelNode* NodeTree::RayTest(const Vector3& origin, const Vector3& direction, float& distance) {
    // Set here as well, so a tree without a root still gives the caller a defined distance.
    distance = kInfinity;
    return root ? root->RayTest(origin, direction, distance) : nullptr;
}

// The caller sets World to this tree's placement beforehand. A missing root or other tree counts
// as no collision.
uint32_t NodeTree::CollideWithTree(NodeTree* other, const Matrix4& other_matrix, uint32_t boxes_only,
                                   Vector3* contact) {
    if (!root || !other) return 0;
    return root->CollideSubtree(other, other_matrix, boxes_only, contact);
}

// Called from CollideSubtree once World holds this tree's placement; it passes node a on to the
// root's walk.
uint32_t NodeTree::CollideBoxWithTree(ModelNode* a, const Matrix4& a_world, const OrientedBox& a_box,
                                      uint32_t boxes_only, Vector3* contact) {
    return root ? root->CollideWithBox(a, a_world, a_box, boxes_only, contact) : 0;
}

float NodeTree::SweepGroundRect(const OrientedRect& mover, const Transform2D& to_travel_frame) {
    return root ? root->SweepGroundRect(mover, to_travel_frame) : kInfinity;
}
