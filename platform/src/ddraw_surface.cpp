/*
 * Implements palettes and surfaces over three kinds of storage: plain memory, a GL texture with a
 * framebuffer, and a GL depth renderbuffer. Surface::Create validates a description and picks the
 * kind, and the kind then decides how pixels are locked, filled and copied. Flip chains and mip
 * chains are linked through next_level_, with the first surface holding the rest. Surface rows run
 * top to bottom and GL rows bottom to top, so transfers turn them over. Code that binds a
 * framebuffer hands the binding back through the owner's RestoreBindings.
 */
#include "ddraw_surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "d3d_device.h"
#include "platform/window.h"
#include "render_counting.h"

namespace platform_internal {

namespace {

// Creation refuses any flag outside this set instead of ignoring it.
constexpr DWORD kKnownDescFlags =
    DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_BACKBUFFERCOUNT | DDSD_MIPMAPCOUNT;
// Naming both placements is refused. A single one is stored and reported back, but the surface
// kind, not this cap, decides where the pixels live.
constexpr DWORD kPlacementCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY;
constexpr DWORD kChainCaps = DDSCAPS_FLIP | DDSCAPS_COMPLEX;
constexpr DWORD kMipCaps = DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
// Accepted on textures and then dropped: these hints are neither stored nor reported.
constexpr DWORD kTextureCaps2 =
    DDSCAPS2_HINTDYNAMIC | DDSCAPS2_HINTSTATIC | DDSCAPS2_TEXTUREMANAGE | DDSCAPS2_D3DTEXTUREMANAGE;
constexpr uint32_t kMaxTextureSide = 4096;
constexpr uint32_t kMaxSurfaceSide = 8192;
constexpr uint32_t kMaxBackBuffers = 3;

// True for zero bits, so a caller that passes a requested mask has to reject zero itself, as
// GetAttachedSurface does.
bool HasAll(DWORD value, DWORD bits) { return (value & bits) == bits; }

// Both or neither of a pair of caps that only come together.
bool PairedCaps(DWORD caps, DWORD pair) { return (caps & pair) == 0 || (caps & pair) == pair; }

// The pair describes the surface's own pixel words, so transfers need no conversion on this side:
// 16-bit 5:6:5, or 32-bit words with blue in the low byte. Framebuffers are created in just these
// two layouts.
void TransferFormat(PixelLayout layout, GLenum* format, GLenum* type) {
    if (layout == PixelLayout::R5G6B5) {
        *format = GL_RGB;
        *type = GL_UNSIGNED_SHORT_5_6_5;
    } else {
        *format = GL_BGRA;
        *type = GL_UNSIGNED_INT_8_8_8_8_REV;
    }
}

GLenum DepthStorage(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Depth16: return GL_DEPTH_COMPONENT16;
        case PixelLayout::Depth24Stencil8: return GL_DEPTH24_STENCIL8;
        // Depth layouts other than the two above get 32 bits without stencil, which fits
        // AttachDepthToFramebuffer attaching stencil for Depth24Stencil8 alone.
        default: return GL_DEPTH_COMPONENT32;
    }
}

// Empties the error queue before a batch, so that GlResult does not blame the batch for something
// older.
void DrainGlErrors(const GlApi& gl) {
    while (gl.glGetError() != GL_NO_ERROR) {
    }
}

// The error a batch of GL calls left, as a result code.
HRESULT GlResult(const GlApi& gl) {
    // Reads until the queue is empty but keeps the first error, leaving nothing behind for the
    // next check.
    HRESULT result = DD_OK;
    for (GLenum error = gl.glGetError(); error != GL_NO_ERROR; error = gl.glGetError()) {
        if (result == DD_OK) result = error == GL_OUT_OF_MEMORY ? DDERR_OUTOFMEMORY : DDERR_GENERIC;
    }
    return result;
}

// The GL row of a rectangle's bottom edge: framebuffers keep the bottom row
// first, surfaces the top row.
GLint GlRow(uint32_t height, const RECT& rect) { return static_cast<GLint>(height) - rect.bottom; }

// Mesa's software rasterizer can keep a clear of a framebuffer pending past
// a read-back or an upload of its texture once that texture has been a blit
// source; reads and writes by the processor wait for all GL work first.
void WaitForGl(const GlApi& gl) { gl.glFinish(); }

// The cast needs right to be no less than left; ResolveRect has ensured that for rectangles that
// come from callers.
uint32_t RectWidth(const RECT& rect) { return static_cast<uint32_t>(rect.right - rect.left); }
uint32_t RectHeight(const RECT& rect) { return static_cast<uint32_t>(rect.bottom - rect.top); }

}  // namespace

// --- Palette ---

Palette::Palette(DirectDrawObject* owner, const PALETTEENTRY* entries) : DisplayObject(owner) {
    // Copies the whole table, so the caller's array must be at least that long and need not
    // outlive the call.
    memcpy(entries_, entries, sizeof(entries_));
}

HRESULT Palette::QueryInterface(REFIID iid, LPVOID* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!IsEqualGUID(iid, IID_IDirectDrawPalette) && !IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirectDrawPalette*>(this);
    return DD_OK;
}

ULONG Palette::AddRef() { return ++refs_; }

ULONG Palette::Release() {
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    // A surface using this palette holds a reference of its own, so the palette outlives the
    // caller's last Release for as long as it is set.
    if (left == 0) delete this;
    return left;
}

HRESULT Palette::GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) {
    // Written as a subtraction so that huge values cannot wrap around. A base of 250 allows a
    // count up to 6, and a base of 256 allows only 0.
    if (flags != 0 || !entries || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
    memcpy(entries, entries_ + base, count * sizeof(PALETTEENTRY));
    return DD_OK;
}

// --- Creation ---

Surface::Surface(DirectDrawObject* owner, SurfaceKind kind, PixelLayout layout, uint32_t width, uint32_t height,
                 DWORD caps)
    : DisplayObject(owner), kind_(kind), layout_(layout), width_(width), height_(height), caps_(caps) {
    const uint64_t row = static_cast<uint64_t>(width) * BytesPerPixel(layout);
    // Rounds the row up to 16 bytes and adds 16 more, so the pitch is larger than the packed row:
    // 100 pixels of 2 bytes give 200, then 208, then 224. Code walking the rows has to use pitch_,
    // not the width.
    pitch_ = static_cast<uint32_t>(((row + 15) & ~uint64_t{15}) + 16);
    // Entered before any storage exists; the destructor removes the entry, also when allocation
    // fails.
    owner->AddSurface(this);
}

HRESULT Surface::Create(DirectDrawObject* owner, const DDSURFACEDESC2& desc, Surface** out) {
    *out = nullptr;
    // Checks run from the general to the particular: flags, caps that fit no surface, the primary,
    // and then textures, depth buffers and offscreen surfaces. Each branch refuses caps it does
    // not know.
    if (!(desc.dwFlags & DDSD_CAPS) || (desc.dwFlags & ~kKnownDescFlags)) return DDERR_INVALIDPARAMS;
    if ((desc.dwFlags & DDSD_PIXELFORMAT) && desc.ddpfPixelFormat.dwSize != sizeof(DDPIXELFORMAT)) {
        return DDERR_INVALIDPARAMS;
    }
    const DWORD caps = desc.ddsCaps.dwCaps;
    if (HasAll(caps, kPlacementCaps) || desc.ddsCaps.dwCaps3 || desc.ddsCaps.dwCaps4) return DDERR_INVALIDCAPS;
    // For anything but a texture the permitted mask is 0, so any second-word cap is refused.
    if (desc.ddsCaps.dwCaps2 & ~((caps & DDSCAPS_TEXTURE) ? kTextureCaps2 : 0)) return DDERR_INVALIDCAPS;
    if (caps & DDSCAPS_PRIMARYSURFACE) return CreatePrimary(owner, desc, out);

    // A back buffer count belongs to a primary and a mipmap count to a texture; elsewhere they are
    // errors.
    const DWORD chain_flags = DDSD_BACKBUFFERCOUNT | ((caps & DDSCAPS_TEXTURE) ? 0 : DDSD_MIPMAPCOUNT);
    if (!HasAll(desc.dwFlags, DDSD_WIDTH | DDSD_HEIGHT) || (desc.dwFlags & chain_flags)) return DDERR_INVALIDPARAMS;
    const PixelLayout asked =
        (desc.dwFlags & DDSD_PIXELFORMAT) ? IdentifyPixelFormat(desc.ddpfPixelFormat) : PixelLayout::Unknown;
    // A surface that names no format takes the display mode's, or the 32-bit layout before a mode
    // is set. A named but unrecognised format stays Unknown and is left for the layout checks
    // below.
    const PixelLayout mode_layout = RenderTargetLayout(owner->Mode().bits_per_pixel ? owner->Mode().bits_per_pixel : 32);
    const PixelLayout layout = (desc.dwFlags & DDSD_PIXELFORMAT) ? asked : mode_layout;
    if (caps & DDSCAPS_TEXTURE) {
        // DDSCAPS_COMPLEX without DDSCAPS_MIPMAP, or the reverse, is refused here.
        if (caps & ~(DDSCAPS_TEXTURE | kPlacementCaps | kMipCaps) || !PairedCaps(caps, kMipCaps)) {
            return DDERR_INVALIDCAPS;
        }
        if (!IsTextureLayout(layout)) return DDERR_INVALIDPIXELFORMAT;
        return CreateTexture(owner, desc, layout, out);
    }
    if (caps & DDSCAPS_ZBUFFER) {
        if (caps & ~(DDSCAPS_ZBUFFER | kPlacementCaps)) return DDERR_INVALIDCAPS;
        // The mode's layout is no substitute here: a depth buffer has to name its own format.
        if (!(desc.dwFlags & DDSD_PIXELFORMAT) || !IsDepthLayout(layout)) return DDERR_INVALIDPIXELFORMAT;
        return CreateSingle(owner, SurfaceKind::DepthBuffer, layout, desc.dwWidth, desc.dwHeight, caps, out);
    }
    if (!(caps & DDSCAPS_OFFSCREENPLAIN) || (caps & ~(DDSCAPS_OFFSCREENPLAIN | kPlacementCaps | DDSCAPS_3DDEVICE))) {
        return DDERR_INVALIDCAPS;
    }
    // This cap separates the two offscreen kinds: with it the surface is a GL framebuffer that can
    // be rendered to, without it plain memory.
    if (caps & DDSCAPS_3DDEVICE) {
        if (layout != PixelLayout::R5G6B5 && layout != PixelLayout::X8R8G8B8) return DDERR_INVALIDPIXELFORMAT;
        return CreateSingle(owner, SurfaceKind::Framebuffer, layout, desc.dwWidth, desc.dwHeight, caps, out);
    }
    if (!IsTextureLayout(layout) && layout != PixelLayout::Palette8) return DDERR_INVALIDPIXELFORMAT;
    return CreateSingle(owner, SurfaceKind::Memory, layout, desc.dwWidth, desc.dwHeight, caps, out);
}

HRESULT Surface::CreatePrimary(DirectDrawObject* owner, const DDSURFACEDESC2& desc, Surface** out) {
    const DWORD caps = desc.ddsCaps.dwCaps;
    const DWORD allowed = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE | kChainCaps;
    if ((caps & ~allowed) || !PairedCaps(caps, kChainCaps)) return DDERR_INVALIDCAPS;
    const bool chain = (caps & kChainCaps) != 0;
    // The primary's size and format come from the display mode, so a description that tries to set
    // them is refused.
    if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT)) return DDERR_INVALIDPARAMS;
    // The flip caps and the back buffer count must come together or not at all.
    if (chain != ((desc.dwFlags & DDSD_BACKBUFFERCOUNT) != 0)) return DDERR_INVALIDPARAMS;
    if (chain && (desc.dwBackBufferCount < 1 || desc.dwBackBufferCount > kMaxBackBuffers)) {
        return DDERR_INVALIDPARAMS;
    }
    if (owner->Primary()) return DDERR_PRIMARYSURFACEALREADYEXISTS;

    uint32_t width = owner->Mode().width;
    uint32_t height = owner->Mode().height;
    uint32_t bits = owner->Mode().bits_per_pixel;
    // Zero bits mean no display mode has been set; the primary then covers the window at 32 bits.
    if (bits == 0) {
        owner->WindowSize(&width, &height);
        bits = 32;
    }
    Surface* primary = nullptr;
    const DWORD front_caps = caps | (chain ? DDSCAPS_FRONTBUFFER : 0);
    HRESULT result =
        CreateSingle(owner, SurfaceKind::Framebuffer, RenderTargetLayout(bits), width, height, front_caps, &primary);
    if (result != DD_OK) return result;
    primary->primary_ = true;
    if (chain) {
        // The requested count, 1 to 3, is kept for descriptions, but one back buffer is created
        // whatever it is.
        primary->back_buffer_count_ = desc.dwBackBufferCount;
        Surface* back = new Surface(owner, SurfaceKind::Framebuffer, primary->layout_, width, height,
                                    (caps & ~DDSCAPS_PRIMARYSURFACE) | DDSCAPS_BACKBUFFER);
        back->refs_ = 0;  // held by the primary
        back->root_ = primary;
        // Linked before its storage is allocated, so that on failure releasing the primary also
        // destroys the back buffer.
        primary->next_level_ = back;
        result = back->Allocate();
        if (result != DD_OK) {
            primary->Release();
            return result;
        }
    }
    // Done last: a primary that failed halfway does not block the next attempt.
    owner->SetPrimary(primary);
    *out = primary;
    return DD_OK;
}

HRESULT Surface::CreateTexture(DirectDrawObject* owner, const DDSURFACEDESC2& desc, PixelLayout layout,
                               Surface** out) {
    const uint32_t width = desc.dwWidth;
    const uint32_t height = desc.dwHeight;
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide) return DDERR_INVALIDPARAMS;
    const DWORD caps = desc.ddsCaps.dwCaps;
    uint32_t levels = 1;
    if (caps & DDSCAPS_MIPMAP) {
        // The full chain is the default and the upper limit. A smaller count makes a shorter
        // chain, while a count without the mipmap cap is refused.
        levels = MipChainLength(width, height);
        if (desc.dwFlags & DDSD_MIPMAPCOUNT) {
            if (desc.dwMipMapCount < 1 || desc.dwMipMapCount > levels) return DDERR_INVALIDPARAMS;
            levels = desc.dwMipMapCount;
        }
    } else if (desc.dwFlags & DDSD_MIPMAPCOUNT) {
        return DDERR_INVALIDPARAMS;
    }
    Surface* top = nullptr;
    HRESULT result = CreateSingle(owner, SurfaceKind::Memory, layout, width, height, caps, &top);
    if (result != DD_OK) return result;
    Surface* last = top;
    for (uint32_t level = 1; level < levels; ++level) {
        // Each side halves and stops at 1, so an 8 by 2 level is followed by 4 by 1, 2 by 1 and 1
        // by 1.
        Surface* next = new Surface(owner, SurfaceKind::Memory, layout, std::max(1u, last->width_ / 2),
                                    std::max(1u, last->height_ / 2), caps);
        next->refs_ = 0;  // held by the top level
        next->root_ = top;
        // Joined to the chain before allocation, so that releasing the top level after a failure
        // frees this one as well.
        last->next_level_ = next;
        last = next;
        result = next->Allocate();
        if (result != DD_OK) {
            top->Release();
            return result;
        }
    }
    *out = top;
    return DD_OK;
}

HRESULT Surface::CreateSingle(DirectDrawObject* owner, SurfaceKind kind, PixelLayout layout, uint32_t width,
                              uint32_t height, DWORD caps, Surface** out) {
    // Memory surfaces have a fixed limit; framebuffers and depth buffers are bound by what the GL
    // context can render to.
    const uint32_t limit = kind == SurfaceKind::Memory ? kMaxSurfaceSide : owner->MaxRenderSize();
    if (width < 1 || height < 1 || width > limit || height > limit) return DDERR_INVALIDPARAMS;
    auto* surface = new Surface(owner, kind, layout, width, height, caps);
    const HRESULT result = surface->Allocate();
    if (result != DD_OK) {
        // Released like any surface, which also deletes GL names created before the failure.
        surface->Release();
        return result;
    }
    *out = surface;
    return DD_OK;
}

HRESULT Surface::Allocate() {
    switch (kind_) {
        case SurfaceKind::Framebuffer: return AllocateFramebuffer();
        case SurfaceKind::DepthBuffer: return AllocateDepth();
        case SurfaceKind::Memory: break;
    }
    uint32_t pitch = 0;
    // For memory surfaces the pitch worked out here replaces the constructor's.
    if (!SurfaceSize(width_, height_, BytesPerPixel(layout_), &pitch, &bytes_)) return DDERR_INVALIDPARAMS;
    pitch_ = pitch;
    // The empty parentheses zero the pixels, and nothrow turns a failed allocation into a result
    // code instead of an exception.
    pixels_.reset(new (std::nothrow) uint8_t[bytes_]());
    return pixels_ ? DD_OK : DDERR_OUTOFMEMORY;
}

HRESULT Surface::AllocateFramebuffer() {
    const GlApi& gl = Owner()->Gl();
    DrainGlErrors(gl);
    GLint bound_texture = 0;
    // The texture binding may belong to the device's drawing state, so it is saved and put back
    // around the setup.
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_texture);
    gl.glGenTextures(1, &color_texture_);
    gl.glBindTexture(GL_TEXTURE_2D, color_texture_);
    // A 16-bit target too keeps 8 bits a channel in GL; its 5:6:5 form is
    // made when it is locked or copied to memory. Stored as 5:6:5, every
    // blend would round to 5 bits of red and blue and 6 of green, which
    // software GL does without the dither the game asks for: a smoke
    // puff's many faint layers then leave red and blue where they were
    // while green moves, and grey smoke turns magenta.
    const GLint storage = GL_RGB8;
    gl.glTexImage2D(GL_TEXTURE_2D, 0, storage, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), 0,
                    GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    // With no mipmap filter and a maximum level of 0, the single level makes a complete texture.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_texture));
    gl.glGenFramebuffers(1, &framebuffer_);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_texture_, 0);
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // New surfaces start black, as new memory starts zeroed.
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // Bindings are restored before the errors are examined, so the failure paths leave them in
    // order too. A GL error takes precedence over an incomplete framebuffer.
    Owner()->RestoreBindings();
    const HRESULT result = GlResult(gl);
    if (result != DD_OK) return result;
    return complete ? DD_OK : DDERR_GENERIC;
}

HRESULT Surface::AllocateDepth() {
    const GlApi& gl = Owner()->Gl();
    DrainGlErrors(gl);
    gl.glGenRenderbuffers(1, &renderbuffer_);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, DepthStorage(layout_), static_cast<GLsizei>(width_),
                             static_cast<GLsizei>(height_));
    // Nothing stays bound here; the storage is reached later by its name, when it is attached.
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return GlResult(gl);
}

// --- Lifetime ---

HRESULT Surface::QueryInterface(REFIID iid, LPVOID* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!IsEqualGUID(iid, IID_IDirectDrawSurface7) && !IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirectDrawSurface7*>(this);
    return DD_OK;
}

ULONG Surface::AddRef() { return ++refs_; }

ULONG Surface::Release() {
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    // Surfaces with a root do not destroy themselves at zero. They start at zero, a caller may add
    // and drop references, and they go when the root goes, even if a caller still holds one.
    if (left == 0 && !root_) Destroy();
    return left;
}

void Surface::Destroy() {
    // The implicit levels go with their root, as DirectDraw has it.
    Surface* level = next_level_;
    // The chain is detached first, and each level is cut from its successor before its own
    // Destroy. Otherwise that call would destroy the rest of the chain and this loop would then
    // visit deleted levels.
    next_level_ = nullptr;
    while (level) {
        Surface* next = level->next_level_;
        level->next_level_ = nullptr;
        level->Destroy();
        level = next;
    }
    if (attached_depth_) {
        Surface* depth = attached_depth_;
        // The member is cleared before the release, so this surface does not point at a depth
        // buffer that may just have been deleted.
        attached_depth_ = nullptr;
        depth->Release();
    }
    if (palette_) {
        palette_->Release();
        palette_ = nullptr;
    }
    if (device_texture_) {
        // The device drops the name before it is deleted, because GL may hand the same number to a
        // later texture.
        if (Owner()->Device()) Owner()->Device()->ForgetTexture(device_texture_);
        Owner()->Gl().glDeleteTextures(1, &device_texture_);
    }
    // Nothing may touch the surface after this line.
    delete this;
}

// Called when the owner destroys everything. The pointers are cleared without a release, since
// their targets are in the same list and are deleted with it.
void Surface::DropReferences() {
    next_level_ = nullptr;
    attached_depth_ = nullptr;
    palette_ = nullptr;
}

Surface::~Surface() {
    const GlApi& gl = Owner()->Gl();
    // Reached through Destroy and also directly from the owner's teardown, so the storage names
    // are freed here, where both ways pass. A name of 0 means that kind of storage was not
    // created.
    if (framebuffer_) gl.glDeleteFramebuffers(1, &framebuffer_);
    if (color_texture_) gl.glDeleteTextures(1, &color_texture_);
    if (renderbuffer_) gl.glDeleteRenderbuffers(1, &renderbuffer_);
    // Clears the owner's pointer so that a new primary can be created and the mode changed.
    if (Owner()->Primary() == this) Owner()->SetPrimary(nullptr);
    Owner()->RemoveSurface(this);
}

// --- Attachments ---

void Surface::AttachDepthToFramebuffer(const Surface* depth) {
    const GlApi& gl = Owner()->Gl();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    const GLuint renderbuffer = depth ? depth->renderbuffer_ : 0;
    // Stencil is attached only if the format has it. Otherwise 0 is passed, which also removes a
    // stencil attachment left by an earlier buffer; a depth-only renderbuffer there would make the
    // framebuffer incomplete. A null depth detaches both.
    const bool stencil = depth && depth->layout_ == PixelLayout::Depth24Stencil8;
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? renderbuffer : 0);
    Owner()->RestoreBindings();
}

HRESULT Surface::AddAttachedSurface(IDirectDrawSurface7* surface) {
    Surface* depth = Owner()->FindSurface(surface);
    if (!depth || depth->kind_ != SurfaceKind::DepthBuffer || kind_ != SurfaceKind::Framebuffer) {
        return DDERR_INVALIDPARAMS;
    }
    if (attached_depth_) return DDERR_SURFACEALREADYATTACHED;
    if (depth->width_ != width_ || depth->height_ != height_) return DDERR_INVALIDPARAMS;
    AttachDepthToFramebuffer(depth);
    const GlApi& gl = Owner()->Gl();
    // AttachDepthToFramebuffer has already restored the owner's bindings, so the framebuffer is
    // bound again for the check.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    Owner()->RestoreBindings();
    if (!complete) {
        AttachDepthToFramebuffer(nullptr);
        return DDERR_GENERIC;
    }
    // The reference is taken only once the attachment has proved usable, and the device is told
    // after attached_depth_ is set so that it can see the new state.
    depth->AddRef();
    attached_depth_ = depth;
    if (Owner()->Device()) Owner()->Device()->OnDepthAttachmentChanged(this);
    return DD_OK;
}

HRESULT Surface::DeleteAttachedSurface(DWORD flags, IDirectDrawSurface7* surface) {
    if (flags != 0) return DDERR_INVALIDPARAMS;
    // A null surface means whichever depth buffer is attached. A foreign pointer is looked up as
    // null and so does not match.
    if (!attached_depth_ || (surface && Owner()->FindSurface(surface) != attached_depth_)) {
        return DDERR_SURFACENOTATTACHED;
    }
    // Detached in GL before the release, since that release may delete the renderbuffer.
    AttachDepthToFramebuffer(nullptr);
    Surface* depth = attached_depth_;
    attached_depth_ = nullptr;
    depth->Release();
    if (Owner()->Device()) Owner()->Device()->OnDepthAttachmentChanged(this);
    return DD_OK;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) {
    if (!caps || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (caps->dwCaps == 0) return DDERR_INVALIDPARAMS;
    // The next surface in the chain is tried before the depth buffer, and a candidate must have
    // all the caps asked for. DDSCAPS_ZBUFFER passes over a back buffer and finds the depth
    // buffer. The caller receives a reference and must release it.
    for (Surface* candidate : {next_level_, attached_depth_}) {
        if (candidate && HasAll(candidate->caps_, caps->dwCaps)) {
            candidate->AddRef();
            *out = candidate;
            return DD_OK;
        }
    }
    return DDERR_NOTFOUND;
}

HRESULT Surface::SetPalette(IDirectDrawPalette* palette) {
    if (layout_ != PixelLayout::Palette8) return DDERR_INVALIDPIXELFORMAT;
    Palette* chosen = nullptr;
    if (palette) {
        // The cast turns away palettes of another implementation, and the owner check those of
        // another DirectDraw object. Null is allowed and removes the palette.
        chosen = dynamic_cast<Palette*>(palette);
        if (!chosen || chosen->Owner() != Owner()) return DDERR_INVALIDPARAMS;
        // The new palette gains its reference before the old one loses its own, so setting the
        // same palette again cannot delete it.
        chosen->AddRef();
    }
    if (palette_) palette_->Release();
    palette_ = chosen;
    return DD_OK;
}

// --- Queries ---

bool Surface::InPrimaryChain() const { return primary_ || (root_ && root_->primary_); }

void Surface::FillDescription(DDSURFACEDESC2* desc) const {
    // Clearing comes first because the mipmap count below is built up by increments from zero.
    memset(desc, 0, sizeof(*desc));
    desc->dwSize = sizeof(DDSURFACEDESC2);
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc->dwWidth = width_;
    desc->dwHeight = height_;
    desc->ddpfPixelFormat = PixelFormatOf(layout_);
    desc->ddsCaps.dwCaps = caps_;
    if (kind_ != SurfaceKind::DepthBuffer) {
        desc->dwFlags |= DDSD_PITCH;
        desc->lPitch = static_cast<LONG>(pitch_);
    }
    if (IsFlipChainFront()) {
        desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc->dwBackBufferCount = back_buffer_count_;
    }
    if (caps_ & DDSCAPS_MIPMAP) {
        desc->dwFlags |= DDSD_MIPMAPCOUNT;
        // Counts from this level downwards, so the second level of a four-level chain reports 3.
        for (const Surface* level = this; level; level = level->next_level_) ++desc->dwMipMapCount;
    }
    // The pixel pointer is given out only while the surface is locked. Lock relies on this and
    // sets locked_ before it calls here.
    if (locked_) {
        desc->dwFlags |= DDSD_LPSURFACE;
        desc->lpSurface = pixels_.get();
    }
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    FillDescription(desc);
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(DDPIXELFORMAT* format) {
    if (!format || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
    *format = PixelFormatOf(layout_);
    return DD_OK;
}

// Only the primary and its back buffer can be lost, and only while the window is minimised.
HRESULT Surface::IsLost() { return InPrimaryChain() && IsIconic(Owner()->Window()) ? DDERR_SURFACELOST : DD_OK; }

// There is no queue of blits to ask about, so the answer is that the surface is ready.
HRESULT Surface::GetBltStatus(DWORD) { return DD_OK; }

HRESULT Surface::PageLock(DWORD) { return DD_OK; }

HRESULT Surface::PageUnlock(DWORD) { return DD_OK; }

// --- Pixels ---

bool Surface::ResolveRect(const RECT* asked, RECT* rect) const {
    if (!asked) {
        *rect = RECT{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
        return true;
    }
    *rect = *asked;
    // Right and bottom are exclusive. On a 640 by 480 surface a right edge of 640 passes and 641
    // fails; nothing is clipped, and empty rectangles are refused. The earlier comparisons make
    // right and bottom positive, so the casts are harmless.
    return rect->left >= 0 && rect->top >= 0 && rect->left < rect->right && rect->top < rect->bottom &&
           static_cast<uint32_t>(rect->right) <= width_ && static_cast<uint32_t>(rect->bottom) <= height_;
}

void Surface::ReadFramebuffer(const RECT& rect, GLenum format, GLenum type, uint8_t* pixels) const {
    const GlApi& gl = Owner()->Gl();
    WaitForGl(gl);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // The rows arrive bottom first and without padding, as the owner set the pack alignment to 1.
    // The buffer must hold the rectangle's width times height in the requested format, and callers
    // turn the rows over themselves.
    gl.glReadPixels(rect.left, GlRow(height_, rect), static_cast<GLsizei>(RectWidth(rect)),
                    static_cast<GLsizei>(RectHeight(rect)), format, type, pixels);
    CountCopiedBytes(static_cast<uint64_t>(RectWidth(rect)) * RectHeight(rect) *
                     (format == GL_BGR ? 3 : BytesPerPixel(layout_)));
    Owner()->RestoreBindings();
}

// Rows are packed; framebuffers turn them over, because GL keeps the
// bottom row first.
void Surface::ReadRegion(const RECT& rect, uint8_t* pixels) const {
    const size_t row = static_cast<size_t>(RectWidth(rect)) * BytesPerPixel(layout_);
    const uint32_t rows = RectHeight(rect);
    if (kind_ == SurfaceKind::Memory) {
        const uint8_t* from = pixels_.get() + static_cast<size_t>(rect.top) * pitch_ +
                              static_cast<size_t>(rect.left) * BytesPerPixel(layout_);
        // Copies row by row because the surface's rows are padded and the output's are not.
        for (uint32_t y = 0; y < rows; ++y) memcpy(pixels + y * row, from + static_cast<size_t>(y) * pitch_, row);
        return;
    }
    GLenum format = 0;
    GLenum type = 0;
    TransferFormat(layout_, &format, &type);
    ReadFramebuffer(rect, format, type, pixels);
    std::unique_ptr<uint8_t[]> swap(new uint8_t[row]);
    // Swaps rows from both ends towards the middle. With 5 rows, 0 and 4 change places, then 1 and
    // 3, and row 2 stays.
    for (uint32_t y = 0; y < rows / 2; ++y) {
        uint8_t* top = pixels + y * row;
        uint8_t* bottom = pixels + (rows - 1 - y) * row;
        memcpy(swap.get(), top, row);
        memcpy(top, bottom, row);
        memcpy(bottom, swap.get(), row);
    }
}

void Surface::WriteRegion(const RECT& rect, const uint8_t* pixels) {
    const size_t row = static_cast<size_t>(RectWidth(rect)) * BytesPerPixel(layout_);
    const uint32_t rows = RectHeight(rect);
    if (kind_ == SurfaceKind::Memory) {
        uint8_t* to = pixels_.get() + static_cast<size_t>(rect.top) * pitch_ +
                      static_cast<size_t>(rect.left) * BytesPerPixel(layout_);
        for (uint32_t y = 0; y < rows; ++y) memcpy(to + static_cast<size_t>(y) * pitch_, pixels + y * row, row);
        return;
    }
    // The input is read-only, so the rows are turned over into a second buffer instead of in
    // place.
    std::unique_ptr<uint8_t[]> bottom_first(new uint8_t[row * rows]);
    for (uint32_t y = 0; y < rows; ++y) memcpy(bottom_first.get() + (rows - 1 - y) * row, pixels + y * row, row);
    GLenum format = 0;
    GLenum type = 0;
    TransferFormat(layout_, &format, &type);
    const GlApi& gl = Owner()->Gl();
    WaitForGl(gl);
    GLint bound_texture = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_texture);
    // Uploading to the texture changes the framebuffer's contents, because that texture is its
    // colour attachment. The earlier binding is put back afterwards.
    gl.glBindTexture(GL_TEXTURE_2D, color_texture_);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, GlRow(height_, rect), static_cast<GLsizei>(RectWidth(rect)),
                       static_cast<GLsizei>(rows), format, type, bottom_first.get());
    gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_texture));
}

void Surface::ReadBgr(uint8_t* bgr) const {
    const RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
    // Reads the GL framebuffer, so it serves framebuffer surfaces only. The buffer needs width *
    // height * 3 bytes and ends up with the top row first.
    ReadFramebuffer(whole, GL_BGR, GL_UNSIGNED_BYTE, bgr);
    const size_t row = static_cast<size_t>(width_) * 3;
    std::unique_ptr<uint8_t[]> swap(new uint8_t[row]);
    for (uint32_t y = 0; y < height_ / 2; ++y) {
        uint8_t* top = bgr + y * row;
        uint8_t* bottom = bgr + (height_ - 1 - y) * row;
        memcpy(swap.get(), top, row);
        memcpy(top, bottom, row);
        memcpy(bottom, swap.get(), row);
    }
}

HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE) {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    if ((flags & ~(DDLOCK_WAIT | DDLOCK_READONLY | DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK)) ||
        HasAll(flags, DDLOCK_READONLY | DDLOCK_WRITEONLY)) {
        return DDERR_INVALIDPARAMS;
    }
    // Callers always lock whole surfaces; nobody locks a z-buffer or the
    // front of a flip chain.
    if (rect || kind_ == SurfaceKind::DepthBuffer || IsFlipChainFront()) return DDERR_UNSUPPORTED;
    if (locked_) return DDERR_SURFACEBUSY;
    if (kind_ == SurfaceKind::Framebuffer) {
        // The memory copy of a framebuffer is made at the first lock and kept for later ones.
        if (!pixels_) {
            uint32_t pitch = 0;
            // The pitch returned here is not stored: the rows below are placed by the
            // constructor's pitch_, so that formula and SurfaceSize have to agree.
            if (!SurfaceSize(width_, height_, BytesPerPixel(layout_), &pitch, &bytes_)) return DDERR_OUTOFMEMORY;
            pixels_.reset(new (std::nothrow) uint8_t[bytes_]());
            if (!pixels_) return DDERR_OUTOFMEMORY;
        }
        const RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
        const size_t row = static_cast<size_t>(width_) * BytesPerPixel(layout_);
        std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[row * height_]);
        if (!packed) return DDERR_OUTOFMEMORY;
        // The pixels are read back even for a write-only lock. Unlock uploads the whole surface,
        // so whatever the caller leaves alone must already hold the current picture.
        ReadRegion(whole, packed.get());
        for (uint32_t y = 0; y < height_; ++y) {
            memcpy(pixels_.get() + static_cast<size_t>(y) * pitch_, packed.get() + y * row, row);
        }
    }
    // Set only when nothing can fail any more, and ahead of FillDescription, which needs it to
    // give out the pixel pointer.
    locked_ = true;
    lock_read_only_ = (flags & DDLOCK_READONLY) != 0;
    FillDescription(desc);
    return DD_OK;
}

HRESULT Surface::Unlock(RECT*) {
    if (!locked_) return DDERR_NOTLOCKED;
    // A framebuffer's changes reach GL here; a memory surface was written in place, and a
    // read-only lock has nothing to send back.
    if (kind_ == SurfaceKind::Framebuffer && !lock_read_only_) {
        const RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
        const size_t row = static_cast<size_t>(width_) * BytesPerPixel(layout_);
        std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[row * height_]);
        if (!packed) return DDERR_OUTOFMEMORY;
        for (uint32_t y = 0; y < height_; ++y) {
            memcpy(packed.get() + y * row, pixels_.get() + static_cast<size_t>(y) * pitch_, row);
        }
        WriteRegion(whole, packed.get());
    }
    // A read-only lock is not a change, so it leaves the count alone.
    if (!lock_read_only_) ++change_count_;
    locked_ = false;
    return DD_OK;
}

// --- Blt and Flip ---

HRESULT Surface::Fill(const RECT& rect, DWORD value) {
    const uint32_t bytes = BytesPerPixel(layout_);
    if (kind_ == SurfaceKind::Memory) {
        for (LONG y = rect.top; y < rect.bottom; ++y) {
            uint8_t* row = pixels_.get() + static_cast<size_t>(y) * pitch_;
            for (LONG x = rect.left; x < rect.right; ++x) StorePixel(row + static_cast<size_t>(x) * bytes, bytes, value);
        }
        return DD_OK;
    }
    const Rgba8 color = DecodePixel(value, PixelFormatOf(layout_));
    const GlApi& gl = Owner()->Gl();
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    // The scissor limits the clear to the rectangle. GlRow turns its bottom edge into GL's
    // starting row: on a surface 480 high, a bottom of 100 starts at row 380.
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(rect.left, GlRow(height_, rect), static_cast<GLsizei>(RectWidth(rect)),
                 static_cast<GLsizei>(RectHeight(rect)));
    gl.glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glDisable(GL_SCISSOR_TEST);
    Owner()->RestoreBindings();
    return DD_OK;
}

HRESULT Surface::Copy(const RECT& dest, const Surface& source, const RECT& source_rect) {
    const uint32_t width = RectWidth(dest);
    const uint32_t height = RectHeight(dest);
    // Two different framebuffers are copied within GL, even if one is 16-bit and the other 32-bit,
    // since both are stored with 8 bits a channel. A copy within one surface, or one that involves
    // memory, takes the path below.
    if (kind_ == SurfaceKind::Framebuffer && source.kind_ == SurfaceKind::Framebuffer && &source != this) {
        const GlApi& gl = Owner()->Gl();
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer_);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        gl.glDisable(GL_SCISSOR_TEST);
        const GLint source_y = GlRow(source.height_, source_rect);
        const GLint dest_y = GlRow(height_, dest);
        gl.glBlitFramebuffer(source_rect.left, source_y, source_rect.right, source_y + static_cast<GLint>(height),
                             dest.left, dest_y, dest.right, dest_y + static_cast<GLint>(height), GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
        Owner()->RestoreBindings();
        return DD_OK;
    }
    const size_t count = static_cast<size_t>(width) * height;
    std::unique_ptr<uint8_t[]> from(new (std::nothrow) uint8_t[count * BytesPerPixel(source.layout_)]);
    std::unique_ptr<uint8_t[]> to(new (std::nothrow) uint8_t[count * BytesPerPixel(layout_)]);
    if (!from || !to) return DDERR_OUTOFMEMORY;
    // The source is read completely before anything is written, so overlapping rectangles on one
    // surface copy correctly.
    source.ReadRegion(source_rect, from.get());
    ConvertPixels(from.get(), source.layout_, to.get(), layout_, static_cast<uint32_t>(count));
    WriteRegion(dest, to.get());
    return DD_OK;
}

HRESULT Surface::Blt(RECT* dest_rect, IDirectDrawSurface7* source, RECT* source_rect, DWORD flags, DDBLTFX* fx) {
    // The wait and async flags are accepted without effect; the work is done or handed to GL
    // before the call returns.
    if (flags & ~(DDBLT_WAIT | DDBLT_ASYNC | DDBLT_COLORFILL)) return DDERR_INVALIDPARAMS;
    if (kind_ == SurfaceKind::DepthBuffer) return DDERR_UNSUPPORTED;
    RECT dest{};
    HRESULT result = DD_OK;
    if (flags & DDBLT_COLORFILL) {
        if (!fx || fx->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
        if (!ResolveRect(dest_rect, &dest)) return DDERR_INVALIDRECT;
        // A locked framebuffer is uploaded whole at Unlock, which would overwrite whatever a blit
        // had drawn in the meantime.
        if (locked_) return DDERR_SURFACEBUSY;
        result = Fill(dest, fx->dwFillColor);
    } else {
        const Surface* from = Owner()->FindSurface(source);
        if (!from) return DDERR_INVALIDPARAMS;
        if (from->kind_ == SurfaceKind::DepthBuffer) return DDERR_UNSUPPORTED;
        RECT from_rect{};
        if (!ResolveRect(dest_rect, &dest) || !from->ResolveRect(source_rect, &from_rect)) return DDERR_INVALIDRECT;
        // Nothing stretches, and palette indices only copy to palette indices.
        if (RectWidth(dest) != RectWidth(from_rect) || RectHeight(dest) != RectHeight(from_rect) ||
            (layout_ == PixelLayout::Palette8) != (from->layout_ == PixelLayout::Palette8)) {
            return DDERR_UNSUPPORTED;
        }
        if (locked_ || from->locked_) return DDERR_SURFACEBUSY;
        result = Copy(dest, *from, from_rect);
    }
    if (result != DD_OK) return result;
    // Counted only after success, for fills and copies alike.
    ++change_count_;
    ShowIfSingleBuffered();
    return DD_OK;
}

void Surface::ShowIfSingleBuffered() {
    // A primary without a back buffer cannot flip, so each successful blit to it is shown at once.
    // This path does not number or capture a frame and does not move the fixed clock.
    if (primary_ && !next_level_) Owner()->ShowFramebuffer(*this);
}

HRESULT Surface::Flip(IDirectDrawSurface7* target, DWORD flags) {
    // Naming a particular surface to flip to is not supported; the back buffer is shown.
    if (target || (flags & ~(DDFLIP_WAIT | DDFLIP_NOVSYNC))) return DDERR_INVALIDPARAMS;
    if (!IsFlipChainFront()) return DDERR_NOTFLIPPABLE;
    if (locked_ || next_level_->locked_) return DDERR_SURFACEBUSY;
    if (IsIconic(Owner()->Window())) return DDERR_SURFACELOST;
    // The back buffer's picture goes straight to the window. The surfaces do not change places and
    // the back buffer keeps its contents, so pointers to either remain valid for the same role.
    Owner()->PresentFlip(*next_level_, (flags & DDFLIP_NOVSYNC) != 0);
    return DD_OK;
}

}  // namespace platform_internal
