/*
 * Brings finished frames to the screen and gives 2D code access to surface pixels. PresentFrame
 * paces the frame, gives up the render target's lock, checks for lost surfaces, copies a
 * system-memory target across if there is one, and flips when back buffers exist. The state is
 * shared through TheDisplay: the lock on the render target is remembered there and reused until it
 * is unlocked, and a negative back-buffer count makes presenting, locking and filling refuse.
 */
#include "engine/display/FramePresentation.h"

#include <cstring>
#include <new>

#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/images/TextureCache.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

// Milliseconds; the most that one frame is reported to have taken.
constexpr uint32_t kLongestFrame = 100;

DDSURFACEDESC2 EmptyDesc() {
    DDSURFACEDESC2 desc{};
    // DirectDraw checks dwSize to tell which structure it was given, so the size must be set
    // before the call.
    desc.dwSize = sizeof(desc);
    return desc;
}

DDPIXELFORMAT EmptyPixelFormat() {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    return format;
}

// Holds the frame to the minimum frame time and measures it.
void MeasureFrame() {
    DisplayDevice& d = TheDisplay;
    // Spins without sleeping until the minimum has passed. The unsigned subtraction survives the
    // clock's wrap: from 0xFFFFFFFE to 3 gives 5.
    uint32_t elapsed = timeGetTime() - d.last_present_time;
    while (elapsed < d.min_frame_time) elapsed = timeGetTime() - d.last_present_time;
    // After a pause of 2500 ms the frame counts as 100, so code that steps by the frame time makes
    // no huge jump.
    d.frame_time = elapsed > kLongestFrame ? kLongestFrame : elapsed;
    d.last_present_time = timeGetTime();
}

// A system-memory render target's pixels into the flip target.
int CopyToFlipTarget(IDirectDrawSurface7* flip_target) {
    DisplayDevice& d = TheDisplay;
    // Without back buffers the copy itself lands on the visible surface, so the wait belongs here.
    // With them, PresentFrame waits just before the flip instead.
    const bool wait_here = d.back_buffer_count == 0 && d.wait_for_blank;
    if (d.copy_method == CopyMethodBlt) {
        if (wait_here) WaitForVerticalBlank();
        d.render_target->PageLock(0);
        const HRESULT result = flip_target->Blt(nullptr, d.render_target, nullptr, DDBLT_WAIT | DDBLT_ASYNC, nullptr);
        d.render_target->PageUnlock(0);
        return result == DD_OK ? 1 : 0;
    }
    if (d.copy_method != CopyMethodRowCopy) return 0;
    void* source = nullptr;
    int32_t source_pitch = 0;
    // Locks the render target if it is not locked yet; the matching unlock comes after the copy.
    GetRenderTargetBits(&source, &source_pitch);
    if (!source) return 0;
    // Raised before the lock is taken and lowered after it is released, so a thread that asks
    // IsSurfaceLockHeld sees the whole span.
    d.video_locked = 1;
    void* dest = nullptr;
    int32_t dest_pitch = 0;
    if (!LockSurface(flip_target, &dest_pitch, &dest)) {
        d.video_locked = 0;
        return 0;
    }
    const uint32_t row_bytes = d.width * (d.bits_per_pixel / 8);
    if (wait_here) WaitForVerticalBlank();
    // At 640 by 480 in 16 bits a row is 1280 bytes, or 160 moves of 8; with a pitch of 1536 the
    // skip is 256.
    CopyPixelRows(static_cast<uint32_t>(source_pitch) - row_bytes, static_cast<uint32_t>(dest_pitch) - row_bytes,
                  row_bytes / 8, d.height, source, dest);
    UnlockSurface(flip_target);
    d.video_locked = 0;
    UnlockRenderTarget();
    return 1;
}

}  // namespace

// Whole milliseconds, rounded down: 60 gives 16 and 30 gives 33. Above 1000 the minimum becomes 0
// and no frame is held. Zero leaves the current limit alone.
void SetFrameRateLimit(uint32_t frames_per_second) {
    if (frames_per_second == 0) return;
    TheDisplay.min_frame_time = 1000 / frames_per_second;
}

int PresentFrame() {
    DisplayDevice& d = TheDisplay;
    // Comes first so that time is paced and measured even for a frame that cannot be shown.
    MeasureFrame();
    if (d.back_buffer_count < 0) return 0;
    // DirectDraw does not blit from or flip a locked surface, so a lock left by 2D drawing ends
    // here.
    UnlockRenderTarget();
    // The frame is given up after the restore, because restoring brings back a surface's memory
    // but not its pixels.
    if (d.primary->IsLost() == DDERR_SURFACELOST) {
        RestoreLostSurfaces();
        return 0;
    }
    UpdateCachedVideoFrames();
    const DWORD flip_flags = DDFLIP_WAIT | (d.no_vsync ? DDFLIP_NOVSYNC : 0);
    if (d.system_memory_target) {
        IDirectDrawSurface7* flip_target = d.back_buffer ? d.back_buffer : d.primary;
        if (!CopyToFlipTarget(flip_target)) return 0;
    }
    // Drawing or copying went straight to the primary, so there is nothing to flip.
    if (d.back_buffer_count == 0) return 1;
    if (d.wait_for_blank) WaitForVerticalBlank();
    return d.primary->Flip(nullptr, flip_flags) == DD_OK ? 1 : 0;
}

uint32_t GetFrameTime() { return TheDisplay.frame_time; }

int WaitForVerticalBlank() {
    if (!TheDisplay.direct_draw) return 0;
    // Returns when the blank begins, which leaves the whole interval for the work that follows.
    return TheDisplay.direct_draw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr) == DD_OK ? 1 : 0;
}

// Holds the caller for as long as the main window is minimised, giving up its time slice on each
// pass, and restores after that.
int RestoreLostSurfaces() {
    if (!TheDisplay.direct_draw) return 0;
    while (IsIconic(MainWindow)) Sleep(0);
    return TheDisplay.direct_draw->RestoreAllSurfaces() == DD_OK ? 1 : 0;
}

// The skips are the bytes between the end of one row and the start of the next, that is, pitch
// less row bytes. Rows must be a multiple of 8 bytes long, and the two buffers must not overlap.
void CopyPixelRows(uint32_t source_skip, uint32_t dest_skip, uint32_t moves_per_row, uint32_t rows,
                   const void* source, void* dest) {
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(dest);
    const size_t row_bytes = static_cast<size_t>(moves_per_row) * 8;
    for (uint32_t row = 0; row < rows; ++row) {
        memcpy(to, from, row_bytes);
        from += row_bytes + source_skip;
        to += row_bytes + dest_skip;
    }
}

int LockRenderTarget() {
    DisplayDevice& d = TheDisplay;
    if (d.back_buffer_count < 0 || !d.render_target) return 0;
    // Locks are not counted: a second call reuses the first lock, and a single unlock ends it for
    // all users.
    if (d.render_target_locked) return 1;
    DDSURFACEDESC2 desc = EmptyDesc();
    if (d.render_target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return 0;
    d.locked_bits = desc.lpSurface;
    d.locked_pitch = desc.lPitch;
    d.render_target_locked = 1;
    return 1;
}

void GetRenderTargetBits(void** bits, int32_t* pitch) {
    DisplayDevice& d = TheDisplay;
    // On failure both results are cleared, so callers can test the pointer alone.
    if (!d.render_target_locked && !LockRenderTarget()) {
        *bits = nullptr;
        *pitch = 0;
        return;
    }
    *bits = d.locked_bits;
    *pitch = d.locked_pitch;
}

int UnlockRenderTarget() {
    DisplayDevice& d = TheDisplay;
    // Having nothing to unlock is a success, even before the surfaces exist.
    if (!d.render_target_locked) return 1;
    if (d.back_buffer_count < 0 || !d.render_target) return 0;
    const HRESULT result = d.render_target->Unlock(nullptr);
    // A lost surface never leaves the engine believing it holds a lock.
    if (result != DD_OK && result != DDERR_NOTLOCKED && result != DDERR_SURFACELOST) return 0;
    d.render_target_locked = 0;
    d.locked_bits = nullptr;
    d.locked_pitch = 0;
    return 1;
}

uint32_t IsSurfaceLockHeld() {
    // With a system-memory target, a lock on it does not touch video memory, so just the row
    // copy's hold on the flip target counts.
    return TheDisplay.system_memory_target ? TheDisplay.video_locked.load() : TheDisplay.render_target_locked.load();
}

// On failure the pointer is null but the pitch is left as it was, so test the result or the
// pointer before using the pitch.
int LockSurface(IDirectDrawSurface7* surface, int32_t* pitch, void** bits) {
    *bits = nullptr;
    if (!surface) return 0;
    DDSURFACEDESC2 desc = EmptyDesc();
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return 0;
    *pitch = desc.lPitch;
    *bits = desc.lpSurface;
    return 1;
}

int UnlockSurface(IDirectDrawSurface7* surface) {
    if (!surface) return 0;
    const HRESULT result = surface->Unlock(nullptr);
    // A lost surface counts as a failure here, unlike in UnlockRenderTarget.
    return result == DD_OK || result == DDERR_NOTLOCKED ? 1 : 0;
}

void ReleaseSurface(IDirectDrawSurface7** surface) {
    if (!surface || !*surface) return;
    // Ends a lock that may still be held; the result does not matter, since a surface that was not
    // locked is released just the same.
    UnlockSurface(*surface);
    (*surface)->Release();
    *surface = nullptr;
}

int SetRenderTarget(IDirectDrawSurface7* surface) {
    if (!TheDisplay.device) return 0;
    // Changes the device's target only; TheDisplay.render_target, which locking, filling and
    // presenting use, stays as it is.
    return TheDisplay.device->SetRenderTarget(surface, 0) == D3D_OK ? 1 : 0;
}

int FillRenderTarget(uint32_t value) {
    DisplayDevice& d = TheDisplay;
    // A colour fill fails on a locked surface, so the lock has to go first.
    if (d.back_buffer_count < 0 || !UnlockRenderTarget()) return 0;
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    // A raw pixel in the surface's own format, not a converted colour: in 5-6-5, 0xF800 is full
    // red.
    fx.dwFillColor = value;
    return d.render_target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT | DDBLT_ASYNC, &fx) == DD_OK
               ? 1
               : 0;
}

IDirectDrawSurface7* GetNextMipLevel(IDirectDrawSurface7* surface) {
    if (!surface) return nullptr;
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface7* next = nullptr;
    // GetAttachedSurface adds a reference to the surface it returns, so the caller must release
    // it.
    if (surface->GetAttachedSurface(&caps, &next) != DD_OK) return nullptr;
    return next;
}

// A 0 stands for a null surface as well as for a failed query.
uint32_t GetSurfaceBitDepth(IDirectDrawSurface7* surface) {
    if (!surface) return 0;
    DDPIXELFORMAT format = EmptyPixelFormat();
    if (surface->GetPixelFormat(&format) != DD_OK) return 0;
    return format.dwRGBBitCount;
}

int GetSurfaceSize(IDirectDrawSurface7* surface, uint32_t* width, uint32_t* height) {
    *width = 0;
    *height = 0;
    if (!surface) return 0;
    DDSURFACEDESC2 desc = EmptyDesc();
    if (surface->GetSurfaceDesc(&desc) != DD_OK) return 0;
    *width = desc.dwWidth;
    *height = desc.dwHeight;
    return 1;
}

// The caller owns the returned record and frees it with delete.
DDPIXELFORMAT* CopySurfacePixelFormat(IDirectDrawSurface7* surface) {
    if (!surface) return nullptr;
    auto* format = new (std::nothrow) DDPIXELFORMAT(EmptyPixelFormat());
    if (!format) return nullptr;
    if (surface->GetPixelFormat(format) != DD_OK) {
        delete format;
        return nullptr;
    }
    return format;
}

int SetPalette(const uint8_t* rgb_triplets, IDirectDrawSurface7* surface, uint32_t count) {
    DisplayDevice& d = TheDisplay;
    // A surface given by the caller does not depend on the display mode; the primary does, so that
    // case needs a usable display.
    if (!surface && d.back_buffer_count < 0) return 0;
    IDirectDrawSurface7* target = surface ? surface : d.primary;
    if (!target || !d.direct_draw) return 0;
    PALETTEENTRY entries[256] = {};
    // Keeps the loop inside the 256 entries. The source must hold three bytes for each entry used,
    // and entries past count stay black.
    if (count > 256) count = 256;
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].peRed = rgb_triplets[3 * i];
        entries[i].peGreen = rgb_triplets[3 * i + 1];
        entries[i].peBlue = rgb_triplets[3 * i + 2];
    }
    IDirectDrawPalette* palette = nullptr;
    if (d.direct_draw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr) != DD_OK) return 0;
    const HRESULT result = target->SetPalette(palette);
    // A surface that accepted the palette holds its own reference, so this gives up just the local
    // one; if it was refused, this frees the palette.
    palette->Release();
    return result == DD_OK ? 1 : 0;
}
