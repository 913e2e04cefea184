/*
 * Implements the Direct3D 7 device's identity, lifetime, capabilities, render target and viewport
 * on top of OpenGL. The device holds a reference on its target, and its state_ is the record that
 * the Apply methods turn into GL calls. Changing the target applies viewport and depth test at
 * once, while SetViewport and a changed depth attachment only set dirty flags. The owner keeps
 * track of the current device, which decides whether a framebuffer binding can still be relied on.
 */
#include "d3d_device.h"

#include <cstring>

#include "ddraw_surface.h"

namespace platform_internal {

namespace {

constexpr DWORD kMaxTextureSize = 4096;
constexpr WORD kStages = 8;
constexpr DWORD kActiveLights = 8;

D3DPRIMCAPS PrimitiveCaps() {
    D3DPRIMCAPS caps{};
    caps.dwSize = sizeof(D3DPRIMCAPS);
    caps.dwRasterCaps =
        D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZTEST;
    caps.dwZCmpCaps = 0xFF;  // every comparison
    return caps;
}

}  // namespace

// Leaves *type untouched when it returns false. The transform-and-light device is recognised only
// if the caller allows it; the other two do not depend on that flag.
bool DeviceTypeOf(REFCLSID iid, bool transform_and_light, DeviceType* type) {
    if (IsEqualGUID(iid, IID_IDirect3DRGBDevice)) {
        *type = DeviceType::Rgb;
    } else if (IsEqualGUID(iid, IID_IDirect3DHALDevice)) {
        *type = DeviceType::Hal;
    } else if (IsEqualGUID(iid, IID_IDirect3DTnLHalDevice) && transform_and_light) {
        *type = DeviceType::TransformAndLightHal;
    } else {
        return false;
    }
    return true;
}

const IID& DeviceIid(DeviceType type) {
    switch (type) {
        case DeviceType::Rgb: return IID_IDirect3DRGBDevice;
        case DeviceType::Hal: return IID_IDirect3DHALDevice;
        case DeviceType::TransformAndLightHal: break;
    }
    // The transform-and-light case breaks out to here, so every path returns a reference.
    return IID_IDirect3DTnLHalDevice;
}

D3DDEVICEDESC7 DescribeDevice(DeviceType type) {
    D3DDEVICEDESC7 desc{};
    desc.dwDevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_DRAWPRIMTLVERTEX;
    // This flag and the GUID are all that differs between device types; Rgb and Hal differ by GUID
    // alone.
    if (type == DeviceType::TransformAndLightHal) desc.dwDevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    desc.dpcLineCaps = PrimitiveCaps();
    desc.dpcTriCaps = PrimitiveCaps();
    desc.dwDeviceRenderBitDepth = DDBD_16 | DDBD_32;
    desc.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
    desc.dwMinTextureWidth = 1;
    desc.dwMinTextureHeight = 1;
    desc.dwMaxTextureWidth = kMaxTextureSize;
    desc.dwMaxTextureHeight = kMaxTextureSize;
    desc.dwMaxTextureRepeat = kMaxTextureSize;
    desc.dwMaxTextureAspectRatio = kMaxTextureSize;
    desc.wMaxTextureBlendStages = kStages;
    desc.wMaxSimultaneousTextures = kStages;
    desc.dwMaxActiveLights = kActiveLights;
    desc.dvMaxVertexW = 1e10f;
    desc.deviceGUID = DeviceIid(type);
    return desc;
}

Direct3DDevice::Direct3DDevice(DirectDrawObject* owner, DeviceType type, Surface* target)
    : DisplayObject(owner), type_(type) {
    SetDefaultStates();
    // Must be set before UseRenderTarget, whose ApplyDepthTest reads it. Depth testing starts on
    // only if the target already has a z-buffer.
    state_.render_states[D3DRENDERSTATE_ZENABLE] = target->AttachedDepth() ? D3DZB_TRUE : D3DZB_FALSE;
    Owner()->SetDevice(this);
    UseRenderTarget(target);
    const GlApi& gl = Owner()->Gl();
    // GL starts with GL_LESS; Direct3D with LESSEQUAL.
    gl.glDepthFunc(GL_LEQUAL);
    // An earlier device may have left a buffer bound.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glGenSamplers(static_cast<GLsizei>(kTextureStages), samplers_);
    // Drivers may list the extension under either name.
    anisotropic_filtering_ = HasExtension(gl, "GL_ARB_texture_filter_anisotropic") ||
                             HasExtension(gl, "GL_EXT_texture_filter_anisotropic");
    // Each stage keeps its sampler; its parameters follow the stage's states.
    for (size_t stage = 0; stage < kTextureStages; ++stage) {
        gl.glBindSampler(static_cast<GLuint>(stage), samplers_[stage]);
    }
}

Direct3DDevice::~Direct3DDevice() {
    // Gives back the reference that UseRenderTarget took; after DropReferences the pointer is null
    // and nothing is released.
    if (state_.render_target) state_.render_target->Release();
    for (Surface*& texture : state_.textures) {
        if (texture) texture->Release();
        texture = nullptr;
    }
    const GlApi& gl = Owner()->Gl();
    // With sampler 0 a texture unit goes back to the texture's own filtering and wrapping
    // parameters.
    for (size_t stage = 0; stage < kTextureStages; ++stage) gl.glBindSampler(static_cast<GLuint>(stage), 0);
    gl.glDeleteSamplers(static_cast<GLsizei>(kTextureStages), samplers_);
    if (white_texture_) gl.glDeleteTextures(1, &white_texture_);
    // If another device has registered since, its registration stays.
    if (Owner()->Device() == this) Owner()->SetDevice(nullptr);
    Owner()->RestoreBindings();
}

// Forgets the surfaces without releasing them, so the destructor will not touch them either.
void Direct3DDevice::DropReferences() {
    state_.render_target = nullptr;
    for (Surface*& texture : state_.textures) texture = nullptr;
}

HRESULT Direct3DDevice::QueryInterface(REFIID iid, LPVOID* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Answers only to the GUID of its own type and to IUnknown: a Hal device refuses the Rgb GUID.
    // *out is already null by then.
    if (!IsEqualGUID(iid, DeviceIid(type_)) && !IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirect3DDevice7*>(this);
    return D3D_OK;
}

ULONG Direct3DDevice::AddRef() { return ++refs_; }

ULONG Direct3DDevice::Release() {
    // Keeps an extra Release from wrapping the count round to 4294967295.
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    // The object is gone after this, which is why the count is returned from a local.
    if (left == 0) delete this;
    return left;
}

HRESULT Direct3DDevice::GetCaps(D3DDEVICEDESC7* desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    *desc = DescribeDevice(type_);
    return D3D_OK;
}

HRESULT Direct3DDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
    if (!callback) return DDERR_INVALIDPARAMS;
    for (PixelLayout layout : kTextureLayouts) {
        DDPIXELFORMAT format = PixelFormatOf(layout);
        // The callback sees a local that lives for one turn of the loop, so it must copy what it
        // wants to keep. Cancelling ends the list early but still counts as success.
        if (callback(&format, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
}

// --- Render target and viewport ---

void Direct3DDevice::BindRenderTarget() {
    // Without a target this falls back to framebuffer 0, GL's default one.
    const GLuint framebuffer = state_.render_target ? state_.render_target->FramebufferId() : 0;
    Owner()->Gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    bound_framebuffer_ = framebuffer;
}

// The platform's own framebuffer work always ends by binding the target
// again (RestoreBindings), so what was bound last is still bound.
void Direct3DDevice::EnsureRenderTargetBound() {
    const GLuint framebuffer = state_.render_target ? state_.render_target->FramebufferId() : 0;
    // The remembered binding holds only while this device is the current one, so a different
    // current device also forces a new bind.
    if (framebuffer != bound_framebuffer_ || Owner()->Device() != this) BindRenderTarget();
}

void Direct3DDevice::UseRenderTarget(Surface* target) {
    // Taken before the old target is released: if both are the same surface, releasing first could
    // drop its last reference.
    target->AddRef();
    if (state_.render_target) state_.render_target->Release();
    state_.render_target = target;
    // A new target resets the viewport to its whole area and full depth range; a caller's earlier
    // viewport is lost.
    state_.viewport = D3DVIEWPORT7{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    dirty_ = kDirtyAll;
    BindRenderTarget();
    ApplyViewport();
    ApplyDepthTest();
}

void Direct3DDevice::ApplyViewport() {
    const GlApi& gl = Owner()->Gl();
    const D3DVIEWPORT7& viewport = state_.viewport;
    const auto target_height = static_cast<GLint>(state_.render_target->Height());
    // GL measures y from the bottom edge, Direct3D from the top. On a target 480 high, a viewport
    // at y 10 with height 100 starts at 480 - 10 - 100 = 370.
    gl.glViewport(static_cast<GLint>(viewport.dwX),
                  target_height - static_cast<GLint>(viewport.dwY) - static_cast<GLint>(viewport.dwHeight),
                  static_cast<GLsizei>(viewport.dwWidth), static_cast<GLsizei>(viewport.dwHeight));
    gl.glDepthRange(viewport.dvMinZ, viewport.dvMaxZ);
}

// Without a z-buffer there is nothing to test against, whatever ZENABLE says.
void Direct3DDevice::ApplyDepthTest() {
    const bool on = state_.render_states[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE && state_.render_target &&
                    state_.render_target->AttachedDepth();
    const GlApi& gl = Owner()->Gl();
    if (on) {
        gl.glEnable(GL_DEPTH_TEST);
    } else {
        gl.glDisable(GL_DEPTH_TEST);
    }
}

void Direct3DDevice::OnDepthAttachmentChanged(const Surface* surface) {
    // Only the current target matters; for it the depth test is marked out of date, not changed
    // here.
    if (surface == state_.render_target) dirty_ |= kDirtyDepth;
}

HRESULT Direct3DDevice::SetRenderTarget(IDirectDrawSurface7* surface, DWORD flags) {
    if (flags != 0 || !surface) return DDERR_INVALIDPARAMS;
    Surface* target = Owner()->FindSurface(surface);
    // A surface the owner does not know and one that cannot be drawn to give the same error, and
    // the old target stays.
    if (!target || !target->IsDeviceTarget()) return DDERR_INVALIDCAPS;
    UseRenderTarget(target);
    return D3D_OK;
}

HRESULT Direct3DDevice::SetViewport(D3DVIEWPORT7* viewport) {
    if (!viewport || !state_.render_target) return DDERR_INVALIDPARAMS;
    // Added in 64 bits so the sum cannot wrap: x 4294967295 with width 2 gives 4294967297 and is
    // refused, where 32 bits would give 1.
    const uint64_t right = static_cast<uint64_t>(viewport->dwX) + viewport->dwWidth;
    const uint64_t bottom = static_cast<uint64_t>(viewport->dwY) + viewport->dwHeight;
    const bool inside = viewport->dwWidth > 0 && viewport->dwHeight > 0 && right <= state_.render_target->Width() &&
                        bottom <= state_.render_target->Height();
    // Written so that NaN depths fail too.
    const bool depths = viewport->dvMinZ >= 0.0f && viewport->dvMinZ <= viewport->dvMaxZ && viewport->dvMaxZ <= 1.0f;
    if (!inside || !depths) return DDERR_INVALIDPARAMS;
    // Stored only after every check, so a refused viewport leaves the old one in force.
    state_.viewport = *viewport;
    dirty_ |= kDirtyView;
    return D3D_OK;
}

HRESULT Direct3DDevice::GetViewport(D3DVIEWPORT7* viewport) {
    if (!viewport) return DDERR_INVALIDPARAMS;
    *viewport = state_.viewport;
    return D3D_OK;
}

}  // namespace platform_internal
