// The display device: the engine's one display over DirectDraw 7 and
// Direct3D 7. A program starts it on its game thread with InitDisplayDevice,
// SetExclusiveMode, SetDisplayMode, CreateDisplaySurfaces and, for 32-bit
// textures, UseTrueColorTextureFormats. Failures return 0 and show nothing:
// the messages belong to the callers. Game thread only, except the lock
// flags that IsSurfaceLockHeld reads.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/display/DisplayFormats.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/windows_types.h"

// The argument of CreateDisplaySurfaces.
enum DisplayModeFlags : uint32_t {
    DisplayBackBufferMask = 0x3,  // 0 to 3 back buffers; 0 draws on the primary
    DisplaySystemMemoryTarget = 0x4,  // render into memory, copy at each present
    DisplayWaitForBlank = 0x8,
    DisplayDepth16 = 0x10,
    DisplayDepth32 = 0x20,  // tested first
    DisplayDepth24 = 0x40,  // tested second
    DisplayDirect3D = 0x80,
    DisplayNoVsync = 0x100,
};

// The result of GetDepthBufferCaps.
enum DepthCaps : uint32_t {
    DepthCapsWBuffer = 0x40000,
    DepthCaps8 = 0x80000,
    DepthCaps16 = 0x100000,
    DepthCaps24 = 0x200000,
    DepthCaps32 = 0x400000,
};

// How a system-memory render target reaches the screen.
enum CopyMethod : uint32_t {
    CopyMethodBlt = 1,
    CopyMethodRowCopy = 2,
};

// Milliseconds; the battle program keeps it, the front end sets its own.
constexpr uint32_t kStartMinFrameTime = 4;

// The start values are those InitDisplayDevice sets, so that nothing is
// usable before it.
struct DisplayDevice {
    IDirectDraw7* direct_draw = nullptr;
    IDirect3D7* direct3d = nullptr;  // null: a 2D-only display
    IDirect3DDevice7* device = nullptr;
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* back_buffer = nullptr;
    // The back buffer, the primary without one, or the system-memory surface.
    IDirectDrawSurface7* render_target = nullptr;
    std::atomic<uint32_t> system_memory_target{0};
    IDirectDrawSurface7* depth_buffer = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits_per_pixel = 0;
    // 0 to 3 once usable; -1 before and after a failure, when presenting
    // and 2D access refuse.
    int32_t back_buffer_count = -1;
    uint32_t has_mmx = 0;
    uint32_t copy_method = CopyMethodBlt;
    uint32_t wait_for_blank = 0;
    uint32_t no_vsync = 0;
    uint32_t clear_color = 0;
    float clear_depth = 1.0f;
    uint32_t clear_stencil = 0;
    // Frame presentation.
    uint32_t min_frame_time = kStartMinFrameTime;  // ms
    uint32_t frame_time = 0;  // ms, at most 100
    uint32_t last_present_time = 0;
    std::atomic<uint32_t> render_target_locked{0};
    void* locked_bits = nullptr;
    int32_t locked_pitch = 0;
    std::atomic<uint32_t> video_locked{0};  // a row copy holds the flip target
    TextureFormat* texture_formats = nullptr;
    TextureFormat texture_slots[TextureSlotCount] = {};
};

extern DisplayDevice TheDisplay;

// Creates the matrix stack, puts every item to its start value, probes MMX
// and creates DirectDraw (and, when it can, Direct3D). 1 when DirectDraw
// exists.
int InitDisplayDevice(GUID* driver);
int SetExclusiveMode(HWND window);
// The normal cooperative level; 1 on success and without DirectDraw.
int SetNormalMode(HWND window);
int SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits_per_pixel, uint32_t refresh_rate);
// (Re)builds the surfaces, the device, the depth buffer and the texture
// formats; 1 on success. Every failure leaves the back-buffer count at -1.
int CreateDisplaySurfaces(uint32_t flags, GUID* device_guid, DDPIXELFORMAT* depth_format);
// Every texture made later is 32-bit.
void UseTrueColorTextureFormats();
// For an enumerated description, or null for the current device.
int HasHardwareTnL(const D3DDEVICEDESC7* desc);
uint32_t GetDepthBufferCaps(const D3DDEVICEDESC7* desc);
// The current device's render-target depths as bits: 8-bit 1, 16-bit 2,
// 24-bit 4, 32-bit 8; 0 without a device or when it cannot be asked.
uint32_t GetRenderDepthCaps();
// 1 on success, 0 on failure or without Direct3D.
int EvictManagedTextures();
// The transform pipeline's viewport and the device's; 0 without a device.
int SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float min_z, float max_z);
IDirectDrawSurface7* GetRenderTargetSurface();
IDirectDraw7* GetDirectDraw();
// Frees everything the device holds and nulls every pointer.
void ShutdownDisplayDevice();
