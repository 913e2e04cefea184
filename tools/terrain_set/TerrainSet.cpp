/*
 * Computes one grid of height levels from sine waves and derives the heightmap, the ground texture
 * and the road map from it. TexturePixels and RoadTypes both read the grid through Bilinear and
 * share Patches, DistanceToRoads and the same level bands, so a threshold changed in one must be
 * changed in the other. The patterns and roads are defined in default-grid coordinates, and other
 * grid sizes are scaled to them before the lookup. WriteSampleTerrainSet runs the whole chain and
 * writes the files.
 */
#include "TerrainSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "ImageWriters.h"

namespace terrain_set {

namespace {

// The valley's centre line, as a column for each row.
double ValleyColumn(double row) { return 40.0 + 14.0 * std::sin(row * 0.031) + 6.0 * std::sin(row * 0.011 + 1.0); }

// The waves add at most 18 + 10 + 6 = 34 either way, so the ground lies between 28 and 96 before
// the valley is cut. The valley takes 42 off at its centre line and about 15 ten columns away. The
// lowest possible sum, 28 - 42, is negative, which is why the clamp is needed.
double Level(double column, double row) {
    double h = 62.0;
    h += 18.0 * std::sin(column * 0.045 + 0.3) * std::cos(row * 0.028);
    h += 10.0 * std::sin(column * 0.021 + row * 0.037 + 2.0);
    h += 6.0 * std::cos(column * 0.090 - row * 0.015);
    double across = (column - ValleyColumn(row)) / 10.0;
    h -= 42.0 * std::exp(-across * across);
    return std::clamp(h, 0.0, 255.0);
}

// Positions outside the grid take the edge value. The grid needs at least two columns and two
// rows, since the cell index is limited to columns - 2 and rows - 2. That limit keeps the right
// neighbour inside: at c = 128 of 129 columns, c0 is 127 and fc is 1, so column 128 is read with
// full weight.
double Bilinear(const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows, double c, double r) {
    c = std::clamp(c, 0.0, double(columns - 1));
    r = std::clamp(r, 0.0, double(rows - 1));
    uint32_t c0 = std::min(uint32_t(c), columns - 2), r0 = std::min(uint32_t(r), rows - 2);
    double fc = c - c0, fr = r - r0;
    auto at = [&](uint32_t rr, uint32_t cc) { return double(levels[size_t(rr) * columns + cc]); };
    double top = at(r0, c0) * (1 - fc) + at(r0, c0 + 1) * fc;
    double bottom = at(r0 + 1, c0) * (1 - fc) + at(r0 + 1, c0 + 1) * fc;
    return top * (1 - fr) + bottom * fr;
}

// Projects the point onto the line and limits t to the segment, so beyond an end the distance is
// to that end point. A segment of zero length uses its start.
double DistanceToSegment(double px, double py, const RoadPoint& a, const RoadPoint& b) {
    double dx = b.column - a.column, dy = b.row - a.row;
    double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - a.column) * dx + (py - a.row) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    double ex = a.column + t * dx - px, ey = a.row + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// The column and row must be in default-grid units, as the road points are.
double DistanceToRoads(double column, double row) {
    double best = 1e30;
    for (const auto& road : Roads()) {
        for (size_t k = 0; k + 1 < road.size(); ++k) best = std::min(best, DistanceToSegment(column, row, road[k], road[k + 1]));
    }
    return best;
}

struct Rgb {
    double r, g, b;
};

// t = 0 gives a and t = 1 gives b. It does not clamp, so callers keep t in 0..1 to stay within the
// colour range.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A cheap deterministic pattern in 0..1 that makes field patches and woods.
double Patches(double column, double row) {
    // The inner sine bends the stripes of the outer one so that the patches look irregular. The
    // product stays in -1..1, which the return maps to 0..1.
    double v = std::sin(column * 0.37 + std::sin(row * 0.11) * 2.0) * std::cos(row * 0.23 + column * 0.05);
    return 0.5 + 0.5 * v;
}

}  // namespace

std::vector<uint8_t> Heights(uint32_t columns, uint32_t rows) {
    std::vector<uint8_t> levels(size_t(columns) * rows);
    // The pattern is laid out for the default size and stretched to others.
    double sc = columns > 1 ? double(kColumns - 1) / double(columns - 1) : 1.0;
    // A grid of 129 rows gives a step of 2, so its last row, 128, samples pattern row 256. A
    // single row would divide by zero and keeps the step 1.
    double sr = rows > 1 ? double(kRows - 1) / double(rows - 1) : 1.0;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) levels[size_t(r) * columns + c] = uint8_t(std::lround(Level(c * sc, r * sr)));
    }
    return levels;
}

// Integer division picks the source vertex: with a block of 5, pixels 0 to 4 read column 0 and
// pixels 5 to 9 column 1.
std::vector<uint8_t> ExpandHeightmap(const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows,
                                     uint32_t block) {
    uint32_t width = columns * block;
    std::vector<uint8_t> pixels(size_t(width) * rows * block);
    for (uint32_t y = 0; y < rows * block; ++y) {
        for (uint32_t x = 0; x < width; ++x) pixels[size_t(y) * width + x] = levels[size_t(y / block) * columns + x / block];
    }
    return pixels;
}

std::vector<float> BinomialKernel() {
    static const float kRow[5] = {1, 4, 6, 4, 1};
    std::vector<float> kernel(25);
    for (int i = 0; i < 5; ++i) {
        // Corners become 1 and the centre 36; the row sums to 16, so the whole kernel sums to 16 x
        // 16 = 256.
        for (int j = 0; j < 5; ++j) kernel[i * 5 + j] = kRow[i] * kRow[j];
    }
    return kernel;
}

// After a failed line the rest are skipped, but the file is still closed.
bool WriteFilterFile(const std::string& path, const float kernel[25]) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
        ok = ok && std::fprintf(file, "%f %f %f %f %f\n", double(kernel[5 * i]), double(kernel[5 * i + 1]),
                                double(kernel[5 * i + 2]), double(kernel[5 * i + 3]), double(kernel[5 * i + 4])) > 0;
    }
    return std::fclose(file) == 0 && ok;
}

// Roads that meet share a point, (86, 140) and (30, 118), so the drawn strips join without a gap.
const std::vector<std::vector<RoadPoint>>& Roads() {
    // A north-south road along the high ground east of the valley, a road
    // that crosses the valley, and a short branch to the west.
    static const std::vector<std::vector<RoadPoint>> kRoads = {
        {{88, 0}, {84, 40}, {90, 90}, {86, 140}, {92, 190}, {88, 256}},
        {{0, 120}, {30, 118}, {55, 126}, {86, 140}, {128, 150}},
        {{30, 118}, {22, 80}, {10, 60}, {0, 52}},
    };
    return kRoads;
}

// Each pixel is coloured in layers, later ones over earlier ones: field or woods, rock on slopes,
// mud and water by level, then roads. The order decides what shows where several apply.
std::vector<uint8_t> TexturePixels(const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows,
                                   uint32_t width, uint32_t height) {
    static const Rgb kWater = {70, 90, 110}, kMud = {110, 100, 75}, kField = {105, 145, 60}, kFieldDry = {170, 160, 85},
                     kWood = {45, 80, 40}, kRock = {130, 125, 115}, kRoad = {150, 135, 110};
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    // Road positions are given on the default grid and stretched to this one.
    double roadColumns = double(kColumns - 1) / double(columns - 1), roadRows = double(kRows - 1) / double(rows - 1);
    for (uint32_t y = 0; y < height; ++y) {
        // Samples at pixel centres over the span from the first to the last vertex. By default one
        // cell covers 2016 / 256 = 7.875 pixels.
        double row = (y + 0.5) / height * (rows - 1);
        for (uint32_t x = 0; x < width; ++x) {
            double column = (x + 0.5) / width * (columns - 1);
            double h = Bilinear(levels, columns, rows, column, row);
            // The level change across one cell along columns plus that along rows. At the border
            // the clamp in Bilinear shortens the span to half a cell.
            double slope = std::fabs(Bilinear(levels, columns, rows, column + 0.5, row) -
                                     Bilinear(levels, columns, rows, column - 0.5, row)) +
                           std::fabs(Bilinear(levels, columns, rows, column, row + 0.5) -
                                     Bilinear(levels, columns, rows, column, row - 0.5));
            double p = Patches(column * roadColumns, row * roadRows);
            // Patches up to 0.2 are plain field. Just below the woods limit the mix is (0.72 -
            // 0.2) * 1.6 = 0.832, so a field keeps some green.
            Rgb colour = p > 0.72 ? kWood : Mix(kField, kFieldDry, std::clamp((p - 0.2) * 1.6, 0.0, 1.0));
            // Rock starts at slope 3 and covers fully from 6; a slope of 4.5 is half rock.
            if (slope > 3.0) colour = Mix(colour, kRock, std::clamp((slope - 3.0) / 3.0, 0.0, 1.0));
            // Fades the ground into mud between 27 and 22. At 22 the colour is pure mud, where the
            // water blend of the next step begins, so the bank has no visible edge.
            if (h < 27.0) colour = Mix(kMud, colour, std::clamp((h - 22.0) / 5.0, 0.0, 1.0));
            if (h < 22.0) colour = Mix(kWater, kMud, std::clamp((h - 17.0) / 5.0, 0.0, 1.0));
            double road = DistanceToRoads(column * roadColumns, row * roadRows);
            // Last, so that a road stays visible where it crosses the valley.
            if (road < kRoadHalfWidth) colour = kRoad;
            uint8_t* out = &pixels[(size_t(y) * width + x) * 3];
            // The mixes stay between table colours, so the rounded values fit a byte.
            out[0] = uint8_t(std::lround(colour.b));
            out[1] = uint8_t(std::lround(colour.g));
            out[2] = uint8_t(std::lround(colour.r));
        }
    }
    return pixels;
}

// Uses the tests of TexturePixels in the same order, but with hard limits in place of blends.
// Slope is not looked at: rocky ground keeps its field or woods type.
std::vector<uint8_t> RoadTypes(const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows, uint32_t block) {
    const uint32_t width = columns * block, height = rows * block;
    std::vector<uint8_t> types(size_t(width) * height, RoadMapField);
    double roadColumns = double(kColumns - 1) / double(columns - 1), roadRows = double(kRows - 1) / double(rows - 1);
    // Puts each vertex at the middle of its block. With a block of 5 this is 2, so pixel 7 lies
    // exactly on column 1 and pixels 0 and 1 clamp to column 0.
    const double centre = (double(block) - 1.0) * 0.5;
    for (uint32_t y = 0; y < height; ++y) {
        double row = std::clamp((y - centre) / block, 0.0, double(rows - 1));
        for (uint32_t x = 0; x < width; ++x) {
            double column = std::clamp((x - centre) / block, 0.0, double(columns - 1));
            double h = Bilinear(levels, columns, rows, column, row);
            uint8_t type = Patches(column * roadColumns, row * roadRows) > 0.72 ? RoadMapWoods : RoadMapField;
            // The texture turns to mud below level 27 and to water below 22,
            // each fully over five levels: the type is the colour that
            // dominates.
            if (h < 24.5) type = RoadMapBank;
            // The limits are the midpoints of the texture's blends: 24.5 between 22 and 27, 19.5
            // between 17 and 22. Water is tested after the bank because its levels pass both
            // tests.
            if (h < 19.5) type = RoadMapWater;
            if (DistanceToRoads(column * roadColumns, row * roadRows) < kRoadHalfWidth) type = RoadMapRoad;
            types[size_t(y) * width + x] = type;
        }
    }
    return types;
}

bool WriteRoadMapGif(const std::string& path, const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows) {
    image_writers::IndexedPicture picture;
    picture.width = columns * kBlock;
    picture.height = rows * kBlock;
    picture.indices = RoadTypes(levels, columns, rows);
    // A colour per type for looking at the file: water, bank, woods, -,
    // field, -, road, and black for the rest.
    static const uint8_t kColours[8][3] = {{40, 70, 160}, {120, 95, 60},  {30, 100, 30}, {0, 0, 0},
                                           {130, 190, 70}, {0, 0, 0},     {200, 180, 140}, {0, 0, 0}};
    // The row number in the table is the index stored in the pixels, so the rows must stay in the
    // order of the RoadMapType values.
    for (const auto& colour : kColours) picture.palette.insert(picture.palette.end(), colour, colour + 3);
    picture.palette.resize(256 * 3, 0);  // a full 8-bit table
    return image_writers::WriteFile(path, image_writers::WriteGif(picture));
}

bool WriteHeightmapGif(const std::string& path, const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows) {
    std::vector<uint8_t> pixels = ExpandHeightmap(levels, columns, rows);
    image_writers::IndexedPicture picture = image_writers::GreyPicture(columns * kBlock, rows * kBlock, pixels);
    return image_writers::WriteFile(path, image_writers::WriteGif(picture));
}

bool WriteTextureTga(const std::string& path, const std::vector<uint8_t>& bgr, uint32_t width, uint32_t height) {
    image_writers::RgbPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits = 24;
    picture.pixels.resize(bgr.size());
    // The writers take red, green, blue.
    for (size_t k = 0; k + 2 < bgr.size(); k += 3) {
        picture.pixels[k] = bgr[k + 2];
        picture.pixels[k + 1] = bgr[k + 1];
        picture.pixels[k + 2] = bgr[k];
    }
    return image_writers::WriteFile(path, image_writers::WriteTga(picture));
}

bool WriteSampleTerrainSet(const std::string& gameFolder) {
    std::error_code error;
    // The error code keeps a folder failure from throwing; only the writes below decide the
    // result.
    std::filesystem::create_directories(gameFolder + "/TerrainData", error);
    std::vector<uint8_t> levels = Heights();
    std::vector<float> kernel = BinomialKernel();
    return WriteHeightmapGif(gameFolder + "/" + kHeightmapName, levels, kColumns, kRows) &&
           WriteTextureTga(gameFolder + "/" + kTextureName,
                           TexturePixels(levels, kColumns, kRows, kTextureWidth, kTextureHeight), kTextureWidth,
                           kTextureHeight) &&
           WriteFilterFile(gameFolder + "/" + kFilterName, kernel.data()) &&
           WriteRoadMapGif(gameFolder + "/" + kRoadMapName, levels, kColumns, kRows);
}

}  // namespace terrain_set
