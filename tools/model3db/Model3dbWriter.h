// Writes ".3db" model files from a description: materials, then the node tree
// in pre-order. What it writes, the engine's model reader reads back field for
// field. The image keeps the name and offset of every field it wrote, so that
// hostile fixtures can overwrite any count or index in place or be cut at any
// field; the writer itself refuses descriptions that break the format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry/MathTypes.h"

struct Model3dbSlot {
    uint32_t index = 1;  // 0..11, ascending and each once
    float amount = 0.0f;
    std::string texture;
};

struct Model3dbMaterial {
    std::string name = "material";
    std::array<float, 3> ambient{1.0f, 1.0f, 1.0f};
    std::array<float, 3> diffuse{1.0f, 1.0f, 1.0f};
    std::array<float, 3> specular{0.0f, 0.0f, 0.0f};
    float emissive_scale = 0.0f;
    std::array<float, 3> emissive{0.0f, 0.0f, 0.0f};
    float specular_power = 0.0f;
    float specular_scale = 0.0f;
    std::array<uint32_t, 2> unused{0, 0};
    uint32_t two_sided = 0;
    std::vector<Model3dbSlot> slots;
};

struct Model3dbCorner {
    uint32_t position = 0;
    Vector3 normal{0.0f, 0.0f, 0.0f};
    float u = 0.0f;
    float v = 0.0f;
};

struct Model3dbGroup {
    uint32_t kind = 0;  // 0, or 1 with three extra words per triangle
    uint32_t material = 0;
    std::vector<std::array<uint32_t, 3>> triangles;  // corner indices
};

struct Model3dbNode {
    std::string name = "node";
    Matrix4 local = Identity();
    Matrix4 mesh = Identity();
    std::vector<Vector3> positions;
    std::vector<Model3dbCorner> corners;
    std::vector<Model3dbGroup> groups;
    // Computed from the positions unless given.
    std::optional<AxisBox> box;
    // The sum of the groups' triangles unless given; a smaller value is
    // allowed while the reader still needs the last group to reach it.
    std::optional<uint32_t> triangle_count;
    std::vector<Model3dbNode> children;

    static Matrix4 Identity();
};

struct Model3dbDescription {
    std::vector<Model3dbMaterial> materials;
    Model3dbNode root;
    std::vector<uint8_t> trailing;  // bytes after the root record
};

struct Model3dbField {
    std::string name;  // e.g. "material[0].slot_mask", "node[2].group[0].material"
    size_t offset;
    size_t size;
};

struct Model3dbImage {
    std::vector<uint8_t> bytes;
    std::vector<Model3dbField> fields;  // in file order
    std::string error;                  // empty on success

    bool ok() const { return error.empty(); }
    // The offset of the named field; throws std::out_of_range when absent.
    size_t Offset(const std::string& name) const;
};

// Nodes are named "node[i]" by their pre-order index, root 0. Triangle
// index triples are "node[i].group[g].triangle[t]"; a kind-1 triangle's
// extra words are "...triangle[t].extra".
Model3dbImage WriteModel3db(const Model3dbDescription& description);

// The nodes of a description in pre-order, root first.
std::vector<const Model3dbNode*> FlattenModel3dbNodes(const Model3dbDescription& description);

// Creates the file's folders as needed. False when the description is
// refused or anything fails.
bool WriteModel3dbFile(const std::string& path, const Model3dbDescription& description);

// For hostile fixtures: a little-endian word at any offset.
void PutModel3dbU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// The limits of the format, which the writer enforces.
constexpr size_t kModel3dbMaterialNameLimit = 259;
constexpr size_t kModel3dbNodeNameLimit = 16383;
constexpr uint32_t kModel3dbCornerLimit = 65536;
constexpr uint32_t kModel3dbDepthLimit = 256;  // levels below the root
