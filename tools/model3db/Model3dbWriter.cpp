/*
 * Turns a model description into file bytes: the magic, the materials, then the node tree, each
 * node before its children. An Emitter appends the bytes, records the name, offset and size of
 * each field, and keeps the first error reported. WriteNode checks a node's mesh before writing
 * it, so that the indices and the narrowed counts hold. Some writing goes on after an error, but
 * WriteModel3db empties the image at the end, so a caller gets either the whole model or an error
 * without bytes.
 */
#include "Model3dbWriter.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace {

// Words are written lowest byte first, so the file begins with 0x33 0x44 0x42 0x46, the letters in
// reading order.
constexpr uint32_t kMagic = 0x46424433;  // "3DBF"

class Emitter {
public:
    explicit Emitter(Model3dbImage& image) : image_(image) {}

    // Takes the current end of the bytes as the offset, so it must be called before the field's
    // bytes are appended, with exactly the size that follows.
    void Field(const std::string& name, size_t size) { image_.fields.push_back({name, image_.bytes.size(), size}); }

    void U32(const std::string& name, uint32_t value) {
        Field(name, 4);
        PutModel3dbU32(image_.bytes, image_.bytes.size(), value);
    }

    void Floats(const std::string& name, const float* values, size_t count) {
        Field(name, count * 4);
        for (size_t i = 0; i < count; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &values[i], 4);
            PutModel3dbU32(image_.bytes, image_.bytes.size(), bits);
        }
    }

    void U32s(const std::string& name, const uint32_t* values, size_t count) {
        Field(name, count * 4);
        for (size_t i = 0; i < count; ++i) PutModel3dbU32(image_.bytes, image_.bytes.size(), values[i]);
    }

    void String(const std::string& name, const std::string& text) {
        Field(name, text.size() + 1);
        image_.bytes.insert(image_.bytes.end(), text.begin(), text.end());
        image_.bytes.push_back(0);
    }

    void Refuse(const std::string& why) {
        if (image_.error.empty()) image_.error = why;
    }
    bool Refused() const { return !image_.error.empty(); }

private:
    Model3dbImage& image_;
};

// A zero byte inside a name would end it early, since String marks the end with one. The limit
// does not count that final zero.
bool NameIsValid(const std::string& name, size_t limit) {
    return name.size() <= limit && name.find('\0') == std::string::npos;
}

void WriteMaterial(Emitter& out, const Model3dbMaterial& material, size_t index) {
    const std::string prefix = "material[" + std::to_string(index) + "]";
    if (!NameIsValid(material.name, kModel3dbMaterialNameLimit)) out.Refuse(prefix + ": bad name");
    uint32_t mask = 0;
    int previous = -1;
    for (const Model3dbSlot& slot : material.slots) {
        // Slots are written without their index, so ascending order is what ties them to the bits
        // of the mask. Starting previous at -1 admits slot 0, and <= also refuses repeats. Indices
        // 1, 3 and 4 give the mask 2 + 8 + 16 = 26.
        if (slot.index > 11 || static_cast<int>(slot.index) <= previous) out.Refuse(prefix + ": slots out of order");
        if (!NameIsValid(slot.texture, kModel3dbMaterialNameLimit)) out.Refuse(prefix + ": bad texture name");
        previous = static_cast<int>(slot.index);
        // The & 31 keeps the shift defined for an index that was just refused, because the loop
        // carries on.
        mask |= 1u << (slot.index & 31);
    }
    out.String(prefix + ".name", material.name);
    out.Floats(prefix + ".ambient", material.ambient.data(), 3);
    out.Floats(prefix + ".diffuse", material.diffuse.data(), 3);
    out.Floats(prefix + ".specular", material.specular.data(), 3);
    out.Floats(prefix + ".emissive_scale", &material.emissive_scale, 1);
    out.Floats(prefix + ".emissive", material.emissive.data(), 3);
    out.Floats(prefix + ".specular_power", &material.specular_power, 1);
    out.Floats(prefix + ".specular_scale", &material.specular_scale, 1);
    out.U32(prefix + ".unused[0]", material.unused[0]);
    out.U32(prefix + ".unused[1]", material.unused[1]);
    out.U32(prefix + ".two_sided", material.two_sided);
    out.U32(prefix + ".slot_mask", mask);
    for (const Model3dbSlot& slot : material.slots) {
        const std::string slot_name = prefix + ".slot[" + std::to_string(slot.index) + "]";
        out.Floats(slot_name + ".amount", &slot.amount, 1);
        out.String(slot_name + ".texture", slot.texture);
    }
}

// Needs at least one position, as the first one seeds both ends of the box; WriteNode calls it
// only for nodes that have some.
AxisBox BoxOf(const std::vector<Vector3>& positions) {
    AxisBox box{positions[0].x, positions[0].y, positions[0].z, positions[0].x, positions[0].y, positions[0].z};
    for (const Vector3& p : positions) {
        box.min_x = std::fmin(box.min_x, p.x);
        box.min_y = std::fmin(box.min_y, p.y);
        box.min_z = std::fmin(box.min_z, p.z);
        box.max_x = std::fmax(box.max_x, p.x);
        box.max_y = std::fmax(box.max_y, p.y);
        box.max_z = std::fmax(box.max_z, p.z);
    }
    return box;
}

// The reader takes groups while their running sum is below the node's count;
// every group must be taken and the sum must reach the count.
bool GroupsMatchCount(const std::vector<Model3dbGroup>& groups, uint64_t count) {
    // With groups of 12 and 12 triangles, a count of 13 to 24 passes: the second group is still
    // needed. A count of 12 leaves it untaken and 25 runs out of groups, so both fail. An empty
    // last group fails too, while an empty one before a needed group passes.
    uint64_t sum = 0;
    size_t taken = 0;
    while (sum < count) {
        if (taken == groups.size()) return false;
        sum += groups[taken++].triangles.size();
    }
    return taken == groups.size();
}

void WriteMatrix(Emitter& out, const std::string& name, const Matrix4& m) {
    float rows[12];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) rows[row * 3 + column] = m.m[row * 4 + column];
        // The fourth column is not stored, so a matrix with other values there could not be
        // restored from the file.
        bool last_column_ok = m.m[row * 4 + 3] == (row == 3 ? 1.0f : 0.0f);
        if (!last_column_ok) out.Refuse(name + ": the fourth column must be 0, 0, 0, 1");
    }
    out.Floats(name, rows, 12);
}

void ValidateMesh(Emitter& out, const Model3dbNode& node, const std::string& prefix, size_t material_count) {
    if (node.positions.empty()) {
        // The two optional members are tested for being present, not for their value, so even a
        // given triangle count of 0 is refused here.
        if (!node.corners.empty() || !node.groups.empty() || node.box || node.triangle_count)
            out.Refuse(prefix + ": a transform node has no mesh");
        return;
    }
    if (node.corners.size() > kModel3dbCornerLimit) out.Refuse(prefix + ": too many corners");
    for (const Model3dbCorner& corner : node.corners)
        if (corner.position >= node.positions.size()) out.Refuse(prefix + ": corner position out of range");
    uint64_t sum = 0;
    for (const Model3dbGroup& group : node.groups) {
        if (group.kind > 1) out.Refuse(prefix + ": group kind");
        if (group.material >= material_count) out.Refuse(prefix + ": group material out of range");
        for (const auto& triangle : group.triangles)
            for (uint32_t index : triangle)
                if (index >= node.corners.size()) out.Refuse(prefix + ": group corner out of range");
        sum += group.triangles.size();
    }
    // The sum is kept in 64 bits so that a total beyond the file's 32-bit count is refused and not
    // wrapped.
    uint64_t count = node.triangle_count.value_or(sum);
    if (count > std::numeric_limits<uint32_t>::max() || !GroupsMatchCount(node.groups, count))
        out.Refuse(prefix + ": the triangle count does not end the groups");
}

void WriteMesh(Emitter& out, const Model3dbNode& node, const std::string& prefix) {
    for (size_t i = 0; i < node.positions.size(); ++i)
        out.Floats(prefix + ".position[" + std::to_string(i) + "]", &node.positions[i].x, 3);
    for (size_t i = 0; i < node.corners.size(); ++i) {
        const Model3dbCorner& corner = node.corners[i];
        const std::string name = prefix + ".corner[" + std::to_string(i) + "]";
        out.U32(name + ".position", corner.position);
        const float rest[5] = {corner.normal.x, corner.normal.y, corner.normal.z, corner.u, corner.v};
        out.Floats(name + ".normal_uv", rest, 5);
    }
    for (size_t g = 0; g < node.groups.size(); ++g) {
        const Model3dbGroup& group = node.groups[g];
        const std::string name = prefix + ".group[" + std::to_string(g) + "]";
        out.U32(name + ".kind", group.kind);
        out.U32(name + ".triangle_count", static_cast<uint32_t>(group.triangles.size()));
        out.U32(name + ".material", group.material);
        for (size_t t = 0; t < group.triangles.size(); ++t) {
            const std::string triangle = name + ".triangle[" + std::to_string(t) + "]";
            out.U32s(triangle, group.triangles[t].data(), 3);
            // A kind 1 triangle takes 24 bytes instead of 12, so two of them add 48 bytes after
            // the group's 12-byte head.
            if (group.kind == 1) {
                const uint32_t extra[3] = {0, 0, 0};
                out.U32s(triangle + ".extra", extra, 3);
            }
        }
    }
}

// The index is shared by the whole recursion and grows on entry, which numbers the nodes in
// pre-order. Depth is 0 at the root, so a node 256 levels down is still accepted. The return on
// refusal comes before the children are visited, which also bounds the recursion for a tree that
// is too deep.
void WriteNode(Emitter& out, const Model3dbNode& node, size_t& index, uint32_t depth, size_t material_count) {
    const std::string prefix = "node[" + std::to_string(index++) + "]";
    if (depth > kModel3dbDepthLimit) out.Refuse(prefix + ": nested too deep");
    if (!NameIsValid(node.name, kModel3dbNodeNameLimit)) out.Refuse(prefix + ": bad name");
    ValidateMesh(out, node, prefix, material_count);
    if (out.Refused()) return;
    out.String(prefix + ".name", node.name);
    out.U32(prefix + ".position_count", static_cast<uint32_t>(node.positions.size()));
    // A position count of 0 marks a transform node: its corner count, triangle count and box are
    // left out, and the matrices follow directly.
    if (!node.positions.empty()) {
        uint64_t sum = 0;
        for (const Model3dbGroup& group : node.groups) sum += group.triangles.size();
        out.U32(prefix + ".corner_count", static_cast<uint32_t>(node.corners.size()));
        out.U32(prefix + ".triangle_count", static_cast<uint32_t>(node.triangle_count.value_or(sum)));
        AxisBox box = node.box.value_or(BoxOf(node.positions));
        // Reads six floats in a row from min_x, so the members of AxisBox must stay adjacent and
        // in the order minimum x, y, z, maximum x, y, z.
        out.Floats(prefix + ".box", &box.min_x, 6);
    }
    WriteMatrix(out, prefix + ".local", node.local);
    WriteMatrix(out, prefix + ".mesh", node.mesh);
    WriteMesh(out, node, prefix);
    out.U32(prefix + ".child_count", static_cast<uint32_t>(node.children.size()));
    for (const Model3dbNode& child : node.children) {
        WriteNode(out, child, index, depth + 1, material_count);
        if (out.Refused()) return;
    }
}

// Visits nodes in the same order as WriteNode, so entry i is the one named node[i]. The pointers
// lead into the description and hold only while it lives and its child lists stay unchanged.
void Flatten(const Model3dbNode& node, std::vector<const Model3dbNode*>& nodes) {
    nodes.push_back(&node);
    for (const Model3dbNode& child : node.children) Flatten(child, nodes);
}

}  // namespace

Matrix4 Model3dbNode::Identity() {
    Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// A refused image has no fields left, so every name throws.
size_t Model3dbImage::Offset(const std::string& name) const {
    for (const Model3dbField& field : fields)
        if (field.name == name) return field.offset;
    throw std::out_of_range("no field " + name);
}

void PutModel3dbU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    // An offset at the end appends, which is how the Emitter uses it; one inside overwrites and
    // keeps the size. Past the end, the gap is filled with zeros. The value 0x01020304 is stored
    // as 04 03 02 01.
    if (bytes.size() < offset + 4) bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

Model3dbImage WriteModel3db(const Model3dbDescription& description) {
    Model3dbImage image;
    Emitter out(image);
    if (description.materials.empty()) out.Refuse("a model needs a material");
    out.U32("magic", kMagic);
    out.U32("material_count", static_cast<uint32_t>(description.materials.size()));
    for (size_t i = 0; i < description.materials.size(); ++i) WriteMaterial(out, description.materials[i], i);
    size_t index = 0;
    if (!out.Refused()) WriteNode(out, description.root, index, 0, description.materials.size());
    // Recorded even when there are no trailing bytes, so its offset gives the end of the root
    // record in any accepted model.
    out.Field("trailing", description.trailing.size());
    image.bytes.insert(image.bytes.end(), description.trailing.begin(), description.trailing.end());
    if (!image.ok()) {
        image.bytes.clear();
        image.fields.clear();
    }
    return image;
}

std::vector<const Model3dbNode*> FlattenModel3dbNodes(const Model3dbDescription& description) {
    std::vector<const Model3dbNode*> nodes;
    Flatten(description.root, nodes);
    return nodes;
}

bool WriteModel3dbFile(const std::string& path, const Model3dbDescription& description) {
    Model3dbImage image = WriteModel3db(description);
    // Returning before the stream is opened leaves an existing file untouched when the description
    // is refused.
    if (!image.ok()) return false;
    std::error_code error;
    std::filesystem::path file(path);
    // The error code is not looked at: if a needed folder is missing, the stream below does not
    // open and the result is false. A bare file name has no parent path and needs no folder.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    return static_cast<bool>(stream);
}
