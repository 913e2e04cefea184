// The vehicle textures (24-bit, power-of-two sizes) and the three shadows
// (32-bit black with alpha), drawn from code with fixed seeds.
#include <algorithm>
#include <array>
#include <cmath>

#include "VehicleSet.h"

namespace vehicle_set {

namespace {

using image_writers::RgbPicture;

// Channels are plain ints so that arithmetic such as base plus grain may leave 0 to 255 for a
// while; Put clamps on the way into the picture.
struct Rgb {
    int r, g, b;
};

// A small linear congruential generator: the same pictures everywhere.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        // Unsigned overflow wraps modulo 2^32, which is the generator's modulus. The low bits of
        // such a generator repeat after short periods, so the result drops the lowest eight and
        // keeps 24.
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Steps of 1/100000 from 0 up to 0.99999; 1 itself is not reached, so a position scaled by the
    // texture size stays inside it.
    float Uniform() { return float(Next() % 100000u) / 100000.0f; }

private:
    uint32_t state_;
};

// Zero filling gives black at 24 bits, and black with alpha 0 at 32 bits. The buffer takes width x
// height x bytes per pixel: 64 x 64 at 32 bits is 16384 bytes.
RgbPicture Blank(uint32_t width, uint32_t height, uint32_t bits = 24) {
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits = bits;
    picture.pixels.assign(size_t(width) * height * (bits / 8), 0);
    return picture;
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Works on 24-bit pictures, as the stride is three bytes, and does no bounds check: x and y must
// lie inside the picture.
void Put(RgbPicture& picture, uint32_t x, uint32_t y, Rgb c) {
    uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 3];
    p[0] = Clamp(c.r);
    p[1] = Clamp(c.g);
    p[2] = Clamp(c.b);
}

Rgb Get(const RgbPicture& picture, uint32_t x, uint32_t y) {
    const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// A colour with a little grain.
RgbPicture Grain(uint32_t size, Rgb base, int amount, uint32_t seed) {
    RgbPicture picture = Blank(size, size);
    Random random(seed);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // The modulo spans 2 * amount + 1 values, so amount 4 gives 0 to 8 and, shifted, -4 to
            // 4. One draw serves all three channels, which varies the brightness and leaves the
            // hue nearly alone. One draw per pixel, row by row, ties the pattern to the seed and
            // the size.
            const int n = int(random.Next() % uint32_t(2 * amount + 1)) - amount;
            Put(picture, x, y, {base.r + n, base.g + n, base.b + n});
        }
    return picture;
}

// Round blotches of the second colour, wrapping at the edges so the
// texture tiles.
void Blotches(RgbPicture& picture, Rgb colour, uint32_t count, uint32_t seed) {
    Random random(seed);
    // The width stands for both sides, so the picture has to be square.
    const int size = int(picture.width);
    for (uint32_t i = 0; i < count; ++i) {
        // Three draws make a blotch, in the order x, y, radius; changing that order changes every
        // texture that has blotches.
        const float cx = random.Uniform() * float(size), cy = random.Uniform() * float(size);
        const float radius = 4.0f + random.Uniform() * 8.0f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float dx = std::fabs(float(x) - cx), dy = std::fabs(float(y) - cy);
                // The shorter way round the edge counts. With size 64, a centre at 62 and a pixel
                // at 1 are 61 apart directly but 3 apart across the edge.
                dx = std::min(dx, float(size) - dx);
                dy = std::min(dy, float(size) - dy);
                if (dx * dx + dy * dy > radius * radius) continue;
                const Rgb old = Get(picture, uint32_t(x), uint32_t(y));
                // Grain is derived from the old pixel instead of a new draw, giving -3 to 3. An
                // olive pixel of 85, 92, 52 sums to 229, and 229 % 7 - 3 is 2. Where blotches
                // overlap, the later one reads what the earlier one left.
                const int grain = (old.r + old.g + old.b) % 7 - 3;
                Put(picture, uint32_t(x), uint32_t(y), {colour.r + grain, colour.g + grain, colour.b + grain});
            }
    }
}

struct Camo {
    const char* name;
    Rgb base;
    Rgb blotch;
};

constexpr Rgb kOlive{85, 92, 52}, kGrey{96, 100, 102}, kYellow{190, 166, 102}, kBlueGrey{88, 100, 118},
    kGreen{70, 96, 56}, kBrown{112, 82, 52};

// The name becomes part of the file name, and the position decides the seed in
// MakeVehicleTextures: an entry inserted in the middle changes the grain and blotches of those
// after it.
const Camo kCamos[] = {
    {"camo_olive", kOlive, {72, 78, 42}},
    {"camo_grey", kGrey, {82, 86, 88}},
    {"camo_yellow", kYellow, {172, 148, 88}},
    {"camo_blue", kBlueGrey, {74, 86, 102}},
    {"camo_green", kGreen, {56, 80, 46}},
    {"camo_yellow_green", kYellow, kGreen},
    {"camo_yellow_brown", kYellow, kBrown},
    {"camo_grey_green", kGrey, kGreen},
};

// The blotches need the grain beneath them, since their own grain is computed from it. Their seed
// is derived from the camouflage's seed, so one number fixes the whole picture.
RgbPicture CamoPicture(const Camo& camo, uint32_t seed) {
    RgbPicture picture = Grain(64, camo.base, 4, seed);
    Blotches(picture, camo.blotch, 14, seed * 7 + 1);
    return picture;
}

// Both arms are 12 pixels wide (26 to 37) and 48 long (8 to 55), which centres the cross on 31.5,
// the middle of 64 pixels.
RgbPicture WhiteCross() {
    RgbPicture picture = Grain(64, {60, 62, 60}, 2, 31);
    for (uint32_t y = 8; y < 56; ++y)
        for (uint32_t x = 8; x < 56; ++x)
            if ((x >= 26 && x < 38) || (y >= 26 && y < 38)) Put(picture, x, y, {235, 235, 235});
    return picture;
}

RgbPicture Wheel() {
    RgbPicture picture = Grain(64, {42, 42, 40}, 3, 41);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // The middle of 64 pixels lies between 31 and 32, so measuring from 31.5 keeps the
            // discs symmetrical. Distances under 6 are the hub, under 20 the disc, and the rest
            // keeps the dark grain.
            const float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
            if (d < 20.0f) Put(picture, x, y, d < 6.0f ? Rgb{120, 120, 115} : Rgb{80, 82, 78});
        }
    return picture;
}

RgbPicture Burnt() {
    RgbPicture picture = Grain(64, {38, 32, 28}, 6, 51);
    // Dark blotches first, then fewer brown ones, which stay on top where the two overlap.
    Blotches(picture, {18, 16, 15}, 10, 52);
    Blotches(picture, {70, 44, 30}, 4, 53);
    return picture;
}

// 128 x 128: frame 0 in rows 0-63 (v 0..0.5), frame 1 below it with the
// tread moved on by half a link.
RgbPicture Track() {
    RgbPicture picture = Blank(128, 128);
    constexpr uint32_t kLink = 16;
    for (uint32_t y = 0; y < 128; ++y) {
        const uint32_t shift = y < 64 ? 0 : kLink / 2;
        for (uint32_t x = 0; x < 128; ++x) {
            // The pin takes the first 3 of every 16 columns: x = 0, 1, 2 in frame 0, and x = 8, 9,
            // 10 in frame 1, where (8 + 8) % 16 is 0. Since 128 is a multiple of 16, the tread
            // tiles along x.
            const uint32_t along = (x + shift) % kLink;
            const bool pin = along < 3;
            // Rows 28 to 35 of either frame, the middle band; pins cut through it.
            const bool guide = (y % 64) >= 28 && (y % 64) < 36;
            Rgb c = pin ? Rgb{30, 30, 28} : Rgb{78, 74, 68};
            if (guide && !pin) c = {100, 96, 90};
            Put(picture, x, y, c);
        }
    }
    return picture;
}

// 512 x 64: digit d in u [0.098 d, 0.098 d + 0.098), white on dark olive.
RgbPicture Digits() {
    RgbPicture picture = Blank(512, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 512; ++x) Put(picture, x, y, {52, 58, 34});
    constexpr float kCell = 0.098f * 512.0f;
    constexpr uint32_t kScale = 7;  // 35 x 49 pixels a glyph
    for (uint32_t d = 0; d < 10; ++d) {
        // The cell's start is rounded up so that a glyph begins inside its own cell, then half the
        // spare width is added. A cell is 50.176 pixels, so digit 3 starts at 151 + 15 / 2 = 158
        // and ends before 193, while its cell runs to 200.7.
        const uint32_t left = uint32_t(std::ceil(kCell * float(d))) + uint32_t(kCell - 5 * kScale) / 2;
        const uint32_t top = (64 - 7 * kScale) / 2;
        for (uint32_t row = 0; row < 7; ++row)
            for (uint32_t column = 0; column < 5; ++column) {
                if (!(kDigitGlyphs[d][row] & (0x10 >> column))) continue;
                // Each set bit becomes a 7 x 7 block.
                for (uint32_t dy = 0; dy < kScale; ++dy)
                    for (uint32_t dx = 0; dx < kScale; ++dx)
                        Put(picture, left + column * kScale + dx, top + row * kScale + dy, {240, 240, 232});
            }
    }
    return picture;
}

// --- Shadows: black, the shape in the alpha ---

constexpr float kShadowPeak = 160.0f;

// A box's soft alpha at (u, v) in [-1, 1]: full inside, falling to 0 over
// `soft` outside it (rounded at the corners).
float SoftBox(float u, float v, float cu, float cv, float hu, float hv, float soft) {
    // The distance to the box on each axis is 0 inside it, so the whole interior has distance 0
    // and full alpha.
    const float du = std::max(std::fabs(u - cu) - hu, 0.0f), dv = std::max(std::fabs(v - cv) - hv, 0.0f);
    const float d = std::hypot(du, dv);
    const float t = std::clamp(1.0f - d / soft, 0.0f, 1.0f);
    // Smoothstep: flat at both ends, so no edge shows where the falloff begins or stops. In
    // VehicleShadow u = 0.575, v = 0 lies 0.125 outside with soft 0.25, so t is 0.5 and the result
    // 0.5, an alpha of 80.
    return t * t * (3.0f - 2.0f * t);
}

// Calls shape once per pixel with u and v taken at pixel centres, from -0.984375 to 0.984375, and
// expects 0 to 1 back. Row 0 is v near -1, the front end of the shapes below.
template <class Shape>
RgbPicture Shadow(Shape shape) {
    RgbPicture picture = Blank(64, 64, 32);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const float u = (float(x) + 0.5f) / 32.0f - 1.0f, v = (float(y) + 0.5f) / 32.0f - 1.0f;
            // The alpha is the first of the pixel's four bytes; the other three stay 0, which is
            // black.
            picture.pixels[(size_t(y) * 64 + x) * 4] = Clamp(int(std::lround(kShadowPeak * shape(u, v))));
        }
    return picture;
}

RgbPicture VehicleShadow() {
    return Shadow([](float u, float v) { return SoftBox(u, v, 0, 0, 0.45f, 0.7f, 0.25f); });
}

// A gun: the barrel forward, the carriage and shield, the trail legs behind.
RgbPicture GunShadow() {
    return Shadow([](float u, float v) {
        float a = SoftBox(u, v, 0, -0.55f, 0.04f, 0.4f, 0.08f);
        // Parts are joined by maximum, not by sum, so overlaps do not come out darker than a
        // single part.
        a = std::max(a, SoftBox(u, v, 0, -0.05f, 0.5f, 0.12f, 0.12f));
        for (float side : {-1.0f, 1.0f}) {
            // Each leg runs from the carriage to the back, spreading.
            const float along = std::clamp((v - 0.05f) / 0.8f, 0.0f, 1.0f);
            const float centre = side * (0.08f + 0.35f * along);
            // Passing v as 0 against a half height of 1 leaves only the falloff across the leg;
            // the leg's length is cut by the test on v. Halfway along, at v = 0.45, the centre is
            // 0.255 from the middle.
            if (v > 0.0f && v < 0.9f) a = std::max(a, SoftBox(u, 0, centre, 0, 0.05f, 1, 0.08f));
        }
        return a;
    });
}

// An aircraft: the fuselage, the wings and the tail plane.
RgbPicture AircraftShadow() {
    return Shadow([](float u, float v) {
        float a = SoftBox(u, v, 0, 0, 0.09f, 0.85f, 0.08f);
        a = std::max(a, SoftBox(u, v, 0, -0.1f, 0.9f, 0.12f, 0.08f));
        return std::max(a, SoftBox(u, v, 0, 0.72f, 0.3f, 0.07f, 0.06f));
    });
}

}  // namespace

// 5 x 7 glyphs of the digits, one row a byte, bit 4 the left column.
const std::array<std::array<uint8_t, 7>, 10> kDigitGlyphs = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

std::vector<NamedPicture> MakeVehicleTextures() {
    std::vector<NamedPicture> textures;
    uint32_t seed = 1;
    for (const Camo& camo : kCamos) {
        // Seeds run from 1 in table order. The fixed textures use seeds from 31 up.
        RgbPicture picture = CamoPicture(camo, seed++);
        textures.push_back({std::string("vehicles/") + camo.name + ".tga", std::move(picture)});
    }
    textures.push_back({"vehicles/white_cross.tga", WhiteCross()});
    textures.push_back({"vehicles/concrete.tga", Grain(64, {150, 148, 140}, 10, 61)});
    textures.push_back({"vehicles/hull_grey.tga", Grain(64, {100, 102, 106}, 5, 62)});
    textures.push_back({"vehicles/aluminium.tga", Grain(64, {182, 186, 192}, 4, 63)});
    textures.push_back({"vehicles/burnt.tga", Burnt()});
    textures.push_back({"vehicles/wheel.tga", Wheel()});
    textures.push_back({"vehicles/track.tga", Track()});
    textures.push_back({"vehicles/digits.tga", Digits()});
    return textures;
}

std::vector<NamedPicture> MakeVehicleShadows() {
    return {
        {"vehicles/shadows/sombra01.tga", VehicleShadow()},
        {"vehicles/shadows/Sombra02 cannons.tga", GunShadow()},
        {"vehicles/shadows/Sombra03 thunder.tga", AircraftShadow()},
    };
}

}  // namespace vehicle_set
