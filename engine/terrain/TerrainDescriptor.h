// What the level set-up tells the terrain loader: the heightmap, the texture
// image and how both map onto the ground. Every field starts at the level
// file's default, so a level that names nothing still gets a terrain.
#pragma once

#include <cstdint>

struct TextureFormat;

struct TerrainDescriptor {
    // Names as given, relative to the working directory.
    const char* HMap = "hmapbig.gif";      // 8-bit palettised; the pixel values are heights
    const char* Texture = "Terrain01.gif";  // the image the tile textures are cut from
    uint32_t Scale = 250;                   // cell size in world units
    uint32_t YScale = 8;                    // world units per height level
    uint32_t TexOrigin[2] = {0, 0};         // pixel x, y where the terrain's texture area begins
    uint32_t TexDims[2] = {2000, 4000};     // width, height in pixels of that area
    uint32_t XZRes[2] = {8, 16};            // tiles along x and along z
    uint32_t HWTexSize = 256;               // edge in pixels of each tile's square texture
    const TextureFormat* texture_format = nullptr;  // chosen by the level set-up
    // The 5x5 smoothing kernel, row by row. Zeros until the level set-up reads
    // its filter file; a zero kernel keeps the heightmap as it is.
    float Filter[25] = {};
};
