/*
 * Plays DirectDraw 7 and Direct3D 7 in memory, so that tests can see which calls were made and
 * choose which of them fail. Install puts HandOutFake in the place of the real factory; it hands
 * out one FakeDirectDraw, from which surfaces, palettes, the device and vertex buffers are made.
 * These objects report to that owner as text, through Record, or through Answer where a test can
 * make the call fail by its opening words. The owner keeps what it made, so Release only lowers a
 * count, and EverythingReleased reads those counts. Interfaces passed back in are matched by
 * address against the owner's lists.
 */
#include "support/FakeDirectDraw.h"

#include <cstdio>
#include <cstring>

namespace {

// The factory is a plain function with no argument for the test's own data, so it finds the fake
// through this pointer. The pointer does not own the fake and is null while none is installed.
FakeDirectDraw* installed = nullptr;

// Takes the place of DirectDrawCreateEx. The output is cleared and the call recorded before the
// failure switch is looked at, so a refused attempt still shows in the calls and leaves a null
// pointer.
HRESULT HandOutFake(GUID*, LPVOID* out, REFIID, IUnknown*) {
    *out = nullptr;
    installed->Record("DirectDrawCreateEx");
    if (installed->create_fails) return DDERR_NODIRECTDRAWHW;
    // The reference belongs to the caller, who has to give it back with Release before
    // EverythingReleased can be true.
    installed->AddRef();
    *out = static_cast<IDirectDraw7*>(installed);
    return DD_OK;
}

// Writes lower-case digits without leading zeros, so 2048 reads "0x800". Tests compare the calls
// as text, so a change here changes what they must expect. The longest result, "0x" and eight
// digits, fits the buffer.
std::string Hex(DWORD value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(value));
    return text;
}

// These short names appear in the recorded calls and are also what a test puts in failing_devices
// to take a device away.
std::string DeviceName(REFCLSID type) {
    if (IsEqualGUID(type, IID_IDirect3DRGBDevice)) return "RGB";
    if (IsEqualGUID(type, IID_IDirect3DHALDevice)) return "HAL";
    if (IsEqualGUID(type, IID_IDirect3DTnLHalDevice)) return "TnL";
    return "unknown";
}

// Compares whole names, unlike Answer, which is content with the beginning of a call.
bool Fails(const std::vector<std::string>& failing, const std::string& name) {
    for (const std::string& entry : failing) {
        if (entry == name) return true;
    }
    return false;
}

// Stops at 0, because an unsigned count would wrap round to a huge number. Nothing is destroyed at
// 0: the owner's list still holds the object, so tests can go on reading it.
ULONG Drop(ULONG* refs) { return *refs > 0 ? --*refs : 0; }

}  // namespace

// The alpha mask doubles as the switch: with 0 the format does not claim alpha at all.
// RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0) is the usual 5-6-5 layout.
DDPIXELFORMAT RgbFormat(DWORD bits, DWORD red, DWORD green, DWORD blue, DWORD alpha) {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    format.dwFlags = DDPF_RGB | (alpha ? DDPF_ALPHAPIXELS : 0);
    format.dwRGBBitCount = bits;
    format.dwRBitMask = red;
    format.dwGBitMask = green;
    format.dwBBitMask = blue;
    format.dwRGBAlphaBitMask = alpha;
    return format;
}

DDPIXELFORMAT DepthBufferFormat(DWORD depth_bits, DWORD stencil_bits) {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    format.dwFlags = DDPF_ZBUFFER | (stencil_bits ? DDPF_STENCILBUFFER : 0);
    // DirectDraw counts the stencil bits within the depth buffer's bit depth, so 24 bits of depth
    // and 8 of stencil are reported as 32 and 8.
    format.dwZBufferBitDepth = depth_bits + stencil_bits;
    format.dwStencilBitDepth = stencil_bits;
    return format;
}

// --- Surfaces ---

FakeSurface::FakeSurface(FakeDirectDraw* owner, std::string name, const DDSURFACEDESC2& desc)
    : owner_(owner), name_(std::move(name)), desc_(desc) {
    // The pitch gets 16 bytes more than a row needs, so code that steps by the width instead of
    // the pitch lands in the wrong place. A 16-bit surface 640 wide has a pitch of 640 * 2 + 16 =
    // 1296. A format with fewer than 8 bits counts as one byte per pixel.
    const DWORD bytes = desc_.ddpfPixelFormat.dwRGBBitCount / 8;
    desc_.lPitch = static_cast<LONG>(desc_.dwWidth * (bytes ? bytes : 1) + 16);
    pixels_.assign(static_cast<size_t>(desc_.lPitch) * desc_.dwHeight, 0);
}

// A surface offers no other interface. The output is cleared first, so a caller that ignores the
// error holds null and not an old pointer.
HRESULT FakeSurface::QueryInterface(REFIID, LPVOID* out) {
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeSurface::AddRef() { return ++refs_; }

// Recorded before the count drops, and under the surface's own name, so tests can check the order
// in which surfaces are let go.
ULONG FakeSurface::Release() {
    owner_->Record(name_ + ".Release");
    return Drop(&refs_);
}

// Attaches a depth buffer and holds a reference to it until DeleteAttachedSurface. There is room
// for one: a second attach is refused until the first is detached. A surface that this owner did
// not make is recorded as "?" and refused.
HRESULT FakeSurface::AddAttachedSurface(IDirectDrawSurface7* surface) {
    FakeSurface* attaching = owner_->FindSurface(surface);
    owner_->Record(name_ + ".AddAttachedSurface " + (attaching ? attaching->Name() : "?"));
    if (!attaching || depth) return DDERR_INVALIDPARAMS;
    attaching->AddRef();
    depth = attaching;
    return DD_OK;
}

// Both rectangles are ignored. A fill is handled first because it has no source surface; the copy
// below would refuse it.
HRESULT FakeSurface::Blt(RECT*, IDirectDrawSurface7* source, RECT*, DWORD flags, DDBLTFX* fx) {
    if (flags & DDBLT_COLORFILL) {
        owner_->Record(name_ + ".Blt fill " + Hex(fx ? fx->dwFillColor : 0) + " flags " + Hex(flags));
        // The colour is only remembered. The surface's pixels keep their old contents after a
        // fill.
        last_fill_ = fx ? fx->dwFillColor : 0;
        return DD_OK;
    }
    FakeSurface* from = owner_->FindSurface(source);
    owner_->Record(name_ + ".Blt from " + (from ? from->Name() : "?") + " flags " + Hex(flags));
    if (!from) return DDERR_INVALIDPARAMS;
    // Copies only when both surfaces hold the same number of bytes. Otherwise the call still
    // succeeds but leaves the pixels alone, since the fake neither scales nor converts.
    if (from->pixels_.size() == pixels_.size()) pixels_ = from->pixels_;
    return DD_OK;
}

HRESULT FakeSurface::DeleteAttachedSurface(DWORD, IDirectDrawSurface7* surface) {
    FakeSurface* detaching = owner_->FindSurface(surface);
    owner_->Record(name_ + ".DeleteAttachedSurface " + (detaching ? detaching->Name() : "?"));
    // The null test has to stay: with nothing attached, depth is null too, and an unknown surface
    // would otherwise match it.
    if (!detaching || detaching != depth) return DDERR_SURFACENOTATTACHED;
    depth = nullptr;
    // Gives back the reference taken when attaching. It goes round Release on purpose of the
    // record: the calls then show only the releases that the code under test made.
    Drop(&detaching->refs_);
    return DD_OK;
}

// Only recorded. The front and back surfaces do not exchange their pixels.
HRESULT FakeSurface::Flip(IDirectDrawSurface7*, DWORD flags) {
    owner_->Record(name_ + ".Flip " + Hex(flags));
    return DD_OK;
}

HRESULT FakeSurface::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) {
    owner_->Record(name_ + ".GetAttachedSurface " + Hex(caps->dwCaps));
    *out = nullptr;
    // The attached surface must have all the capabilities asked for, not just one of them. The
    // same pointer serves for a primary's back buffer and for the next smaller level of a mipmap.
    if (!attached || (attached->desc_.ddsCaps.dwCaps & caps->dwCaps) != caps->dwCaps) return DDERR_NOTFOUND;
    // The caller owns this reference. CreateSurface sets the count of attached surfaces to 0, so
    // one that is never asked for does not count as unreleased.
    attached->AddRef();
    *out = attached;
    return DD_OK;
}

HRESULT FakeSurface::GetBltStatus(DWORD) { return DD_OK; }

HRESULT FakeSurface::GetPixelFormat(DDPIXELFORMAT* format) {
    // DirectDraw structures carry their own size, and the caller must fill it in before the call.
    // Checking it here catches a caller that forgot.
    if (format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
    *format = desc_.ddpfPixelFormat;
    return DD_OK;
}

HRESULT FakeSurface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
    // A test can make the description fail for one surface by its name, such as "primary". It gets
    // the same error as a wrong size.
    if (desc->dwSize != sizeof(DDSURFACEDESC2) || name_ == owner_->failing_description) return DDERR_INVALIDPARAMS;
    *desc = desc_;
    return DD_OK;
}

HRESULT FakeSurface::IsLost() {
    owner_->Record(name_ + ".IsLost");
    // Counts down the answers that a test ordered: with lost_answers at 2 the primary reports
    // itself lost twice and is well again on the third call. Other surfaces are never lost.
    if (name_ == "primary" && owner_->lost_answers > 0) {
        --owner_->lost_answers;
        return DDERR_SURFACELOST;
    }
    return DD_OK;
}

// The rectangle is ignored, so the pointer is to the first pixel of the whole surface. The ordered
// failure comes before the busy check and does not leave the surface locked.
HRESULT FakeSurface::Lock(RECT*, DDSURFACEDESC2* desc, DWORD flags, HANDLE) {
    owner_->Record(name_ + ".Lock " + Hex(flags));
    if (name_ == owner_->failing_lock) return DDERR_GENERIC;
    // A surface can be locked once at a time; a second Lock without an Unlock between them is
    // refused.
    if (locked_) return DDERR_SURFACEBUSY;
    locked_ = true;
    *desc = desc_;
    // Must follow the copy of the description, which would overwrite the pointer. The memory
    // belongs to the surface and keeps its contents between locks.
    desc->lpSurface = pixels_.data();
    return DD_OK;
}

// The cast is unchecked, so the palette must be one that CreatePalette of this fake made. The
// entries are copied, which means that tests can still read them after the palette is released.
HRESULT FakeSurface::SetPalette(IDirectDrawPalette* palette) {
    owner_->Record(name_ + ".SetPalette");
    auto* fake = static_cast<FakePalette*>(palette);
    fake->AddRef();
    palette_entries = fake->entries;
    // Kept only as a copy: the fake drops the reference the surface holds
    // when a surface would, at its release.
    fake->Release();
    return DD_OK;
}

HRESULT FakeSurface::Unlock(RECT*) {
    owner_->Record(name_ + ".Unlock");
    // An Unlock without a Lock is an error, so unbalanced pairs show up in the result as well as
    // in the calls.
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

HRESULT FakeSurface::PageLock(DWORD) {
    owner_->Record(name_ + ".PageLock");
    return DD_OK;
}

HRESULT FakeSurface::PageUnlock(DWORD) {
    owner_->Record(name_ + ".PageUnlock");
    return DD_OK;
}

// --- Palettes ---

FakePalette::FakePalette(FakeDirectDraw* owner, const PALETTEENTRY* given)
    : entries(given, given + 256), owner_(owner) {}

HRESULT FakePalette::QueryInterface(REFIID, LPVOID* out) {
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG FakePalette::AddRef() { return ++refs_; }

ULONG FakePalette::Release() {
    owner_->Record("palette.Release");
    return Drop(&refs_);
}

HRESULT FakePalette::GetEntries(DWORD, DWORD base, DWORD count, PALETTEENTRY* out) {
    // The range may end exactly at the last entry: base 250 with 6 entries passes, 251 with 6 is
    // refused and nothing is written.
    if (base + count > 256) return DDERR_INVALIDPARAMS;
    memcpy(out, entries.data() + base, count * sizeof(PALETTEENTRY));
    return DD_OK;
}

// --- The device ---

FakeDevice::FakeDevice(FakeDirectDraw* owner, std::string type, FakeSurface* target)
    : owner_(owner), type_(std::move(type)) {
    // The starting viewport covers the whole target with the full depth range from 0 to 1, until
    // SetViewport replaces it.
    viewport = D3DVIEWPORT7{0, 0, target->Desc().dwWidth, target->Desc().dwHeight, 0.0f, 1.0f};
}

HRESULT FakeDevice::QueryInterface(REFIID, LPVOID* out) {
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDevice::AddRef() { return ++refs_; }

ULONG FakeDevice::Release() {
    owner_->Record("Device.Release");
    return Drop(&refs_);
}

// Answers from the owner's caps at the time of the call, so a test can alter them beforehand. The
// call is not recorded.
HRESULT FakeDevice::GetCaps(D3DDEVICEDESC7* desc) {
    *desc = owner_->caps;
    return D3D_OK;
}

HRESULT FakeDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
    owner_->Record("Device.EnumTextureFormats");
    // Each format is copied, so a callback that writes to what it is given does not change the
    // owner's list.
    for (DDPIXELFORMAT format : owner_->texture_formats) {
        if (callback(&format, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
}

// Checks that the surface is known and records its name. The target is not stored, and the
// viewport stays as it was.
HRESULT FakeDevice::SetRenderTarget(IDirectDrawSurface7* surface, DWORD) {
    FakeSurface* target = owner_->FindSurface(surface);
    owner_->Record("Device.SetRenderTarget " + (target ? target->Name() : std::string("?")));
    return target ? D3D_OK : DDERR_INVALIDPARAMS;
}

HRESULT FakeDevice::SetViewport(D3DVIEWPORT7* given) {
    // %g drops needless zeros, so a full 640 x 480 viewport is recorded as "Device.SetViewport 0 0
    // 640 480 0 1".
    char text[96];
    snprintf(text, sizeof(text), "Device.SetViewport %u %u %u %u %g %g", static_cast<unsigned>(given->dwX),
             static_cast<unsigned>(given->dwY), static_cast<unsigned>(given->dwWidth),
             static_cast<unsigned>(given->dwHeight), given->dvMinZ, given->dvMaxZ);
    owner_->Record(text);
    viewport = *given;
    return D3D_OK;
}

HRESULT FakeDevice::GetViewport(D3DVIEWPORT7* out) {
    *out = viewport;
    return D3D_OK;
}

HRESULT FakeDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    const HRESULT result =
        owner_->Answer("Device.SetRenderState " + std::to_string(state) + " " + std::to_string(value));
    // Stored only on success, so a state whose setting was made to fail keeps its earlier value,
    // which GetRenderState then returns.
    if (result == D3D_OK) render_states[state] = value;
    return result;
}

HRESULT FakeDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    *value = render_states[state];
    return D3D_OK;
}

// BeginScene and EndScene are recorded but not checked for pairing. A test that cares about it
// compares the calls.
HRESULT FakeDevice::BeginScene() { return owner_->Answer("Device.BeginScene"); }

HRESULT FakeDevice::EndScene() { return owner_->Answer("Device.EndScene"); }

// The rectangles themselves are not recorded, only whether there were any. Clearing the whole
// target to depth 1 with flags 0x1 and colour 0 reads "Device.Clear 0 null 0x1 0x0 1 0".
HRESULT FakeDevice::Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) {
    char text[128];
    snprintf(text, sizeof(text), "Device.Clear %u %s %s %s %g %u", static_cast<unsigned>(count),
             rects ? "rects" : "null", Hex(flags).c_str(), Hex(color).c_str(), z, static_cast<unsigned>(stencil));
    return owner_->Answer(text);
}

HRESULT FakeDevice::SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    const HRESULT result = owner_->Answer("Device.SetTransform " + std::to_string(state));
    // The text holds only the number of the transform, so the matrix is kept here for tests that
    // need its values. A failed call keeps the old matrix.
    if (result == D3D_OK) transforms[state] = *matrix;
    return result;
}

HRESULT FakeDevice::SetMaterial(D3DMATERIAL7* material) {
    // Added before the answer is known, so a material is listed even when the call fails, unlike a
    // transform or render state. A null material adds nothing to the list but is still recorded as
    // a call.
    if (material) materials.push_back(*material);
    return owner_->Answer("Device.SetMaterial");
}

// Only the index is recorded; the light's own values are not kept.
HRESULT FakeDevice::SetLight(DWORD index, D3DLIGHT7*) {
    return owner_->Answer("Device.SetLight " + std::to_string(index));
}

HRESULT FakeDevice::LightEnable(DWORD index, BOOL enable) {
    return owner_->Answer("Device.LightEnable " + std::to_string(index) + " " + std::to_string(enable));
}

namespace {

// The bytes of one vertex of a flexible format.
size_t VertexSize(DWORD format) {
    // Adds up the parts whose flags are set. XYZRHW, DIFFUSE, SPECULAR and TEX1 together make 16 +
    // 4 + 4 + 8 = 32 bytes. Flags that are not tested here add nothing, so a new vertex format may
    // need a line of its own, or CopyPrimitive will copy too little.
    size_t size = 0;
    if (format & D3DFVF_XYZ) size += 12;
    if (format & D3DFVF_XYZRHW) size += 16;
    if (format & D3DFVF_NORMAL) size += 12;
    if (format & D3DFVF_RESERVED1) size += 4;
    if (format & D3DFVF_DIFFUSE) size += 4;
    if (format & D3DFVF_SPECULAR) size += 4;
    if (format & D3DFVF_TEX1) size += 8;
    return size;
}

// The caller's arrays need only last for the draw call, so their contents are copied. A null
// pointer leaves its list empty, which is how a draw without indices is told apart.
FakeDevice::DrawnPrimitive CopyPrimitive(D3DPRIMITIVETYPE type, DWORD format, const void* vertices, DWORD count,
                                         const WORD* indices, DWORD index_count) {
    FakeDevice::DrawnPrimitive drawn{type, format, {}, {}};
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // The caller must supply at least this many bytes: four vertices of 32 bytes make 128.
    if (bytes != nullptr) drawn.vertices.assign(bytes, bytes + VertexSize(format) * count);
    if (indices != nullptr) drawn.indices.assign(indices, indices + index_count);
    return drawn;
}

}  // namespace

// The primitive is kept before the answer is worked out, so a draw that was made to fail is still
// in the list of drawn ones.
HRESULT FakeDevice::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices, DWORD vertex_count,
                                  DWORD) {
    drawn.push_back(CopyPrimitive(type, vertex_format, vertices, vertex_count, nullptr, 0));
    return owner_->Answer("Device.DrawPrimitive " + std::to_string(type) + " " + Hex(vertex_format) + " " +
                          std::to_string(vertex_count));
}

// As DrawPrimitive, with the indices kept as well and their count at the end of the text.
HRESULT FakeDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices,
                                         DWORD vertex_count, WORD* indices, DWORD index_count, DWORD) {
    drawn.push_back(CopyPrimitive(type, vertex_format, vertices, vertex_count, indices, index_count));
    return owner_->Answer("Device.DrawIndexedPrimitive " + std::to_string(type) + " " + Hex(vertex_format) + " " +
                          std::to_string(vertex_count) + " " + std::to_string(index_count));
}

HRESULT FakeDevice::DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer,
                                           DWORD start_vertex, DWORD vertex_count, WORD*, DWORD index_count,
                                           DWORD) {
    // This local name hides the device's list of drawn primitives. A draw from a vertex buffer
    // adds nothing to that list; the text with the buffer's name and the counts is its only trace.
    FakeVertexBuffer* drawn = owner_->FindVertexBuffer(buffer);
    return owner_->Answer("Device.DrawIndexedPrimitiveVB " + std::to_string(type) + " " +
                          (drawn ? drawn->Name() : std::string("?")) + " " + std::to_string(start_vertex) + " " +
                          std::to_string(vertex_count) + " " + std::to_string(index_count));
}

// Two cases of "no surface" are told apart: "null" is a stage being emptied, while "?" is a
// pointer that this owner did not hand out.
HRESULT FakeDevice::SetTexture(DWORD stage, IDirectDrawSurface7* texture) {
    FakeSurface* surface = owner_->FindSurface(texture);
    return owner_->Answer("Device.SetTexture " + std::to_string(stage) + " " +
                          (surface ? surface->Name() : std::string(texture ? "?" : "null")));
}

HRESULT FakeDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    return owner_->Answer("Device.SetTextureStageState " + std::to_string(stage) + " " + std::to_string(state) + " " +
                          std::to_string(value));
}

HRESULT FakeDevice::ValidateDevice(DWORD* out) {
    // The number of passes comes from the test's setting and is given only on success. A failed
    // check reports 0 passes.
    const HRESULT result = owner_->Answer("Device.ValidateDevice");
    *out = result == D3D_OK ? passes : 0;
    return result;
}

// --- Vertex buffers ---

FakeVertexBuffer::FakeVertexBuffer(FakeDirectDraw* owner, std::string name, const D3DVERTEXBUFFERDESC& desc)
    : owner_(owner), name_(std::move(name)), desc_(desc), bytes_(static_cast<size_t>(desc.dwNumVertices) * 32, 0) {}

HRESULT FakeVertexBuffer::QueryInterface(REFIID, LPVOID* out) {
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeVertexBuffer::AddRef() { return ++refs_; }

ULONG FakeVertexBuffer::Release() {
    owner_->Record(name_ + ".Release");
    return Drop(&refs_);
}

// The memory holds 32 bytes for each vertex whatever the format, so 100 vertices give a size of
// 3200. The pointer is null unless the lock succeeds.
HRESULT FakeVertexBuffer::Lock(DWORD flags, LPVOID* data, DWORD* size) {
    *data = nullptr;
    const HRESULT result = owner_->Answer(name_ + ".Lock " + Hex(flags));
    if (result != D3D_OK) return result;
    locked_ = true;
    *data = bytes_.data();
    // The size is optional; a caller may pass null for it.
    if (size) *size = static_cast<DWORD>(bytes_.size());
    return D3D_OK;
}

HRESULT FakeVertexBuffer::Unlock() {
    const HRESULT result = owner_->Answer(name_ + ".Unlock");
    // A failed Unlock leaves the buffer marked as locked.
    if (result == D3D_OK) locked_ = false;
    return result;
}

// No vertex is transformed and the destination keeps its bytes. A test sees only the text with the
// operations, the ranges and the source's name.
HRESULT FakeVertexBuffer::ProcessVertices(DWORD operations, DWORD dest_index, DWORD count,
                                          IDirect3DVertexBuffer7* source, DWORD source_index, IDirect3DDevice7*,
                                          DWORD flags) {
    FakeVertexBuffer* from = owner_->FindVertexBuffer(source);
    return owner_->Answer(name_ + ".ProcessVertices " + Hex(operations) + " " + std::to_string(dest_index) + " " +
                          std::to_string(count) + " " + (from ? from->Name() : std::string("?")) + " " +
                          std::to_string(source_index) + " " + Hex(flags));
}

HRESULT FakeVertexBuffer::Optimize(IDirect3DDevice7*, DWORD) { return owner_->Answer(name_ + ".Optimize"); }

// --- Direct3D ---

HRESULT FakeDirect3D::QueryInterface(REFIID, LPVOID* out) {
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDirect3D::AddRef() { return ++refs_; }

ULONG FakeDirect3D::Release() {
    owner_->Record("Direct3D.Release");
    return Drop(&refs_);
}

// Offers the devices in a fixed order, RGB, HAL, TnL, and stops when the callback cancels. The
// enumeration is not recorded.
HRESULT FakeDirect3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) {
    const GUID* types[] = {&IID_IDirect3DRGBDevice, &IID_IDirect3DHALDevice, &IID_IDirect3DTnLHalDevice};
    for (const GUID* type : types) {
        // A device that is set to fail is left out of the list as well as refused by CreateDevice,
        // so both ways of looking for it agree.
        if (Fails(owner_->failing_devices, DeviceName(*type))) continue;
        // The callback takes pointers to writable text, so each device gets a string of its own.
        // It lives only until the callback returns.
        std::string name = DeviceName(*type);
        D3DDEVICEDESC7 desc = owner_->caps;
        if (callback(name.data(), name.data(), &desc, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
}

HRESULT FakeDirect3D::CreateDevice(REFCLSID device_type, IDirectDrawSurface7* surface, IDirect3DDevice7** out) {
    *out = nullptr;
    FakeSurface* target = owner_->FindSurface(surface);
    const std::string type = DeviceName(device_type);
    owner_->Record("Direct3D.CreateDevice " + type + " " + (target ? target->Name() : "?"));
    // The attempt is already recorded at this point, so a test can follow how the code under test
    // falls back from one device to the next.
    if (Fails(owner_->failing_devices, type)) return DDERR_INVALIDPARAMS;
    // The target has to be created with DDSCAPS_3DDEVICE. An ordinary surface is refused, as is
    // one that the owner does not know.
    if (!target || !(target->Desc().ddsCaps.dwCaps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
    owner_->devices_.push_back(std::make_unique<FakeDevice>(owner_, type, target));
    *out = owner_->devices_.back().get();
    return D3D_OK;
}

HRESULT FakeDirect3D::CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** out, DWORD) {
    *out = nullptr;
    // The text carries the format, the number of vertices and the capabilities, so failing_calls
    // can pick out one kind of buffer by a longer beginning.
    const HRESULT result = owner_->Answer("Direct3D.CreateVertexBuffer " + Hex(desc->dwFVF) + " " +
                                          std::to_string(desc->dwNumVertices) + " caps " + Hex(desc->dwCaps));
    if (result != D3D_OK) return result;
    // The first buffer is plain "vertexbuffer", the next "vertexbuffer2". Failed creations return
    // above and so use up no number.
    const size_t number = owner_->buffers_.size() + 1;
    const std::string name = number == 1 ? "vertexbuffer" : "vertexbuffer" + std::to_string(number);
    owner_->buffers_.push_back(std::make_unique<FakeVertexBuffer>(owner_, name, *desc));
    *out = owner_->buffers_.back().get();
    return D3D_OK;
}

HRESULT FakeDirect3D::EnumZBufferFormats(REFCLSID device_type, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                         LPVOID context) {
    const std::string type = DeviceName(device_type);
    owner_->Record("Direct3D.EnumZBufferFormats " + type);
    // A device that is set to fail has no depth formats to offer: the callback is not called at
    // all.
    if (Fails(owner_->failing_devices, type)) return DDERR_INVALIDPARAMS;
    for (DDPIXELFORMAT format : owner_->depth_formats) {
        if (callback(&format, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
}

HRESULT FakeDirect3D::EvictManagedTextures() {
    owner_->Record("Direct3D.EvictManagedTextures");
    return D3D_OK;
}

// --- DirectDraw ---

FakeDirectDraw::FakeDirectDraw() {
    // In order: 5-6-5, 5-5-5 without and with one bit of alpha, 4-4-4-4, and 32 bits without and
    // with alpha. The order counts for code that takes the first match. Tests can replace the
    // list.
    texture_formats = {RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0),       RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0),
                       RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000),  RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
                       RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0),        RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u)};
    // The second and third both report 32 bits in all and differ in the stencil bits: 24 + 8
    // against 32 + 0.
    depth_formats = {DepthBufferFormat(16, 0), DepthBufferFormat(24, 8), DepthBufferFormat(32, 0)};
    caps.dwDevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.dpcTriCaps.dwRasterCaps =
        D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZTEST;
    caps.dwDeviceRenderBitDepth = DDBD_16 | DDBD_32;
    caps.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
}

FakeDirectDraw::~FakeDirectDraw() {
    // Only the fake that is installed now takes itself out. One that was replaced earlier must not
    // remove its successor, and one that stayed installed would leave the factory with a pointer
    // to a dead object.
    if (installed == this) Install(nullptr);
}

// Null takes the fake out and clears the factory for testing again. Only one fake is installed at
// a time, and installing another simply replaces it.
void FakeDirectDraw::Install(FakeDirectDraw* fake) {
    installed = fake;
    SetDirectDrawFactoryForTesting(fake ? HandOutFake : nullptr);
}

// Finds the first call whose whole text is equal, or -1. Comparing two results shows which call
// came first, but -1 also sorts before everything, so a test should check for it.
int FakeDirectDraw::IndexOf(const std::string& call) const {
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == call) return static_cast<int>(i);
    }
    return -1;
}

FakeSurface* FakeDirectDraw::Find(const std::string& name) {
    for (auto& surface : surfaces_) {
        if (surface->Name() == name) return surface.get();
    }
    return nullptr;
}

// Records the call, then fails it if its text begins with an entry of failing_calls. The match is
// on characters, not words: "Device.SetRenderState 7" catches state 7 and also 70. An empty entry
// would fail each call that comes through here.
HRESULT FakeDirectDraw::Answer(const std::string& call) {
    Record(call);
    for (const std::string& failing : failing_calls) {
        if (call.rfind(failing, 0) == 0) return DDERR_GENERIC;
    }
    return D3D_OK;
}

// The calls keep their order, so a test can compare a whole sequence of one kind.
std::vector<std::string> FakeDirectDraw::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
}

// Compares addresses only and never looks into the object, so null or a pointer from elsewhere
// simply gives null.
FakeVertexBuffer* FakeDirectDraw::FindVertexBuffer(IDirect3DVertexBuffer7* buffer) {
    for (auto& candidate : buffers_) {
        if (candidate.get() == buffer) return candidate.get();
    }
    return nullptr;
}

// Works as FindVertexBuffer does. Callers turn a null result into "?" in the text.
FakeSurface* FakeDirectDraw::FindSurface(IDirectDrawSurface7* surface) {
    for (auto& candidate : surfaces_) {
        if (candidate.get() == surface) return candidate.get();
    }
    return nullptr;
}

// Goes by the counts alone and covers the Direct3D object and DirectDraw itself too. Back buffers
// and mipmap levels start at 0, so they matter only if someone asked for them.
bool FakeDirectDraw::EverythingReleased() const {
    for (const auto& surface : surfaces_) {
        if (surface->References() != 0) return false;
    }
    for (const auto& palette : palettes_) {
        if (palette->References() != 0) return false;
    }
    for (const auto& device : devices_) {
        if (device->References() != 0) return false;
    }
    for (const auto& buffer : buffers_) {
        if (buffer->References() != 0) return false;
    }
    return refs_ == 0 && direct3d_.References() == 0;
}

std::string FakeDirectDraw::NameFor(const DDSURFACEDESC2& desc) {
    // The first match wins, so the order of the tests decides the name: a texture in system memory
    // is "texture", and only a plain surface there is "system".
    const DWORD caps = desc.ddsCaps.dwCaps;
    std::string name = "offscreen";
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        name = "primary";
    } else if (caps & DDSCAPS_ZBUFFER) {
        name = "zbuffer";
    } else if (caps & DDSCAPS_TEXTURE) {
        name = "texture";
    } else if (caps & DDSCAPS_SYSTEMMEMORY) {
        name = "system";
    }
    return name;
}

HRESULT FakeDirectDraw::QueryInterface(REFIID iid, LPVOID* out) {
    *out = nullptr;
    // Direct3D 7 is the only interface on offer, and without_direct3d takes away that one too.
    if (!IsEqualGUID(iid, IID_IDirect3D7) || without_direct3d) return E_NOINTERFACE;
    direct3d_.AddRef();
    *out = static_cast<IDirect3D7*>(&direct3d_);
    return DD_OK;
}

ULONG FakeDirectDraw::AddRef() { return ++refs_; }

ULONG FakeDirectDraw::Release() {
    Record("DirectDraw.Release");
    return Drop(&refs_);
}

// The table must have 256 entries, because the palette copies that many whatever the flags say.
HRESULT FakeDirectDraw::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown*) {
    Record("CreatePalette " + Hex(flags));
    palettes_.push_back(std::make_unique<FakePalette>(this, entries));
    *out = palettes_.back().get();
    return DD_OK;
}

HRESULT FakeDirectDraw::CreateSurface(DDSURFACEDESC2* asked, IDirectDrawSurface7** out, IUnknown*) {
    *out = nullptr;
    // Works on a copy, so the size and format filled in below do not show up in the caller's
    // description.
    DDSURFACEDESC2 desc = *asked;
    const std::string base = NameFor(desc);
    const DWORD caps = desc.ddsCaps.dwCaps;
    std::string call = "CreateSurface " + base + " caps " + Hex(caps);
    if (desc.dwFlags & DDSD_BACKBUFFERCOUNT) call += " back " + std::to_string(desc.dwBackBufferCount);
    Record(call);
    // Both refusals come after the record but before the name is counted, so a failed attempt is
    // visible and uses up no number.
    if (base == failing_surface) return DDERR_OUTOFMEMORY;
    // Stands for a card with few back buffers: with a limit of 1, a chain with 2 is refused, and
    // the caller can ask again for fewer.
    if ((caps & DDSCAPS_FLIP) && desc.dwBackBufferCount > max_back_buffers) return DDERR_INVALIDPARAMS;
    const int count = ++name_counts_[base];
    // The first surface of a kind has the bare name and later ones add their number: "texture",
    // then "texture2".
    const std::string name = count == 1 ? base : base + std::to_string(count);
    const DDPIXELFORMAT mode_format = mode_bits_ == 32 ? RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0)
                                                       : RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0);
    // The primary is the screen, so its size and format come from the last SetDisplayMode and not
    // from the caller. Other surfaces keep the size asked for, and take the mode's format only if
    // they name none.
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        desc.dwWidth = mode_width_;
        desc.dwHeight = mode_height_;
        desc.ddpfPixelFormat = mode_format;
    } else if (!(desc.dwFlags & DDSD_PIXELFORMAT)) {
        desc.ddpfPixelFormat = mode_format;
    }
    surfaces_.push_back(std::make_unique<FakeSurface>(this, name, desc));
    // The list holds owning pointers, so this address stays good when the additions below make the
    // list grow.
    FakeSurface* surface = surfaces_.back().get();
    if (caps & DDSCAPS_FLIP) {
        DDSURFACEDESC2 back = desc;
        // The back buffer takes over the primary's other capabilities, such as DDSCAPS_3DDEVICE,
        // so it can serve as a render target. One back surface is made whatever the count asked
        // for.
        back.ddsCaps.dwCaps = (caps & ~DDSCAPS_PRIMARYSURFACE) | DDSCAPS_BACKBUFFER;
        const int backs = ++name_counts_["backbuffer"];
        surfaces_.push_back(
            std::make_unique<FakeSurface>(this, backs == 1 ? "backbuffer" : "backbuffer" + std::to_string(backs), back));
        surface->attached = surfaces_.back().get();
        surface->attached->SetReferences(0);  // held by the primary until the engine asks for it
    }
    if ((caps & DDSCAPS_MIPMAP) && !(desc.dwFlags & DDSD_MIPMAPCOUNT)) {
        // The chain down to 1 x 1, each side clamped at 1, held by the top level.
        FakeSurface* level = surface;
        DDSURFACEDESC2 mip = desc;
        // Each step halves both sides and holds at 1: a texture of 8 x 2 gets levels of 4 x 1, 2 x
        // 1 and 1 x 1. A texture that is already 1 x 1 gets none.
        while (mip.dwWidth > 1 || mip.dwHeight > 1) {
            mip.dwWidth = mip.dwWidth > 1 ? mip.dwWidth / 2 : 1;
            mip.dwHeight = mip.dwHeight > 1 ? mip.dwHeight / 2 : 1;
            // The levels draw on the same numbering as the surface itself. With three levels below
            // "texture" they are "texture2" to "texture4", and the next texture created is
            // "texture5".
            const int mips = ++name_counts_[base];
            surfaces_.push_back(std::make_unique<FakeSurface>(this, base + std::to_string(mips), mip));
            level->attached = surfaces_.back().get();
            level->attached->SetReferences(0);
            // Each level hangs on the one above it, so the chain is walked with one
            // GetAttachedSurface call per step.
            level = level->attached;
        }
    }
    *out = surface;
    return DD_OK;
}

// Offers the test's modes in their given order until the callback cancels. The description that
// would narrow the search is ignored.
HRESULT FakeDirectDraw::EnumDisplayModes(DWORD flags, DDSURFACEDESC2*, LPVOID context,
                                         LPDDENUMMODESCALLBACK2 callback) {
    Record("EnumDisplayModes " + Hex(flags));
    if (enum_modes_fails) return DDERR_GENERIC;
    for (const FakeDisplayMode& mode : display_modes) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
        desc.dwWidth = mode.width;
        desc.dwHeight = mode.height;
        // Here the pitch is exact, without the 16 extra bytes of a surface: 640 pixels of 16 bits
        // give 1280.
        desc.lPitch = static_cast<LONG>(mode.width * mode.bits_per_pixel / 8);
        desc.dwRefreshRate = mode.refresh_rate;
        desc.ddpfPixelFormat = mode.bits_per_pixel == 32 ? RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0)
                                                         : RgbFormat(mode.bits_per_pixel, 0xF800, 0x07E0, 0x001F, 0);
        if (callback(&desc, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
}

// Only recorded. It does not touch lost_answers, so the primary goes on reporting itself lost
// until that count has run out.
HRESULT FakeDirectDraw::RestoreAllSurfaces() {
    Record("RestoreAllSurfaces");
    return DD_OK;
}

HRESULT FakeDirectDraw::SetCooperativeLevel(HWND, DWORD flags) {
    Record("SetCooperativeLevel " + Hex(flags));
    return DD_OK;
}

HRESULT FakeDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel, DWORD refresh_rate,
                                       DWORD flags) {
    Record("SetDisplayMode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
           std::to_string(bits_per_pixel) + " " + std::to_string(refresh_rate) + " " + std::to_string(flags));
    // A refused mode leaves the old size and depth in place, so a primary created afterwards still
    // has them. The attempt is recorded as, for example, "SetDisplayMode 640x480x16 60 0".
    if (display_mode_fails) return DDERR_INVALIDMODE;
    mode_width_ = width;
    mode_height_ = height;
    mode_bits_ = bits_per_pixel;
    return DD_OK;
}

// Returns at once, so tests do not run at the pace of a screen.
HRESULT FakeDirectDraw::WaitForVerticalBlank(DWORD flags, HANDLE) {
    Record("WaitForVerticalBlank " + Hex(flags));
    return DD_OK;
}
