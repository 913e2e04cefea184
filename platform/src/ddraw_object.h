// The DirectDraw object over OpenGL: the context, the display mode, the
// objects it made and the presentation of finished frames.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "ddraw_formats.h"
#include "display_settings.h"
#include "gl_api.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"

namespace platform_internal {

class DirectDrawObject;
class Direct3DDevice;
class Surface;

// Everything a DirectDraw object makes. The object destroys whatever is
// left when its own last reference goes, so nothing outlives the context.
class DisplayObject {
public:
    explicit DisplayObject(DirectDrawObject* owner);
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;
    virtual ~DisplayObject();

    // Forgets the references this object holds on others without releasing
    // them: the owner is destroying all of them at once.
    virtual void DropReferences() {}
    DirectDrawObject* Owner() const { return owner_; }

private:
    DirectDrawObject* owner_;
};

// The Direct3D interface of the DirectDraw object; it shares the object's
// reference count.
class Direct3DObject final : public IDirect3D7 {
public:
    explicit Direct3DObject(DirectDrawObject* owner) : owner_(owner) {}

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) override;
    HRESULT CreateDevice(REFCLSID device_type, IDirectDrawSurface7* surface, IDirect3DDevice7** out) override;
    HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** out, DWORD flags) override;
    HRESULT EnumZBufferFormats(REFCLSID device_type, LPD3DENUMPIXELFORMATSCALLBACK callback,
                               LPVOID context) override;
    HRESULT EvictManagedTextures() override;

private:
    DirectDrawObject* owner_;
};

struct DisplayModeState {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits_per_pixel = 0;
    RECT frame{};  // where the frame is shown, in window coordinates
};

class DirectDrawObject final : public IDirectDraw7 {
public:
    // The object for the process's main window, its context current on the
    // calling thread; DDERR_NODIRECTDRAWHW, leaving nothing behind, without
    // a window, without OpenGL or with a context that lacks a requirement.
    static HRESULT Create(LPVOID* out);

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

    // --- For the objects it made ---
    const GlApi& Gl() const { return gl_; }
    void Register(DisplayObject* object);
    void Unregister(DisplayObject* object);
    // Our own surface behind an interface pointer, or null.
    Surface* FindSurface(IDirectDrawSurface7* surface) const;
    // Every surface, from its construction to its destruction.
    void AddSurface(Surface* surface);
    void RemoveSurface(Surface* surface);
    HWND Window() const { return window_handle_; }
    const DisplayModeState& Mode() const { return mode_; }
    // The window's size, for a primary made before any mode.
    void WindowSize(uint32_t* width, uint32_t* height) const;
    uint32_t MaxRenderSize() const { return max_render_size_; }
    bool TransformAndLightDevice() const { return !no_tnl_; }
    // The colour KORVALE_CLEAR_COLOR puts in place of every target clear's:
    // false when it is not set.
    bool ClearColourOverride(D3DCOLOR* colour) const {
        if (has_clear_colour_) *colour = clear_colour_;
        return has_clear_colour_;
    }

    Surface* Primary() const { return primary_; }
    void SetPrimary(Surface* primary) { primary_ = primary; }
    Direct3DDevice* Device() const { return device_; }
    void SetDevice(Direct3DDevice* device) { device_ = device; }

    // After the platform's own framebuffer work, the device's render target
    // is bound again.
    void RestoreBindings();
    // Clears the window black and shows the framebuffer in the frame
    // rectangle, then swaps.
    void ShowFramebuffer(const Surface& source);
    // Flip's work: count the frame, capture it when chosen, show it, and
    // move the fixed clock once.
    void PresentFlip(const Surface& back_buffer, bool no_vsync);

private:
    DirectDrawObject(SDL_Window* window, HWND handle, SDL_GLContext context, const GlApi& gl);
    ~DirectDrawObject();
    void DestroyEverything();
    void SetSwapInterval(int interval);
    void CaptureFrame(uint64_t frame, const Surface& source);
    void StartRenderCounts();
    void WriteRenderCounts(uint64_t frame);

    ULONG refs_ = 1;
    Direct3DObject direct3d_{this};
    SDL_Window* window_;
    HWND window_handle_;
    SDL_GLContext context_;
    GlApi gl_;
    uint32_t max_render_size_ = 0;
    bool full_screen_ = false;
    bool no_tnl_ = false;
    bool has_clear_colour_ = false;
    D3DCOLOR clear_colour_ = 0;
    CaptureSettings capture_;
    FILE* counts_file_ = nullptr;  // KORVALE_RENDER_COUNTS
    int swap_interval_ = -1;  // unknown until set
    DWORD cooperative_level_ = 0;
    DisplayModeState mode_;
    std::vector<DisplayObject*> objects_;
    std::unordered_map<const IDirectDrawSurface7*, Surface*> surfaces_;
    bool destroying_ = false;
    Surface* primary_ = nullptr;
    Direct3DDevice* device_ = nullptr;
};

// Flips so far in this process; the next Flip is frame FramesFlipped() + 1.
uint64_t FramesFlipped();

}  // namespace platform_internal
