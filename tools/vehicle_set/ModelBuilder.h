// Builds a ".3db" description from nodes placed in model space: each node is
// given its model-space matrix and meshes in model-space coordinates; Build
// turns them into the file's form, where a node's local matrix is its model
// matrix times the inverse of its parent's and its mesh lies in its own
// frame. Mesh matrices stay the identity. Materials are added on first use,
// so a model lists only what it draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Model3dbShapes.h"
#include "Model3dbWriter.h"

namespace vehicle_set {

// A rigid placement: identity axes at p.
Matrix4 At(Vector3 p);
// The turned frame of "base" and the cameras: local x to the front (-z),
// local y up, local z to the left (+x), at p.
Matrix4 TurnedAt(Vector3 p);
// Identity axes turned about x by angle (a positive angle tips +y toward +z),
// at p.
Matrix4 TiltedAt(Vector3 p, float angle);

class ModelBuilder {
public:
    explicit ModelBuilder(const std::string& rootName);

    static constexpr int kRoot = 0;

    // A new node below parent; its index.
    int Add(const std::string& name, int parent, const Matrix4& modelSpace);
    // A material of that name, textured with the file in slot 1 (null: none);
    // its index.
    uint32_t Material(const std::string& name, const char* texture);
    // A material given whole (colours, slots), found by its name too.
    uint32_t Material(const Model3dbMaterial& material);

    // Meshes in model-space coordinates.
    void Box(int node, Vector3 min, Vector3 max, uint32_t material, uint32_t skipFaces = 0);
    void Cylinder(int node, Vector3 centre, int axis, float radius, float length, uint32_t segments,
                  uint32_t material);
    // A quad a, b, c, d with u from u0 (a, d) to u1 (b, c) and v from v0 (a,
    // b) to v1 (c, d).
    void Quad(int node, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal, uint32_t material, float u0,
              float u1, float v0, float v1);

    Model3dbDescription Build() const;

private:
    struct Pending {
        Model3dbNode node;  // meshes in model space until Build
        int parent;
        Matrix4 model;
    };
    Model3dbNode Assemble(int index) const;

    std::vector<Pending> nodes_;
    std::vector<Model3dbMaterial> materials_;
};

}  // namespace vehicle_set
