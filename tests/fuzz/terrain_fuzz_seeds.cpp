// terrain_fuzz_seeds FOLDER: writes the seed inputs of fuzz_terrain: the
// test fixtures' grids (flat, bumpy, a slope) at sizes up to 64 x 64 pixels,
// with identity, binomial and unusable kernels, each followed by straight
// down, oblique and horizontal queries, and a descriptor that breaks the
// limits.
#include <cstdio>
#include <string>

#include "TerrainSet.h"
#include "fuzz_files.h"
#include "terrain_fuzz_input.h"

namespace {

using terrain_fuzz::Writer;

void Header(Writer& w, uint32_t columns, uint32_t rows, uint16_t scale, uint8_t tilesX, uint8_t tilesZ,
            const uint8_t kernel[25], const std::vector<uint8_t>& levels) {
    w.Byte(uint8_t(columns * 5));
    w.Byte(uint8_t(rows * 5));
    w.Word(scale);
    w.Byte(8);
    w.Byte(tilesX);
    w.Byte(tilesZ);
    w.Word(uint16_t(16 * tilesX));
    w.Word(uint16_t(16 * tilesZ));
    w.Word(16);
    for (int k = 0; k < 25; ++k) w.Byte(kernel[k]);
    for (uint8_t p : terrain_set::ExpandHeightmap(levels, columns, rows)) w.Byte(p);
}

void Query(Writer& w, float sx, float sy, float sz, float dx, float dy, float dz, uint8_t factor) {
    for (float f : {sx, sy, sz, dx, dy, dz}) w.Float(f);
    w.Byte(factor);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    uint8_t identity[25] = {8};  // 1.0 in eighths
    uint8_t binomial[25];
    std::vector<float> b = terrain_set::BinomialKernel();
    for (int k = 0; k < 25; ++k) binomial[k] = uint8_t(int8_t(b[k] / 4.0f));  // the same shape, sum 64 eighths
    uint8_t nan[25] = {0x80, 8};
    uint8_t zero[25] = {};

    std::vector<std::vector<uint8_t>> seeds;
    auto add = [&](uint32_t columns, uint32_t rows, uint16_t scale, uint8_t tx, uint8_t tz, const uint8_t* kernel,
                   const std::vector<uint8_t>& levels) {
        Writer w;
        Header(w, columns, rows, scale, tx, tz, kernel, levels);
        float half = float(columns - 1) * scale / 2.0f;
        Query(w, 10, 900, -20, 0, -2000, 0, 0);
        Query(w, -half * 0.9f, 900, half * 0.5f, half, -400, -half * 0.3f, 1);
        Query(w, -half, 100, 0, 3 * half, 0, 0, 0);
        Query(w, 0, 900, 0, 0, 0, 0, 1);
        seeds.push_back(w.bytes);
    };
    std::vector<uint8_t> bumpy(12 * 12);
    for (size_t k = 0; k < bumpy.size(); ++k) bumpy[k] = uint8_t((k * 37 + k * k * 11) % 120);
    std::vector<uint8_t> slope(9 * 9);
    for (size_t k = 0; k < slope.size(); ++k) slope[k] = uint8_t(3 * (k % 9) + 10);
    add(9, 9, 250, 2, 2, identity, std::vector<uint8_t>(81, 10));
    add(12, 12, 250, 1, 1, identity, bumpy);
    add(12, 12, 100, 11, 11, binomial, bumpy);
    add(9, 9, 100, 4, 2, nan, slope);
    add(9, 9, 100, 2, 4, zero, slope);
    add(9, 9, 0, 2, 2, identity, slope);  // zero cell size: empty
    add(2, 2, 250, 1, 1, identity, {0, 1, 2, 3});
    return fuzz_files::WriteSeeds(argv[1], "seed", seeds) ? 0 : 1;
}
