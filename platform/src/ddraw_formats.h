// The pixel formats, sizes and display modes of the DirectDraw platform, as
// pure functions: which formats exist, how pixels convert between them, how
// large a surface is, and which modes are listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ddraw.h"

namespace platform_internal {

enum class PixelLayout {
    Unknown,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
    A4R4G4B4,
    X8R8G8B8,
    A8R8G8B8,
    Palette8,
    Depth16,
    Depth24Stencil8,
    Depth32,
};

// The six texture formats in the order the device lists them.
constexpr PixelLayout kTextureLayouts[] = {PixelLayout::R5G6B5,   PixelLayout::X1R5G5B5, PixelLayout::A1R5G5B5,
                                           PixelLayout::A4R4G4B4, PixelLayout::X8R8G8B8, PixelLayout::A8R8G8B8};
// The three depth formats in the order the device lists them.
constexpr PixelLayout kDepthLayouts[] = {PixelLayout::Depth16, PixelLayout::Depth24Stencil8, PixelLayout::Depth32};

DDPIXELFORMAT PixelFormatOf(PixelLayout layout);
// The layout whose description the format matches exactly; Unknown else.
PixelLayout IdentifyPixelFormat(const DDPIXELFORMAT& format);
bool IsRgbLayout(PixelLayout layout);
bool IsDepthLayout(PixelLayout layout);
bool IsTextureLayout(PixelLayout layout);
uint32_t BytesPerPixel(PixelLayout layout);
// The format a render target has in a mode of that depth.
PixelLayout RenderTargetLayout(uint32_t bits_per_pixel);

// Surfaces larger than this are refused.
constexpr uint64_t kMaxSurfaceBytes = 256ull << 20;

// The row's bytes rounded up to 16, plus 16: never the bare row, so code
// that ignores the pitch shows its fault. False when the size overflows or
// passes the cap.
bool SurfaceSize(uint32_t width, uint32_t height, uint32_t bytes_per_pixel, uint32_t* pitch, size_t* bytes);
// Levels from width x height down to 1 x 1, each side halved and kept at 1 or more.
uint32_t MipChainLength(uint32_t width, uint32_t height);

struct Rgba8 {
    uint8_t r, g, b, a;
};

// A channel of n bits widened to 8 by repeating its bits.
uint8_t WidenChannel(uint32_t value, uint32_t bits);
// A pixel's channels through the format's masks; alpha is 255 without one.
Rgba8 DecodePixel(uint32_t pixel, const DDPIXELFORMAT& format);
// Each channel narrowed by dropping its low bits; bits outside the masks are 0.
uint32_t EncodePixel(const Rgba8& color, const DDPIXELFORMAT& format);
uint32_t LoadPixel(const uint8_t* at, uint32_t bytes_per_pixel);
void StorePixel(uint8_t* at, uint32_t bytes_per_pixel, uint32_t pixel);
// count pixels from one RGB layout to another.
void ConvertPixels(const uint8_t* source, PixelLayout source_layout, uint8_t* dest, PixelLayout dest_layout,
                   uint32_t count);

struct DisplayModeEntry {
    uint32_t width;
    uint32_t height;
    uint32_t bits_per_pixel;
    uint32_t refresh_rate;
};

// The listed modes: seven sizes and the desktop's own, by width then
// height, each at 16 and then 32 bits, all at the desktop's refresh rate
// (60 when it is unknown).
std::vector<DisplayModeEntry> BuildModeList(uint32_t desktop_width, uint32_t desktop_height, uint32_t refresh_rate);
uint32_t ListedRefreshRate(int desktop_refresh_rate);

// Where a mode is shown in a window of the given size when it covers the
// desktop: the largest centred rectangle of the mode's shape.
RECT FullScreenFrameRect(int32_t mode_width, int32_t mode_height, int32_t window_width, int32_t window_height);
// A rectangle of window coordinates in the drawable's pixels, which differ
// on high-density screens.
RECT ScaleRectToDrawable(const RECT& rect, int32_t window_width, int32_t window_height, int32_t drawable_width,
                         int32_t drawable_height);

}  // namespace platform_internal
