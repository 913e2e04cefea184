/*
 * Owns the DirectDraw and Direct3D objects and the surfaces of the screen, all in the global
 * TheDisplay. InitDisplayDevice comes first, then normally a cooperative level and SetDisplayMode,
 * whose size the later surfaces use, then CreateDisplaySurfaces. That builds the primary, back
 * buffer, optional system-memory target, device and depth buffer in turn, and can be called again
 * to rebuild them. A back_buffer_count of -1 marks the display as unusable, while 0 is a valid
 * setup without back buffers. ShutdownDisplayDevice releases everything.
 */
#include "engine/display/DisplayDevice.h"

#include <cstring>

#include "engine/shell/Clock.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/clock.h"

DisplayDevice TheDisplay;

namespace {

// CPUID leaf 1 reports MMX in bit 23 of EDX, read below as regs[3].
constexpr uint32_t kMmxBit = 1u << 23;
constexpr int kTimedCopies = 10;
// Any one of these bits asks CreateDisplaySurfaces for a depth buffer.
constexpr DWORD kDepthFlags = DisplayDepth16 | DisplayDepth32 | DisplayDepth24;

// Interface pointers are cleared without being released, so this belongs before the first creation
// or after a shutdown. The texture format list is the exception and is freed.
void ResetDisplayState() {
    DisplayDevice& d = TheDisplay;
    FreeTextureFormatList(&d.texture_formats);
    d.direct_draw = nullptr;
    d.direct3d = nullptr;
    d.device = nullptr;
    d.primary = nullptr;
    d.back_buffer = nullptr;
    d.render_target = nullptr;
    d.system_memory_target = 0;
    d.depth_buffer = nullptr;
    d.width = d.height = d.bits_per_pixel = 0;
    d.back_buffer_count = -1;
    d.has_mmx = 0;
    d.copy_method = CopyMethodBlt;
    d.wait_for_blank = 0;
    d.no_vsync = 0;
    d.clear_color = 0;
    d.clear_depth = 1.0f;
    d.clear_stencil = 0;
    d.min_frame_time = kStartMinFrameTime;
    d.frame_time = 0;
    d.last_present_time = timeGetTime();
    d.render_target_locked = 0;
    d.locked_bits = nullptr;
    d.locked_pitch = 0;
    d.video_locked = 0;
    memset(d.texture_slots, 0, sizeof(d.texture_slots));
}

// Lets a failing step mark the display and return 0 in one statement. It releases nothing; each
// caller deals with its own partial results.
int Unusable() {
    TheDisplay.back_buffer_count = -1;
    return 0;
}

// What a previous CreateDisplaySurfaces built, in the order it goes.
void TearDownSurfaces() {
    DisplayDevice& d = TheDisplay;
    FreeTextureFormatList(&d.texture_formats);
    if (d.depth_buffer) {
        // The depth buffer is detached while the render target still exists, then released.
        if (d.render_target) d.render_target->DeleteAttachedSurface(0, d.depth_buffer);
        ReleaseSurface(&d.depth_buffer);
    }
    if (d.device) {
        d.device->Release();
        d.device = nullptr;
    }
    // Only a system-memory target is a surface of its own. Otherwise render_target is the same
    // pointer as back_buffer or primary, and releasing it here would release that surface twice.
    if (d.system_memory_target) ReleaseSurface(&d.render_target);
    ReleaseSurface(&d.back_buffer);
    ReleaseSurface(&d.primary);
    d.render_target = nullptr;
    d.system_memory_target = 0;
}

DDSURFACEDESC2 SurfaceDesc(DWORD flags, DWORD caps) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = flags;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

// Spins without sleeping until the surface stops reporting that it is still drawing; another error
// code also ends the wait.
void WaitForBlt(IDirectDrawSurface7* surface, DWORD what) {
    while (surface->GetBltStatus(what) == DDERR_WASSTILLDRAWING) {
    }
}

// Times 10 whole-screen copies each way; the row copy wins only when it
// took fewer cycles than the blits.
void ChooseCopyMethod() {
    DisplayDevice& d = TheDisplay;
    d.copy_method = CopyMethodBlt;
    // Work already under way must end first, or it would be counted in the blit time.
    WaitForBlt(d.primary, DDGBS_CANBLT);
    StartCycleTimer();
    for (int i = 0; i < kTimedCopies; ++i) {
        // The page lock is taken and dropped for each copy, so its cost counts towards the blit
        // method.
        d.render_target->PageLock(0);
        d.primary->Blt(nullptr, d.render_target, nullptr, DDBLT_WAIT, nullptr);
        d.render_target->PageUnlock(0);
    }
    // Blt can return before the pixels have moved, so the timer is read only after the last copy
    // is done.
    WaitForBlt(d.primary, DDGBS_ISBLTDONE);
    const uint32_t blt_cycles = GetCycleTimerElapsed();
    // The row copy works in units of 8 bytes and relies on MMX. A width divisible by 8 makes the
    // row length divisible by 8 at any whole number of bytes per pixel. Leaving here keeps the
    // blit method.
    if (d.width % 8 != 0 || !d.has_mmx) return;

    IDirectDrawSurface7* flip_target = d.back_buffer ? d.back_buffer : d.primary;
    int32_t flip_pitch = 0;
    int32_t target_pitch = 0;
    void* flip_bits = nullptr;
    void* target_bits = nullptr;
    if (!LockSurface(flip_target, &flip_pitch, &flip_bits)) return;
    if (!LockSurface(d.render_target, &target_pitch, &target_bits)) {
        UnlockSurface(flip_target);
        return;
    }
    d.video_locked = 1;
    const uint32_t row_bytes = d.width * (d.bits_per_pixel / 8);
    StartCycleTimer();
    for (int i = 0; i < kTimedCopies; ++i) {
        // The first two arguments are the gaps from the end of one row to the start of the next.
        // At 640 pixels and 16 bits a row is 1280 bytes, or 160 units; with a pitch of 1536 the
        // gap is 256.
        CopyPixelRows(static_cast<uint32_t>(target_pitch) - row_bytes, static_cast<uint32_t>(flip_pitch) - row_bytes,
                      row_bytes / 8, d.height, target_bits, flip_bits);
    }
    const uint32_t row_cycles = GetCycleTimerElapsed();
    UnlockSurface(d.render_target);
    UnlockSurface(flip_target);
    d.video_locked = 0;
    if (row_cycles < blt_cycles) d.copy_method = CopyMethodRowCopy;
}

// Steps 4 to 6: the primary, the back buffer and a system-memory target.
int CreateTargets(uint32_t flags) {
    DisplayDevice& d = TheDisplay;
    const bool device_wanted = (flags & DisplayDirect3D) != 0;
    const uint32_t back_buffers = flags & DisplayBackBufferMask;
    DWORD caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
    // The 3D capability goes on the surface the device will render into; with a system-memory
    // target that is the surface made further down, not the primary.
    if (device_wanted && !d.system_memory_target) caps |= DDSCAPS_3DDEVICE;
    DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS, caps);
    if (back_buffers > 0) {
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = back_buffers;
    }
    if (d.direct_draw->CreateSurface(&desc, &d.primary, nullptr) != DD_OK) {
        d.primary = nullptr;
        return Unusable();
    }
    // A borrowed pointer for now: it moves to the back buffer or the system-memory target if there
    // is one, and stays on the primary otherwise.
    d.render_target = d.primary;
    d.back_buffer_count = static_cast<int32_t>(back_buffers);
    if (back_buffers > 0) {
        DDSCAPS2 back_caps{};
        back_caps.dwCaps = DDSCAPS_BACKBUFFER;
        // The back buffer was created along with the primary as part of its flip chain, so it is
        // fetched rather than created.
        if (d.primary->GetAttachedSurface(&back_caps, &d.back_buffer) != DD_OK) {
            d.back_buffer = nullptr;
            d.render_target = nullptr;
            ReleaseSurface(&d.primary);
            return Unusable();
        }
        d.render_target = d.back_buffer;
    }
    if (!d.system_memory_target) return 1;
    DDSURFACEDESC2 memory = SurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT,
                                        DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY |
                                            (device_wanted ? DDSCAPS_3DDEVICE : 0));
    memory.dwWidth = d.width;
    memory.dwHeight = d.height;
    IDirectDrawSurface7* target = nullptr;
    if (d.direct_draw->CreateSurface(&memory, &target, nullptr) != DD_OK) {
        // At this point render_target still names the back buffer or primary, so it is cleared
        // rather than released. Clearing the flag as well keeps a later teardown from treating it
        // as a separate surface.
        d.render_target = nullptr;
        d.system_memory_target = 0;
        ReleaseSurface(&d.back_buffer);
        ReleaseSurface(&d.primary);
        return Unusable();
    }
    d.render_target = target;
    // Needs the finished target and the mode's size, as it times real copies from this target to
    // the screen.
    ChooseCopyMethod();
    return 1;
}

// Step 7: the device, its depth formats and the texture formats.
int CreateDirect3DDevice(const GUID* device_guid, DepthFormat** depth_formats) {
    DisplayDevice& d = TheDisplay;
    if (!d.direct3d) return Unusable();
    const GUID* chosen = device_guid;
    // Without a caller's choice, a system-memory target gets the software RGB device, and a
    // video-memory target gets hardware with transform and lighting.
    if (!chosen) chosen = d.system_memory_target ? &IID_IDirect3DRGBDevice : &IID_IDirect3DTnLHalDevice;
    HRESULT result = d.direct3d->CreateDevice(*chosen, d.render_target, &d.device);
    // The fallback to plain hardware applies only to the automatic choice. A device the caller
    // named is tried once.
    if (result != D3D_OK && !device_guid && !d.system_memory_target) {
        chosen = &IID_IDirect3DHALDevice;
        result = d.direct3d->CreateDevice(*chosen, d.render_target, &d.device);
    }
    if (result != D3D_OK) {
        d.device = nullptr;
        return Unusable();
    }
    // Depth formats depend on the device type, so the query uses the type that was actually
    // created, after any fallback.
    EnumDepthFormats(depth_formats, chosen);
    // The cached values describe the previous device; kept, they could make a needed state change
    // look redundant.
    ResetRenderStateCaches();
    EnumTextureFormats(&d.texture_formats);
    ChooseTextureFormats(d.texture_formats, d.texture_slots);
    return 1;
}

// Step 8: a z-buffer of the mode's size, attached to the render target.
int CreateDepthBuffer(uint32_t flags, const DDPIXELFORMAT* depth_format, DepthFormat** depth_formats) {
    DisplayDevice& d = TheDisplay;
    DDPIXELFORMAT format{};
    if (depth_format) {
        format = *depth_format;
    } else {
        // The deepest requested size wins: flags for both 16 and 24 bits ask for 24. A format
        // passed by the caller bypasses this choice.
        const uint32_t bits = (flags & DisplayDepth32) ? 32 : (flags & DisplayDepth24) ? 24 : 16;
        const DepthFormat* chosen = ChooseDepthFormat(*depth_formats, bits);
        if (!chosen) return Unusable();
        format = chosen->pixel_format;
    }
    DDSURFACEDESC2 desc =
        SurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                    DDSCAPS_ZBUFFER | (d.system_memory_target ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY));
    desc.dwWidth = d.width;
    desc.dwHeight = d.height;
    desc.ddpfPixelFormat = format;
    // The chosen format was copied by value above, so the list it came from can go now.
    FreeDepthFormatList(depth_formats);
    IDirectDrawSurface7* depth = nullptr;
    if (d.direct_draw->CreateSurface(&desc, &depth, nullptr) != DD_OK) return Unusable();
    if (d.render_target->AddAttachedSurface(depth) != DD_OK) {
        // The surface is not yet recorded in TheDisplay, so no teardown would find it and it is
        // released here.
        depth->Release();
        return Unusable();
    }
    d.depth_buffer = depth;
    // The device was created before this depth buffer was attached; setting the target again makes
    // it take up the attachment.
    SetRenderTarget(d.render_target);
    // The result is ignored because 0 can simply mean the fallback to the z-buffer.
    SetDepthMode(DepthModeWBufferIfSupported);
    SetDepthFunc(CompareLessEqual);
    return 1;
}

// Translates the driver's depth bits and w-buffer support into the engine's own flags.
uint32_t DepthCapsOf(const D3DDEVICEDESC7& desc) {
    uint32_t caps = 0;
    if (desc.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_WBUFFER) caps |= DepthCapsWBuffer;
    const DWORD depths = desc.dwDeviceZBufferBitDepth;
    if (depths & DDBD_8) caps |= DepthCaps8;
    if (depths & DDBD_16) caps |= DepthCaps16;
    if (depths & DDBD_24) caps |= DepthCaps24;
    if (depths & DDBD_32) caps |= DepthCaps32;
    return caps;
}

// The current device's description; false without a device.
bool CurrentDeviceCaps(D3DDEVICEDESC7* desc) {
    return TheDisplay.device && TheDisplay.device->GetCaps(desc) == D3D_OK;
}

}  // namespace

// Returns 0 only when DirectDraw cannot be created. A missing Direct3D interface is stored as null
// and still counts as success; it matters later, when CreateDisplaySurfaces is asked for a device.
int InitDisplayDevice(GUID* driver) {
    CreateMatrixStack();
    ResetDisplayState();
    uint32_t regs[4];
    ReadCpuid(1, regs);
    // Set after ResetDisplayState, which clears it.
    TheDisplay.has_mmx = (regs[3] & kMmxBit) ? 1 : 0;
    IDirectDraw7* direct_draw = nullptr;
    if (DirectDrawCreateEx(driver, reinterpret_cast<LPVOID*>(&direct_draw), IID_IDirectDraw7, nullptr) != DD_OK ||
        !direct_draw) {
        return 0;
    }
    TheDisplay.direct_draw = direct_draw;
    IDirect3D7* direct3d = nullptr;
    if (direct_draw->QueryInterface(IID_IDirect3D7, reinterpret_cast<LPVOID*>(&direct3d)) != DD_OK) {
        direct3d = nullptr;
    }
    TheDisplay.direct3d = direct3d;
    return 1;
}

int SetExclusiveMode(HWND window) {
    if (!TheDisplay.direct_draw) return 0;
    const DWORD level =
        DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT | DDSCL_ALLOWMODEX | DDSCL_MULTITHREADED;
    return TheDisplay.direct_draw->SetCooperativeLevel(window, level) == DD_OK ? 1 : 0;
}

int SetNormalMode(HWND window) {
    if (!TheDisplay.direct_draw) return 1;
    return TheDisplay.direct_draw->SetCooperativeLevel(window, DDSCL_NORMAL) == DD_OK ? 1 : 0;
}

int SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits_per_pixel, uint32_t refresh_rate) {
    DisplayDevice& d = TheDisplay;
    // A held lock on the render target must be given up before the mode changes; if that fails,
    // the mode and stored size stay as they are.
    if (!d.direct_draw || !UnlockRenderTarget()) return 0;
    d.width = width;
    d.height = height;
    d.bits_per_pixel = bits_per_pixel;
    return d.direct_draw->SetDisplayMode(width, height, bits_per_pixel, refresh_rate, 0) == DD_OK ? 1 : 0;
}

// On failure, surfaces that were already built may stay in TheDisplay; the next call or
// ShutdownDisplayDevice releases them. The render target must be unlockable, since it is about to
// be torn down.
int CreateDisplaySurfaces(uint32_t flags, GUID* device_guid, DDPIXELFORMAT* depth_format) {
    DisplayDevice& d = TheDisplay;
    if (!d.direct_draw || !UnlockRenderTarget()) return Unusable();
    TearDownSurfaces();
    d.back_buffer_count = -1;
    d.wait_for_blank = (flags & DisplayWaitForBlank) ? 1 : 0;
    d.no_vsync = (flags & DisplayNoVsync) ? 1 : 0;
    // Assigned after the teardown, which reads the old value to decide whether the old render
    // target is its own surface.
    d.system_memory_target = (flags & DisplaySystemMemoryTarget) ? 1 : 0;
    if (!CreateTargets(flags)) return 0;
    DepthFormat* depth_formats = nullptr;
    if ((flags & DisplayDirect3D) && !CreateDirect3DDevice(device_guid, &depth_formats)) {
        FreeDepthFormatList(&depth_formats);
        return 0;
    }
    if ((flags & kDepthFlags) && !CreateDepthBuffer(flags, depth_format, &depth_formats)) {
        FreeDepthFormatList(&depth_formats);
        return 0;
    }
    // The list is still held here when a device was made but no depth buffer was asked for.
    FreeDepthFormatList(&depth_formats);
    return 1;
}

// Points requests for 16-bit textures at the 32-bit formats. Call it after CreateDisplaySurfaces,
// which passes these slots to ChooseTextureFormats whenever it makes a device.
void UseTrueColorTextureFormats() {
    TheDisplay.texture_slots[TextureSlotOpaque16] = TheDisplay.texture_slots[TextureSlotOpaque32];
    TheDisplay.texture_slots[TextureSlotAlpha16] = TheDisplay.texture_slots[TextureSlotAlpha32];
}

// The engine's own switch can veto hardware that has the feature. A null desc asks about the
// current device, and without one the answer is 0.
int HasHardwareTnL(const D3DDEVICEDESC7* desc) {
    if (!(RenderStates.switch_values & (1u << RenderSwitchAllowHardwareTnL))) return 0;
    D3DDEVICEDESC7 current{};
    if (!desc) {
        if (!CurrentDeviceCaps(&current)) return 0;
        desc = &current;
    }
    return (desc->dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? 1 : 0;
}

// A null desc means the current device; 0 is returned when there is none or its caps cannot be
// read.
uint32_t GetDepthBufferCaps(const D3DDEVICEDESC7* desc) {
    D3DDEVICEDESC7 current{};
    if (!desc) {
        if (!CurrentDeviceCaps(&current)) return 0;
        desc = &current;
    }
    return DepthCapsOf(*desc);
}

// Reports the colour depths the device can render to, as 1, 2, 4 and 8 for 8, 16, 24 and 32 bits.
// A device with 16 and 32 gives 10.
uint32_t GetRenderDepthCaps() {
    D3DDEVICEDESC7 caps{};
    if (!CurrentDeviceCaps(&caps)) return 0;
    const DWORD depths = caps.dwDeviceRenderBitDepth;
    uint32_t bits = 0;
    if (depths & DDBD_8) bits |= 1;
    if (depths & DDBD_16) bits |= 2;
    if (depths & DDBD_24) bits |= 4;
    if (depths & DDBD_32) bits |= 8;
    return bits;
}

int EvictManagedTextures() {
    if (!TheDisplay.direct3d) return 0;
    return TheDisplay.direct3d->EvictManagedTextures() == D3D_OK ? 1 : 0;
}

int SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float min_z, float max_z) {
    // The software transform is updated even without a device, although the return value is then
    // 0.
    SetViewportTransform(x, y, width, height, min_z, max_z);
    if (!TheDisplay.device) return 0;
    D3DVIEWPORT7 viewport{x, y, width, height, min_z, max_z};
    return TheDisplay.device->SetViewport(&viewport) == D3D_OK ? 1 : 0;
}

IDirectDrawSurface7* GetRenderTargetSurface() { return TheDisplay.render_target; }

IDirectDraw7* GetDirectDraw() { return TheDisplay.direct_draw; }

// Releases from the most dependent object back to DirectDraw itself. Pointers are checked or
// cleared on the way, so it also handles a display that was only partly set up.
void ShutdownDisplayDevice() {
    DisplayDevice& d = TheDisplay;
    FreeMatrixStack();
    if (d.device) {
        d.device->Release();
        d.device = nullptr;
    }
    if (d.depth_buffer) {
        // Detaching needs the render target, so it happens before the surfaces below are released.
        if (d.render_target) d.render_target->DeleteAttachedSurface(0, d.depth_buffer);
        ReleaseSurface(&d.depth_buffer);
    }
    FreeTextureFormatList(&d.texture_formats);
    d.back_buffer_count = -1;
    // The surfaces unlock as they go; no lock outlives them.
    d.render_target_locked = 0;
    d.locked_bits = nullptr;
    d.locked_pitch = 0;
    d.video_locked = 0;
    ReleaseSurface(&d.back_buffer);
    ReleaseSurface(&d.primary);
    // As in the teardown, the target is released only if it is a separate surface, so the flag
    // must be read before it is cleared.
    if (d.system_memory_target) ReleaseSurface(&d.render_target);
    d.render_target = nullptr;
    d.system_memory_target = 0;
    // The Direct3D interface was obtained from the DirectDraw object, so it is released first.
    if (d.direct3d) {
        d.direct3d->Release();
        d.direct3d = nullptr;
    }
    if (d.direct_draw) {
        d.direct_draw->Release();
        d.direct_draw = nullptr;
    }
}
