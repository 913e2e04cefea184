// The sample terrain set of the levels, made deterministically from code.
//
// Files, in the game folder:
//   TerrainData/hmap01.gif     645 x 1285, 129 x 257 vertices, each level over
//                              its 5 x 5 pixel block, grey-ramp palette
//   TerrainData/terrain01.tga  1008 x 2016, 24-bit
//   TerrainData/filter01.txt   the binomial kernel 1 4 6 4 1 x 1 4 6 4 1, sum 256
//   TerrainData/carretera.gif  645 x 1285, 8-bit: the road map, each pixel's
//                              palette index the terrain type of the ground
//                              the texture draws there (0 water, 1 the muddy
//                              bank, 2 woods, 4 fields, 6 roads)
//
// The level files' section "Terrain" that goes with it:
//   HMap=TerrainData/hmap01.gif
//   Texture=TerrainData/terrain01.tga
//   Filter=TerrainData/filter01.txt
//   Carretera=TerrainData/carretera.gif
//   Scale=250
//   YScale=8
//   TexOrigin=0,0
//   TexDims=1008,2016
//   XZRes=8,16
//   HWTexSize=128
// That gives 126 pixels per tile and a border of 1: the even difference keeps
// the vertex u, v on texel edges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terrain_set {

constexpr uint32_t kColumns = 129;  // vertices along x
constexpr uint32_t kRows = 257;     // vertices along z
constexpr uint32_t kBlock = 5;      // heightmap pixels per vertex along each axis
constexpr uint32_t kTextureWidth = 1008;
constexpr uint32_t kTextureHeight = 2016;
constexpr uint32_t kScale = 250;
constexpr uint32_t kYScale = 8;
constexpr uint32_t kTilesX = 8;
constexpr uint32_t kTilesZ = 16;
constexpr uint32_t kHardwareTextureSize = 128;
constexpr const char* kHeightmapName = "TerrainData/hmap01.gif";
constexpr const char* kTextureName = "TerrainData/terrain01.tga";
constexpr const char* kFilterName = "TerrainData/filter01.txt";
constexpr const char* kRoadMapName = "TerrainData/carretera.gif";

// The terrain types of the road map.
enum RoadMapType : uint8_t {
    RoadMapWater = 0,
    RoadMapBank = 1,
    RoadMapWoods = 2,
    RoadMapField = 4,
    RoadMapRoad = 6,
};

// Levels 0..255 of a grid, row-major, row 0 north. At the default size most
// ground lies above the default sea level (level 25), a river valley runs
// below it, and neighbouring vertices differ by a few levels.
std::vector<uint8_t> Heights(uint32_t columns = kColumns, uint32_t rows = kRows);

// Every level repeated over its block x block pixel block: a heightmap of
// block * columns by block * rows pixels that any kernel whose weights sum
// to a power of two keeps exactly.
std::vector<uint8_t> ExpandHeightmap(const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows,
                                     uint32_t block = kBlock);

// The 5 x 5 binomial kernel 1 4 6 4 1 x 1 4 6 4 1, row by row.
std::vector<float> BinomialKernel();

// Five "%f" values per line, as fscanf("%f") reads them back. False when the
// file cannot be written.
bool WriteFilterFile(const std::string& path, const float kernel[25]);

// The road layout, in vertex units (column, row) of the default-size grid:
// each road a polyline.
struct RoadPoint {
    float column;
    float row;
};
const std::vector<std::vector<RoadPoint>>& Roads();
constexpr float kRoadHalfWidth = 0.35f;  // in cells

// The texture's pixels, 3 bytes each in B, G, R order, row-major, row 0 north:
// fields, woods and roads coloured by height, slope and the road layout of a
// grid of the given levels.
std::vector<uint8_t> TexturePixels(const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows,
                                   uint32_t width, uint32_t height);

// The road map's palette indices, row-major, row 0 north, block pixels per
// vertex like the heightmap: each pixel classified as TexturePixels colours
// the ground there, so that what the player sees is what the AI pays.
std::vector<uint8_t> RoadTypes(const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows,
                               uint32_t block = kBlock);
// The road map as an 8-bit GIF with a distinct colour per type.
bool WriteRoadMapGif(const std::string& path, const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows);

// The heightmap of the levels as an 8-bit GIF with a grey-ramp palette, each
// level over its 5 x 5 block.
bool WriteHeightmapGif(const std::string& path, const std::vector<uint8_t>& levels, uint32_t columns, uint32_t rows);
// The texture as a 24-bit TGA.
bool WriteTextureTga(const std::string& path, const std::vector<uint8_t>& bgr, uint32_t width, uint32_t height);

// The four files of the sample set into the game folder's "TerrainData/".
bool WriteSampleTerrainSet(const std::string& gameFolder);

}  // namespace terrain_set
