// A recording stand-in for DirectDraw 7 and Direct3D 7, for engine tests
// that must see which calls the engine makes, with which arguments and in
// which order, and what happens when the display refuses something.
//
// Install one with FakeDirectDraw::Install; DirectDrawCreateEx then hands
// it out. It owns every object it makes, so a test that forgets a release
// still frees everything; IsAlive tells whether the engine let go of one.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"

class FakeDirectDraw;

class FakeSurface final : public IDirectDrawSurface7 {
public:
    FakeSurface(FakeDirectDraw* owner, std::string name, const DDSURFACEDESC2& desc);

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) override;
    HRESULT Blt(RECT* dest_rect, IDirectDrawSurface7* source, RECT* source_rect, DWORD flags, DDBLTFX* fx) override;
    HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface7* surface) override;
    HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) override;
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) override;
    HRESULT GetBltStatus(DWORD flags) override;
    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
    HRESULT IsLost() override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;
    HRESULT Unlock(RECT* rect) override;
    HRESULT PageLock(DWORD flags) override;
    HRESULT PageUnlock(DWORD flags) override;

    const std::string& Name() const { return name_; }
    ULONG References() const { return refs_; }
    void SetReferences(ULONG refs) { refs_ = refs; }
    bool Locked() const { return locked_; }
    const DDSURFACEDESC2& Desc() const { return desc_; }
    // The pixels as Lock hands them out: pitch bytes per row, the pitch
    // larger than the row.
    std::vector<uint8_t>& Pixels() { return pixels_; }
    DWORD LastFill() const { return last_fill_; }
    FakeSurface* attached = nullptr;  // the back buffer of a primary, or the next mip level
    FakeSurface* depth = nullptr;
    std::vector<PALETTEENTRY> palette_entries;  // of the palette last set

private:
    FakeDirectDraw* owner_;
    std::string name_;
    DDSURFACEDESC2 desc_;
    ULONG refs_ = 1;
    bool locked_ = false;
    std::vector<uint8_t> pixels_;
    DWORD last_fill_ = 0;
};

class FakePalette final : public IDirectDrawPalette {
public:
    FakePalette(FakeDirectDraw* owner, const PALETTEENTRY* entries);

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) override;

    ULONG References() const { return refs_; }
    std::vector<PALETTEENTRY> entries;

private:
    FakeDirectDraw* owner_;
    ULONG refs_ = 1;
};

class FakeDevice final : public IDirect3DDevice7 {
public:
    FakeDevice(FakeDirectDraw* owner, std::string type, FakeSurface* target);

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD flags) override;
    HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(D3DVIEWPORT7* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT7* viewport) override;
    HRESULT SetMaterial(D3DMATERIAL7* material) override;
    HRESULT SetLight(DWORD index, D3DLIGHT7* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices, DWORD vertex_count,
                          DWORD flags) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices, DWORD vertex_count,
                                 WORD* indices, DWORD index_count, DWORD flags) override;
    HRESULT DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, DWORD start_vertex,
                                   DWORD vertex_count, WORD* indices, DWORD index_count, DWORD flags) override;
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT ValidateDevice(DWORD* passes) override;

    ULONG References() const { return refs_; }
    const std::string& Type() const { return type_; }
    std::map<DWORD, DWORD> render_states;
    std::map<DWORD, D3DMATRIX> transforms;  // the last of each kind set
    // Every DrawPrimitive and DrawIndexedPrimitive with copies of its data.
    struct DrawnPrimitive {
        D3DPRIMITIVETYPE type;
        DWORD vertex_format;
        std::vector<uint8_t> vertices;
        std::vector<WORD> indices;
        // Vertex i as the struct the caller drew it from.
        template <class Vertex>
        Vertex At(size_t i) const {
            Vertex out;
            std::memcpy(&out, vertices.data() + i * sizeof(Vertex), sizeof(Vertex));
            return out;
        }
        size_t VertexCount(size_t vertex_size) const { return vertices.size() / vertex_size; }
    };
    std::vector<DrawnPrimitive> drawn;
    // Every material set, in order: the n-th "Device.SetMaterial" call's.
    std::vector<D3DMATERIAL7> materials;
    D3DVIEWPORT7 viewport{};
    DWORD passes = 1;  // what ValidateDevice answers

private:
    FakeDirectDraw* owner_;
    std::string type_;
    ULONG refs_ = 1;
};

// Memory of the asked size; it records its locks, unlocks, processing and
// optimisation.
class FakeVertexBuffer final : public IDirect3DVertexBuffer7 {
public:
    FakeVertexBuffer(FakeDirectDraw* owner, std::string name, const D3DVERTEXBUFFERDESC& desc);

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Lock(DWORD flags, LPVOID* data, DWORD* size) override;
    HRESULT Unlock() override;
    HRESULT ProcessVertices(DWORD operations, DWORD dest_index, DWORD count, IDirect3DVertexBuffer7* source,
                            DWORD source_index, IDirect3DDevice7* device, DWORD flags) override;
    HRESULT Optimize(IDirect3DDevice7* device, DWORD flags) override;

    const std::string& Name() const { return name_; }
    ULONG References() const { return refs_; }
    const D3DVERTEXBUFFERDESC& Desc() const { return desc_; }
    bool Locked() const { return locked_; }

private:
    FakeDirectDraw* owner_;
    std::string name_;
    D3DVERTEXBUFFERDESC desc_;
    ULONG refs_ = 1;
    bool locked_ = false;
    std::vector<uint8_t> bytes_;
};

class FakeDirect3D final : public IDirect3D7 {
public:
    explicit FakeDirect3D(FakeDirectDraw* owner) : owner_(owner) {}

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) override;
    HRESULT CreateDevice(REFCLSID device_type, IDirectDrawSurface7* surface, IDirect3DDevice7** out) override;
    HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** out, DWORD flags) override;
    HRESULT EnumZBufferFormats(REFCLSID device_type, LPD3DENUMPIXELFORMATSCALLBACK callback,
                               LPVOID context) override;
    HRESULT EvictManagedTextures() override;

    ULONG References() const { return refs_; }

private:
    FakeDirectDraw* owner_;
    ULONG refs_ = 0;
};

// One mode of the fake's mode list.
struct FakeDisplayMode {
    DWORD width;
    DWORD height;
    DWORD bits_per_pixel;
    DWORD refresh_rate;
};

class FakeDirectDraw final : public IDirectDraw7 {
public:
    FakeDirectDraw();
    ~FakeDirectDraw() override;

    // DirectDrawCreateEx hands out this object; null puts the real one back.
    static void Install(FakeDirectDraw* fake);

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer) override;
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown* outer) override;
    HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, LPVOID context,
                             LPDDENUMMODESCALLBACK2 callback) override;
    HRESULT RestoreAllSurfaces() override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel, DWORD refresh_rate, DWORD flags) override;
    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;

    // --- What it answers ---
    std::vector<DDPIXELFORMAT> texture_formats;  // the platform's six at first
    std::vector<DDPIXELFORMAT> depth_formats;  // 16/0, 24/8, 32/0 at first
    DWORD max_back_buffers = 3;
    std::vector<std::string> failing_devices;  // "RGB", "HAL", "TnL"
    D3DDEVICEDESC7 caps{};  // every device's; with hardware transform and light at first
    bool create_fails = false;  // DirectDrawCreateEx fails
    bool without_direct3d = false;  // QueryInterface(IID_IDirect3D7) fails
    int lost_answers = 0;  // the next IsLost calls of the primary that answer lost
    std::string failing_lock;  // the name of a surface whose Lock fails
    std::string failing_surface;  // the name of a surface whose creation fails
    std::string failing_description;  // the name of a surface whose GetSurfaceDesc fails
    // Device and vertex-buffer calls whose recorded text begins with one of
    // these fail with DDERR_GENERIC (they are still recorded).
    std::vector<std::string> failing_calls;
    // What EnumDisplayModes lists, in this order (nothing at first).
    std::vector<FakeDisplayMode> display_modes;
    bool enum_modes_fails = false;  // EnumDisplayModes fails before listing anything
    bool display_mode_fails = false;  // SetDisplayMode refuses every mode (still recorded)

    // --- What happened ---
    std::vector<std::string> calls;
    void Record(const std::string& call) { calls.push_back(call); }
    // Records the call; DDERR_GENERIC when failing_calls names it, else D3D_OK.
    HRESULT Answer(const std::string& call);
    // The calls that begin with the text, in order.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    // The position of the first call equal to the text, or -1.
    int IndexOf(const std::string& call) const;
    bool Called(const std::string& call) const { return IndexOf(call) >= 0; }
    FakeSurface* Find(const std::string& name);
    FakeDevice* Device() { return devices_.empty() ? nullptr : devices_.back().get(); }
    FakeSurface* FindSurface(IDirectDrawSurface7* surface);
    FakeVertexBuffer* FindVertexBuffer(IDirect3DVertexBuffer7* buffer);
    FakeVertexBuffer* LastVertexBuffer() { return buffers_.empty() ? nullptr : buffers_.back().get(); }
    // Every surface, palette, device and the two interfaces released.
    bool EverythingReleased() const;
    ULONG References() const { return refs_; }

private:
    friend class FakeDirect3D;
    std::string NameFor(const DDSURFACEDESC2& desc);

    ULONG refs_ = 0;
    FakeDirect3D direct3d_{this};
    std::vector<std::unique_ptr<FakeSurface>> surfaces_;
    std::vector<std::unique_ptr<FakePalette>> palettes_;
    std::vector<std::unique_ptr<FakeDevice>> devices_;
    std::vector<std::unique_ptr<FakeVertexBuffer>> buffers_;
    std::map<std::string, int> name_counts_;
    DWORD mode_width_ = 640;  // the primary's size and format: the last mode set
    DWORD mode_height_ = 480;
    DWORD mode_bits_ = 16;
};

// A format as DirectDraw describes it.
DDPIXELFORMAT RgbFormat(DWORD bits, DWORD red, DWORD green, DWORD blue, DWORD alpha);
DDPIXELFORMAT DepthBufferFormat(DWORD depth_bits, DWORD stencil_bits);
