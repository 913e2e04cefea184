// Vertex buffers: zeroed memory in one of the five vertex formats the
// device draws, with the clip-space positions that ProcessVertices keeps
// for transformed buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "ddraw_object.h"

namespace platform_internal {

// Where a format keeps each field; -1 for a field it lacks.
struct VertexLayout {
    DWORD fvf = 0;
    uint32_t stride = 0;
    bool transformed = false;  // XYZRHW
    int normal = -1;
    int diffuse = -1;
    int tex = -1;
};

// The layouts of 0x1C4, 0x112, 0x1E2, XYZ and XYZ with a normal; false for
// any other format.
bool LayoutOf(DWORD fvf, VertexLayout* layout);

constexpr uint32_t kMaxBufferVertices = 1u << 24;

class VertexBuffer final : public IDirect3DVertexBuffer7, public DisplayObject {
public:
    // A buffer as the description asks, or the failure of CreateVertexBuffer.
    static HRESULT Create(DirectDrawObject* owner, const D3DVERTEXBUFFERDESC& desc, VertexBuffer** out);

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Lock(DWORD flags, LPVOID* data, DWORD* size) override;
    HRESULT Unlock() override;
    HRESULT ProcessVertices(DWORD operations, DWORD dest_index, DWORD count, IDirect3DVertexBuffer7* source,
                            DWORD source_index, IDirect3DDevice7* device, DWORD flags) override;
    HRESULT Optimize(IDirect3DDevice7* device, DWORD flags) override;

    const VertexLayout& Layout() const { return layout_; }
    uint32_t Count() const { return count_; }
    bool Locked() const { return locked_; }
    const uint8_t* Bytes() const { return bytes_.data(); }
    // The kept clip positions of vertices first .. first + count - 1, or
    // null unless every one of them was processed since the last lock.
    const float* KeptPositions(uint32_t first, uint32_t count) const;
    // The vertices in a GL buffer object, uploaded again only when they
    // changed (an unlock, or processed into) since the last upload: a buffer
    // filled once draws from GL's copy ever after. An upload leaves the
    // buffer bound to GL_ARRAY_BUFFER and sets *bound to it.
    GLuint GlBuffer(GLuint* bound);

private:
    VertexBuffer(DirectDrawObject* owner, const VertexLayout& layout, uint32_t count);
    ~VertexBuffer() override;

    ULONG refs_ = 1;
    VertexLayout layout_;
    uint32_t count_;
    std::vector<uint8_t> bytes_;
    std::vector<float> kept_;        // four floats a vertex, for transformed buffers
    std::vector<uint8_t> has_kept_;  // a flag a vertex
    bool locked_ = false;
    bool optimized_ = false;
    uint64_t changes_ = 0;  // raised whenever the bytes may have changed
    GLuint gl_buffer_ = 0;
    uint64_t uploaded_changes_ = 0;
};

// Our own buffer behind an interface pointer, or null.
VertexBuffer* FindVertexBuffer(DirectDrawObject* owner, IDirect3DVertexBuffer7* buffer);

}  // namespace platform_internal
