/*
 * Computes small ARGB pictures from formulas and saves them as TGA files. Draw calls a shading
 * function once per pixel; the picture functions differ mainly in that function, which usually
 * combines a radial falloff from Disc with value noise from Noise or Cloud. The noise depends on
 * nothing but coordinates and a fixed seed, so repeated runs give the same pixels. EffectTextures
 * gathers the pictures with their file names, and WriteEffectTextures encodes and writes them one
 * by one.
 */
#include "EffectTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace effect_textures {
namespace {

using image_writers::RgbPicture;

struct Argb {
    double a, r, g, b;  // 0..1
};

// Deterministic value noise in 0..1 from a lattice of hashed points.
double Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative lattice coordinates and overflowing
    // products still hash predictably.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0;
}

// Blends the four lattice values around the point. The weight 3t² - 2t³ is flat at 0 and 1, so the
// slope does not jump from one lattice cell to the next.
double Noise(double x, double y, uint32_t seed) {
    // Floor rather than a plain cast, which would round negative coordinates towards zero and make
    // fx negative.
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * sx;
    const double bottom = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// Two octaves of noise over a picture of `size`, `cells` lattice cells wide.
double Cloud(double u, double v, double cells, uint32_t seed) {
    // The weights add up to 1, which keeps the sum in 0..1. The finer octave takes its own seed so
    // that it does not repeat the coarse one.
    return 0.65 * Noise(u * cells, v * cells, seed) + 0.35 * Noise(u * cells * 2.7, v * cells * 2.7, seed + 1);
}

// Clamps first, so shading functions may overshoot 0..1 without wrapping the byte.
uint8_t Byte(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

// A picture from a function of u, v in -1..1 (v downwards).
RgbPicture Draw(uint32_t width, uint32_t height, const std::function<Argb(double, double)>& shade) {
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits = 32;
    picture.pixels.resize(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Samples at pixel centres: 64 pixels across give u from -0.984 to 0.984, symmetric
            // about 0 and never quite at the edge.
            const double u = (x + 0.5) / width * 2.0 - 1.0, v = (y + 0.5) / height * 2.0 - 1.0;
            const Argb c = shade(u, v);
            // Alpha comes first, then red, green and blue, the order a 32-bit RgbPicture holds.
            uint8_t* p = picture.pixels.data() + (size_t{y} * width + x) * 4;
            p[0] = Byte(c.a);
            p[1] = Byte(c.r);
            p[2] = Byte(c.g);
            p[3] = Byte(c.b);
        }
    }
    return picture;
}

// 1 at the centre, falling smoothly to 0 at radius 1.
double Disc(double u, double v, double power = 1.5) {
    const double r2 = u * u + v * v;
    // Outside the circle the base would be negative, and pow with a fractional power would give
    // NaN.
    return r2 >= 1.0 ? 0.0 : std::pow(1.0 - r2, power);
}

// A soft puff of the colour with a cloudy edge: smoke, dust, steam.
RgbPicture Puff(double r, double g, double b, uint32_t seed) {
    return Draw(64, 64, [=](double u, double v) {
        const double cloud = Cloud((u + 1) / 2, (v + 1) / 2, 4.0, seed);
        const double shade = 0.8 + 0.3 * cloud;
        return Argb{Disc(u, v) * (0.55 + 0.45 * cloud), r * shade, g * shade, b * shade};
    });
}

// A bright point with a glow: sparks and tracers.
RgbPicture Glow(uint32_t size, double r, double g, double b, double core) {
    return Draw(size, size, [=](double u, double v) {
        const double d = std::sqrt(u * u + v * v);
        // Whitens the colour towards the centre: with a core of 0.35, a pixel at distance 0.175 is
        // mixed half with white.
        const double white = d < core ? 1.0 - d / core : 0.0;
        const double glow = Disc(u, v, 2.0);
        return Argb{glow, r + (1 - r) * white, g + (1 - g) * white, b + (1 - b) * white};
    });
}

RgbPicture Flash() {
    return Draw(64, 64, [](double u, double v) {
        const double d = std::sqrt(u * u + v * v);
        const double angle = std::atan2(v, u);
        // The absolute cosine of four times the angle peaks eight times round the circle, and the
        // eighth power narrows the peaks into rays. The reach runs from 0.5 between rays to 1
        // along them, so at distance 0.5 the body is 0 between rays and 0.5 on one.
        const double rays = 0.5 + 0.5 * std::pow(std::fabs(std::cos(angle * 4.0)), 8.0);
        const double body = std::clamp(1.0 - d / rays, 0.0, 1.0);
        return Argb{std::pow(body, 0.8), 1.0, 0.75 + 0.25 * body, 0.3 + 0.7 * body * body};
    });
}

// One frame of the fire: a tongue of flame whose outline and flicker move
// with the frame.
RgbPicture FireFrame(unsigned frame) {
    // Eight frames split one full turn, 45 degrees each, so the sway and the width ripple would be
    // back at their start on a ninth frame.
    const double phase = frame * (2.0 * M_PI / kFireFrames);
    return Draw(64, 64, [=](double u, double v) {
        const double height = (1.0 - v) / 2.0;  // 0 at the bottom, 1 at the top
        // Multiplied by the height, so the root of the flame stays put while its tip swings.
        const double sway = 0.15 * std::sin(phase + height * 5.0) * height;
        const double width = 0.75 * std::sqrt(std::max(0.0, 1.0 - height)) * (1.0 + 0.15 * std::sin(phase * 2 + v * 9));
        const double across = width > 0 ? std::fabs(u - sway) / width : 2.0;
        // Both the offset and the seed change with the frame, so this pattern is new in each frame
        // and, unlike the phase, does not come round again.
        const double flicker = Cloud((u + 1) / 2, height + frame * 0.13, 3.0, 77 + frame);
        const double body = std::clamp((1.0 - across) * (0.7 + 0.5 * flicker), 0.0, 1.0);
        // Heat drops with height, so the tip turns redder than the root: a full body halfway up
        // has heat 0.7, giving green 0.775 and blue about 0.34.
        const double heat = body * (1.0 - 0.6 * height);
        return Argb{std::pow(body, 0.7), 1.0, 0.25 + 0.75 * heat, 0.05 + 0.6 * heat * heat};
    });
}

RgbPicture Shell() {
    return Draw(16, 16, [](double u, double v) {
        // Lit from the upper left, as v grows downwards: 0.9 at u = v = -0.5, but 0.1 at u = v =
        // 0.5.
        const double lit = std::clamp(0.5 - 0.4 * (u + v), 0.0, 1.0);
        // The low power keeps the disc nearly solid up to its rim: alpha is still about 0.81 where
        // the squared radius is 0.5.
        return Argb{Disc(u, v, 0.3), 0.25 + 0.35 * lit, 0.25 + 0.3 * lit, 0.2 + 0.25 * lit};
    });
}

RgbPicture Splash() {
    return Draw(64, 64, [](double u, double v) {
        const double drops = Noise((u + 1) * 6, (v + 1) * 6, 31);
        // Noise below 0.35 leaves gaps and noise from 0.75 up is full, which breaks the disc into
        // separate drops.
        const double a = Disc(u, v, 1.0) * std::clamp((drops - 0.35) * 2.5, 0.0, 1.0);
        return Argb{a, 0.85, 0.92, 1.0};
    });
}

RgbPicture Blood() {
    return Draw(32, 32, [](double u, double v) {
        const double blot = Noise((u + 1) * 3, (v + 1) * 3, 41);
        return Argb{Disc(u, v, 0.8) * std::clamp(blot * 1.6, 0.0, 1.0), 0.55, 0.02, 0.02};
    });
}

RgbPicture Dirt() {
    return Draw(32, 32, [](double u, double v) {
        const double clods = Noise((u + 1) * 5, (v + 1) * 5, 51);
        // A hard threshold, not a ramp, so clods have sharp edges; only the disc softens them
        // towards the rim.
        const double a = Disc(u, v, 0.5) * (clods > 0.45 ? 1.0 : 0.0);
        return Argb{a, 0.30 + 0.1 * clods, 0.22 + 0.08 * clods, 0.12};
    });
}

RgbPicture Rain() {
    return Draw(8, 64, [](double u, double v) {
        // Reaches 0 at |u| = 0.625, so of the 8 columns just the middle four show, at 0.4, 0.8,
        // 0.8 and 0.4 before the other factors.
        const double across = std::clamp(1.0 - std::fabs(u) * 1.6, 0.0, 1.0);
        const double along = std::clamp(1.0 - std::fabs(v), 0.0, 1.0);
        return Argb{0.8 * across * along, 0.75, 0.8, 0.9};
    });
}

}  // namespace

std::vector<EffectTexture> EffectTextures() {
    std::vector<EffectTexture> textures = {
        {"humo.tga", Puff(0.85, 0.85, 0.85, 11)},
        {"humo_negro.tga", Puff(0.18, 0.17, 0.16, 12)},
        {"polvo.tga", Puff(0.72, 0.6, 0.43, 13)},
        {"chispa.tga", Glow(16, 1.0, 0.8, 0.3, 0.35)},
        {"destello.tga", Flash()},
        {"trazadora.tga", Glow(16, 1.0, 0.6, 0.15, 0.5)},
        {"obus.tga", Shell()},
        {"salpicadura.tga", Splash()},
        {"sangre.tga", Blood()},
        {"tierra.tga", Dirt()},
        {"lluvia.tga", Rain()},
    };
    for (unsigned frame = 0; frame < kFireFrames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04u.tga", kFireName, frame);
        textures.push_back({name, FireFrame(frame)});
    }
    return textures;
}

bool WriteEffectTextures(const std::string& game_folder) {
    const std::filesystem::path folder = std::filesystem::path(game_folder) / kTextureFolder;
    // With an error code, a folder that cannot be made gives false instead of an exception; one
    // that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    for (const EffectTexture& texture : EffectTextures()) {
        // Stops at the first failed file; those written before it stay on disk.
        if (!image_writers::WriteFile((folder / texture.name).string(), image_writers::WriteTga(texture.picture))) {
            return false;
        }
    }
    return true;
}

}  // namespace effect_textures
