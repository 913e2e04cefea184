// The route-search fuzz target's input: a header, then one byte per cell.
//   0      columns - 1 (mod 32), so 1..32
//   1      rows - 1 (mod 32)
//   2, 3   the open list's capacity, little-endian, taken as 4 + value mod 1996
//   4      bit 0: coordinates are cells; bit 1: the goal test
//   5..20  start x, start z, goal x, goal z as f32, any bits
//   21..   per entry of the (columns + 2) x (rows + 2) arrays: bits 0-2 the
//          cost (0.5, 1, 1.5, 2, 4, 15.6, 51, 204), bits 3-5 the type;
//          missing bytes read 0
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nav_fuzz {

constexpr size_t kHeaderSize = 21;
constexpr float kCosts[8] = {0.5f, 1.0f, 1.5f, 2.0f, 4.0f, 15.6f, 51.0f, 204.0f};

struct Input {
    int32_t columns = 1, rows = 1;
    uint32_t capacity = 4;
    bool cells = false, testGoal = false;
    float sx = 0, sz = 0, gx = 0, gz = 0;
    std::vector<float> costs;
    std::vector<uint8_t> types;
};

inline float FloatAt(const uint8_t* data, size_t size, size_t offset) {
    uint8_t bytes[4] = {};
    for (size_t i = 0; i < 4; ++i)
        if (offset + i < size) bytes[i] = data[offset + i];
    float value;
    std::memcpy(&value, bytes, 4);
    return value;
}

inline Input Decode(const uint8_t* data, size_t size) {
    auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
    Input in;
    in.columns = 1 + byte(0) % 32;
    in.rows = 1 + byte(1) % 32;
    in.capacity = 4 + (uint32_t(byte(2)) | uint32_t(byte(3)) << 8) % 1996;
    in.cells = byte(4) & 1;
    in.testGoal = byte(4) & 2;
    in.sx = FloatAt(data, size, 5);
    in.sz = FloatAt(data, size, 9);
    in.gx = FloatAt(data, size, 13);
    in.gz = FloatAt(data, size, 17);
    const size_t entries = size_t(in.columns + 2) * size_t(in.rows + 2);
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t cell = byte(kHeaderSize + i);
        in.costs.push_back(kCosts[cell & 7]);
        in.types.push_back(uint8_t((cell >> 3) & 7));
    }
    return in;
}

// The bytes of a fixture drawn north up as the route tests draw them ('.'
// field, '=' road, ',' bank, '~' water, '#' steep bank), searched between
// two cells.
inline std::vector<uint8_t> Encode(const std::vector<std::string>& lines, int32_t sc, int32_t sr, int32_t gc,
                                   int32_t gr, bool testGoal, uint32_t capacity = 1999) {
    const int32_t rows = int32_t(lines.size()) - 1, columns = int32_t(lines.front().size()) - 1;
    std::vector<uint8_t> out = {uint8_t(columns - 1), uint8_t(rows - 1), uint8_t((capacity - 4) & 0xFF),
                                uint8_t((capacity - 4) >> 8), uint8_t(1 | (testGoal ? 2 : 0))};
    for (float v : {float(sc), float(sr), float(gc), float(gr)}) {
        uint8_t bytes[4];
        std::memcpy(bytes, &v, 4);
        out.insert(out.end(), bytes, bytes + 4);
    }
    for (int32_t r = 0; r <= rows + 1; ++r)
        for (int32_t c = 0; c <= columns + 1; ++c) {
            char mark = '.';
            if (r <= rows && c <= columns) mark = lines[size_t(rows - r)][size_t(c)];
            uint8_t cost = 1, type = 4;  // a field
            if (mark == '=') cost = 0, type = 6;
            if (mark == ',') cost = 3, type = 1;
            if (mark == '~') cost = 4, type = 0;
            if (mark == '#') cost = 6;
            out.push_back(uint8_t(cost | type << 3));
        }
    return out;
}

}  // namespace nav_fuzz
