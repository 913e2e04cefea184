/*
 * Loads a terrain from a level's descriptor and draws it tile by tile. Load works in a fixed
 * order: the heightmap becomes the core's vertex grid, the vertex buffers are filled from that
 * grid, and one texture is cut per tile. With hardware T&L one buffer holds the fine vertices of
 * the whole terrain; without it the fine vertices of a tile are rewritten each time it is drawn,
 * while the coarse ones are kept for all tiles. Draw sets the flags of all tiles first, and
 * DrawTile then reads them to choose clipping, detail and stitching.
 */
#include "engine/terrain/TerrainGrid.h"

#include <algorithm>
#include <memory>
#include <new>

#include "engine/display/DisplayDevice.h"
#include "engine/images/Image.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/terrain/TerrainTilePlan.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// One more vertex than cells in each direction: a tile of 8 by 8 cells has 81 fine vertices and 25
// coarse ones. Where a buffer holds all tiles, tile t starts at t times the count.
uint32_t FineCount(const TerrainCore& c) { return (c.tileCellsX + 1) * (c.tileCellsZ + 1); }
uint32_t CoarseCount(const TerrainCore& c) { return ((c.tileCellsX >> 1) + 1) * ((c.tileCellsZ >> 1) + 1); }

// row and column count over the whole grid, not within a tile. Neighbouring tiles therefore repeat
// the vertices of their common edge with equal positions and normals, which keeps that edge
// closed.
UnlitVertex Record(const TerrainCore& c, uint32_t row, uint32_t column, float u, float v) {
    const Vector3& p = c.Position(row, column);
    const Vector3& n = c.normals[size_t(row) * (c.cellsX + 1) + column];
    return {p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

constexpr uint32_t kLockForFill = VertexLockWriteOnly | VertexLockDiscard;

// The lock discards the old contents, so fill may only write. It does not run when the lock fails,
// and a failed unlock counts as a failure too.
template <typename Fill>
bool FillBuffer(IDirect3DVertexBuffer7* buffer, Fill fill) {
    void* data = LockVertexBuffer(buffer, kLockForFill, nullptr);
    if (!data) return false;
    fill(data);
    return UnlockVertexBuffer(buffer) != 0;
}

}  // namespace

void WriteFineTileVertices(const TerrainCore& c, uint32_t tileX, uint32_t tileZ, UnlitVertex* out) {
    for (uint32_t j = 0; j <= c.tileCellsZ; ++j) {
        for (uint32_t i = 0; i <= c.tileCellsX; ++i) {
            *out++ = Record(c, tileZ * c.tileCellsZ + j, tileX * c.tileCellsX + i,
                            c.tex_origin_u + float(i) * c.tex_step_u, c.tex_origin_v + float(j) * c.tex_step_v);
        }
    }
}

void WriteCoarseTileVertices(const TerrainCore& c, uint32_t tileX, uint32_t tileZ, UnlitVertex* out) {
    // A coarse vertex steps over two cells, so the texture step doubles as well: i = 3 reads
    // column 6 of the tile and gets the u of fine vertex 6. Both levels of detail then show the
    // texture in the same place.
    float stepU = 2.0f * c.tex_step_u, stepV = 2.0f * c.tex_step_v;
    for (uint32_t j = 0; j <= c.tileCellsZ >> 1; ++j) {
        for (uint32_t i = 0; i <= c.tileCellsX >> 1; ++i) {
            *out++ = Record(c, tileZ * c.tileCellsZ + 2 * j, tileX * c.tileCellsX + 2 * i,
                            c.tex_origin_u + float(i) * stepU, c.tex_origin_v + float(j) * stepV);
        }
    }
}

// Must keep the order of WriteFineTileVertices, because vertex processing pairs source and output
// vertices by their place in the buffer.
void WriteFineTileTexCoords(const TerrainCore& c, TLVertex* out) {
    for (uint32_t j = 0; j <= c.tileCellsZ; ++j) {
        for (uint32_t i = 0; i <= c.tileCellsX; ++i, ++out) {
            out->u = c.tex_origin_u + float(i) * c.tex_step_u;
            out->v = c.tex_origin_v + float(j) * c.tex_step_v;
        }
    }
}

void WriteCoarseTileTexCoords(const TerrainCore& c, TLVertex* out) {
    float stepU = 2.0f * c.tex_step_u, stepV = 2.0f * c.tex_step_v;
    for (uint32_t j = 0; j <= c.tileCellsZ >> 1; ++j) {
        for (uint32_t i = 0; i <= c.tileCellsX >> 1; ++i, ++out) {
            out->u = c.tex_origin_u + float(i) * stepU;
            out->v = c.tex_origin_v + float(j) * stepV;
        }
    }
}

// The pixels a tile leaves over in its square are split into a border on both sides. By default a
// tile has 2000 / 8 = 250 by 4000 / 16 = 250 pixels in a square of 256, so the border is 3: tile
// (0, 0) starts at (-3, -3) and tile (1, 2) at (247, 497). XZRes must not hold a zero.
void TerrainTileTextureOrigin(const TerrainDescriptor& d, uint32_t tileX, uint32_t tileZ, int64_t* x, int64_t* y) {
    uint32_t tilePixelsX = d.TexDims[0] / d.XZRes[0], tilePixelsZ = d.TexDims[1] / d.XZRes[1];
    int64_t borderX = (int64_t(d.HWTexSize) - tilePixelsX) >> 1, borderZ = (int64_t(d.HWTexSize) - tilePixelsZ) >> 1;
    *x = int64_t(d.TexOrigin[0]) - borderX + int64_t(tileX) * tilePixelsX;
    *y = int64_t(d.TexOrigin[1]) - borderZ + int64_t(tileZ) * tilePixelsZ;
}

// Both members are set before Load, which carries lod_threshold over to the new terrain and picks
// its buffers by hardware_tnl_.
TerrainGrid::TerrainGrid(const TerrainDescriptor* descriptor, uint32_t textureFlags) {
    lod_threshold = 0.5f;
    hardware_tnl_ = HasHardwareTnL(nullptr);
    Load(descriptor, textureFlags);
}

TerrainGrid::~TerrainGrid() { Release(); }

// Load calls this on a half-built terrain too, when texture slots may still be null. Clear also
// zeroes lod_threshold, so a caller that wants to keep it must save it first.
void TerrainGrid::Release() {
    positions = {};
    normals = {};
    ReleaseVertexBuffer(&full_buffer_);
    ReleaseVertexBuffer(&full_transformed_);
    ReleaseVertexBuffer(&coarse_buffer_);
    ReleaseVertexBuffer(&coarse_transformed_);
    for (IDirectDrawSurface7* texture : tile_textures_) {
        if (texture) texture->Release();
    }
    tile_textures_ = {};
    Clear();
}

void TerrainGrid::Load(const TerrainDescriptor* descriptor, uint32_t textureFlags) {
    // A reload keeps the level's threshold; a failure leaves it 0.
    float threshold = lod_threshold;
    Release();
    if (!descriptor) return;
    std::unique_ptr<Image> heightmap(Image::FromFile(descriptor->HMap));
    uint32_t width = 0, height = 0;
    if (heightmap) heightmap->GetSize(&width, &height);
    // The pixels go to Build as one byte each, so deeper images are refused.
    if (!heightmap || !heightmap->GetPixels() || heightmap->GetBitsPerPixel() > 8) return;
    lod_threshold = threshold;
    bool built = Build(heightmap->GetPixels(), width, height, width, *descriptor);
    heightmap.reset();
    // Each step needs the one before: the buffers and textures are sized by the tile counts that
    // Build sets.
    if (!built || !CreateBuffers() || !CreateTileTextures(*descriptor, textureFlags)) Release();
}

bool TerrainGrid::CreateBuffers() {
    uint32_t tiles = tilesX * tilesZ, nFine = FineCount(*this), nCoarse = CoarseCount(*this);
    if (hardware_tnl_) {
        full_buffer_ = CreateVertexBuffer(tiles * nFine, VertexBufferUnlit | VertexBufferWriteOnly);
        if (!full_buffer_ || !FillBuffer(full_buffer_, [&](void* data) {
                auto* out = static_cast<UnlitVertex*>(data);
                for (uint32_t tz = 0; tz < tilesZ; ++tz) {
                    for (uint32_t tx = 0; tx < tilesX; ++tx, out += nFine) WriteFineTileVertices(*this, tx, tz, out);
                }
            })) {
            return false;
        }
        // Direct3D refuses to lock an optimized buffer, so this comes after the filling. The
        // vertices here stay the same until the next Load.
        return OptimizeVertexBuffer(full_buffer_) != 0;
    }
    // Without hardware T&L the CPU transforms the vertices, hence system memory. The fine pair and
    // the coarse output have room for one tile, the coarse source for all. full_buffer_ is not
    // optimized, since DrawFineTile locks it again for each tile.
    const uint32_t system = VertexBufferWriteOnly | VertexBufferSystemMemory;
    full_buffer_ = CreateVertexBuffer(nFine, VertexBufferUnlit | system);
    full_transformed_ = CreateVertexBuffer(nFine, VertexBufferTL | system);
    coarse_buffer_ = CreateVertexBuffer(tiles * nCoarse, VertexBufferUnlit | system);
    coarse_transformed_ = CreateVertexBuffer(nCoarse, VertexBufferTL | system);
    if (!full_buffer_ || !full_transformed_ || !coarse_buffer_ || !coarse_transformed_) return false;
    if (!FillBuffer(full_transformed_, [&](void* data) { WriteFineTileTexCoords(*this, static_cast<TLVertex*>(data)); }))
        return false;
    if (!FillBuffer(coarse_buffer_, [&](void* data) {
            auto* out = static_cast<UnlitVertex*>(data);
            for (uint32_t tz = 0; tz < tilesZ; ++tz) {
                for (uint32_t tx = 0; tx < tilesX; ++tx, out += nCoarse) WriteCoarseTileVertices(*this, tx, tz, out);
            }
        }))
        return false;
    if (!OptimizeVertexBuffer(coarse_buffer_)) return false;
    return FillBuffer(coarse_transformed_,
                      [&](void* data) { WriteCoarseTileTexCoords(*this, static_cast<TLVertex*>(data)); });
}

bool TerrainGrid::CreateTileTextures(const TerrainDescriptor& d, uint32_t textureFlags) {
    if (!d.texture_format) return false;
    std::unique_ptr<Image> texture(Image::FromFile(d.Texture));
    if (!texture || !texture->GetPixels()) return false;
    // Null slots first: if a later tile fails, Release finds either a texture or null in each.
    tile_textures_.assign(size_t(tilesX) * tilesZ, nullptr);
    for (uint32_t tz = 0; tz < tilesZ; ++tz) {
        for (uint32_t tx = 0; tx < tilesX; ++tx) {
            int64_t x, y;
            TerrainTileTextureOrigin(d, tx, tz, &x, &y);
            // An origin that does not fit 32 bits fails the load instead of being cut short by the
            // casts below.
            if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
            IDirectDrawSurface7** slot = &tile_textures_[size_t(tz) * tilesX + tx];
            if (!texture->CreateTexture(slot, *d.texture_format, textureFlags, int32_t(x), int32_t(y), d.HWTexSize,
                                        d.HWTexSize) ||
                !*slot) {
                return false;
            }
        }
    }
    return true;
}

void TerrainGrid::Draw() {
    if (IsEmpty()) return;
    SetTextureAddress(0, 3);
    SetRenderSwitch(RenderSwitchAlphaBlend, 0);
    SetRenderSwitch(RenderSwitchAlphaTest, 0);
    SetSrcBlend(BlendOne);
    SetDestBlend(BlendZero);
    SetRenderSwitch(RenderSwitchDepthWrite, 1);
    SetTextureTransformFlags(0, 0);
    SetTexCoordSource(0, 0);
    bool canStitch = TerrainTilesCanStitch(tileCellsX, tileCellsZ);
    // Every flag first: a tile's stitching reads its neighbours' flags.
    for (size_t t = 0; t < tile_boxes.size(); ++t) {
        AxisBox view;
        // The smallest view-space z of the box stands for the whole tile when its detail is
        // chosen.
        TransformBoxToViewSpace(tile_boxes[t], view);
        tile_flags[t] = ClassifyTerrainTile(uint32_t(ClassifyViewBox(view)), GetNormalizedDepth(view.min_z),
                                            lod_threshold, canStitch);
    }
    for (uint32_t tz = 0; tz < tilesZ; ++tz) {
        for (uint32_t tx = 0; tx < tilesX; ++tx) {
            uint8_t viewClass = tile_flags[size_t(tz) * tilesX + tx] & kTileClassMask;
            // Only crossing tiles need clipping. DrawTile asks for clip processing under the same
            // condition, and the two must agree.
            SetRenderSwitch(RenderSwitchClipping, viewClass == FrustumCrossing);
            if (viewClass != FrustumOutside) DrawTile(tx, tz);
        }
    }
    SetTextureAddress(0, 1);
    SetRenderSwitch(RenderSwitchClipping, 1);
}

// Relies on the flags from the last Draw and does not classify the tile itself. Indices outside
// the terrain are ignored.
void TerrainGrid::DrawTile(uint32_t tileX, uint32_t tileZ) {
    if (tileX >= tilesX || tileZ >= tilesZ) return;
    uint32_t t = tileZ * tilesX + tileX;
    uint8_t flag = tile_flags[t];
    uint32_t processFlags = VertexProcessLight | VertexProcessExtents;
    if ((flag & kTileClassMask) == FrustumCrossing) processFlags |= VertexProcessClip;
    SetTexture(tile_textures_.empty() ? nullptr : tile_textures_[t], 0);
    uint32_t nFine = FineCount(*this), nCoarse = CoarseCount(*this);
    if (hardware_tnl_) {
        for (uint32_t j = 0; j < tileCellsZ; ++j) {
            // The strip's indices count from the start of a cell row, so each row moves the base
            // by one row of vertices. With 8 by 8 cells, tile 2 and row 1 give first = 2 * 81 + 9
            // = 171, with 243 - 171 = 72 vertices left in the tile.
            uint32_t first = t * nFine + j * (tileCellsX + 1);
            DrawVertexBufferStrip(full_buffer_, first, (t + 1) * nFine - first, fine_strip.data(),
                                  uint32_t(fine_strip.size()));
        }
        return;
    }
    if (flag & kTileCoarse) {
        // The tile's slice of the coarse source goes to the start of the shared output, so the
        // strips below count from 0 whatever the tile.
        ProcessVertexBuffer(coarse_transformed_, 0, nCoarse, coarse_buffer_, t * nCoarse, processFlags, 1);
        if (tileCellsZ < 2) return;
        for (uint32_t k = 0; k < tileCellsZ / 2; ++k) {
            uint32_t first = k * ((tileCellsX >> 1) + 1);
            DrawVertexBufferStrip(coarse_transformed_, first, nCoarse - first, coarse_strip.data(),
                                  uint32_t(coarse_strip.size()));
        }
        return;
    }
    DrawFineTile(t, tileX, tileZ, processFlags);
}

void TerrainGrid::DrawFineTile(uint32_t t, uint32_t tileX, uint32_t tileZ, uint32_t processFlags) {
    uint32_t nFine = FineCount(*this);
    void* data = LockVertexBuffer(full_buffer_, VertexLockWriteOnly | VertexLockDiscard, nullptr);
    if (!data) return;  // this frame only
    WriteFineTileVertices(*this, tileX, tileZ, static_cast<UnlitVertex*>(data));
    UnlockVertexBuffer(full_buffer_);
    ProcessVertexBuffer(full_transformed_, 0, nFine, full_buffer_, 0, processFlags, 1);
    // At the terrain's edge the neighbour's index may wrap around; exists is tested first, so such
    // an index is not used.
    auto coarse = [&](bool exists, uint32_t neighbour) {
        return exists && TerrainTileIsCoarseNeighbour(tile_flags[neighbour]);
    };
    uint32_t neighbours = 0;
    if (coarse(tileZ > 0, t - tilesX)) neighbours |= TerrainNeighbourNorth;
    if (coarse(tileZ + 1 < tilesZ, t + tilesX)) neighbours |= TerrainNeighbourSouth;
    if (coarse(tileX + 1 < tilesX, t + 1)) neighbours |= TerrainNeighbourEast;
    if (coarse(tileX > 0, t - 1)) neighbours |= TerrainNeighbourWest;
    // index_offset counts into fans or fine_strip depending on the kind; first_vertex counts from
    // the tile's own first vertex.
    for (const TerrainDrawEntry& e : PlanFineTile(tileCellsX, tileCellsZ, neighbours)) {
        if (e.kind == TerrainDrawEntry::Fan) {
            DrawVertexBufferFan(full_transformed_, e.first_vertex, nFine - e.first_vertex, fans + e.index_offset,
                                e.index_count);
        } else {
            DrawVertexBufferStrip(full_transformed_, e.first_vertex, nFine - e.first_vertex,
                                  fine_strip.data() + e.index_offset, e.index_count);
        }
    }
}
