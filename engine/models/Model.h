// 3D models: a Model is read once from a ".3db" file as a tree of named
// nodes with their matrices, meshes and face groups, and a list of
// materials; every placed object draws and turns it through a ModelInstance,
// a mirror tree of NodeInstances with their own copies of the matrices.
// Walks over a whole tree (transforms, bounds, rays, collision, drawing)
// are in ModelWalks.cpp, the vertex buffers and the drawing of one node in
// ModelDrawing.cpp. Game thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"
#include "engine/pipeline/VertexBuffers.h"
#include "engine/geometry/Transform2D.h"
#include "platform/d3d.h"

class Material;
class Model;
class ModelFileCursor;
class ModelNode;
class MeshNode;

// The flags of the node walks.
enum NodeWalkFlags : uint32_t {
    NodeWalkChildren = 1,
    NodeWalkAncestors = 2,   // the walk starts below the root: apply the ancestors first
    NodeWalkShadow = 4,      // shadow pass, passed on to Draw
    NodeWalkWorldSpace = 8,  // bounds in world space instead of view space
    NodeWalkSkipLocal = 16,
    NodeWalkSkipMesh = 32,
};

// One corner of a mesh: a position and its own normal and texture point.
struct ModelCorner {
    uint32_t position;
    float nx, ny, nz;
    float u, v;
};

// An indexed triangle list of one material. The software path also keeps
// the group's own run of vertices: its distinct corners in order of first
// use, and the indices remapped into that run.
struct FaceGroup {
    uint32_t kind = 0;
    uint32_t triangle_count = 0;
    uint32_t material = 0;
    uint32_t distinct_corner_count = 0;
    uint32_t first_vertex = 0;
    std::vector<uint16_t> indices;  // 3 per triangle, into the node's corners
    std::vector<uint16_t> remapped;
    std::vector<uint16_t> distinct_corners;
    FaceGroup* next = nullptr;
};

// The common part of Model and ModelInstance.
class NodeTree {
public:
    NodeTree() = default;
    NodeTree(const NodeTree&) = delete;
    NodeTree& operator=(const NodeTree&) = delete;
    virtual ~NodeTree() = default;

    virtual Model* GetModel() = 0;

    // Destroys the root subtree, the node array and the materials.
    void FreeContents();

    void ApplyNodeTransform(int32_t index);
    void ApplyNodeMeshTransform(int32_t index);
    // The index in the node array of the first node named `name` lower-cased
    // (ASCII only); -1 when none.
    int32_t FindNode(const char* name) const;
    // The first material whose name equals `name` exactly; -1 when none.
    int32_t FindMaterial(const char* name) const;
    void LoadMaterialTextures(const char* folder, uint32_t texture_flags);
    void SetMaterialTextureOffset(int32_t index, float u, float v);
    void EnableMaterialTextureTransform(int32_t index);
    // Draws the enabled nodes from the root (ModelNode::DrawTree).
    void DrawTree(uint32_t flags);
    void GetBounds(AxisBox& out, uint32_t flags);
    ModelNode* RayTest(const Vector3& origin, const Vector3& direction, float& distance);
    // 1 when this tree, placed by the current World, touches `other`, placed
    // by other_matrix.
    uint32_t CollideWithTree(NodeTree* other, const Matrix4& other_matrix, uint32_t boxes_only, Vector3* contact);
    // The inner walk of CollideWithTree over this tree, against node `a` of
    // the first tree.
    uint32_t CollideBoxWithTree(ModelNode* a, const Matrix4& a_world, const OrientedBox& a_box, uint32_t boxes_only,
                                Vector3* contact);
    float SweepGroundRect(const OrientedRect& mover, const Transform2D& to_travel_frame);

    uint32_t NodeCount() const { return static_cast<uint32_t>(nodes.size()); }
    uint32_t MaterialCount() const { return static_cast<uint32_t>(materials.size()); }

    ModelNode* root = nullptr;
    std::vector<ModelNode*> nodes;  // pre-order, root first
    std::vector<Material*> materials;
    // Below 255 on a Model, every face group goes through the draw queue
    // with that alpha; drawing never reads an instance's own value.
    uint32_t opacity = 255;
};

class Model : public NodeTree {
public:
    Model() = default;
    explicit Model(const char* file_name);
    ~Model() override;

    Model* GetModel() override { return this; }

    // 0 when the file cannot be opened or does not load.
    int Load(const char* file_name);
    // Reads the rest of an open file; 1 when it holds a whole model. On any
    // failure the tree is left empty.
    int Read(FILE* file);
    // The same over bytes in memory.
    int ReadBytes(const uint8_t* data, size_t size);

    // One UnlitVertex per corner of every node, in a buffer the device
    // transforms and lights.
    void CreateHardwareVertexBuffer();
    // The distinct corners of every face group in a system-memory source
    // buffer, and a TLVertex buffer of the same size that each group's run
    // is processed into before it is drawn.
    void CreateSoftwareVertexBuffers();
    void ReleaseVertexBuffers();

    uint32_t hardware_tnl = 0;  // the device's transform path at load
    // Hardware path: the corners. Software path: the source vertices.
    IDirect3DVertexBuffer7* vertex_buffer = nullptr;
    // Software path only: the processed vertices.
    IDirect3DVertexBuffer7* processed_buffer = nullptr;
    uint32_t vertex_count = 0;
};

class ModelInstance : public NodeTree {
public:
    explicit ModelInstance(NodeTree* source);
    ~ModelInstance() override;

    Model* GetModel() override { return model; }

    Model* model;
};

// A new instance of the source's model; null when out of memory.
ModelInstance* CreateModelInstance(NodeTree* source);

class ModelNode {
public:
    ModelNode(NodeTree* owner, ModelNode* parent) : owner(owner), parent(parent) {}
    ModelNode(const ModelNode&) = delete;
    ModelNode& operator=(const ModelNode&) = delete;
    // Frees the node with its subtree.
    virtual ~ModelNode();

    // The ray (origin and direction through `matrix`) against the node's
    // triangles: 1 and the nearest non-negative distance, in units of the
    // direction, on a hit.
    virtual uint32_t IntersectRay(const Matrix4& matrix, const Vector3& origin, const Vector3& direction,
                                  float& distance) = 0;
    // Hands every triangle, its positions through `matrix`, to
    // callback->CollideTriangle; 1 at the first contact.
    virtual uint32_t EnumerateTriangles(const Matrix4& matrix, ModelNode* callback, Vector3* contact) = 0;
    virtual const AxisBox& GetAxisBox() = 0;
    virtual uint32_t IsEmpty() = 0;
    virtual const char* GetName() = 0;
    virtual void RestoreLocalMatrix() = 0;
    virtual void RestoreMeshMatrix() = 0;
    // Draws the node's own face groups with the current World; world_view
    // is the matrix before the mesh matrix (its depth orders queued work).
    virtual void Draw(const Matrix4& world_view, uint32_t flags) = 0;
    // flags: the FrustumClass, plus NodeWalkShadow for the shadow pass.
    // The number of passes drawn.
    virtual uint32_t DrawFaceGroup(FaceGroup* group, uint32_t flags, uint32_t alpha) = 0;
    virtual const OrientedBox& GetOrientedBox() = 0;
    virtual uint32_t CollideTriangle(const Vector3& p, const Vector3& q, const Vector3& r, Vector3* contact) = 0;
    virtual MeshNode* GetMeshNode() = 0;

    uint32_t CountNodes() const;
    uint32_t IsDescendantOf(const ModelNode* other) const;
    void Flatten(std::vector<ModelNode*>& nodes);
    void ApplyAncestorTransforms();
    void ApplyTransform();
    void ApplyMeshTransform();
    void DrawTree(uint32_t flags);
    void GetBounds(AxisBox& out, uint32_t flags);
    ModelNode* RayTest(const Vector3& origin, const Vector3& direction, float& distance);
    uint32_t CollideSubtree(NodeTree* other, const Matrix4& other_matrix, uint32_t boxes_only, Vector3* contact);
    uint32_t CollideWithBox(ModelNode* a, const Matrix4& a_world, const OrientedBox& a_box, uint32_t boxes_only,
                            Vector3* contact);
    float SweepGroundRect(const OrientedRect& mover, const Transform2D& to_travel_frame);

    uint8_t enabled = 1;
    NodeTree* owner;
    ModelNode* parent;
    std::vector<ModelNode*> children;
    Matrix4 local_matrix{};  // the node's placement in its parent
    Matrix4 mesh_matrix{};   // the mesh's placement in the node, for its own geometry only
};

// The nodes of a Model.
class MeshNode : public ModelNode {
public:
    // Reads one node record and its children; a failure is left on the
    // cursor, with whatever was read still owned by the node.
    MeshNode(ModelFileCursor& cursor, Model* owner, MeshNode* parent, uint32_t depth);
    ~MeshNode() override;

    uint32_t IntersectRay(const Matrix4& matrix, const Vector3& origin, const Vector3& direction,
                          float& distance) override;
    uint32_t EnumerateTriangles(const Matrix4& matrix, ModelNode* callback, Vector3* contact) override;
    const AxisBox& GetAxisBox() override { return axis_box; }
    uint32_t IsEmpty() override { return position_count == 0; }
    const char* GetName() override { return name; }
    void RestoreLocalMatrix() override {}
    void RestoreMeshMatrix() override {}
    void Draw(const Matrix4& world_view, uint32_t flags) override;
    uint32_t DrawFaceGroup(FaceGroup* group, uint32_t flags, uint32_t alpha) override;
    const OrientedBox& GetOrientedBox() override { return oriented_box; }
    uint32_t CollideTriangle(const Vector3& p, const Vector3& q, const Vector3& r, Vector3* contact) override;
    MeshNode* GetMeshNode() override { return this; }

    // Gives the node (hardware path) or each of its groups (software path)
    // its first vertex from `running`, recursively.
    void AssignVertexOffsets(uint32_t& running, uint32_t hardware);
    // Write the node's vertices from its first vertex (hardware path) or
    // each group's distinct corners from the group's first vertex
    // (software path), recursively.
    void FillCornerVertices(UnlitVertex* buffer);
    void FillGroupVertices(UnlitVertex* buffer);

    char* name = nullptr;
    AxisBox axis_box;
    OrientedBox oriented_box{};
    uint32_t position_count = 0;
    uint32_t corner_count = 0;
    uint32_t triangle_count = 0;
    std::vector<Vector3> positions;
    std::vector<ModelCorner> corners;
    FaceGroup* groups = nullptr;
    uint32_t first_vertex = 0;

private:
    void ReadMesh(ModelFileCursor& cursor, uint32_t material_count, uint32_t hardware);
    bool ReadFaceGroup(ModelFileCursor& cursor, uint32_t material_count, uint32_t hardware, FaceGroup*& group);
    void BuildVertexRun(FaceGroup& group, std::vector<int32_t>& marks) const;
    void DrawGroupTriangles(const FaceGroup& group, uint32_t flags);
    UnlitVertex CornerVertex(uint16_t corner) const;
};

// The nodes of a ModelInstance: their own matrices and enabled flag, every
// other operation forwarded to the mesh node.
class NodeInstance : public ModelNode {
public:
    NodeInstance(ModelNode* source, ModelInstance* owner, NodeInstance* parent);

    uint32_t IntersectRay(const Matrix4& matrix, const Vector3& origin, const Vector3& direction,
                          float& distance) override {
        return mesh_node->IntersectRay(matrix, origin, direction, distance);
    }
    uint32_t EnumerateTriangles(const Matrix4& matrix, ModelNode* callback, Vector3* contact) override {
        return mesh_node->EnumerateTriangles(matrix, callback, contact);
    }
    const AxisBox& GetAxisBox() override { return mesh_node->GetAxisBox(); }
    uint32_t IsEmpty() override { return mesh_node->IsEmpty(); }
    const char* GetName() override { return mesh_node->GetName(); }
    void RestoreLocalMatrix() override { local_matrix = mesh_node->local_matrix; }
    void RestoreMeshMatrix() override { mesh_matrix = mesh_node->mesh_matrix; }
    void Draw(const Matrix4& world_view, uint32_t flags) override { mesh_node->Draw(world_view, flags); }
    uint32_t DrawFaceGroup(FaceGroup* group, uint32_t flags, uint32_t alpha) override {
        return mesh_node->DrawFaceGroup(group, flags, alpha);
    }
    const OrientedBox& GetOrientedBox() override { return mesh_node->GetOrientedBox(); }
    uint32_t CollideTriangle(const Vector3& p, const Vector3& q, const Vector3& r, Vector3* contact) override {
        return mesh_node->CollideTriangle(p, q, r, contact);
    }
    MeshNode* GetMeshNode() override { return mesh_node; }

    MeshNode* mesh_node;
};

// The empty box: min +infinity, max -infinity.
AxisBox EmptyAxisBox();
