// The sky, sea and aiming-ghost models, on our models' axes: up +y, front
// along -z.
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "BattleArt.h"
#include "Model3dbShapes.h"

namespace battle_art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The domes' segments round and rings up.
constexpr uint32_t kSegments = 24, kRings = 8;

Vector3 Minus(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Normalised(Vector3 v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : Vector3{0.0f, 1.0f, 0.0f};
}

uint32_t AddCorner(Model3dbNode& node, Vector3 p, Vector3 normal, float u, float v) {
    node.positions.push_back(p);
    node.corners.push_back({static_cast<uint32_t>(node.positions.size() - 1), normal, u, v});
    return static_cast<uint32_t>(node.corners.size() - 1);
}

// A triangle wound so that its front faces `outward`: the engine draws what
// appears counter-clockwise to the viewer, for which (b - a) x (c - a)
// points away.
void AddTriangle(Model3dbNode& node, Model3dbGroup& group, uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
    const Vector3 pa = node.positions[node.corners[a].position];
    const Vector3 pb = node.positions[node.corners[b].position];
    const Vector3 pc = node.positions[node.corners[c].position];
    if (Dot(Cross(Minus(pb, pa), Minus(pc, pa)), outward) > 0.0f) group.triangles.push_back({a, c, b});
    else group.triangles.push_back({a, b, c});
}

// A material whose base texture is blended by the alpha of a grey image:
// slot 0's amount 1 makes it translucent (drawn through the draw queue).
Model3dbMaterial TranslucentMaterial(const std::string& name, const std::string& base, const std::string& alpha) {
    Model3dbMaterial material;
    material.name = name;
    material.two_sided = 1;
    material.slots = {{0, 1.0f, ""}, {1, 0.0f, base}, {6, 0.0f, alpha}};
    return material;
}

Model3dbMaterial TexturedMaterial(const std::string& name, const std::string& base) {
    Model3dbMaterial material;
    material.name = name;
    material.two_sided = 1;
    material.slots = {{1, 0.0f, base}};
    return material;
}

// A closed-top dome of rings from the rim up to the top, seen from inside:
// a ring at elevation e (0 at the rim, a quarter turn at the top) has the
// radius rim radius x cos e and the height rim + (top - rim) x sin e. Each
// position goes through `place` (from the dome's frame to the node's) and
// its corner gets the u, v that `uv` gives for the dome's frame.
template <typename Place, typename Uv>
void AddDome(Model3dbNode& node, Model3dbGroup& group, float rim_radius, float rim_height, float top_height,
             Place place, Uv uv) {
    const Vector3 centre = place(Vector3{0.0f, (rim_height + top_height) * 0.5f, 0.0f});
    std::vector<uint32_t> corners;
    for (uint32_t ring = 0; ring <= kRings; ++ring) {
        const float elevation = 0.5f * kPi * static_cast<float>(ring) / kRings;
        const float radius = rim_radius * std::cos(elevation);
        const float y = rim_height + (top_height - rim_height) * std::sin(elevation);
        for (uint32_t segment = 0; segment <= kSegments; ++segment) {
            const float angle = 2.0f * kPi * static_cast<float>(segment) / kSegments;
            const Vector3 at{radius * std::cos(angle), y, radius * std::sin(angle)};
            const Vector3 p = place(at);
            const auto [u, v] = uv(at, segment, ring);
            corners.push_back(AddCorner(node, p, Normalised(Minus(centre, p)), u, v));
        }
    }
    const uint32_t row = kSegments + 1;
    for (uint32_t ring = 0; ring < kRings; ++ring) {
        for (uint32_t segment = 0; segment < kSegments; ++segment) {
            const uint32_t a = corners[ring * row + segment], b = corners[ring * row + segment + 1];
            const uint32_t c = corners[(ring + 1) * row + segment], d = corners[(ring + 1) * row + segment + 1];
            const Vector3 inward = node.corners[a].normal;
            AddTriangle(node, group, a, b, d, inward);
            AddTriangle(node, group, a, d, c, inward);
        }
    }
}

// The dome, its texture running from the top (v 0) down to the rim (v 1),
// and the disc that closes it below.
Model3dbNode DomeNode() {
    Model3dbNode node;
    node.name = "boveda";
    Model3dbGroup dome{0, 0, {}};
    AddDome(node, dome, kSkyRimRadius, kSkyRimHeight, kSkyTopHeight, [](Vector3 p) { return p; },
            [](Vector3, uint32_t segment, uint32_t ring) {
                return std::pair{static_cast<float>(segment) / kSegments, 1.0f - static_cast<float>(ring) / kRings};
            });
    node.groups.push_back(dome);

    Model3dbGroup disc{0, 1, {}};
    const Vector3 up{0.0f, 1.0f, 0.0f};
    const uint32_t middle = AddCorner(node, {0.0f, kSkyRimHeight, 0.0f}, up, 0.5f, 0.5f);
    std::vector<uint32_t> rim;
    for (uint32_t segment = 0; segment <= kSegments; ++segment) {
        const float angle = 2.0f * kPi * static_cast<float>(segment) / kSegments;
        const float c = std::cos(angle), s = std::sin(angle);
        rim.push_back(AddCorner(node, {kSkyRimRadius * c, kSkyRimHeight, kSkyRimRadius * s}, up, 0.5f + 0.5f * c,
                                0.5f + 0.5f * s));
    }
    for (uint32_t segment = 0; segment < kSegments; ++segment) AddTriangle(node, disc, middle, rim[segment], rim[segment + 1], up);
    node.groups.push_back(disc);
    return node;
}

// The cloud layer: a shallow dome under the sky's, its rim below the ground
// so that no edge of it shows, in a node whose local z axis is the world's
// vertical (so that a turn about local z spins it horizontally) and whose
// origin is the layer's top. The texture repeats every 3000 units across
// the ground.
Model3dbNode CloudNode() {
    constexpr float kRepeat = 3000.0f;
    Model3dbNode node;
    node.name = "nubes";
    Matrix4& m = node.local;
    m = Model3dbNode::Identity();
    // Rows: local x = world x, local y = world -z, local z = world y.
    m.m[4] = 0.0f;
    m.m[5] = 0.0f;
    m.m[6] = -1.0f;
    m.m[8] = 0.0f;
    m.m[9] = 1.0f;
    m.m[10] = 0.0f;
    m.m[13] = kCloudHeight;
    Model3dbGroup group{0, 2, {}};
    AddDome(node, group, kCloudRimRadius, kCloudRimHeight, kCloudHeight,
            [](Vector3 p) { return Vector3{p.x, -p.z, p.y - kCloudHeight}; },
            [](Vector3 p, uint32_t, uint32_t) { return std::pair{p.x / kRepeat, -p.z / kRepeat}; });
    node.groups.push_back(group);
    return node;
}

}  // namespace

Model3dbDescription SkyModel(const SkyPictures& pictures) {
    Model3dbDescription sky;
    sky.materials = {TexturedMaterial("cielo", pictures.dome), TexturedMaterial("horizonte", pictures.floor),
                     TranslucentMaterial("nubes", pictures.clouds, "nubes_alfa.gif")};
    sky.root.name = "cielo";
    sky.root.children = {DomeNode(), CloudNode()};
    return sky;
}

Model3dbDescription SeaModel() {
    Model3dbDescription sea;
    sea.materials = {TranslucentMaterial("agua", "agua0000.tga", "agua_alfa.gif")};
    const float h = kSeaHalfSize;
    Model3dbNode water = MakeQuadNode("agua", {-h, 0.0f, -h}, {h, 0.0f, -h}, {h, 0.0f, h}, {-h, 0.0f, h},
                                      {0.0f, 1.0f, 0.0f}, 0);
    // The water tiles every 1000 units.
    for (Model3dbCorner& corner : water.corners) {
        corner.u *= 2.0f * h / 1000.0f;
        corner.v *= 2.0f * h / 1000.0f;
    }
    sea.root.name = "mar";
    sea.root.children = {water};
    return sea;
}

Model3dbDescription AimingGhostModel() {
    Model3dbDescription ghost;
    ghost.materials = {TranslucentMaterial("puntomira", "puntomira0000.tga", "puntomira_alfa.gif")};
    ghost.root = MakeBoxNode("puntomira", {-2.0f, -2.0f, -40.0f}, {2.0f, 2.0f, 0.0f}, 0, BoxFaceMinusZ);
    // The head: a pyramid on the shaft's front, its tip along -z.
    Model3dbGroup& group = ghost.root.groups.front();
    const Vector3 tip{0.0f, 0.0f, -64.0f};
    const Vector3 base[4] = {{-6.0f, -6.0f, -40.0f}, {6.0f, -6.0f, -40.0f}, {6.0f, 6.0f, -40.0f}, {-6.0f, 6.0f, -40.0f}};
    for (int side = 0; side < 4; ++side) {
        const Vector3 p = base[side], q = base[(side + 1) % 4];
        const Vector3 outward = Normalised(Cross(Minus(q, p), Minus(tip, p)));
        const Vector3 facing = Dot(outward, Vector3{p.x + q.x, p.y + q.y, 0.0f}) >= 0.0f
                                   ? outward
                                   : Vector3{-outward.x, -outward.y, -outward.z};
        const uint32_t a = AddCorner(ghost.root, p, facing, 0.0f, 1.0f);
        const uint32_t b = AddCorner(ghost.root, q, facing, 1.0f, 1.0f);
        const uint32_t c = AddCorner(ghost.root, tip, facing, 0.5f, 0.0f);
        AddTriangle(ghost.root, group, a, b, c, facing);
    }
    const Vector3 back{0.0f, 0.0f, 1.0f};
    uint32_t corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = AddCorner(ghost.root, base[k], back, 0.5f, 0.5f);
    AddTriangle(ghost.root, group, corners[0], corners[1], corners[2], back);
    AddTriangle(ghost.root, group, corners[0], corners[2], corners[3], back);
    return ghost;
}

}  // namespace battle_art
