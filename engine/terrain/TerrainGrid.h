// The battlefield's ground on the display: the terrain core of a level's
// heightmap with its vertex buffers and tile textures, drawn tile by tile
// with levels of detail, and the decals and shadows laid on it. One exists
// per loaded level. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/geometry/Collision.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/pipeline/VertexBuffers.h"
#include "platform/ddraw.h"

class GroundPieceList;

// One tile's records, row by row: (tileCellsX + 1) x (tileCellsZ + 1) fine
// ones, or the even columns and rows of the tile for the coarse ones.
void WriteFineTileVertices(const TerrainCore& core, uint32_t tileX, uint32_t tileZ, UnlitVertex* out);
void WriteCoarseTileVertices(const TerrainCore& core, uint32_t tileX, uint32_t tileZ, UnlitVertex* out);
// Only u, v: the same pattern for every tile.
void WriteFineTileTexCoords(const TerrainCore& core, TLVertex* out);
void WriteCoarseTileTexCoords(const TerrainCore& core, TLVertex* out);

// Where tile (tileX, tileZ)'s HWTexSize square starts in the texture image:
// the tile's own pixels with a border of their neighbours' around them, so
// the first row and column start left of and above the texture area.
void TerrainTileTextureOrigin(const TerrainDescriptor& d, uint32_t tileX, uint32_t tileZ, int64_t* x, int64_t* y);

class TerrainGrid : public TerrainCore {
public:
    TerrainGrid(const TerrainDescriptor* descriptor, uint32_t textureFlags);
    ~TerrainGrid();
    TerrainGrid(const TerrainGrid&) = delete;
    TerrainGrid& operator=(const TerrainGrid&) = delete;

    // Releases a previous terrain, then builds; a failure leaves it empty.
    void Load(const TerrainDescriptor* descriptor, uint32_t textureFlags);
    void Release();

    void SetLodThreshold(float threshold) { lod_threshold = threshold; }
    // The whole terrain with the current View and Projection; World is not
    // touched.
    void Draw();
    void DrawTile(uint32_t tileX, uint32_t tileZ);

    // A textured quad of four ground points in strip order (0 and 1 along one
    // side, 3 diagonal to 0), drawn onto the terrain at once.
    void DrawGroundQuad(const float corners[8], const float uv[8], float offset);
    // The shadow of a box flattened along the light onto the ground plane.
    // drawNow set: drawn at once, null returned. drawNow 0: a new list owning
    // its pieces, even when empty (null only when it cannot be allocated).
    GroundPieceList* DrawShadow(Vector3 lightDirection, OrientedBox box, PlaneEquation ground, float heading,
                                float offset, int32_t drawNow, AxisBox* outBounds);

    int32_t HardwareTnL() const { return hardware_tnl_; }
    IDirect3DVertexBuffer7* FullBuffer() const { return full_buffer_; }
    IDirect3DVertexBuffer7* FullTransformedBuffer() const { return full_transformed_; }
    IDirect3DVertexBuffer7* CoarseBuffer() const { return coarse_buffer_; }
    IDirect3DVertexBuffer7* CoarseTransformedBuffer() const { return coarse_transformed_; }
    const std::vector<IDirectDrawSurface7*>& TileTextures() const { return tile_textures_; }

private:
    bool CreateBuffers();
    bool CreateTileTextures(const TerrainDescriptor& descriptor, uint32_t textureFlags);
    void DrawFineTile(uint32_t tile, uint32_t tileX, uint32_t tileZ, uint32_t processFlags);

    int32_t hardware_tnl_ = 0;
    // With hardware T&L every tile's records; else the one tile refilled at draw.
    IDirect3DVertexBuffer7* full_buffer_ = nullptr;
    IDirect3DVertexBuffer7* full_transformed_ = nullptr;
    IDirect3DVertexBuffer7* coarse_buffer_ = nullptr;
    IDirect3DVertexBuffer7* coarse_transformed_ = nullptr;
    std::vector<IDirectDrawSurface7*> tile_textures_;
};
