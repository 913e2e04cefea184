// The engine's three vertex formats, its vertex buffers and its draw calls,
// a thin layer over the device's primitives; and the calls that hand
// matrices to the device. Every draw of untransformed vertices first sends
// the transform pipeline's pending matrices. Every operation returns 0 (or
// nothing) without a device. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/geometry/MathTypes.h"
#include "platform/d3d.h"

// Already transformed and lit: screen position, 1 / w, colours.
struct TLVertex {
    float x, y, z, rhw;
    uint32_t diffuse;   // ARGB
    uint32_t specular;  // ARGB
    float u, v;
};

// Transformed and lit by the device.
struct UnlitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// Transformed by the device, with its own colours.
struct LitVertex {
    float x, y, z;
    uint32_t reserved;
    uint32_t diffuse;   // ARGB
    uint32_t specular;  // ARGB
    float u, v;
};

static_assert(sizeof(TLVertex) == 32 && offsetof(TLVertex, rhw) == 12 && offsetof(TLVertex, diffuse) == 16 &&
              offsetof(TLVertex, specular) == 20 && offsetof(TLVertex, u) == 24 && offsetof(TLVertex, v) == 28);
static_assert(sizeof(UnlitVertex) == 32 && offsetof(UnlitVertex, nx) == 12 && offsetof(UnlitVertex, nz) == 20 &&
              offsetof(UnlitVertex, u) == 24 && offsetof(UnlitVertex, v) == 28);
static_assert(sizeof(LitVertex) == 32 && offsetof(LitVertex, reserved) == 12 && offsetof(LitVertex, diffuse) == 16 &&
              offsetof(LitVertex, specular) == 20 && offsetof(LitVertex, u) == 24 && offsetof(LitVertex, v) == 28);

constexpr DWORD kTLVertexFormat = D3DFVF_TLVERTEX;     // 0x1C4
constexpr DWORD kUnlitVertexFormat = D3DFVF_VERTEX;    // 0x112
constexpr DWORD kLitVertexFormat = D3DFVF_LVERTEX;     // 0x1E2

// The format that the strip and fan calls take.
enum VertexKind : uint32_t { VertexKindTL = 0, VertexKindUnlit = 1, VertexKindLit = 2 };

// CreateVertexBuffer's flags: exactly one format bit, and the placement.
enum VertexBufferFlags : uint32_t {
    VertexBufferWriteOnly = 0x1,
    VertexBufferLit = 0x2,
    VertexBufferTL = 0x4,
    VertexBufferUnlit = 0x8,
    VertexBufferPosition = 0x40,
    VertexBufferPositionNormal = 0x80,
    VertexBufferSystemMemory = 0x100,
};

enum VertexLockFlags : uint32_t {
    VertexLockWriteOnly = 0x1,
    VertexLockDiscard = 0x10,
    VertexLockNoOverwrite = 0x20,
};

// The transform is always done; these add to it.
enum VertexProcessFlags : uint32_t {
    VertexProcessLight = 0x1,
    VertexProcessClip = 0x2,
    VertexProcessExtents = 0x4,
};

// A buffer of count vertices, or 0 (also for flags without exactly one
// format bit, which create nothing).
IDirect3DVertexBuffer7* CreateVertexBuffer(uint32_t count, uint32_t flags);
// Locks the whole buffer, waiting; the data, or 0. size may be null.
void* LockVertexBuffer(IDirect3DVertexBuffer7* buffer, uint32_t flags, uint32_t* size);
int UnlockVertexBuffer(IDirect3DVertexBuffer7* buffer);
// Unlocks, releases and nulls it; nothing for null.
void ReleaseVertexBuffer(IDirect3DVertexBuffer7** buffer);
// The buffer can no longer be changed afterwards.
int OptimizeVertexBuffer(IDirect3DVertexBuffer7* buffer);
// Sends the pending matrices, then transforms (and lights, clips, measures)
// count source vertices into the destination with the device's states.
// do_not_copy keeps the destination's other data.
int ProcessVertexBuffer(IDirect3DVertexBuffer7* dest, uint32_t dest_index, uint32_t count,
                        IDirect3DVertexBuffer7* source, uint32_t source_index, uint32_t flags, int32_t do_not_copy);

// An indexed list of already transformed triangles; no matrices are sent.
int DrawTLTriangles(const TLVertex* vertices, uint32_t vertex_count, const uint16_t* indices, uint32_t index_count);
int DrawTriangleStrip(const void* vertices, uint32_t vertex_count, uint32_t kind);
int DrawTriangleFan(const void* vertices, uint32_t vertex_count, uint32_t kind);
// Index i names vertex first + i.
int DrawVertexBufferTriangles(IDirect3DVertexBuffer7* buffer, uint32_t first, uint32_t vertex_count,
                              const uint16_t* indices, uint32_t index_count);
int DrawVertexBufferStrip(IDirect3DVertexBuffer7* buffer, uint32_t first, uint32_t vertex_count,
                          const uint16_t* indices, uint32_t index_count);
int DrawVertexBufferFan(IDirect3DVertexBuffer7* buffer, uint32_t first, uint32_t vertex_count,
                        const uint16_t* indices, uint32_t index_count);

int SetWorldTransform(const Matrix4& m);
// The device's result code: 0 on success (and without a device).
HRESULT SetViewTransform(const Matrix4& m);
int SetProjectionTransform(const Matrix4& m);
// Stage 0..7.
int SetTextureTransform(uint32_t stage, const Matrix4& m);
void AddRefInterface(IUnknown* object);
