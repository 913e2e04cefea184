/*
 * Parses a model from bytes into a tree of mesh nodes and a material list, lays out its vertices,
 * and builds instances that mirror the tree while sharing its geometry. One cursor passes through
 * the material and node constructors; a failure stays on it, each level returns early, and
 * ReadBytes frees the partial result. Materials come before nodes, because face groups are checked
 * against their number, and vertex offsets are assigned before the buffers are created. The ray
 * and triangle tests at the end use indices without range checks, relying on the checks made while
 * reading. An instance points into its Model, which must outlive it.
 */
#include "engine/models/Model.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/display/DisplayDevice.h"
#include "engine/shell/FileHelpers.h"
#include "engine/images/Material.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/models/ModelFileCursor.h"
#include "platform/crt.h"

namespace {

constexpr uint32_t kMagic = 0x46424433;  // "3DBF"
constexpr size_t kNameLimit = 16383;
// Indices run from 0 to 65535, so 65536 corners is the most they can reach.
constexpr uint32_t kCornerLimit = 65536;  // indices are 16-bit
constexpr uint32_t kDepthLimit = 256;     // levels below the root
// The smallest records, so that no count is trusted beyond the bytes left.
constexpr size_t kMinMaterialRecord = 77;
// A node without geometry: 4 bytes of position count, 96 for two matrices of 12 floats and 4 of
// child count, which leaves 1 for the name.
constexpr size_t kMinNodeRecord = 105;
constexpr size_t kPositionSize = 12;
// One 32-bit position index and five floats: the normal and the texture point.
constexpr size_t kCornerSize = 24;
constexpr size_t kTriangleSize = 12;
// Three 32-bit indices and 12 further bytes, which ReadFaceGroup skips.
constexpr size_t kKind1TriangleSize = 24;

void ReadMatrixRows(ModelFileCursor& cursor, Matrix4& m) {
    for (int row = 0; row < 4; ++row) {
        // The file stores three floats a row; the fourth column is filled in as 0, 0, 0, 1, so the
        // last row holds the translation.
        cursor.ReadFloats(&m.m[row * 4], 3);
        m.m[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
}

OrientedBox OrientedBoxOf(const AxisBox& box) {
    OrientedBox result{};
    // The bounds are walked as arrays of three floats, so the min and max fields of AxisBox must
    // stay adjacent and in x, y, z order.
    const float* low = &box.min_x;
    const float* high = &box.max_x;
    float centre[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = (low[i] + high[i]) * 0.5f;
        // The larger of the two distances is taken, so a centre that was rounded still gives a box
        // reaching both bounds. From -1 to 3 the centre is 1 and the half size 2.
        result.half_size[i] = std::fmax(std::fabs(low[i] - centre[i]), std::fabs(high[i] - centre[i]));
    }
    result.centre = {centre[0], centre[1], centre[2]};
    result.axis[0] = {1.0f, 0.0f, 0.0f};
    result.axis[1] = {0.0f, 1.0f, 0.0f};
    result.axis[2] = {0.0f, 0.0f, 1.0f};
    return result;
}

// The whole file from its current position; false when it cannot be read.
bool ReadRestOfFile(FILE* file, std::vector<uint8_t>& bytes) {
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end of the file and on an error; only the error flag tells them
    // apart.
    return !ferror(file);
}

void CheckGroupKind(const FaceGroup* group) {
    // ReadFaceGroup leaves kind at 0 even for records of kind 1, whose extra data it drops, so
    // groups loaded from a file pass this check.
    if (group->kind != 0) TriggerAssertFault();
}

Vector3 Corner(const std::vector<Vector3>& positions, const std::vector<ModelCorner>& corners, uint16_t index) {
    // Two steps: the triangle index picks a corner, and the corner names its position. Passing
    // another array of the same length, such as transformed positions, works equally well.
    return positions[corners[index].position];
}

}  // namespace

AxisBox EmptyAxisBox() {
    // With infinities the wrong way round, the first finite point merged by min and max replaces
    // both bounds.
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, inf, -inf, -inf, -inf};
}

// ---- Trees -------------------------------------------------------------

void NodeTree::FreeContents() {
    // Deleting the root frees the whole subtree. The node array only lists the same nodes, so it
    // is cleared without deleting anything.
    delete root;
    root = nullptr;
    nodes.clear();
    nodes.shrink_to_fit();
    for (Material* material : materials) delete material;
    materials.clear();
    materials.shrink_to_fit();
}

// The result is not reported; a file that does not load leaves root null.
Model::Model(const char* file_name) { Load(file_name); }

Model::~Model() {
    // The base destructor frees nothing, so each derived tree has to do it itself.
    FreeContents();
    ReleaseVertexBuffers();
}

int Model::Load(const char* file_name) {
    FILE* file = crt::fopen(file_name, "rb");
    if (!file) return 0;
    int result = Read(file);
    fclose(file);
    return result;
}

int Model::Read(FILE* file) {
    // Must be set before parsing: it decides whether face groups get their own vertex runs and
    // which buffers are made. Bytes passed straight to ReadBytes use the value already stored.
    hardware_tnl = HasHardwareTnL(nullptr);
    std::vector<uint8_t> bytes;
    if (!file || !ReadRestOfFile(file, bytes)) return 0;
    return ReadBytes(bytes.data(), bytes.size());
}

int Model::ReadBytes(const uint8_t* data, size_t size) {
    FreeContents();
    ReleaseVertexBuffers();
    vertex_count = 0;
    ModelFileCursor cursor(data, size);
    if (cursor.ReadU32() != kMagic || cursor.Failed()) return 0;
    uint32_t material_count = cursor.ReadU32();
    // A model needs at least one material, since every face group record names one by index.
    if (material_count == 0 || !cursor.CanHold(material_count, kMinMaterialRecord)) return 0;
    materials.reserve(material_count);
    for (uint32_t i = 0; i < material_count && !cursor.Failed(); ++i) {
        Material* material = new (std::nothrow) Material(cursor);
        if (!material) cursor.Fail();
        else materials.push_back(material);
    }
    if (!cursor.Failed() && cursor.CanHold(1, kMinNodeRecord)) {
        root = new (std::nothrow) MeshNode(cursor, this, nullptr, 0);
        if (!root) cursor.Fail();
    }
    if (cursor.Failed()) {
        // Nodes and materials read before the failure are already linked in, so this frees them
        // all.
        FreeContents();
        return 0;
    }
    root->Flatten(nodes);
    uint32_t running = 0;
    // A Model's tree holds only MeshNodes, which makes the cast valid.
    static_cast<MeshNode*>(root)->AssignVertexOffsets(running, hardware_tnl);
    // The running offset ends as the total number of vertices, and the buffers are made after it
    // is known.
    vertex_count = running;
    if (hardware_tnl) CreateHardwareVertexBuffer();
    else CreateSoftwareVertexBuffers();
    return 1;
}

// Out of memory throws with nothing left allocated: a node instance that
// fails frees the children it has made, and what the instance holds by then
// is freed here.
ModelInstance::ModelInstance(NodeTree* source) : model(source->GetModel()) {
    try {
        // The source may itself be an instance: the copy is taken from the shared Model, so
        // matrices changed on that instance are not carried over. A Model without a root gives an
        // instance without nodes.
        if (model->root) {
            root = new NodeInstance(model->root, this, nullptr);
            root->Flatten(nodes);
        }
        materials.reserve(model->materials.size());  // so that no push_back below allocates
        for (Material* material : model->materials) materials.push_back(Material::CopyConstruct(*material));
    } catch (...) {
        FreeContents();
        throw;
    }
}

ModelInstance::~ModelInstance() { FreeContents(); }

ModelInstance* CreateModelInstance(NodeTree* source) {
    try {
        // When the constructor throws, the language releases the object's own memory, so nothing
        // is left to free here.
        return new ModelInstance(source);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// ---- Nodes -------------------------------------------------------------

ModelNode::~ModelNode() {
    for (ModelNode* child : children) delete child;
}

MeshNode::MeshNode(ModelFileCursor& cursor, Model* owner, MeshNode* parent, uint32_t depth)
    : ModelNode(owner, parent), axis_box(EmptyAxisBox()) {
    name = cursor.ReadString(kNameLimit, true);
    position_count = cursor.ReadU32();
    // The counts and bounds are in the record only when there are positions; otherwise the counts
    // stay 0 and the axis box stays empty.
    if (position_count > 0) {
        corner_count = cursor.ReadU32();
        triangle_count = cursor.ReadU32();
        cursor.ReadFloats(&axis_box.min_x, 6);
        oriented_box = OrientedBoxOf(axis_box);
    }
    ReadMatrixRows(cursor, local_matrix);
    ReadMatrixRows(cursor, mesh_matrix);
    // The mesh data follows the matrices although its counts precede them, so this order of reads
    // is fixed by the format.
    if (position_count > 0) ReadMesh(cursor, owner->MaterialCount(), owner->hardware_tnl);
    uint32_t child_count = cursor.ReadU32();
    if (cursor.Failed()) return;
    // Reading and freeing a tree both recurse, so depth is capped. The root has depth 0; nodes at
    // depth 255 may have children, those at 256 may not.
    if (child_count > 0 && depth >= kDepthLimit) {
        cursor.Fail();
        return;
    }
    if (!cursor.CanHold(child_count, kMinNodeRecord)) return;
    children.reserve(child_count);
    for (uint32_t i = 0; i < child_count && !cursor.Failed(); ++i) {
        MeshNode* child = new (std::nothrow) MeshNode(cursor, owner, this, depth + 1);
        if (!child) {
            cursor.Fail();
            return;
        }
        // A child whose reading failed is added as well, so that this node's destructor frees it.
        children.push_back(child);
    }
}

MeshNode::~MeshNode() {
    delete[] name;
    // The list is freed in a loop, not by recursion, so its length costs no stack.
    while (FaceGroup* group = groups) {
        groups = group->next;
        delete group;
    }
}

void MeshNode::ReadMesh(ModelFileCursor& cursor, uint32_t material_count, uint32_t hardware) {
    if (corner_count > kCornerLimit) cursor.Fail();
    if (!cursor.CanHold(position_count, kPositionSize)) return;
    positions.resize(position_count);
    for (Vector3& p : positions) cursor.ReadFloats(&p.x, 3);
    if (!cursor.CanHold(corner_count, kCornerSize)) return;
    corners.resize(corner_count);
    for (ModelCorner& corner : corners) {
        corner.position = cursor.ReadU32();
        cursor.ReadFloats(&corner.nx, 5);
        if (corner.position >= position_count) cursor.Fail();
    }
    // Groups until their triangles reach the node's count; groups of no
    // triangles are read and dropped.
    std::vector<int32_t> marks(hardware ? 0 : corner_count, -1);
    // Points at the link to fill next, which keeps the groups in file order without a special case
    // for the first.
    FaceGroup** tail = &groups;
    // 64 bits wide, so that adding a large group count cannot wrap and prolong the loop.
    uint64_t sum = 0;
    while (sum < triangle_count && !cursor.Failed()) {
        FaceGroup* group = nullptr;
        if (!ReadFaceGroup(cursor, material_count, hardware, group)) return;
        sum += group ? group->triangle_count : 0;
        if (!group) continue;
        if (!hardware) BuildVertexRun(*group, marks);
        *tail = group;
        tail = &group->next;
    }
}

bool MeshNode::ReadFaceGroup(ModelFileCursor& cursor, uint32_t material_count, uint32_t hardware,
                             FaceGroup*& group) {
    (void)hardware;
    uint32_t kind = cursor.ReadU32();
    uint32_t count = cursor.ReadU32();
    uint32_t material = cursor.ReadU32();
    if (kind > 1 || material >= material_count) cursor.Fail();
    if (!cursor.CanHold(count, kind == 1 ? kKind1TriangleSize : kTriangleSize)) return false;
    // Success with group left null tells ReadMesh that the record was empty.
    if (count == 0) return true;
    group = new (std::nothrow) FaceGroup;
    if (!group) {
        cursor.Fail();
        return false;
    }
    group->triangle_count = count;
    group->material = material;
    group->indices.resize(size_t{count} * 3);
    for (uint32_t t = 0; t < count; ++t) {
        for (int k = 0; k < 3; ++k) {
            uint32_t index = cursor.ReadU32();
            if (index >= corner_count) cursor.Fail();
            // An index that is out of range may be cut short here, but the cursor has failed by
            // then and the group is deleted below.
            group->indices[size_t{t} * 3 + k] = static_cast<uint16_t>(index);
        }
        if (kind == 1) cursor.Skip(12);
    }
    if (cursor.Failed()) {
        delete group;
        group = nullptr;
        return false;
    }
    return true;
}

// One pass over the indices with a table of marks by corner: each corner
// gets its place in the run at its first use.
void MeshNode::BuildVertexRun(FaceGroup& group, std::vector<int32_t>& marks) const {
    // Indices 5, 2, 9, 9, 2, 4 give the distinct corners 5, 2, 9, 4 and the remapped indices 0, 1,
    // 2, 2, 1, 3.
    group.remapped.resize(group.indices.size());
    for (size_t i = 0; i < group.indices.size(); ++i) {
        uint16_t corner = group.indices[i];
        if (marks[corner] < 0) {
            marks[corner] = static_cast<int32_t>(group.distinct_corners.size());
            group.distinct_corners.push_back(corner);
        }
        group.remapped[i] = static_cast<uint16_t>(marks[corner]);
    }
    // Only the marks used are reset, so a small group in a large mesh does not pay for clearing
    // the whole table.
    for (uint16_t corner : group.distinct_corners) marks[corner] = -1;
    group.distinct_corner_count = static_cast<uint32_t>(group.distinct_corners.size());
}

void MeshNode::AssignVertexOffsets(uint32_t& running, uint32_t hardware) {
    // Offsets follow the tree parent first. On the software path, groups with 4 and 6 distinct
    // corners at the root start at 0 and 4, and the first child starts at 10.
    first_vertex = running;
    if (hardware) {
        running += corner_count;
    } else {
        for (FaceGroup* group = groups; group; group = group->next) {
            group->first_vertex = running;
            running += group->distinct_corner_count;
        }
    }
    for (ModelNode* child : children) static_cast<MeshNode*>(child)->AssignVertexOffsets(running, hardware);
}

uint32_t MeshNode::IntersectRay(const Matrix4& matrix, const Vector3& origin, const Vector3& direction,
                                float& distance) {
    constexpr float kBand = 0.00001f;
    Vector3 o, d;
    // The ray is moved into the mesh's space once, so the triangles need no transforming. The
    // direction is not normalised, which keeps the distance in units of the caller's direction.
    TransformPointByMatrix(o, matrix, origin.x, origin.y, origin.z);
    RotateVectorByMatrix(d, matrix, direction.x, direction.y, direction.z);
    // On a miss the caller gets infinity.
    distance = std::numeric_limits<float>::infinity();
    uint32_t hit = 0;
    for (FaceGroup* group = groups; group; group = group->next) {
        CheckGroupKind(group);
        for (size_t i = 0; i < group->indices.size(); i += 3) {
            Vector3 a = Corner(positions, corners, group->indices[i]);
            Vector3 b = Corner(positions, corners, group->indices[i + 1]);
            Vector3 c = Corner(positions, corners, group->indices[i + 2]);
            Vector3 e1{b.x - a.x, b.y - a.y, b.z - a.z};
            Vector3 e2{c.x - a.x, c.y - a.y, c.z - a.z};
            Vector3 p{d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x};
            float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
            // A determinant near 0 means a ray parallel to the triangle or a triangle without
            // area. Both signs pass, so triangles are hit from either side.
            if (det > -kBand && det < kBand) continue;
            float inverse = 1.0f / det;
            Vector3 s{o.x - a.x, o.y - a.y, o.z - a.z};
            float u = (s.x * p.x + s.y * p.y + s.z * p.z) * inverse;
            if (u < 0.0f || u > 1.0f) continue;
            Vector3 q{s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x};
            float v = (d.x * q.x + d.y * q.y + d.z * q.z) * inverse;
            if (v < 0.0f || u + v > 1.0f) continue;
            // For the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25, 0.25, -2) along
            // (0,0,1), det is -1, u and v are 0.25 and t is 2.
            float t = (e2.x * q.x + e2.y * q.y + e2.z * q.z) * inverse;
            // Hits behind the origin would hide the wall in front of a ray
            // that starts inside a model.
            if (t >= 0.0f && t < distance) {
                distance = t;
                hit = 1;
            }
        }
    }
    return hit;
}

uint32_t MeshNode::EnumerateTriangles(const Matrix4& matrix, ModelNode* callback, Vector3* contact) {
    // Positions are transformed once each, since several corners and triangles can share one.
    std::vector<Vector3> moved(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        TransformPointByMatrix(moved[i], matrix, positions[i].x, positions[i].y, positions[i].z);
    for (FaceGroup* group = groups; group; group = group->next) {
        CheckGroupKind(group);
        for (size_t i = 0; i < group->indices.size(); i += 3) {
            // The callback compares against its own untransformed positions, so matrix must lead
            // from this node's mesh space into the callback's.
            if (callback->CollideTriangle(Corner(moved, corners, group->indices[i]),
                                          Corner(moved, corners, group->indices[i + 1]),
                                          Corner(moved, corners, group->indices[i + 2]), contact))
                return 1;
        }
    }
    return 0;
}

uint32_t MeshNode::CollideTriangle(const Vector3& p, const Vector3& q, const Vector3& r, Vector3* contact) {
    for (FaceGroup* group = groups; group; group = group->next) {
        CheckGroupKind(group);
        for (size_t i = 0; i < group->indices.size(); i += 3) {
            // Each triangle of this node is tried in turn until one touches, so a miss costs a
            // test for every triangle.
            if (TestTriangleContact(p, q, r, Corner(positions, corners, group->indices[i]),
                                    Corner(positions, corners, group->indices[i + 1]),
                                    Corner(positions, corners, group->indices[i + 2]), contact))
                return 1;
        }
    }
    return 0;
}

NodeInstance::NodeInstance(ModelNode* source, ModelInstance* owner, NodeInstance* parent)
    : ModelNode(owner, parent), mesh_node(source->GetMeshNode()) {
    // The flag and matrices are copies, so changing an instance does not affect the Model or its
    // other instances; the geometry stays in the mesh node.
    enabled = mesh_node->enabled;
    local_matrix = mesh_node->local_matrix;
    mesh_matrix = mesh_node->mesh_matrix;
    // Reserving first means push_back cannot fail after a child has been made, which would leave
    // that child without an owner. Children keep the Model's order, so the two trees have the same
    // shape.
    children.reserve(mesh_node->children.size());
    // A child that cannot be made ends the construction here, and the base's
    // destructor frees the children made before it.
    for (ModelNode* child : mesh_node->children) children.push_back(new NodeInstance(child, owner, this));
}
