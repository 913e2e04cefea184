/*
 * Collects nodes in a flat list, each with its parent's index, its model-space matrix and its
 * mesh, and turns the list into a tree at the end. Callers fetch material indices, add a node,
 * then append shapes to it by its index. Build starts Assemble at the root, which recurses through
 * the children and moves each mesh into its node's frame. Building reads the list without changing
 * it.
 */
#include "ModelBuilder.h"

#include <cmath>

#include "engine/pipeline/MatrixMath.h"

namespace vehicle_set {

Matrix4 At(Vector3 p) {
    // Matrices hold one axis per row, with the position in elements 12 to 14.
    Matrix4 m = Model3dbNode::Identity();
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
    return m;
}

Matrix4 TurnedAt(Vector3 p) {
    // RotateMatrixY(+pi/2) of the identity, with exact axes.
    Matrix4 m = Model3dbNode::Identity();
    // Each row is where a local axis points in model space. Writing 0 and 1 directly avoids the
    // small residue a float cosine of pi/2 would leave.
    const float rows[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r * 4 + c] = rows[r * 3 + c];
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
    return m;
}

Matrix4 TiltedAt(Vector3 p, float angle) {
    Matrix4 m = Model3dbNode::Identity();
    // Turned first, so that the position written afterwards is not rotated.
    RotateMatrixX(m, angle);
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
    return m;
}

// The root takes index 0, which kRoot relies on. Its parent of -1 tells Assemble to use the model
// matrix as the local one.
ModelBuilder::ModelBuilder(const std::string& rootName) {
    Pending root;
    root.node.name = rootName;
    root.parent = -1;
    root.model = Model3dbNode::Identity();
    nodes_.push_back(std::move(root));
}

// The parent must be an index already handed out. A parent therefore precedes its children, and
// the recursion in Assemble cannot loop.
int ModelBuilder::Add(const std::string& name, int parent, const Matrix4& modelSpace) {
    Pending pending;
    pending.node.name = name;
    pending.parent = parent;
    pending.model = modelSpace;
    nodes_.push_back(std::move(pending));
    return static_cast<int>(nodes_.size() - 1);
}

// The name alone is the key: a second call with the same name returns the first material, whatever
// texture it passes.
uint32_t ModelBuilder::Material(const std::string& name, const char* texture) {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i].name == name) return static_cast<uint32_t>(i);
    Model3dbMaterial material = MakePlainMaterial(name);
    if (texture) material.slots.push_back({1, 0.0f, texture});
    materials_.push_back(material);
    return static_cast<uint32_t>(materials_.size() - 1);
}

uint32_t ModelBuilder::Material(const Model3dbMaterial& material) {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i].name == material.name) return static_cast<uint32_t>(i);
    materials_.push_back(material);
    return static_cast<uint32_t>(materials_.size() - 1);
}

void ModelBuilder::Box(int node, Vector3 min, Vector3 max, uint32_t material, uint32_t skipFaces) {
    AppendMesh(nodes_[node].node, MakeBoxNode("", min, max, material, skipFaces));
}

void ModelBuilder::Cylinder(int node, Vector3 centre, int axis, float radius, float length, uint32_t segments,
                            uint32_t material) {
    AppendMesh(nodes_[node].node, MakeCylinderNode("", centre, axis, radius, length, segments, material));
}

void ModelBuilder::Quad(int node, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal, uint32_t material,
                        float u0, float u1, float v0, float v1) {
    Model3dbNode quad = MakeQuadNode("", a, b, c, d, normal, material);
    // MakeQuadNode maps a, b, c, d to (0,0), (1,0), (1,1), (0,1).
    for (Model3dbCorner& corner : quad.corners) {
        // Stretches the unit range linearly: u0 = 0 and u1 = 4 repeat the texture four times, and
        // v0 = 1 with v1 = 0 turns it upside down.
        corner.u = u0 + (u1 - u0) * corner.u;
        corner.v = v0 + (v1 - v0) * corner.v;
    }
    AppendMesh(nodes_[node].node, quad);
}

Model3dbNode ModelBuilder::Assemble(int index) const {
    const Pending& pending = nodes_[index];
    Model3dbNode node = pending.node;
    Matrix4 inverse;
    // This inverse holds only for turns and shifts, so node matrices must carry no scale.
    InvertRigidMatrix(inverse, pending.model);
    for (Vector3& p : node.positions) TransformPointByMatrix(p, inverse, p.x, p.y, p.z);
    // Normals are directions and take the turn without the shift.
    for (Model3dbCorner& corner : node.corners)
        RotateVectorByMatrix(corner.normal, inverse, corner.normal.x, corner.normal.y, corner.normal.z);
    if (pending.parent >= 0) {
        Matrix4 parentInverse;
        InvertRigidMatrix(parentInverse, nodes_[pending.parent].model);
        // For unturned nodes this is a subtraction: a child at z = -50 under a parent at z = -20
        // gets local z = -30.
        MultiplyMatrices(node.local, pending.model, parentInverse);
    } else {
        node.local = pending.model;
    }
    // Children keep the order in which they were added.
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].parent == index) node.children.push_back(Assemble(static_cast<int>(i)));
    return node;
}

Model3dbDescription ModelBuilder::Build() const {
    Model3dbDescription description;
    description.materials = materials_;
    // Keeps the material list from being empty when a model draws nothing.
    if (description.materials.empty()) description.materials.push_back(MakePlainMaterial("none"));
    description.root = Assemble(kRoot);
    return description;
}

}  // namespace vehicle_set
