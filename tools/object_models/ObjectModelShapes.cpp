// The shapes of the map-object models: a few families (houses, churches,
// factories, walls, fences, props, trees, bushes ...) sized and coloured by
// each type's row. Every part is a box, a cylinder or a quad in model space.
#include <cmath>
#include <cstdio>
#include <string>

#include "ModelBuilder.h"
#include "ObjectModels.h"
#include "battle/simulation/objects/MapObjectTypes.h"

namespace object_models {

namespace {

using vehicle_set::At;
using vehicle_set::ModelBuilder;

constexpr int kRoot = ModelBuilder::kRoot;

// The texture files of each class folder.
struct ClassTextures {
    // Goes on the main material, which keeps the row's colour unchanged.
    const char* main;
    // Goes on the second material, whose colour is the row's at 0.6 brightness.
    const char* second;
    // Goes on the third material, at 0.8 brightness.
    const char* third;
};
// Indexed by the number ClassOf returns, so the entries must stay in class order. Entry 0 fills
// the gap before buildings, which are class 1.
constexpr ClassTextures kClassTextures[7] = {
    {nullptr, nullptr, nullptr},
    {"pared.tga", "tejado.tga", "madera.tga"},    // buildings/
    {"piedra.tga", "madera.tga", "metal.tga"},    // walls/
    {"madera.tga", "metal.tga", "cartel.tga"},    // accesories/
    {"seto.tga", "corteza.tga", "barro.tga"},     // plants/
    {"caja.tga", "caja.tga", "caja.tga"},         // items/
    {"ramas.tga", "ramas.tga", "ramas.tga"},      // plants/bush/
};

// Picks one byte of a 0xRRGGBB colour and scales it to 0..1: shift 16 is red, 8 green, 0 blue. For
// 0x8A6A4A, shift 16 gives 138 / 255, about 0.54.
float Channel(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

// A null texture is allowed and leaves the material a flat colour with no texture slot, as the
// dark parts and the collision models use it.
Model3dbMaterial Tinted(const std::string& name, uint32_t colour, const char* texture) {
    Model3dbMaterial material = MakePlainMaterial(name, Channel(colour, 16), Channel(colour, 8), Channel(colour, 0));
    material.ambient = material.diffuse;
    if (texture) material.slots.push_back({1, 0.0f, texture});
    return material;
}

// A texture whose own alpha cuts the shape out: tested at half, drawn from
// both sides.
Model3dbMaterial Cutout(const std::string& name, uint32_t colour, const char* texture) {
    // Unlike Tinted, this needs a texture name, because the same image fills all three slots. The
    // 0.5 in slot 0 is the alpha threshold.
    Model3dbMaterial material = MakePlainMaterial(name, Channel(colour, 16), Channel(colour, 8), Channel(colour, 0));
    material.ambient = material.diffuse;
    material.two_sided = 1;
    material.slots.push_back({0, 0.5f, texture});
    material.slots.push_back({1, 0.0f, texture});
    material.slots.push_back({6, 0.0f, texture});
    return material;
}

// Scales each channel on its own and drops the fraction: 0x8A6A4A at 0.6 becomes 82, 63, 44, which
// is 0x523F2C. The clamp keeps a factor above 1 from spilling one channel into the next, and keeps
// a negative value from reaching the unsigned cast.
uint32_t Darker(uint32_t colour, float factor) {
    auto scale = [&](int shift) {
        const float c = Channel(colour, shift) * factor * 255.0f;
        return static_cast<uint32_t>(c < 0.0f ? 0.0f : c > 255.0f ? 255.0f : c);
    };
    return scale(16) << 16 | scale(8) << 8 | scale(0);
}

// The pattern must hold exactly one unsigned conversion: "humo%04u" with 1 gives "humo0001". A
// result longer than 63 characters is cut short, not written past the buffer.
std::string Numbered(const char* pattern, uint32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Turns a type's index in the whole table into its class. The search runs from the last class down
// and stops at the first base that is not above the type, so it relies on the bases rising with
// the class number.
uint32_t ClassOf(uint32_t type) {
    for (uint32_t c = MapObjectClassBush; c >= MapObjectClassBuilding; --c)
        if (type >= kMapObjectClassBase[c]) return c;
    return MapObjectClassBuilding;
}

// The materials every shape of a type draws with.
struct Palette {
    // Material indices handed out by one ModelBuilder. They mean nothing in another builder, so
    // each model makes its own palette.
    uint32_t main, second, third, dark, leaves, trunk;
};

// Registers the materials in b and must run before any shape is added, since the shapes refer to
// them by index. The type indexes the table unchecked and must be below 184.
Palette MakePalette(ModelBuilder& b, uint32_t type) {
    const ObjectModelRow& row = kObjectModelRows[type];
    const uint32_t objectClass = ClassOf(type);
    const ClassTextures& t = kClassTextures[objectClass];
    Palette p{};
    p.main = b.Material(Tinted("principal", row.colour, t.main));
    p.second = b.Material(Tinted("segundo", Darker(row.colour, 0.6f), t.second));
    p.third = b.Material(Tinted("tercero", Darker(row.colour, 0.8f), t.third));
    p.dark = b.Material(Tinted("oscuro", 0x202428, nullptr));
    // Leaves and trunk start as aliases of the main and second materials, so every field holds a
    // valid index even for types that have neither.
    p.leaves = p.main;
    p.trunk = p.second;
    // Bushes have a class of their own, so this must come before the return for classes other than
    // plants; after it, bushes would keep the opaque main material.
    if (row.shape == Shape::Bush) p.leaves = b.Material(Cutout("hojas", row.colour, "ramas.tga"));
    if (objectClass != MapObjectClassPlant) return p;
    p.trunk = b.Material(Tinted("tronco", 0x6A5038, "corteza.tga"));
    if (row.shape == Shape::Pot) p.main = b.Material(Tinted("maceta", row.colour, "barro.tga"));
    // The object id is built from the index within the class, hence the subtraction of the plant
    // base from the table-wide type.
    if (IsAlphaTestedObjectId(MakeObjectId(MapObjectClassPlant, type - kMapObjectClassBase[MapObjectClassPlant]))) {
        p.leaves = row.shape == Shape::Hay ? b.Material(Cutout("paja", row.colour, "paja.tga"))
                                           : b.Material(Cutout("hojas", row.colour, "hojas.tga"));
    }
    return p;
}

// ---- Buildings ---------------------------------------------------------------

void FireNodes(ModelBuilder& b, float w, float h, float d) {
    // The first two stand 10 units clear of the front wall. A 1000 x 600 x 800 house gets them at
    // x = -250 and 250, y = 240, z = -410, and the third at y = 540.
    const Vector3 points[kBuildingFireNodes] = {{-w * 0.25f, h * 0.4f, -d * 0.5f - 10.0f},
                                                {w * 0.25f, h * 0.4f, -d * 0.5f - 10.0f},
                                                {0.0f, h * 0.9f, 0.0f}};
    for (uint32_t k = 0; k < kBuildingFireNodes; ++k) b.Add(Numbered("humo%04u", k + 1), kRoot, At(points[k]));
}

// The index k serves just to number the smoke node, which sits 10 units above the chimney's top;
// the caller chooses the position.
void Chimney(ModelBuilder& b, const Palette& p, uint32_t k, float x, float base, float top, float z, float radius) {
    b.Box(kRoot, {x - radius, base, z - radius}, {x + radius, top, z + radius}, p.third);
    b.Add(Numbered("humochimenea%04u", k + 1), kRoot, At({x, top + 10.0f, z}));
}

// Puts a door and two windows on the wall at z = -d / 2. They stand 8 and 6 units proud of it, so
// that their faces do not coincide with the wall and flicker.
void Facade(ModelBuilder& b, const Palette& p, float w, float wallH, float d) {
    b.Box(kRoot, {-60.0f, 0.0f, -d * 0.5f - 8.0f}, {60.0f, std::fmin(190.0f, wallH - 20.0f), -d * 0.5f}, p.third);
    // Both heights are capped to keep the windows under the roof. With walls of 260.4 (a 420 high
    // house) the sill is at 117.2 and the lintel at 227.2; walls of 600 would give 250 and 360.
    const float sill = std::fmin(250.0f, wallH * 0.45f);
    const float lintel = std::fmin(sill + 110.0f, wallH - 30.0f);
    for (float x : {-w * 0.3f, w * 0.3f})
        b.Box(kRoot, {x - 50.0f, sill, -d * 0.5f - 6.0f}, {x + 50.0f, lintel, -d * 0.5f}, p.dark);
}

// Imitates a slope with two stacked slabs: a wide one that overhangs the walls by 25 on every
// side, and one of 60% of the width up to the ridge. From 372 to 600 the step falls at 474.6. The
// roof is centred on the origin in x and z.
void PitchedRoof(ModelBuilder& b, const Palette& p, float w, float base, float top, float d) {
    const float step = base + (top - base) * 0.45f;
    b.Box(kRoot, {-w * 0.5f - 25.0f, base, -d * 0.5f - 25.0f}, {w * 0.5f + 25.0f, step, d * 0.5f + 25.0f}, p.second);
    b.Box(kRoot, {-w * 0.3f, step, -d * 0.5f}, {w * 0.3f, top, d * 0.5f}, p.second);
}

void House(ModelBuilder& b, const Palette& p, const ObjectModelRow& r, bool detailed) {
    // The walls take 62% of the row's height and the roof the rest, so the ridge ends exactly at
    // the row's height.
    const float wallH = r.height * 0.62f;
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, wallH, r.depth * 0.5f}, p.main);
    PitchedRoof(b, p, r.width, wallH, r.height, r.depth);
    if (!detailed) return;
    Facade(b, p, r.width, wallH, r.depth);
    for (uint32_t k = 0; k < r.chimneys; ++k) {
        // Chimneys alternate between the right and left side. A third would land on the first, so
        // this placing suits the table's limit of two per house.
        const float x = (k % 2 == 0 ? 1.0f : -1.0f) * r.width * 0.25f;
        // The base is at the top of the walls, so the shaft comes up through the roof slabs and
        // ends 120 above the ridge.
        Chimney(b, p, k, x, wallH, r.height + 120.0f, r.depth * 0.2f, 35.0f);
    }
    FireNodes(b, r.width, r.height, r.depth);
}

void Church(ModelBuilder& b, const Palette& p, const ObjectModelRow& r, bool detailed) {
    const float naveH = r.height * 0.45f;
    // Half the church's width serves as both the width and the depth of the tower. At 900 x 1600
    // the tower is 450 square, from z = -800 to -350, and the nave fills the remainder up to z =
    // 800.
    const float tower = r.width * 0.5f;
    const float front = -r.depth * 0.5f;
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, front + tower}, {r.width * 0.5f, naveH, r.depth * 0.5f}, p.main);
    PitchedRoof(b, p, r.width, naveH, naveH + 250.0f, r.depth - tower);
    b.Box(kRoot, {-tower * 0.5f, 0.0f, front}, {tower * 0.5f, r.height * 0.8f, front + tower}, p.main);
    b.Box(kRoot, {-tower * 0.3f, r.height * 0.8f, front + tower * 0.2f}, {tower * 0.3f, r.height, front + tower * 0.8f},
          p.second);
    if (!detailed) return;
    b.Box(kRoot, {-70.0f, 0.0f, front - 8.0f}, {70.0f, 260.0f, front}, p.third);
    // The nave's height is passed, not the full height, which keeps the fire low on the body of
    // the church instead of up at the level of the spire.
    FireNodes(b, r.width, naveH, r.depth);
}

void Factory(ModelBuilder& b, const Palette& p, const ObjectModelRow& r, bool detailed) {
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, r.height * 0.8f, r.depth * 0.5f}, p.main);
    for (int k = 0; k < 3; ++k) {
        // The roof is three equal bays, each block drawn in by 20 at both ends, which leaves a 40
        // wide gutter between neighbours.
        const float x0 = -r.width * 0.5f + r.width * static_cast<float>(k) / 3.0f;
        b.Box(kRoot, {x0 + 20.0f, r.height * 0.8f, -r.depth * 0.5f}, {x0 + r.width / 3.0f - 20.0f, r.height,
                                                                      r.depth * 0.5f}, p.second);
    }
    if (!detailed) return;
    b.Box(kRoot, {-150.0f, 0.0f, -r.depth * 0.5f - 8.0f}, {150.0f, 300.0f, -r.depth * 0.5f}, p.third);
    for (uint32_t k = 0; k < r.chimneys; ++k) {
        const float x = (k % 2 == 0 ? 1.0f : -1.0f) * r.width * 0.35f;
        // Factory chimneys start at the ground inside the hall and rise to 2.2 times the row's
        // height, 1540 for a 700 high factory, so the model is much taller than its row says.
        Chimney(b, p, k, x, 0.0f, r.height * 2.2f, r.depth * 0.3f, 60.0f);
    }
    FireNodes(b, r.width, r.height * 0.8f, r.depth);
}

void Tower(ModelBuilder& b, const Palette& p, const ObjectModelRow& r, bool detailed) {
    const float platform = r.height * 0.8f;
    // The shaft uses 80% of the footprint and the platform above uses all of it, which makes the
    // overhang. The door therefore sits on the shaft's face at 0.4 of the depth, not at 0.5.
    b.Box(kRoot, {-r.width * 0.4f, 0.0f, -r.depth * 0.4f}, {r.width * 0.4f, platform, r.depth * 0.4f}, p.main);
    b.Box(kRoot, {-r.width * 0.5f, platform, -r.depth * 0.5f}, {r.width * 0.5f, r.height, r.depth * 0.5f}, p.second);
    if (!detailed) return;
    b.Box(kRoot, {-40.0f, 0.0f, -r.depth * 0.4f - 8.0f}, {40.0f, 180.0f, -r.depth * 0.4f}, p.third);
    FireNodes(b, r.width, r.height, r.depth);
}

void Hut(ModelBuilder& b, const Palette& p, const ObjectModelRow& r, bool detailed) {
    const float wallH = r.height * 0.6f;
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, wallH, r.depth * 0.5f}, p.main);
    PitchedRoof(b, p, r.width, wallH, r.height, r.depth);
    if (!detailed) return;
    // The door is 220 high unless the walls are lower than 230; then it stops 10 below the roof.
    b.Box(kRoot, {-120.0f, 0.0f, -r.depth * 0.5f - 8.0f}, {120.0f, std::fmin(220.0f, wallH - 10.0f), -r.depth * 0.5f},
          p.third);
    FireNodes(b, r.width, r.height, r.depth);
}

void Station(ModelBuilder& b, const Palette& p, const ObjectModelRow& r, bool detailed) {
    // The hall takes the rear 60% of the depth and a 60 high platform lies in front of it along
    // -z.
    const float hall = r.depth * 0.6f;
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f + r.depth - hall}, {r.width * 0.5f, r.height * 0.7f,
                                                                             r.depth * 0.5f}, p.main);
    PitchedRoof(b, p, r.width, r.height * 0.7f, r.height, hall);
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, 60.0f, -r.depth * 0.5f + r.depth - hall},
          p.second);
    if (!detailed) return;
    // Facade works from a depth centred on the origin, but the hall is set back, so the depth is
    // chosen to make -d / 2 meet the hall's front. For a depth of 700 the hall is 420 deep, d is
    // 140 and the facade lands at z = -70, where the hall begins.
    Facade(b, p, r.width, r.height * 0.7f, r.depth - 2.0f * (r.depth - hall));
    FireNodes(b, r.width, r.height, r.depth);
}

// ---- Walls and fences --------------------------------------------------------

void Fence(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    // About one post every 200 units: 500 wide gives 3, 300 gives 2. The minimum of two also keeps
    // the division by posts - 1 below from dividing by zero.
    const int posts = std::max(2, static_cast<int>(r.width / 200.0f) + 1);
    for (int k = 0; k < posts; ++k) {
        const float x = -r.width * 0.5f + r.width * static_cast<float>(k) / static_cast<float>(posts - 1);
        // The end posts are clipped to the row's width, so they come out 10 wide instead of 20 and
        // adjoining fence pieces do not overlap.
        const float x0 = std::fmax(-r.width * 0.5f, x - 10.0f), x1 = std::fmin(r.width * 0.5f, x + 10.0f);
        b.Box(kRoot, {x0, 0.0f, -r.depth * 0.5f}, {x1, r.height, r.depth * 0.5f}, p.main);
    }
    for (float y : {r.height * 0.35f, r.height * 0.8f})
        b.Box(kRoot, {-r.width * 0.5f, y - 8.0f, -r.depth * 0.25f}, {r.width * 0.5f, y + 8.0f, r.depth * 0.25f},
              p.main);
}

void Gate(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, 20.0f, r.depth * 0.5f}, p.main);
    b.Box(kRoot, {-r.width * 0.5f, r.height - 20.0f, -r.depth * 0.5f}, {r.width * 0.5f, r.height, r.depth * 0.5f},
          p.main);
    for (int k = 0; k < 5; ++k) {
        // Bars stand at the centres of five equal parts: -80, -40, 0, 40 and 80 for a 200 wide
        // gate. They run between the two rails, not through them.
        const float x = -r.width * 0.5f + r.width * (static_cast<float>(k) + 0.5f) / 5.0f;
        b.Box(kRoot, {x - 8.0f, 20.0f, -r.depth * 0.4f}, {x + 8.0f, r.height - 20.0f, r.depth * 0.4f}, p.main);
    }
}

void Sandbags(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    const int rows = 3;
    for (int row = 0; row < rows; ++row) {
        const float y0 = r.height * static_cast<float>(row) / rows, y1 = r.height * static_cast<float>(row + 1) / rows;
        // Each course is drawn in 15 more on all sides, 30 for the top one. The depth must
        // therefore stay above 60; at the table's 100 the top course is still 40 deep.
        const float inset = static_cast<float>(row) * 15.0f;
        b.Box(kRoot, {-r.width * 0.5f + inset, y0, -r.depth * 0.5f + inset}, {r.width * 0.5f - inset, y1,
                                                                              r.depth * 0.5f - inset},
              row % 2 ? p.third : p.main);
    }
}

void Bridge(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    // The deck is the top quarter of the height, carried by a support under each outer fifth of
    // the width. A 1200 x 300 bridge leaves an opening 720 wide and 225 high.
    const float deck = r.height * 0.75f;
    b.Box(kRoot, {-r.width * 0.5f, deck, -r.depth * 0.5f}, {r.width * 0.5f, r.height, r.depth * 0.5f}, p.main);
    for (float side : {-1.0f, 1.0f}) {
        const float x0 = side < 0.0f ? -r.width * 0.5f : r.width * 0.3f;
        const float x1 = side < 0.0f ? -r.width * 0.3f : r.width * 0.5f;
        b.Box(kRoot, {x0, 0.0f, -r.depth * 0.5f}, {x1, deck, r.depth * 0.5f}, p.second);
    }
    // The parapets stand on top of the deck and exceed the row's height by 60.
    for (float z : {-r.depth * 0.5f, r.depth * 0.5f - 30.0f})
        b.Box(kRoot, {-r.width * 0.5f, r.height, z}, {r.width * 0.5f, r.height + 60.0f, z + 30.0f}, p.third);
}

void Ruin(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    // Fixed fractions, so a ruin looks the same in every build. The first is 1.0, which keeps the
    // row's height as the true top.
    const float heights[4] = {1.0f, 0.55f, 0.8f, 0.35f};
    for (int k = 0; k < 4; ++k) {
        const float x0 = -r.width * 0.5f + r.width * static_cast<float>(k) / 4.0f;
        b.Box(kRoot, {x0, 0.0f, -r.depth * 0.5f}, {x0 + r.width / 4.0f, r.height * heights[k], r.depth * 0.5f},
              p.main);
    }
}

void Wire(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    // The x values are left edges, so the last is moved in by the post's width of 10 to end flush
    // with the row's width.
    for (float x : {-r.width * 0.5f, 0.0f, r.width * 0.5f - 10.0f})
        b.Box(kRoot, {x, 0.0f, -5.0f}, {x + 10.0f, r.height, 5.0f}, p.third);
    for (float y : {r.height * 0.3f, r.height * 0.6f, r.height * 0.95f})
        b.Box(kRoot, {-r.width * 0.5f, y - 2.0f, -r.depth * 0.5f}, {r.width * 0.5f, y + 2.0f, r.depth * 0.5f}, p.main);
}

// ---- Props ---------------------------------------------------------------

void Barrel(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    // The cylinder is placed by its centre, and axis 1 is upright; half the height as centre puts
    // its base on the ground.
    b.Cylinder(kRoot, {0.0f, r.height * 0.5f, 0.0f}, 1, r.width * 0.5f, r.height, 12, p.main);
}

void BoxShape(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, r.height, r.depth * 0.5f}, p.main);
}

void BoxGroup(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {0.0f, r.height * 0.6f, 0.0f}, p.main);
    b.Box(kRoot, {0.0f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, r.height * 0.5f, r.depth * 0.1f}, p.third);
    b.Box(kRoot, {-r.width * 0.3f, 0.0f, 0.0f}, {r.width * 0.3f, r.height * 0.55f, r.depth * 0.5f}, p.main);
    // This box stands on the first one, whose top is at 0.6 of the height and whose footprint
    // contains it. It is the one that reaches the row's full height.
    b.Box(kRoot, {-r.width * 0.4f, r.height * 0.6f, -r.depth * 0.4f}, {0.0f, r.height, -r.depth * 0.05f}, p.third);
}

void Hedgehog(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    // Half the thickness of the three crossing beams. A 150 wide, 120 high piece has beams 24
    // thick, with the level ones from y = 48 to 72.
    const float t = r.width * 0.08f;
    b.Box(kRoot, {-r.width * 0.5f, r.height * 0.4f, -t}, {r.width * 0.5f, r.height * 0.4f + 2.0f * t, t}, p.main);
    b.Box(kRoot, {-t, r.height * 0.4f, -r.depth * 0.5f}, {t, r.height * 0.4f + 2.0f * t, r.depth * 0.5f}, p.main);
    b.Box(kRoot, {-t, 0.0f, -t}, {t, r.height, t}, p.main);
}

void Gravestone(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, r.height * 0.85f, r.depth * 0.5f}, p.main);
    b.Box(kRoot, {-r.width * 0.35f, r.height * 0.85f, -r.depth * 0.5f}, {r.width * 0.35f, r.height, r.depth * 0.5f},
          p.main);
}

// A plain board whose face looks along -z, on one post (narrow signs) or two.
void Sign(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    const float boardBottom = r.height * 0.45f;
    b.Box(kRoot, {-r.width * 0.5f, boardBottom, -r.depth * 0.5f}, {r.width * 0.5f, r.height, r.depth * 0.5f}, p.main);
    // Boards wider than 120 get two posts, at 35% of the width to either side; the 40, 60 and 100
    // wide signs get one in the middle. The posts stand behind the board, so they do not cover its
    // face.
    const float posts = r.width > 120.0f ? 2.0f : 1.0f;
    for (float k = 0.0f; k < posts; k += 1.0f) {
        const float x = posts > 1.0f ? (k == 0.0f ? -r.width * 0.35f : r.width * 0.35f) : 0.0f;
        b.Box(kRoot, {x - 6.0f, 0.0f, r.depth * 0.5f}, {x + 6.0f, r.height * 0.95f, r.depth * 0.5f + 10.0f}, p.second);
    }
}

void Post(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, r.height, r.depth * 0.5f}, p.main);
    // Only the tall light poles pass this test and get a cross-arm, which juts 60 towards -z. The
    // stakes, 170 at most, stay plain.
    if (r.height > 300.0f)
        b.Box(kRoot, {-r.width * 0.5f, r.height - 20.0f, -60.0f}, {r.width * 0.5f, r.height, 0.0f}, p.dark);
}

void Flag(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    b.Box(kRoot, {-8.0f, 0.0f, -8.0f}, {8.0f, r.height, 8.0f}, p.dark);
    // The cloth starts at the pole's edge, so the model is not centred: the pole is at the origin
    // and a 200 wide flag reaches from x = 8 to 208.
    b.Box(kRoot, {8.0f, r.height * 0.6f, -r.depth * 0.5f}, {8.0f + r.width, r.height * 0.95f, r.depth * 0.5f}, p.main);
}

void Barrier(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    for (float x : {-r.width * 0.5f, r.width * 0.5f - 30.0f})
        b.Box(kRoot, {x, 0.0f, -r.depth * 0.5f}, {x + 30.0f, r.height, r.depth * 0.5f}, p.dark);
    b.Box(kRoot, {-r.width * 0.5f, r.height * 0.6f, -r.depth * 0.3f}, {r.width * 0.5f, r.height * 0.85f,
                                                                        r.depth * 0.3f}, p.main);
}

void Mine(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    b.Cylinder(kRoot, {0.0f, r.height * 0.5f, 0.0f}, 1, r.width * 0.5f, r.height, 16, p.main);
}

// ---- Plants ---------------------------------------------------------------

// A trunk and three crossed leaf cards at (x, z).
void TreeAt(ModelBuilder& b, const Palette& p, float x, float z, float width, float height, bool detailed) {
    // Half the trunk's thickness: 6% of the tree's width but at least 12, so a 600 wide tree has a
    // trunk 72 thick. The stumps and the collision trunks repeat this formula and must change with
    // it.
    const float trunk = std::fmax(12.0f, width * 0.06f);
    b.Box(kRoot, {x - trunk, 0.0f, z - trunk}, {x + trunk, height * 0.45f, z + trunk}, p.trunk);
    const int cards = detailed ? 3 : 2;
    // The cards begin at 0.3 of the height while the trunk reaches 0.45, so the foliage overlaps
    // the trunk and no gap shows.
    const float bottom = height * 0.3f, half = width * 0.5f;
    for (int k = 0; k < cards; ++k) {
        // Cards are spread over half a turn, because each one already extends to both sides of the
        // trunk: 0, 60 and 120 degrees for three, 0 and 90 for two.
        const float angle = 3.14159265f * static_cast<float>(k) / static_cast<float>(cards);
        const float cx = std::cos(angle) * half, cz = std::sin(angle) * half;
        b.Quad(kRoot, {x - cx, height, z - cz}, {x + cx, height, z + cz}, {x + cx, bottom, z + cz},
               {x - cx, bottom, z - cz}, {std::sin(angle), 0.0f, -std::cos(angle)}, p.leaves, 0.0f, 1.0f, 0.0f, 1.0f);
    }
}

// The x of each tree in a line, which runs from the origin along +x. The visible trees, the stumps
// and the collision trunks all take their places from here, so they cannot drift apart.
std::vector<float> TreeLinePositions() { return {200.0f, 600.0f, 1000.0f, 1400.0f}; }

void Tree(ModelBuilder& b, const Palette& p, const ObjectModelRow& r, bool detailed) {
    TreeAt(b, p, 0.0f, 0.0f, r.width, r.height, detailed);
}

void TreeLine(ModelBuilder& b, const Palette& p, const ObjectModelRow& r, bool detailed) {
    int k = 0;
    for (float x : TreeLinePositions()) {
        // Every second tree is 90% of the size, to break up the row. The row's width is the length
        // of the line, so its depth gives the width of a tree: 500 x 900, then 450 x 810.
        const float size = k++ % 2 ? 0.9f : 1.0f;
        TreeAt(b, p, x, 0.0f, r.depth * size, r.height * size, detailed);
    }
}

void Hedge(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, r.height, r.depth * 0.5f}, p.main);
}

void Hay(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    // Axis 0 lays the bale on its side along x. Its radius is half the height, so it touches the
    // ground, and the row's depth is not used.
    b.Cylinder(kRoot, {0.0f, r.height * 0.5f, 0.0f}, 0, r.height * 0.5f, r.width, 12, p.leaves);
}

void Pot(ModelBuilder& b, const Palette& p, const ObjectModelRow& r, uint32_t type) {
    b.Cylinder(kRoot, {0.0f, r.height * 0.3f, 0.0f}, 1, r.width * 0.5f, r.height * 0.6f, 10, p.main);
    if (p.leaves != p.main) {
        // The plant's card starts at half the height, a little below the pot's rim at 0.6, so the
        // plant seems to grow out of the pot.
        b.Quad(kRoot, {-r.width * 0.6f, r.height * 1.4f, 0.0f}, {r.width * 0.6f, r.height * 1.4f, 0.0f},
               {r.width * 0.6f, r.height * 0.5f, 0.0f}, {-r.width * 0.6f, r.height * 0.5f, 0.0f},
               {0.0f, 0.0f, -1.0f}, p.leaves, 0.0f, 1.0f, 0.0f, 1.0f);
    } else {
        b.Box(kRoot, {-r.width * 0.4f, r.height * 0.6f, -r.depth * 0.4f}, {r.width * 0.4f, r.height, r.depth * 0.4f},
              type % 2 ? p.second : p.dark);
    }
}

void Item(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    b.Box(kRoot, {-r.width * 0.5f, 0.0f, -r.depth * 0.5f}, {r.width * 0.5f, r.height, r.depth * 0.5f}, p.main);
    // The dark band is 4% wider and deeper than the box, 2 units on each side at the usual 100, so
    // it shows around the box instead of coinciding with its faces.
    b.Box(kRoot, {-r.width * 0.52f, r.height * 0.4f, -r.depth * 0.52f}, {r.width * 0.52f, r.height * 0.6f,
                                                                          r.depth * 0.52f}, p.dark);
}

void Bush(ModelBuilder& b, const Palette& p, const ObjectModelRow& r) {
    for (int k = 0; k < 2; ++k) {
        // Two cards at right angles, turned by 0.4 radians, about 23 degrees, so that neither lies
        // along an axis. Both use the row's width; its depth is not read.
        const float angle = 3.14159265f * 0.5f * static_cast<float>(k) + 0.4f;
        const float cx = std::cos(angle) * r.width * 0.5f, cz = std::sin(angle) * r.width * 0.5f;
        b.Quad(kRoot, {-cx, r.height, -cz}, {cx, r.height, cz}, {cx, 0.0f, cz}, {-cx, 0.0f, -cz},
               {std::sin(angle), 0.0f, -std::cos(angle)}, p.leaves, 0.0f, 1.0f, 0.0f, 1.0f);
    }
}

// Picks the builder for the row's shape. The detail flag reaches just the building and tree
// shapes, the same ones HasLowDetail accepts. A new Shape needs a case here, since one without a
// case adds nothing to the model.
void AddShape(ModelBuilder& b, const Palette& p, uint32_t type, bool detailed) {
    const ObjectModelRow& r = kObjectModelRows[type];
    switch (r.shape) {
    case Shape::House: return House(b, p, r, detailed);
    case Shape::Church: return Church(b, p, r, detailed);
    case Shape::Factory: return Factory(b, p, r, detailed);
    case Shape::Tower: return Tower(b, p, r, detailed);
    case Shape::Hut: return Hut(b, p, r, detailed);
    case Shape::Station: return Station(b, p, r, detailed);
    // Walls, pillars and hedges are all one plain box and differ by size, colour and class texture
    // alone.
    case Shape::Wall:
    case Shape::Pillar:
    case Shape::Hedge: return Hedge(b, p, r);
    case Shape::Fence: return Fence(b, p, r);
    case Shape::Gate: return Gate(b, p, r);
    case Shape::Sandbags: return Sandbags(b, p, r);
    case Shape::Bridge: return Bridge(b, p, r);
    case Shape::Ruin: return Ruin(b, p, r);
    case Shape::Wire: return Wire(b, p, r);
    case Shape::Barrel: return Barrel(b, p, r);
    case Shape::Box:
    case Shape::Marker: return BoxShape(b, p, r);
    case Shape::BoxGroup: return BoxGroup(b, p, r);
    case Shape::Hedgehog: return Hedgehog(b, p, r);
    case Shape::Gravestone: return Gravestone(b, p, r);
    case Shape::Sign: return Sign(b, p, r);
    case Shape::Post: return Post(b, p, r);
    case Shape::Flag: return Flag(b, p, r);
    case Shape::Barrier: return Barrier(b, p, r);
    case Shape::Mine: return Mine(b, p, r);
    case Shape::Tree: return Tree(b, p, r, detailed);
    case Shape::TreeLine: return TreeLine(b, p, r, detailed);
    case Shape::Hay: return Hay(b, p, r);
    case Shape::Pot: return Pot(b, p, r, type);
    case Shape::Item: return Item(b, p, r);
    case Shape::Bush: return Bush(b, p, r);
    }
}

bool IsTreeShape(Shape shape) { return shape == Shape::Tree || shape == Shape::TreeLine; }

// Other shapes ignore the detail flag, so a low-detail copy of them would equal the detailed
// model.
bool HasLowDetail(uint32_t type) {
    const Shape shape = kObjectModelRows[type].shape;
    return ClassOf(type) == MapObjectClassBuilding || IsTreeShape(shape);
}

// The extent of the footprint along x: tree lines start at the origin.
void Footprint(const ObjectModelRow& r, float& x0, float& x1) {
    x0 = r.shape == Shape::TreeLine ? 0.0f : -r.width * 0.5f;
    x1 = r.shape == Shape::TreeLine ? r.width : r.width * 0.5f;
}

}  // namespace

Model3dbDescription MakeDetailedModel(uint32_t type) {
    ModelBuilder b("root");
    const Palette p = MakePalette(b, type);
    AddShape(b, p, type, true);
    return b.Build();
}

// Empty means the type has no simpler form. Buildings lose their doors, windows, chimneys and all
// smoke and fire nodes; trees go from three leaf cards to two.
std::optional<Model3dbDescription> MakeLowDetailModel(uint32_t type) {
    if (!HasLowDetail(type)) return std::nullopt;
    ModelBuilder b("root");
    const Palette p = MakePalette(b, type);
    AddShape(b, p, type, false);
    return b.Build();
}

// Builds what is left of an object, fixed remains plus four loose pieces, or nothing when the
// row's remains are None.
std::optional<Model3dbDescription> MakeDestroyedModel(uint32_t type) {
    const ObjectModelRow& r = kObjectModelRows[type];
    if (r.remains == Remains::None) return std::nullopt;
    ModelBuilder b("root");
    const Palette p = MakePalette(b, type);
    const uint32_t burnt = b.Material(Tinted("quemado", Darker(r.colour, 0.3f), kClassTextures[ClassOf(type)].main));
    float x0, x1;
    Footprint(r, x0, x1);
    const float hd = r.depth * 0.5f;
    // Standing remains go under the node "fijo": stumps for trees, the lowest 30% for the rest.
    // Scattered ones become a heap on the root at 10% of the height but at least 4, so a 12 high
    // mine leaves 4 and not 1.2.
    if (r.remains == Remains::Standing) {
        const int fijo = b.Add("fijo", kRoot, At({0.0f, 0.0f, 0.0f}));
        if (IsTreeShape(r.shape)) {
            const std::vector<float> xs = r.shape == Shape::TreeLine ? TreeLinePositions() : std::vector<float>{0.0f};
            // Matches the trunk in TreeAt, so the stump stands exactly where the trunk was. A tree
            // line passes its depth, as its width is the length of the line.
            const float trunk = std::fmax(12.0f, (r.shape == Shape::TreeLine ? r.depth : r.width) * 0.06f);
            for (float x : xs) b.Box(fijo, {x - trunk, 0.0f, -trunk}, {x + trunk, r.height * 0.15f, trunk}, burnt);
        } else {
            // The lower part of the walls, blackened.
            b.Box(fijo, {x0, 0.0f, -hd}, {x1, std::fmax(r.height * 0.3f, 5.0f), hd}, burnt);
        }
    } else {
        // A low heap that still stops what drives into it.
        b.Box(kRoot, {x0, 0.0f, -hd}, {x1, std::fmax(r.height * 0.1f, 4.0f), hd}, burnt);
    }
    // Parent of the loose pieces, which keeps them apart from the fixed remains in the node tree.
    const int cacho = b.Add("cacho", kRoot, At({0.0f, r.height * 0.5f, 0.0f}));
    for (uint32_t k = 0; k < 4; ++k) {
        // The pieces lie at 20, 40, 60 and 80% along the footprint and climb from 40 to 76% of the
        // height. A 500 wide wall has them at x = -150, -50, 50 and 150.
        const float fx = x0 + (x1 - x0) * (0.2f + 0.2f * static_cast<float>(k));
        const float y = r.height * (0.4f + 0.12f * static_cast<float>(k));
        // Half the edge of a piece: 15% of the smaller of width and height, at least 5. An 800 x
        // 550 house throws pieces 165 across, while a mine falls back to 10.
        const float s = std::fmax(std::fmin(r.width, r.height) * 0.15f, 5.0f);
        // Node position and box corners are both given in model space, even though the piece hangs
        // from "cacho", so each piece has its pivot at its own centre.
        const int piece = b.Add(Numbered("pieza%02u", k + 1), cacho, At({fx, y, 0.0f}));
        b.Box(piece, {fx - s, y - s, -s}, {fx + s, y + s, s}, k % 2 ? p.main : p.second);
    }
    return b.Build();
}

// Gives trees a model of their trunks alone, so the leaf cards do not collide. Every other type
// returns empty.
std::optional<Model3dbDescription> MakeCollisionModel(uint32_t type) {
    const ObjectModelRow& r = kObjectModelRows[type];
    if (ClassOf(type) != MapObjectClassPlant || !IsTreeShape(r.shape)) return std::nullopt;
    ModelBuilder b("tronco");
    const uint32_t bark = b.Material(Tinted("tronco", 0x604830, nullptr));
    const std::vector<float> xs = r.shape == Shape::TreeLine ? TreeLinePositions() : std::vector<float>{0.0f};
    const float trunk = std::fmax(12.0f, (r.shape == Shape::TreeLine ? r.depth : r.width) * 0.06f);
    // The same 0.45 of the height as the visible trunk. A 600 x 1000 tree gets a box 72 square and
    // 450 high.
    for (float x : xs) b.Box(kRoot, {x - trunk, 0.0f, -trunk}, {x + trunk, r.height * 0.45f, trunk}, bark);
    return b.Build();
}

// Makes one box around the crown, for single trees whose row sets crownModel; tree lines and the
// remaining types return empty.
std::optional<Model3dbDescription> MakeCameraCollisionModel(uint32_t type) {
    const ObjectModelRow& r = kObjectModelRows[type];
    if (ClassOf(type) != MapObjectClassPlant || r.shape != Shape::Tree || !r.crownModel) return std::nullopt;
    ModelBuilder b("copa");
    const uint32_t crown = b.Material(Tinted("copa", r.colour, nullptr));
    // The box is 80% of the crown's width and starts at 0.35 of the height, leaving the space
    // around the trunk open. A 600 x 1000 tree gets x from -240 to 240 and y from 350 to 1000.
    b.Box(kRoot, {-r.width * 0.4f, r.height * 0.35f, -r.depth * 0.4f}, {r.width * 0.4f, r.height, r.depth * 0.4f},
          crown);
    return b.Build();
}

}  // namespace object_models
