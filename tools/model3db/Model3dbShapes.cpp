/*
 * Builds model descriptions in memory: boxes, cylinders and quads as single nodes, and a generated
 * tree of boxes. The shape functions store a position before the corners that point at it by
 * index, and corners before the triangles that point at them. Wound settles the order of each
 * triangle from its positions and an outward direction, so callers may list the three corners
 * either way round. AppendMesh joins meshes by shifting these indices, and MakeMultiNodeModel
 * fills its nodes with it before linking them into a tree.
 */
#include "Model3dbShapes.h"

#include <cmath>

namespace {

Vector3 Sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 CrossOf(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

float DotOf(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float& Component(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Orders a triangle so that it faces `outward` (Model3dbShapes.h).
std::array<uint32_t, 3> Wound(const Model3dbNode& node, uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
    Vector3 pa = node.positions[node.corners[a].position];
    Vector3 pb = node.positions[node.corners[b].position];
    Vector3 pc = node.positions[node.corners[c].position];
    // A positive product means the cross product leans towards outward, so b and c swap. For a
    // (0,0,0), b (1,0,0), c (0,1,0) it is (0,0,1): outward +z gives {a, c, b}, outward -z keeps
    // the order. Only the sign counts, so outward need not have unit length.
    if (DotOf(CrossOf(Sub(pb, pa), Sub(pc, pa)), outward) > 0.0f) return {a, c, b};
    return {a, b, c};
}

uint32_t AddPosition(Model3dbNode& node, Vector3 p) {
    node.positions.push_back(p);
    return static_cast<uint32_t>(node.positions.size() - 1);
}

uint32_t AddCorner(Model3dbNode& node, uint32_t position, Vector3 normal, float u, float v) {
    node.corners.push_back({position, normal, u, v});
    return static_cast<uint32_t>(node.corners.size() - 1);
}

// A small deterministic generator, so that generated models are the same on
// every machine.
class Generator {
public:
    // The shifts and xors in Uniform turn a state of 0 into 0 again; the + 1 makes seed 0 start
    // from 1 instead.
    explicit Generator(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float Uniform(float low, float high) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return low + (high - low) * static_cast<float>(state_ % 100000u) / 100000.0f;
    }

private:
    uint32_t state_;
};

// A rigid matrix: a turn about y then x, and a translation.
Matrix4 RigidMatrix(float yaw, float pitch, Vector3 at) {
    float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Starting from the identity leaves the fourth column at 0, 0, 0, 1, which WriteMatrix
    // demands; only the other twelve values are replaced below.
    Matrix4 m = Model3dbNode::Identity();
    // rows: the axes after the yaw about y, then the pitch about the new x
    Vector3 x{cy, 0.0f, -sy};
    Vector3 z0{sy, 0.0f, cy};
    Vector3 y{0.0f, 1.0f, 0.0f};
    Vector3 y1{y.x * cp + z0.x * sp, y.y * cp + z0.y * sp, y.z * cp + z0.z * sp};
    Vector3 z1{z0.x * cp - y.x * sp, z0.y * cp - y.y * sp, z0.z * cp - y.z * sp};
    const Vector3 rows[3] = {x, y1, z1};
    for (int r = 0; r < 3; ++r) {
        m.m[r * 4 + 0] = rows[r].x;
        m.m[r * 4 + 1] = rows[r].y;
        m.m[r * 4 + 2] = rows[r].z;
    }
    m.m[12] = at.x;
    m.m[13] = at.y;
    m.m[14] = at.z;
    return m;
}

}  // namespace

Model3dbNode MakeBoxNode(const std::string& name, Vector3 min, Vector3 max, uint32_t material, uint32_t skip_faces) {
    Model3dbNode node;
    node.name = name;
    // Bits 0, 1 and 2 of the index choose max over min for x, y and z, so position 6 is (min.x,
    // max.y, max.z). The faces below compute their position indices from this order.
    for (int i = 0; i < 8; ++i)
        AddPosition(node, {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z});
    Model3dbGroup group;
    group.material = material;
    for (int face = 0; face < 6; ++face) {
        // Faces run -x, +x, -y, +y, -z, +z to match the mask bits: face 3 is skipped by 1 << 3 =
        // 8, BoxFacePlusY.
        if (skip_faces & (1u << face)) continue;
        int axis = face / 2;
        bool plus = face % 2;
        Vector3 normal{0.0f, 0.0f, 0.0f};
        Component(normal, axis) = plus ? 1.0f : -1.0f;
        int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        uint32_t quad[4];
        for (int k = 0; k < 4; ++k) {
            // around the face: (0,0), (1,0), (1,1), (0,1) in the two other axes
            int s = (k == 1 || k == 2), t = (k >= 2);
            // The face's own axis gives one bit, s and t the other two. For +y, axis is 1, a1 is 2
            // and a2 is 0, so k = 1 gives 2 | 4 | 0 = 6.
            int index = (plus ? 1 << axis : 0) | (s << a1) | (t << a2);
            quad[k] = AddCorner(node, static_cast<uint32_t>(index), normal, float(s), float(t));
        }
        group.triangles.push_back(Wound(node, quad[0], quad[1], quad[2], normal));
        group.triangles.push_back(Wound(node, quad[0], quad[2], quad[3], normal));
    }
    node.groups.push_back(group);
    return node;
}

// Positions lie in pairs, the low end at 2 * i and the high end at 2 * i + 1, followed by the two
// cap centres; the corners count on this order. Each segment adds 10 corners and 4 triangles, two
// on the side and one on each cap. It takes at least 3 segments to enclose a volume.
Model3dbNode MakeCylinderNode(const std::string& name, Vector3 centre, int axis, float radius, float length,
                              uint32_t segments, uint32_t material) {
    Model3dbNode node;
    node.name = name;
    int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    auto point = [&](float along, float angle, float r) {
        Vector3 p = centre;
        Component(p, axis) += along;
        Component(p, a1) += r * std::cos(angle);
        Component(p, a2) += r * std::sin(angle);
        return p;
    };
    const float half = length * 0.5f;
    const float step = 6.28318531f / static_cast<float>(segments);
    Model3dbGroup group;
    group.material = material;
    for (uint32_t i = 0; i < segments; ++i) {
        AddPosition(node, point(-half, step * float(i), radius));
        AddPosition(node, point(half, step * float(i), radius));
    }
    uint32_t cap_low = AddPosition(node, point(-half, 0.0f, 0.0f));
    uint32_t cap_high = AddPosition(node, point(half, 0.0f, 0.0f));
    for (uint32_t i = 0; i < segments; ++i) {
        // The last segment closes the ring on the first pair: with 8 segments, i = 7 gives j = 0.
        // The u values use i + 1 instead of j, so that segment runs from 0.875 to 1 and not back
        // to 0.
        uint32_t j = (i + 1) % segments;
        float mid = step * (float(i) + 0.5f);
        // The direction at the segment's middle angle serves only for the winding; the stored
        // normals are those at each edge, so neighbouring segments agree along their shared edge.
        Vector3 outward = Sub(point(0.0f, mid, 1.0f), centre);
        auto radial = [&](uint32_t k) { return Sub(point(0.0f, step * float(k), 1.0f), centre); };
        uint32_t c0 = AddCorner(node, 2 * i, radial(i), float(i) / float(segments), 0.0f);
        uint32_t c1 = AddCorner(node, 2 * i + 1, radial(i), float(i) / float(segments), 1.0f);
        uint32_t c2 = AddCorner(node, 2 * j + 1, radial(j), float(i + 1) / float(segments), 1.0f);
        uint32_t c3 = AddCorner(node, 2 * j, radial(j), float(i + 1) / float(segments), 0.0f);
        group.triangles.push_back(Wound(node, c0, c1, c2, outward));
        group.triangles.push_back(Wound(node, c0, c2, c3, outward));
        for (int end = 0; end < 2; ++end) {
            Vector3 normal{0.0f, 0.0f, 0.0f};
            Component(normal, axis) = end ? 1.0f : -1.0f;
            uint32_t a = AddCorner(node, end ? cap_high : cap_low, normal, 0.5f, 0.5f);
            uint32_t b = AddCorner(node, 2 * i + end, normal, 0.5f + 0.5f * std::cos(step * float(i)),
                                   0.5f + 0.5f * std::sin(step * float(i)));
            uint32_t c = AddCorner(node, 2 * j + end, normal, 0.5f + 0.5f * std::cos(step * float(j)),
                                   0.5f + 0.5f * std::sin(step * float(j)));
            group.triangles.push_back(Wound(node, a, b, c, normal));
        }
    }
    node.groups.push_back(group);
    return node;
}

Model3dbNode MakeQuadNode(const std::string& name, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal,
                          uint32_t material) {
    Model3dbNode node;
    node.name = name;
    const Vector3 points[4] = {a, b, c, d};
    const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // The node starts empty, so corner k gets index k, which the two triangles below rely on.
    for (int k = 0; k < 4; ++k) AddCorner(node, AddPosition(node, points[k]), normal, uv[k][0], uv[k][1]);
    Model3dbGroup group;
    group.material = material;
    group.triangles.push_back(Wound(node, 0, 1, 2, normal));
    group.triangles.push_back(Wound(node, 0, 2, 3, normal));
    node.groups.push_back(group);
    return node;
}

void AppendMesh(Model3dbNode& node, const Model3dbNode& part) {
    // Both bases must be read before anything is appended. Adding a box to a node that holds one
    // (8 positions, 24 corners) turns position 3 into 11 and corner 5 into 29. The part must not
    // be the node itself, as the loops would walk vectors that grow under them.
    uint32_t position_base = static_cast<uint32_t>(node.positions.size());
    uint32_t corner_base = static_cast<uint32_t>(node.corners.size());
    node.positions.insert(node.positions.end(), part.positions.begin(), part.positions.end());
    for (Model3dbCorner corner : part.corners) {
        corner.position += position_base;
        node.corners.push_back(corner);
    }
    for (Model3dbGroup group : part.groups) {
        for (auto& triangle : group.triangles)
            for (uint32_t& index : triangle) index += corner_base;
        node.groups.push_back(group);
    }
}

Model3dbDescription MakeMultiNodeModel(uint32_t triangles, uint32_t nodes, uint32_t seed) {
    Generator random(seed);
    Model3dbDescription description;
    description.materials.push_back(MakePlainMaterial("generated"));
    // Both divisions round up. For 100 triangles in 4 nodes, 111 / 12 = 9 boxes and 12 / 4 = 3 per
    // node, so the nodes get 3, 3, 3 and 0 boxes, 108 triangles in all.
    const uint32_t boxes = (triangles + 11) / 12;
    const uint32_t per_node = (boxes + nodes - 1) / (nodes ? nodes : 1);
    // Nodes 1.. hang below node (i - 1) / 2, so the tree has several levels.
    std::vector<Model3dbNode> flat(nodes ? nodes : 1);
    uint32_t made = 0;
    for (uint32_t i = 0; i < flat.size(); ++i) {
        Model3dbNode& node = flat[i];
        node.name = "part" + std::to_string(i);
        node.local = RigidMatrix(random.Uniform(-3.0f, 3.0f), random.Uniform(-1.0f, 1.0f),
                                 {random.Uniform(-300.0f, 300.0f), random.Uniform(-100.0f, 100.0f),
                                  random.Uniform(-300.0f, 300.0f)});
        node.mesh = RigidMatrix(random.Uniform(-3.0f, 3.0f), random.Uniform(-1.0f, 1.0f),
                                {random.Uniform(-50.0f, 50.0f), random.Uniform(-50.0f, 50.0f),
                                 random.Uniform(-50.0f, 50.0f)});
        for (uint32_t k = 0; k < per_node && made < boxes; ++k, ++made) {
            Vector3 at{random.Uniform(-200.0f, 200.0f), random.Uniform(-200.0f, 200.0f),
                       random.Uniform(-200.0f, 200.0f)};
            Vector3 size{random.Uniform(5.0f, 60.0f), random.Uniform(5.0f, 60.0f), random.Uniform(5.0f, 60.0f)};
            AppendMesh(node, MakeBoxNode("", at, {at.x + size.x, at.y + size.y, at.z + size.z}));
        }
    }
    // Children are attached deepest first, so that moving a node into its
    // parent carries its own children with it.
    for (uint32_t i = static_cast<uint32_t>(flat.size()) - 1; i > 0; --i) {
        Model3dbNode& parent = flat[(i - 1) / 2];
        // Inserting at the front undoes the descending loop, so siblings end up in ascending
        // order. With 4 nodes, 3 goes under 1, then 2 and 1 under 0, and pre-order gives part0,
        // part1, part3, part2.
        parent.children.insert(parent.children.begin(), std::move(flat[i]));
    }
    description.root = std::move(flat[0]);
    return description;
}

Model3dbMaterial MakePlainMaterial(const std::string& name, float r, float g, float b) {
    Model3dbMaterial material;
    material.name = name;
    material.diffuse = {r, g, b};
    material.ambient = {r, g, b};
    return material;
}
