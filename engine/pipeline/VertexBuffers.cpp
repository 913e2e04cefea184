/*
 * Wraps the Direct3D 7 device for vertex buffers, draws and transform states, turning result codes
 * into 1 or 0 for most callers. Strips, fans, buffer draws and vertex processing check their
 * arguments, call CommitTransforms(1) and then issue the device call, so the device works with the
 * current World and View. CommitTransforms in turn calls back into SetWorldTransform and
 * SetViewTransform here. The device comes from TheDisplay on each call and is not kept. A buffer
 * is created, locked, filled and unlocked before it is drawn, and finally goes to
 * ReleaseVertexBuffer.
 */
#include "engine/pipeline/VertexBuffers.h"

#include <bit>

#include "engine/display/DisplayDevice.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// At 32 bytes a vertex this limit means 512 MiB, so the byte size still fits in 32 bits.
constexpr uint32_t kMaxVertexBufferVertices = 1u << 24;
constexpr uint32_t kTextureStages = 8;
// Indexed by VertexKind, so the order must follow that enum: TL, unlit, lit.
constexpr DWORD kKindFormats[] = {kTLVertexFormat, kUnlitVertexFormat, kLitVertexFormat};

IDirect3DDevice7* Device() { return TheDisplay.device; }

// Only D3D_OK counts; any other code, even a success code, gives 0.
int Succeeded(HRESULT result) { return result == D3D_OK ? 1 : 0; }

// The format of exactly one format bit, or 0.
DWORD FormatOfFlags(uint32_t flags) {
    DWORD format = 0;
    int bits = 0;
    const struct {
        uint32_t bit;
        DWORD format;
    } kFormats[] = {{VertexBufferLit, kLitVertexFormat},
                    {VertexBufferTL, kTLVertexFormat},
                    {VertexBufferUnlit, kUnlitVertexFormat},
                    {VertexBufferPosition, D3DFVF_XYZ},
                    {VertexBufferPositionNormal, D3DFVF_XYZ | D3DFVF_NORMAL}};
    // All entries are checked so that a second format bit is noticed: 0x9 (write-only and unlit)
    // gives the unlit format, while 0x6 (lit and TL) counts two bits and gives 0.
    for (const auto& entry : kFormats) {
        if (flags & entry.bit) {
            format = entry.format;
            ++bits;
        }
    }
    return bits == 1 ? format : 0;
}

// A plain reinterpretation without transposing: both types must have the same size and layout, and
// the compiler rejects a size mismatch.
D3DMATRIX ToDeviceMatrix(const Matrix4& m) { return std::bit_cast<D3DMATRIX>(m); }

int SendTransform(D3DTRANSFORMSTATETYPE state, const Matrix4& m) {
    if (!Device()) return 0;
    D3DMATRIX matrix = ToDeviceMatrix(m);
    return Succeeded(Device()->SetTransform(state, &matrix));
}

int DrawKind(D3DPRIMITIVETYPE type, const void* vertices, uint32_t vertex_count, uint32_t kind) {
    // The bound on kind keeps the table lookup in range. Returning before the commit leaves the
    // slots marked for a later draw.
    if (!Device() || !vertices || kind > VertexKindLit) return 0;
    CommitTransforms(1);
    return Succeeded(Device()->DrawPrimitive(type, kKindFormats[kind], const_cast<void*>(vertices), vertex_count, 0));
}

int DrawBuffer(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, uint32_t first, uint32_t vertex_count,
               const uint16_t* indices, uint32_t index_count) {
    if (!Device() || !buffer || !indices) return 0;
    // Must come before the draw, which uses whatever matrices the device holds at that moment.
    CommitTransforms(1);
    // Indices count from first: with first = 100, index 3 reads vertex 103, and vertex_count is
    // the length of the range that starts there.
    return Succeeded(Device()->DrawIndexedPrimitiveVB(type, buffer, first, vertex_count,
                                                      const_cast<WORD*>(indices), index_count, 0));
}

}  // namespace

// --- Buffers ---

IDirect3DVertexBuffer7* CreateVertexBuffer(uint32_t count, uint32_t flags) {
    const DWORD format = FormatOfFlags(flags);
    if (!Device() || !TheDisplay.direct3d || !format || count == 0 || count > kMaxVertexBufferVertices) {
        return nullptr;
    }
    D3DVERTEXBUFFERDESC desc{};
    // Direct3D identifies the structure by its size, so this must be set before the call.
    desc.dwSize = sizeof(desc);
    desc.dwFVF = format;
    desc.dwNumVertices = count;
    // With neither placement flag dwCaps stays 0, which leaves the choice of memory to Direct3D.
    if (flags & VertexBufferWriteOnly) desc.dwCaps |= D3DVBCAPS_WRITEONLY;
    if (flags & VertexBufferSystemMemory) desc.dwCaps |= D3DVBCAPS_SYSTEMMEMORY;
    IDirect3DVertexBuffer7* buffer = nullptr;
    if (TheDisplay.direct3d->CreateVertexBuffer(&desc, &buffer, 0) != D3D_OK) return nullptr;
    return buffer;
}

void* LockVertexBuffer(IDirect3DVertexBuffer7* buffer, uint32_t flags, uint32_t* size) {
    if (!Device() || !buffer) return nullptr;
    // Waits while the buffer is busy rather than failing at once.
    DWORD lock = DDLOCK_WAIT;
    if (flags & VertexLockWriteOnly) lock |= DDLOCK_WRITEONLY;
    // Discard gives up the old contents, so the caller must rewrite whatever it will draw.
    // No-overwrite is the caller's promise to leave alone vertices that earlier draws may still be
    // reading.
    if (flags & VertexLockDiscard) lock |= DDLOCK_DISCARDCONTENTS;
    if (flags & VertexLockNoOverwrite) lock |= DDLOCK_NOOVERWRITE;
    void* data = nullptr;
    DWORD bytes = 0;
    if (buffer->Lock(lock, &data, &bytes) != D3D_OK) return nullptr;
    // Written only on success; after a failed lock the caller's variable is unchanged.
    if (size) *size = bytes;
    return data;
}

int UnlockVertexBuffer(IDirect3DVertexBuffer7* buffer) {
    if (!Device() || !buffer) return 0;
    return Succeeded(buffer->Unlock());
}

void ReleaseVertexBuffer(IDirect3DVertexBuffer7** buffer) {
    // Needs no device, unlike the calls around it. Unlocking first lets a caller give up a buffer
    // it still has locked, and nulling the pointer makes a second call do nothing.
    if (!buffer || !*buffer) return;
    (*buffer)->Unlock();
    (*buffer)->Release();
    *buffer = nullptr;
}

int OptimizeVertexBuffer(IDirect3DVertexBuffer7* buffer) {
    if (!Device() || !buffer) return 0;
    // An optimized buffer can no longer be locked, so it has to be filled and unlocked before
    // this.
    return Succeeded(buffer->Optimize(Device(), 0));
}

int ProcessVertexBuffer(IDirect3DVertexBuffer7* dest, uint32_t dest_index, uint32_t count,
                        IDirect3DVertexBuffer7* source, uint32_t source_index, uint32_t flags, int32_t do_not_copy) {
    if (!Device() || !dest || !source) return 0;
    // The device transforms with its own current matrices, so pending slot changes must reach it
    // first.
    CommitTransforms(1);
    DWORD operations = D3DVOP_TRANSFORM;
    if (flags & VertexProcessLight) operations |= D3DVOP_LIGHT;
    if (flags & VertexProcessClip) operations |= D3DVOP_CLIP;
    if (flags & VertexProcessExtents) operations |= D3DVOP_EXTENTS;
    const DWORD process = do_not_copy ? D3DPV_DONOTCOPYDATA : 0;
    // The destination makes the call and source is only read; dest_index and source_index are
    // vertex positions, not bytes.
    return Succeeded(dest->ProcessVertices(operations, dest_index, count, source, source_index, Device(), process));
}

// --- Draws ---

int DrawTLTriangles(const TLVertex* vertices, uint32_t vertex_count, const uint16_t* indices, uint32_t index_count) {
    if (!Device() || !vertices || !indices) return 0;
    // Goes straight to the device without CommitTransforms: the vertices are already in screen
    // space, and pending slots wait for a draw that needs them.
    return Succeeded(Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kTLVertexFormat,
                                                    const_cast<TLVertex*>(vertices), vertex_count,
                                                    const_cast<WORD*>(indices), index_count, 0));
}

int DrawTriangleStrip(const void* vertices, uint32_t vertex_count, uint32_t kind) {
    // n vertices make n - 2 triangles, so 6 give 4.
    return DrawKind(D3DPT_TRIANGLESTRIP, vertices, vertex_count, kind);
}

int DrawTriangleFan(const void* vertices, uint32_t vertex_count, uint32_t kind) {
    return DrawKind(D3DPT_TRIANGLEFAN, vertices, vertex_count, kind);
}

int DrawVertexBufferTriangles(IDirect3DVertexBuffer7* buffer, uint32_t first, uint32_t vertex_count,
                              const uint16_t* indices, uint32_t index_count) {
    return DrawBuffer(D3DPT_TRIANGLELIST, buffer, first, vertex_count, indices, index_count);
}

int DrawVertexBufferStrip(IDirect3DVertexBuffer7* buffer, uint32_t first, uint32_t vertex_count,
                          const uint16_t* indices, uint32_t index_count) {
    return DrawBuffer(D3DPT_TRIANGLESTRIP, buffer, first, vertex_count, indices, index_count);
}

int DrawVertexBufferFan(IDirect3DVertexBuffer7* buffer, uint32_t first, uint32_t vertex_count,
                        const uint16_t* indices, uint32_t index_count) {
    return DrawBuffer(D3DPT_TRIANGLEFAN, buffer, first, vertex_count, indices, index_count);
}

// --- Transforms ---

int SetWorldTransform(const Matrix4& m) { return SendTransform(D3DTRANSFORMSTATE_WORLD, m); }

HRESULT SetViewTransform(const Matrix4& m) {
    if (!Device()) return 0;
    D3DMATRIX matrix = ToDeviceMatrix(m);
    // Passes on the raw result, so success is 0 here where SetWorldTransform returns 1; the two
    // cannot be tested alike.
    return Device()->SetTransform(D3DTRANSFORMSTATE_VIEW, &matrix);
}

int SetProjectionTransform(const Matrix4& m) { return SendTransform(D3DTRANSFORMSTATE_PROJECTION, m); }

int SetTextureTransform(uint32_t stage, const Matrix4& m) {
    if (stage >= kTextureStages) return 0;
    // The texture states are consecutive, so stage 3 becomes D3DTRANSFORMSTATE_TEXTURE3; the check
    // above keeps the sum within the eight. It is sent at once, with no dirty bit.
    return SendTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTRANSFORMSTATE_TEXTURE0 + stage), m);
}

void AddRefInterface(IUnknown* object) {
    // Each reference added here needs its own Release by the caller.
    if (object) object->AddRef();
}
