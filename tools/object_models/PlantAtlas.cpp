// The battle's vegetation sprites: two atlases of 4 x 4 cells, each cell
// one plant standing on the cell's bottom edge, drawn leaf by leaf and
// blade by blade in the greens, olives and browns of a Normandy field, a
// few with small dull flowers. Deterministic: a hash of the cell and the
// leaf's number gives every place, size and shade.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "MenuCanvas.h"
#include "ObjectModels.h"

namespace object_models {

namespace {

constexpr int32_t kCell = static_cast<int32_t>(kAtlasCellPixels);
// Transparent texels round every plant, so that a filtered billboard takes
// nothing from the neighbouring cells.
constexpr int32_t kMargin = 2;

// A colour by hue (degrees), saturation and value, 0..1.
struct Hsv {
    float h, s, v;
};

uint32_t Rgb(const Hsv& c) {
    const float h = std::fmod(std::fmod(c.h, 360.0f) + 360.0f, 360.0f) / 60.0f;
    const float s = std::clamp(c.s, 0.0f, 1.0f), v = std::clamp(c.v, 0.0f, 1.0f);
    const int sector = static_cast<int>(h) % 6;
    const float f = h - std::floor(h);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float r = v, g = t, b = p;
    switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    auto byte = [](float x) { return static_cast<uint32_t>(std::lround(x * 255.0f)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// A deterministic value in 0..1 for (cell, n, salt).
float Hash(uint32_t cell, uint32_t n, uint32_t salt) {
    uint32_t h = cell * 2654435761u ^ n * 40503u ^ salt * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

enum class PlantKind { LeafyBush, Grass, Fern, Bramble };

struct PlantCell {
    PlantKind kind;
    Hsv leaf;        // the plant's middle shade
    float width;     // of the cell, 0..1
    float height;    // of the cell, 0..1
    bool flowers;    // a sprinkle of small flowers in `flower`
    Hsv flower;
};

// Field flowers stay dull: cream, a faded yellow, a dusty pink.
constexpr Hsv kCream{50, 0.18f, 0.88f}, kFadedYellow{48, 0.5f, 0.78f}, kDustyPink{345, 0.2f, 0.8f};

// Atlas 0: the lush growth of the hedges and the field edges; atlas 1 the
// drier growth of the verges and the rough ground.
constexpr PlantCell kPlants[2][16] = {
    {
        {PlantKind::LeafyBush, {105, 0.55f, 0.42f}, 0.90f, 0.80f, false, {}},
        {PlantKind::Grass, {85, 0.55f, 0.50f}, 0.80f, 0.70f, false, {}},
        {PlantKind::LeafyBush, {95, 0.50f, 0.45f}, 0.75f, 0.90f, true, kCream},
        {PlantKind::Fern, {110, 0.60f, 0.40f}, 0.90f, 0.70f, false, {}},
        {PlantKind::LeafyBush, {120, 0.45f, 0.36f}, 0.95f, 0.65f, false, {}},
        {PlantKind::Bramble, {100, 0.45f, 0.33f}, 0.90f, 0.75f, false, {}},
        {PlantKind::Grass, {75, 0.50f, 0.55f}, 0.90f, 0.55f, true, kFadedYellow},
        {PlantKind::LeafyBush, {88, 0.55f, 0.48f}, 0.85f, 0.85f, false, {}},
        {PlantKind::Fern, {95, 0.55f, 0.45f}, 0.80f, 0.85f, false, {}},
        {PlantKind::LeafyBush, {112, 0.50f, 0.40f}, 0.70f, 0.95f, true, kDustyPink},
        {PlantKind::Grass, {100, 0.60f, 0.45f}, 0.70f, 0.90f, false, {}},
        {PlantKind::LeafyBush, {80, 0.50f, 0.46f}, 0.95f, 0.75f, false, {}},
        {PlantKind::Bramble, {90, 0.50f, 0.38f}, 0.80f, 0.60f, true, kCream},
        {PlantKind::LeafyBush, {125, 0.45f, 0.34f}, 0.80f, 0.90f, false, {}},
        {PlantKind::Grass, {90, 0.45f, 0.50f}, 0.95f, 0.45f, false, {}},
        {PlantKind::LeafyBush, {100, 0.55f, 0.44f}, 0.90f, 0.70f, true, kFadedYellow},
    },
    {
        {PlantKind::Grass, {60, 0.45f, 0.58f}, 0.85f, 0.70f, false, {}},
        {PlantKind::LeafyBush, {75, 0.45f, 0.45f}, 0.85f, 0.80f, false, {}},
        {PlantKind::Bramble, {40, 0.45f, 0.38f}, 0.90f, 0.70f, false, {}},
        {PlantKind::Grass, {50, 0.45f, 0.62f}, 0.75f, 0.85f, false, {}},
        {PlantKind::LeafyBush, {65, 0.50f, 0.42f}, 0.95f, 0.70f, true, kCream},
        {PlantKind::Fern, {55, 0.50f, 0.48f}, 0.85f, 0.75f, false, {}},
        {PlantKind::LeafyBush, {85, 0.40f, 0.40f}, 0.75f, 0.95f, false, {}},
        {PlantKind::Grass, {70, 0.50f, 0.52f}, 0.95f, 0.60f, true, kFadedYellow},
        {PlantKind::Bramble, {32, 0.50f, 0.34f}, 0.85f, 0.80f, false, {}},
        {PlantKind::LeafyBush, {55, 0.45f, 0.46f}, 0.80f, 0.70f, false, {}},
        {PlantKind::Fern, {80, 0.45f, 0.42f}, 0.95f, 0.65f, false, {}},
        {PlantKind::Grass, {45, 0.40f, 0.60f}, 0.90f, 0.75f, false, {}},
        {PlantKind::LeafyBush, {70, 0.45f, 0.40f}, 0.90f, 0.85f, true, kDustyPink},
        {PlantKind::Bramble, {45, 0.40f, 0.42f}, 0.75f, 0.65f, false, {}},
        {PlantKind::Grass, {65, 0.55f, 0.50f}, 0.80f, 0.95f, false, {}},
        {PlantKind::LeafyBush, {60, 0.50f, 0.38f}, 0.95f, 0.90f, false, {}},
    },
};

// One cell being drawn, in its own pixels: x to the right, y down, the
// plant's foot on the bottom row.
class CellPainter {
public:
    CellPainter(menu_art::MenuCanvas& canvas, int32_t left, int32_t top) : canvas_(canvas), left_(left), top_(top) {}

    void Dot(float x, float y, float radius, uint32_t rgb) {
        const int32_t x0 = static_cast<int32_t>(std::floor(x - radius)), x1 = static_cast<int32_t>(std::ceil(x + radius));
        const int32_t y0 = static_cast<int32_t>(std::floor(y - radius)), y1 = static_cast<int32_t>(std::ceil(y + radius));
        for (int32_t py = y0; py <= y1; ++py)
            for (int32_t px = x0; px <= x1; ++px) {
                const float dx = px + 0.5f - x, dy = py + 0.5f - y;
                if (dx * dx + dy * dy <= radius * radius) Put(px, py, rgb);
            }
    }

    // A stroke from (x0, y0) to (x1, y1), `width0` wide at its start and
    // `width1` at its end.
    void Stroke(float x0, float y0, float x1, float y1, float width0, float width1, uint32_t rgb) {
        const float length = std::hypot(x1 - x0, y1 - y0);
        const int steps = std::max(1, static_cast<int>(length * 2.0f));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 0.5f * (width0 + (width1 - width0) * t), rgb);
        }
    }

private:
    void Put(int32_t x, int32_t y, uint32_t rgb) {
        if (x < kMargin || x >= kCell - kMargin || y < kMargin || y >= kCell) return;
        canvas_.Put(left_ + x, top_ + y, 0xFF000000u | rgb);
    }

    menu_art::MenuCanvas& canvas_;
    int32_t left_, top_;
};

// The shade of a leaf at height t (0 the foot, 1 the top): darker inside and
// low down, lighter where the sun falls on the top, each leaf a little off.
Hsv Shade(const Hsv& base, float t, float jitterHue, float jitterValue) {
    return {base.h + (jitterHue - 0.5f) * 16.0f, base.s + (jitterValue - 0.5f) * 0.12f,
            base.v * (0.6f + 0.6f * t) + (jitterValue - 0.5f) * 0.1f};
}

// Leaves in a dome over the foot, the inner ones first and darker, so that
// the outline is ragged and the crown reads round.
void LeafyBush(CellPainter& paint, const PlantCell& plant, uint32_t id) {
    const float cx = kCell * 0.5f, foot = static_cast<float>(kCell);
    const float rx = plant.width * (kCell * 0.5f - kMargin - 3.0f), ry = plant.height * (kCell - kMargin - 4.0f);
    Hsv stem = {35, 0.45f, 0.28f};
    for (int i = 0; i < 5; ++i) {
        const float x = cx + (Hash(id, i, 1) - 0.5f) * rx;
        paint.Stroke(cx + (x - cx) * 0.3f, foot, x, foot - ry * 0.45f, 2.0f, 1.0f, Rgb(stem));
    }
    const int leaves = 260;
    for (int i = 0; i < leaves; ++i) {
        // Drawn from the inside out: the later leaves lie nearer the rim.
        const float depth = 0.35f + 0.65f * std::sqrt(static_cast<float>(i) / leaves);
        const float angle = Hash(id, i, 2) * 3.14159265f;
        const float x = cx + std::cos(angle) * rx * depth;
        const float y = foot - 3.0f - std::sin(angle) * ry * depth * (0.55f + 0.45f * Hash(id, i, 3));
        const float t = (foot - y) / ry;
        const float radius = 1.6f + 2.2f * Hash(id, i, 4);
        paint.Dot(x, y, radius, Rgb(Shade(plant.leaf, std::min(t, 1.0f) * depth, Hash(id, i, 5), Hash(id, i, 6))));
    }
    if (!plant.flowers) return;
    for (int i = 0; i < 14; ++i) {
        const float angle = (0.15f + 0.7f * Hash(id, i, 7)) * 3.14159265f;
        const float depth = 0.55f + 0.4f * Hash(id, i, 8);
        const float x = cx + std::cos(angle) * rx * depth, y = foot - 3.0f - std::sin(angle) * ry * depth * 0.9f;
        paint.Dot(x, y, 1.3f, Rgb({plant.flower.h, plant.flower.s, plant.flower.v * (0.85f + 0.15f * Hash(id, i, 9))}));
    }
}

// Blades from the foot, bending outwards, the tallest in the middle.
void Grass(CellPainter& paint, const PlantCell& plant, uint32_t id) {
    const float cx = kCell * 0.5f, foot = static_cast<float>(kCell);
    const float spread = plant.width * (kCell * 0.5f - kMargin - 2.0f), tall = plant.height * (kCell - kMargin - 2.0f);
    const int blades = 70;
    for (int i = 0; i < blades; ++i) {
        const float at = Hash(id, i, 1) - 0.5f;  // -0.5 .. 0.5 across the tuft
        const float x0 = cx + at * spread * 0.5f;
        const float lean = at * spread * 1.3f + (Hash(id, i, 2) - 0.5f) * 8.0f;
        const float length = tall * (0.45f + 0.55f * (1.0f - std::fabs(at)) * Hash(id, i, 3) + 0.2f);
        const float x1 = std::clamp(x0 + lean, float(kMargin), float(kCell - kMargin - 1));
        const float y1 = std::max(foot - length, float(kMargin));
        const float t = static_cast<float>(i) / blades;
        paint.Stroke(x0, foot, x1, y1, 2.2f, 0.8f, Rgb(Shade(plant.leaf, 0.4f + 0.6f * t, Hash(id, i, 4), Hash(id, i, 5))));
    }
    if (!plant.flowers) return;
    for (int i = 0; i < 10; ++i) {
        const float x = cx + (Hash(id, i, 6) - 0.5f) * spread * 1.6f;
        const float y = foot - tall * (0.55f + 0.4f * Hash(id, i, 7));
        paint.Dot(x, std::max(y, kMargin + 2.0f), 1.4f, Rgb(plant.flower));
    }
}

// Fronds from the foot, each a midrib with leaflets on both sides that
// shorten to its tip.
void Fern(CellPainter& paint, const PlantCell& plant, uint32_t id) {
    const float cx = kCell * 0.5f, foot = static_cast<float>(kCell);
    const float rx = plant.width * (kCell * 0.5f - kMargin - 2.0f), ry = plant.height * (kCell - kMargin - 3.0f);
    const int fronds = 9;
    for (int f = 0; f < fronds; ++f) {
        const float angle = (0.1f + 0.8f * (f + Hash(id, f, 1) * 0.6f) / fronds) * 3.14159265f;
        const float length = 0.75f + 0.25f * Hash(id, f, 2);
        const float tipX = cx + std::cos(angle) * rx * length, tipY = foot - 2.0f - std::sin(angle) * ry * length;
        const Hsv shade = Shade(plant.leaf, 0.5f + 0.5f * Hash(id, f, 3), Hash(id, f, 4), Hash(id, f, 5));
        paint.Stroke(cx, foot, tipX, tipY, 1.6f, 0.8f, Rgb(shade));
        const float along = std::hypot(tipX - cx, tipY - foot);
        const float dx = (tipX - cx) / along, dy = (tipY - foot) / along;
        for (int k = 1; k < 10; ++k) {
            const float s = static_cast<float>(k) / 10.0f;
            const float px = cx + (tipX - cx) * s, py = foot + (tipY - foot) * s;
            const float leaflet = (1.0f - s) * along * 0.28f + 1.5f;
            for (float side : {-1.0f, 1.0f}) {
                // Square to the midrib, swept a little toward the tip.
                const float lx = -dy * side + dx * 0.6f, ly = dx * side + dy * 0.6f;
                paint.Stroke(px, py, px + lx * leaflet, std::max(py + ly * leaflet, kMargin + 1.0f), 1.4f, 0.7f,
                             Rgb({shade.h, shade.s, shade.v * (0.9f + 0.2f * s)}));
            }
        }
    }
}

// A tangle of woody stems with sparse leaves, a few pale flowers.
void Bramble(CellPainter& paint, const PlantCell& plant, uint32_t id) {
    const float cx = kCell * 0.5f, foot = static_cast<float>(kCell);
    const float rx = plant.width * (kCell * 0.5f - kMargin - 3.0f), ry = plant.height * (kCell - kMargin - 4.0f);
    const Hsv wood = {28, 0.45f, 0.30f};
    for (int i = 0; i < 14; ++i) {
        // An arching cane: up from the foot, over, and down again.
        const float out = (Hash(id, i, 1) - 0.5f) * 2.0f * rx;
        const float top = foot - ry * (0.5f + 0.5f * Hash(id, i, 2));
        const float mx = cx + out * 0.5f, endX = cx + out, endY = foot - ry * 0.2f * Hash(id, i, 3);
        const Hsv cane = {wood.h, wood.s, wood.v * (0.8f + 0.4f * Hash(id, i, 4))};
        paint.Stroke(cx + out * 0.1f, foot, mx, top, 1.8f, 1.4f, Rgb(cane));
        paint.Stroke(mx, top, endX, endY, 1.4f, 0.8f, Rgb(cane));
    }
    for (int i = 0; i < 120; ++i) {
        const float angle = Hash(id, i, 5) * 3.14159265f;
        const float depth = 0.3f + 0.7f * Hash(id, i, 6);
        const float x = cx + std::cos(angle) * rx * depth, y = foot - 2.0f - std::sin(angle) * ry * depth;
        paint.Dot(x, y, 1.2f + 1.6f * Hash(id, i, 7),
                  Rgb(Shade(plant.leaf, (foot - y) / ry, Hash(id, i, 8), Hash(id, i, 9))));
    }
    if (!plant.flowers) return;
    for (int i = 0; i < 9; ++i) {
        const float angle = (0.1f + 0.8f * Hash(id, i, 10)) * 3.14159265f;
        const float x = cx + std::cos(angle) * rx * 0.8f, y = foot - 2.0f - std::sin(angle) * ry * 0.8f;
        paint.Dot(x, y, 1.5f, Rgb(plant.flower));
    }
}

}  // namespace

image_writers::RgbPicture MakeBushAtlas(uint32_t atlas) {
    const uint32_t size = 4 * kAtlasCellPixels;
    const PlantCell* plants = kPlants[atlas ? 1 : 0];
    // The transparent texels carry a dark green, so that filtering at a
    // plant's edge darkens it a little instead of fringing it with black.
    menu_art::MenuCanvas canvas(size, size, 32, Rgb({95, 0.45f, 0.25f}));
    for (uint32_t cell = 0; cell < 16; ++cell) {
        CellPainter paint(canvas, static_cast<int32_t>(cell % 4) * kCell, static_cast<int32_t>(cell / 4) * kCell);
        const PlantCell& plant = plants[cell];
        const uint32_t id = atlas * 16 + cell;
        switch (plant.kind) {
        case PlantKind::LeafyBush: LeafyBush(paint, plant, id); break;
        case PlantKind::Grass: Grass(paint, plant, id); break;
        case PlantKind::Fern: Fern(paint, plant, id); break;
        case PlantKind::Bramble: Bramble(paint, plant, id); break;
        }
    }
    image_writers::RgbPicture picture;
    picture.width = picture.height = size;
    picture.bits = 32;
    picture.pixels = canvas.Pixels();
    return picture;
}

}  // namespace object_models
