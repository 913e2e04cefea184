/*
 * Holds vertices in system memory, mirrors them lazily into a GL buffer, and transforms them on
 * the CPU from one buffer into another. A caller writes bytes between Lock and Unlock, or
 * ProcessVertices fills a transformed buffer from an untransformed one using the device's
 * matrices, viewport and lights. Both paths raise a change counter, and GlBuffer compares it with
 * the count at its last upload to decide whether GL's copy is stale. Processing also keeps each
 * vertex's clip position beside the screen position, and a later Lock discards those, since the
 * bytes may no longer match them.
 */
#include "d3d_vertex_buffer.h"

#include <cmath>
#include <cstring>
#include <new>

#include "d3d_device.h"
#include "render_counting.h"

namespace platform_internal {

// Offsets are in bytes. The 32-byte coloured formats hold diffuse at 16, specular at 20 and
// texture coordinates at 24. The layout is written only on success, so a refused format leaves the
// caller's value as it was.
bool LayoutOf(DWORD fvf, VertexLayout* layout) {
    VertexLayout found;
    found.fvf = fvf;
    switch (fvf) {
        case D3DFVF_TLVERTEX:
            found.stride = 32;
            found.transformed = true;
            found.diffuse = 16;
            found.tex = 24;
            break;
        case D3DFVF_VERTEX:
            found.stride = 32;
            found.normal = 12;
            found.tex = 24;
            break;
        case D3DFVF_LVERTEX:
            found.stride = 32;
            found.diffuse = 16;
            found.tex = 24;
            break;
        case D3DFVF_XYZ: found.stride = 12; break;
        case D3DFVF_XYZ | D3DFVF_NORMAL:
            found.stride = 24;
            found.normal = 12;
            break;
        default: return false;
    }
    *layout = found;
    return true;
}

// The cast gives null for a null pointer or another implementation of the interface. The owner
// check then rejects buffers made by a different DirectDraw object.
VertexBuffer* FindVertexBuffer(DirectDrawObject* owner, IDirect3DVertexBuffer7* buffer) {
    auto* ours = dynamic_cast<VertexBuffer*>(buffer);
    return ours && ours->Owner() == owner ? ours : nullptr;
}

HRESULT VertexBuffer::Create(DirectDrawObject* owner, const D3DVERTEXBUFFERDESC& desc, VertexBuffer** out) {
    *out = nullptr;
    VertexLayout layout;
    if (!LayoutOf(desc.dwFVF, &layout)) return D3DERR_INVALIDVERTEXFORMAT;
    constexpr DWORD kKnownCaps = D3DVBCAPS_WRITEONLY | D3DVBCAPS_SYSTEMMEMORY | D3DVBCAPS_DONOTCLIP;
    // The cap of 2^24 vertices at 32 bytes is at most 2^29 bytes, so the size Lock reports fits a
    // DWORD. The caps are checked here but not stored.
    if (desc.dwNumVertices < 1 || desc.dwNumVertices > kMaxBufferVertices || (desc.dwCaps & ~kKnownCaps)) {
        return DDERR_INVALIDPARAMS;
    }
    auto* buffer = new (std::nothrow) VertexBuffer(owner, layout, desc.dwNumVertices);
    if (!buffer) return DDERR_OUTOFMEMORY;
    *out = buffer;
    return D3D_OK;
}

// Only transformed buffers get room for clip positions. In the others has_kept_ stays empty, so it
// must not be indexed before layout_.transformed is checked.
VertexBuffer::VertexBuffer(DirectDrawObject* owner, const VertexLayout& layout, uint32_t count)
    : DisplayObject(owner), layout_(layout), count_(count), bytes_(static_cast<size_t>(count) * layout.stride, 0) {
    if (layout_.transformed) {
        kept_.assign(static_cast<size_t>(count) * 4, 0.0f);
        has_kept_.assign(count, 0);
    }
}

VertexBuffer::~VertexBuffer() {
    if (!gl_buffer_) return;
    // GL detaches a deleted buffer from the arrays, and may give its name
    // to the next one.
    if (Owner()->Device()) Owner()->Device()->ForgetArraySetup();
    Owner()->Gl().glDeleteBuffers(1, &gl_buffer_);
}

GLuint VertexBuffer::GlBuffer(GLuint* bound) {
    // Both counters start at 0, so the test for an existing GL name is what forces the first
    // upload. On this early return nothing is bound and *bound keeps its value.
    if (gl_buffer_ && uploaded_changes_ == changes_) return gl_buffer_;
    const GlApi& gl = Owner()->Gl();
    if (!gl_buffer_) gl.glGenBuffers(1, &gl_buffer_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, gl_buffer_);
    *bound = gl_buffer_;
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data(), GL_STATIC_DRAW);
    CountVertices(count_);
    CountCopiedBytes(bytes_.size());
    uploaded_changes_ = changes_;
    return gl_buffer_;
}

HRESULT VertexBuffer::QueryInterface(REFIID, LPVOID* out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

ULONG VertexBuffer::AddRef() { return ++refs_; }

// The count starts at 1, so whoever calls Create owns the first reference. The last Release
// destroys the object, which must not be touched afterwards.
ULONG VertexBuffer::Release() {
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT VertexBuffer::Lock(DWORD flags, LPVOID* data, DWORD* size) {
    constexpr DWORD kKnownFlags =
        DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_READONLY | DDLOCK_DISCARDCONTENTS | DDLOCK_NOOVERWRITE;
    if (!data || (flags & ~kKnownFlags)) return DDERR_INVALIDPARAMS;
    *data = nullptr;
    if (optimized_) return D3DERR_VERTEXBUFFEROPTIMIZED;
    if (locked_) return D3DERR_VERTEXBUFFERLOCKED;
    // The flags do not alter what follows: even a read-only lock drops the kept positions, and its
    // Unlock counts as a change that causes another upload.
    locked_ = true;
    // The caller may move the vertices: what was processed is forgotten.
    std::fill(has_kept_.begin(), has_kept_.end(), 0);
    *data = bytes_.data();
    if (size) *size = static_cast<DWORD>(bytes_.size());
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    if (!locked_) return D3DERR_VERTEXBUFFERUNLOCKFAILED;
    locked_ = false;
    ++changes_;
    return D3D_OK;
}

// There is no way back: once this succeeds, each later Lock fails.
HRESULT VertexBuffer::Optimize(IDirect3DDevice7* device, DWORD flags) {
    if (!device || flags != 0) return DDERR_INVALIDPARAMS;
    if (locked_) return D3DERR_VERTEXBUFFERLOCKED;
    optimized_ = true;
    return D3D_OK;
}

const float* VertexBuffer::KeptPositions(uint32_t first, uint32_t count) const {
    // The sum is made in 64 bits so that a large first plus count cannot wrap around and pass the
    // range check.
    if (!layout_.transformed || static_cast<uint64_t>(first) + count > count_) return nullptr;
    for (uint32_t i = first; i < first + count; ++i) {
        if (!has_kept_[i]) return nullptr;
    }
    return kept_.data() + static_cast<size_t>(first) * 4;
}

namespace {

// (x, y, z, 1) * m for a row-major matrix; four components.
void TransformPoint(const float* m, const float* p, float* out) {
    for (int j = 0; j < 4; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}

// With row vectors the product applies a first and then b. The result is written while both inputs
// are still being read, so out must not overlap either.
void Multiply(const float* a, const float* b, float* out) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
            out[i * 4 + j] = sum;
        }
    }
}

// Copying through memcpy avoids any alignment or aliasing demand on the byte pointer.
DWORD ReadWord(const uint8_t* at) {
    DWORD value;
    memcpy(&value, at, sizeof(value));
    return value;
}

void WriteWord(uint8_t* at, DWORD value) { memcpy(at, &value, sizeof(value)); }

}  // namespace

HRESULT VertexBuffer::ProcessVertices(DWORD operations, DWORD dest_index, DWORD count,
                                      IDirect3DVertexBuffer7* source_interface, DWORD source_index,
                                      IDirect3DDevice7* device_interface, DWORD flags) {
    VertexBuffer* source = FindVertexBuffer(Owner(), source_interface);
    auto* device = Owner()->Device();
    constexpr DWORD kKnownOperations = D3DVOP_TRANSFORM | D3DVOP_LIGHT | D3DVOP_CLIP | D3DVOP_EXTENTS;
    const bool fits = source && static_cast<uint64_t>(dest_index) + count <= count_ &&
                      static_cast<uint64_t>(source_index) + count <= source->count_;
    // The destination must be transformed and the source must not be, so they can never be the
    // same buffer and the loop's reads and writes do not overlap.
    if (!fits || !layout_.transformed || source->layout_.transformed || !device ||
        device_interface != static_cast<IDirect3DDevice7*>(device) || !(operations & D3DVOP_TRANSFORM) ||
        (operations & ~kKnownOperations) || (flags & ~D3DPV_DONOTCOPYDATA)) {
        return DDERR_INVALIDPARAMS;
    }
    if (locked_ || source->locked_) return D3DERR_VERTEXBUFFERLOCKED;
    const DeviceState& state = device->State();
    float world_view[16];
    float total[16];
    // The order is world, view, projection, matching the row-vector form of TransformPoint. One
    // combined matrix then serves the whole loop.
    Multiply(&state.world._11, &state.view._11, world_view);
    Multiply(world_view, &state.projection._11, total);
    const D3DVIEWPORT7& viewport = state.viewport;
    const bool light = (operations & D3DVOP_LIGHT) != 0;
    const VertexLighter lighter(state);
    const bool copy = !(flags & D3DPV_DONOTCOPYDATA);
    const VertexLayout& from = source->layout_;
    ++changes_;
    for (DWORD i = 0; i < count; ++i) {
        const uint8_t* in = source->bytes_.data() + static_cast<size_t>(source_index + i) * from.stride;
        uint8_t* out = bytes_.data() + static_cast<size_t>(dest_index + i) * layout_.stride;
        float position[3];
        memcpy(position, in, sizeof(position));
        float clip[4];
        TransformPoint(total, position, clip);
        // A w of exactly zero is nudged to a tiny negative value so the reciprocal stays finite.
        // The kept clip position holds the nudged value too.
        if (clip[3] == 0.0f) clip[3] = -0.000001f;
        const float rhw = 1.0f / clip[3];
        // Clip x and y of -1 to 1 span the viewport, with y flipped because screen rows run
        // downwards. In a 640 x 480 viewport at the origin, x/w = 0.5 gives 1.5 * 640 / 2 = 480
        // and y/w = 0.5 gives 0.5 * 480 / 2 = 120.
        const float screen[4] = {
            static_cast<float>(viewport.dwX) + (1.0f + clip[0] * rhw) * static_cast<float>(viewport.dwWidth) * 0.5f,
            static_cast<float>(viewport.dwY) + (1.0f - clip[1] * rhw) * static_cast<float>(viewport.dwHeight) * 0.5f,
            viewport.dvMinZ + clip[2] * rhw * (viewport.dvMaxZ - viewport.dvMinZ), rhw};
        memcpy(out, screen, sizeof(screen));
        memcpy(kept_.data() + static_cast<size_t>(dest_index + i) * 4, clip, sizeof(clip));
        has_kept_[dest_index + i] = 1;
        // Lit colours are written even under D3DPV_DONOTCOPYDATA, because they are computed and
        // not copied. A field the source lacks is passed to the lighter as null.
        if (light) {
            float normal[3];
            if (from.normal >= 0) memcpy(normal, in + from.normal, sizeof(normal));
            DWORD diffuse = 0;
            if (from.diffuse >= 0) diffuse = ReadWord(in + from.diffuse);
            WriteWord(out + 16,
                      lighter.Colour(from.normal >= 0 ? normal : nullptr, from.diffuse >= 0 ? &diffuse : nullptr));
            WriteWord(out + 20, 0xFF000000u);
        } else if (copy) {
            // The specular word directly follows the diffuse one. A source without colours gets
            // opaque white diffuse and black specular.
            WriteWord(out + 16, from.diffuse >= 0 ? ReadWord(in + from.diffuse) : 0xFFFFFFFFu);
            WriteWord(out + 20, from.diffuse >= 0 ? ReadWord(in + from.diffuse + 4) : 0xFF000000u);
        }
        // Eight bytes are one pair of float coordinates. If the source has none, the destination
        // keeps those it already had.
        if (copy && from.tex >= 0) memcpy(out + 24, in + from.tex, 8);
    }
    return D3D_OK;
}

}  // namespace platform_internal
