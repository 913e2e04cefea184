// Frame presentation and surface access: the end of every frame (the
// minimum frame time, the measured frame time, the copy to the screen and
// the recovery of lost surfaces), and locked pixel access to the render
// target and to any surface. Game thread only, except IsSurfaceLockHeld.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"

// 1 when the frame reached the screen; 0 when the display is unusable, the
// surfaces were lost (and are restored now) or presenting failed.
int PresentFrame();
// Milliseconds of the last frame, at most 100; 0 before the first present.
uint32_t GetFrameTime();
// The minimum frame time becomes 1000 / fps ms (integer division); 0 leaves
// it as it is.
void SetFrameRateLimit(uint32_t frames_per_second);
int WaitForVerticalBlank();
// Waits while the main window is minimised, then restores every surface.
int RestoreLostSurfaces();
// rows rows of moves 8-byte units each; after a row the source moves on by
// source_skip bytes and the destination by dest_skip.
void CopyPixelRows(uint32_t source_skip, uint32_t dest_skip, uint32_t moves_per_row, uint32_t rows,
                   const void* source, void* dest);

// The render target locked for pixel access; 1 also when already locked.
int LockRenderTarget();
// The locked pointer and pitch, locking first; both 0 when it cannot lock.
void GetRenderTargetBits(void** bits, int32_t* pitch);
// 1 when not locked or unlocked, also when the surface says "not locked" or
// "lost"; 0 (the lock stays) when the display is unusable or unlocking fails.
int UnlockRenderTarget();
// Nonzero while a lock is held that the program must not lose the
// foreground under: with a system-memory render target the video lock of a
// row copy, else the render-target lock. Any thread.
uint32_t IsSurfaceLockHeld();

// The whole surface, waiting; the pointer is null on failure.
int LockSurface(IDirectDrawSurface7* surface, int32_t* pitch, void** bits);
// 1 on success or when it was not locked.
int UnlockSurface(IDirectDrawSurface7* surface);
// Unlocks, releases and nulls; nothing for null.
void ReleaseSurface(IDirectDrawSurface7** surface);
int SetRenderTarget(IDirectDrawSurface7* surface);
// A colour fill of the whole render target with a value in its format.
int FillRenderTarget(uint32_t value);

// The next mip level with a reference the caller releases, or null.
IDirectDrawSurface7* GetNextMipLevel(IDirectDrawSurface7* surface);
uint32_t GetSurfaceBitDepth(IDirectDrawSurface7* surface);
// 1 and the size, or 0 and 0 x 0.
int GetSurfaceSize(IDirectDrawSurface7* surface, uint32_t* width, uint32_t* height);
// A heap copy the caller deletes, or null.
DDPIXELFORMAT* CopySurfacePixelFormat(IDirectDrawSurface7* surface);
// An 8-bit palette of 256 entries, the first count (at most 256) from the
// RGB triplets and the rest zero, attached to the surface (null: the
// primary).
int SetPalette(const uint8_t* rgb_triplets, IDirectDrawSurface7* surface, uint32_t count);
