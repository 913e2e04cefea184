// The layout of a fuzz_terrain input, shared by the target and its seed
// writer: a descriptor, a heightmap of up to 64 x 64 pixels, a kernel, then
// queries until the bytes run out.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/terrain/TerrainDescriptor.h"

namespace terrain_fuzz {

constexpr uint32_t kMaxSide = 64;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
    float Float() {
        uint32_t bits = uint32_t(Word()) | (uint32_t(Word()) << 16);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    bool More() const { return at < size; }
};

// A kernel weight: one byte, -16..15.875 in eighths, with two bytes kept for
// the values a file could give that are not finite.
inline float Weight(uint8_t b) {
    if (b == 0x7F) return std::numeric_limits<float>::infinity();
    if (b == 0x80) return std::numeric_limits<float>::quiet_NaN();
    return float(int8_t(b)) / 8.0f;
}

struct Input {
    TerrainDescriptor descriptor;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

inline Input ReadHeader(Reader& in) {
    Input input;
    input.width = in.Byte() % (kMaxSide + 1);
    input.height = in.Byte() % (kMaxSide + 1);
    TerrainDescriptor& d = input.descriptor;
    d.Scale = in.Word();
    d.YScale = in.Byte();
    d.XZRes[0] = in.Byte() % 17;
    d.XZRes[1] = in.Byte() % 17;
    d.TexDims[0] = in.Word();
    d.TexDims[1] = in.Word();
    d.HWTexSize = in.Word();
    for (float& w : d.Filter) w = Weight(in.Byte());
    input.pixels.resize(size_t(input.width) * input.height);
    for (uint8_t& p : input.pixels) p = in.Byte();
    return input;
}

// The writer's side: the same fields in the same order.
struct Writer {
    std::vector<uint8_t> bytes;
    void Byte(uint8_t b) { bytes.push_back(b); }
    void Word(uint16_t w) {
        Byte(uint8_t(w));
        Byte(uint8_t(w >> 8));
    }
    void Float(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        Word(uint16_t(bits));
        Word(uint16_t(bits >> 16));
    }
};

}  // namespace terrain_fuzz
