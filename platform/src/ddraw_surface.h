// DirectDraw surfaces and palettes over OpenGL.
//
// Memory surfaces (textures, plain off-screen surfaces, palettised ones)
// keep their pixels in their declared format. Render-target surfaces (the
// primary, its back buffer, off-screen surfaces made for the 3D device) are
// framebuffer objects; locking one reads it back into a copy in the
// surface's format, and unlocking writes the copy back. Z-buffers are
// renderbuffers attached to a render target's framebuffer.
#pragma once

#include <cstdint>
#include <memory>

#include "ddraw_object.h"

namespace platform_internal {

class Palette final : public IDirectDrawPalette, public DisplayObject {
public:
    Palette(DirectDrawObject* owner, const PALETTEENTRY* entries);

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) override;

private:
    ULONG refs_ = 1;
    PALETTEENTRY entries_[256];
};

enum class SurfaceKind { Memory, Framebuffer, DepthBuffer };

class Surface final : public IDirectDrawSurface7, public DisplayObject {
public:
    // Makes the surface (and a mip chain or flip chain it asks for); the
    // result code of CreateSurface.
    static HRESULT Create(DirectDrawObject* owner, const DDSURFACEDESC2& desc, Surface** out);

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
    void DropReferences() override;

    // --- For the rest of the platform ---
    SurfaceKind Kind() const { return kind_; }
    PixelLayout Layout() const { return layout_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    DWORD Caps() const { return caps_; }
    // A framebuffer the device may draw into (made with DDSCAPS_3DDEVICE).
    bool IsDeviceTarget() const { return kind_ == SurfaceKind::Framebuffer && (caps_ & DDSCAPS_3DDEVICE); }
    GLuint FramebufferId() const { return framebuffer_; }
    Surface* AttachedDepth() const { return attached_depth_; }
    // Raised at every unlock that may have written and every Blt or fill
    // into the surface; the texture upload compares it.
    uint64_t ChangeCount() const { return change_count_; }
    bool Locked() const { return locked_; }
    // The pixels as blue, green, red bytes, top row first (frame capture).
    void ReadBgr(uint8_t* bgr) const;
    // A primary without back buffers is what the device draws into: it is
    // shown at each fill or Blt into it and at each end of a scene.
    void ShowIfSingleBuffered();
    // --- For the device's textures ---
    // The top level of a texture (its mip levels follow through NextLevel).
    bool IsTextureTop() const { return kind_ == SurfaceKind::Memory && (caps_ & DDSCAPS_TEXTURE) && !root_; }
    Surface* NextLevel() const { return next_level_; }
    const uint8_t* Pixels() const { return pixels_.get(); }
    uint32_t Pitch() const { return pitch_; }
    // The GL texture the device made of this surface, deleted with it, and
    // the change count of the whole chain it was last uploaded at.
    GLuint DeviceTexture() const { return device_texture_; }
    uint64_t UploadedChangeCount() const { return uploaded_change_count_; }
    void SetDeviceTexture(GLuint texture, uint64_t uploaded) {
        device_texture_ = texture;
        uploaded_change_count_ = uploaded;
    }

private:
    Surface(DirectDrawObject* owner, SurfaceKind kind, PixelLayout layout, uint32_t width, uint32_t height,
            DWORD caps);
    ~Surface() override;

    static HRESULT CreatePrimary(DirectDrawObject* owner, const DDSURFACEDESC2& desc, Surface** out);
    static HRESULT CreateTexture(DirectDrawObject* owner, const DDSURFACEDESC2& desc, PixelLayout layout,
                                 Surface** out);
    static HRESULT CreateSingle(DirectDrawObject* owner, SurfaceKind kind, PixelLayout layout, uint32_t width,
                                uint32_t height, DWORD caps, Surface** out);
    HRESULT Allocate();
    HRESULT AllocateFramebuffer();
    HRESULT AllocateDepth();
    void Destroy();

    bool ResolveRect(const RECT* asked, RECT* rect) const;
    bool InPrimaryChain() const;
    bool IsFlipChainFront() const { return primary_ && next_level_; }
    void FillDescription(DDSURFACEDESC2* desc) const;
    HRESULT Fill(const RECT& rect, DWORD value);
    HRESULT Copy(const RECT& dest, const Surface& source, const RECT& source_rect);
    // A region's pixels in the surface's format, rows top-first and packed.
    void ReadRegion(const RECT& rect, uint8_t* pixels) const;
    void WriteRegion(const RECT& rect, const uint8_t* pixels);
    void ReadFramebuffer(const RECT& rect, GLenum format, GLenum type, uint8_t* pixels) const;
    void AttachDepthToFramebuffer(const Surface* depth);

    ULONG refs_ = 1;
    SurfaceKind kind_;
    PixelLayout layout_;
    uint32_t width_;
    uint32_t height_;
    DWORD caps_;
    uint32_t pitch_ = 0;
    size_t bytes_ = 0;
    std::unique_ptr<uint8_t[]> pixels_;  // memory surfaces; the lock copy of framebuffers
    GLuint framebuffer_ = 0;
    GLuint color_texture_ = 0;
    GLuint renderbuffer_ = 0;
    bool primary_ = false;
    uint32_t back_buffer_count_ = 0;  // asked for; one back framebuffer serves them all
    bool locked_ = false;
    bool lock_read_only_ = false;
    uint64_t change_count_ = 0;
    // The implicit surfaces of a chain (mip levels, the back buffer) live
    // as long as its root.
    Surface* root_ = nullptr;
    Surface* next_level_ = nullptr;
    Surface* attached_depth_ = nullptr;
    Palette* palette_ = nullptr;
    GLuint device_texture_ = 0;
    uint64_t uploaded_change_count_ = 0;
};

}  // namespace platform_internal
