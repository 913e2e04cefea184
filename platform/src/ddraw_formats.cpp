/*
 * Describes pixel layouts as DirectDraw formats, converts pixels between them, and works out
 * surface sizes, mode lists and screen rectangles. The format table in PixelFormatOf is the single
 * source: identification compares against it, pixel sizes are read from it, and conversion takes
 * its channel masks. A pixel is converted by loading it as an integer, widening each channel to 8
 * bits, narrowing those to the target masks and storing the bytes. Nothing here keeps state, so
 * the functions can be called in any order.
 */
#include "ddraw_formats.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "display_mapping.h"

namespace platform_internal {

namespace {

DDPIXELFORMAT Rgb(DWORD bits, DWORD red, DWORD green, DWORD blue, DWORD alpha) {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_RGB | (alpha ? DDPF_ALPHAPIXELS : 0);
    format.dwRGBBitCount = bits;
    format.dwRBitMask = red;
    format.dwGBitMask = green;
    format.dwBBitMask = blue;
    format.dwRGBAlphaBitMask = alpha;
    return format;
}

// In DirectDraw's structure these fields share storage with the RGB bit count and colour masks.
// That is why SameDescription and BytesPerPixel can handle depth formats through the RGB names.
DDPIXELFORMAT Depth(DWORD bits, DWORD stencil_bits, DWORD depth_mask, DWORD stencil_mask) {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_ZBUFFER | (stencil_bits ? DDPF_STENCILBUFFER : 0);
    format.dwZBufferBitDepth = bits;
    format.dwStencilBitDepth = stencil_bits;
    format.dwZBitMask = depth_mask;
    format.dwStencilBitMask = stencil_mask;
    return format;
}

// dwSize is left out of the comparison, so a description that differs only there still matches.
bool SameDescription(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
    return a.dwFlags == b.dwFlags && a.dwFourCC == b.dwFourCC && a.dwRGBBitCount == b.dwRGBBitCount &&
           a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
           a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

// IdentifyPixelFormat searches only this list, so a layout missing from it would be reported as
// Unknown.
constexpr PixelLayout kAllLayouts[] = {
    PixelLayout::R5G6B5,   PixelLayout::X1R5G5B5, PixelLayout::A1R5G5B5, PixelLayout::A4R4G4B4,
    PixelLayout::X8R8G8B8, PixelLayout::A8R8G8B8, PixelLayout::Palette8, PixelLayout::Depth16,
    PixelLayout::Depth24Stencil8, PixelLayout::Depth32};

// The channel under the mask, widened to 8 bits.
uint8_t DecodeChannel(uint32_t pixel, uint32_t mask) {
    // A zero mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined, so absent
    // channels must leave early.
    if (!mask) return 0;
    const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    return WidenChannel(value, static_cast<uint32_t>(std::popcount(mask)));
}

// The inverse of DecodeChannel: 200 under mask 0xF800 has 5 bits, so it becomes 200 >> 3 = 25,
// then 25 << 11 = 0xC800. Channels wider than 8 bits are shifted up instead, with zeros in the low
// bits.
uint32_t Narrow(uint8_t value, uint32_t mask) {
    if (!mask) return 0;
    const auto bits = static_cast<uint32_t>(std::popcount(mask));
    const uint32_t narrowed = bits >= 8 ? static_cast<uint32_t>(value) << (bits - 8) : value >> (8 - bits);
    return (narrowed << std::countr_zero(mask)) & mask;
}

}  // namespace

DDPIXELFORMAT PixelFormatOf(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::R5G6B5: return Rgb(16, 0xF800, 0x07E0, 0x001F, 0);
        case PixelLayout::X1R5G5B5: return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0);
        case PixelLayout::A1R5G5B5: return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
        case PixelLayout::A4R4G4B4: return Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
        case PixelLayout::X8R8G8B8: return Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0);
        case PixelLayout::A8R8G8B8: return Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
        // Carries DDPF_RGB as well as the palette flag, which is why IdentifyPixelFormat adds
        // DDPF_RGB to a description that has the palette flag alone.
        case PixelLayout::Palette8: {
            DDPIXELFORMAT format = Rgb(8, 0, 0, 0, 0);
            format.dwFlags |= DDPF_PALETTEINDEXED8;
            return format;
        }
        case PixelLayout::Depth16: return Depth(16, 0, 0xFFFF, 0);
        // The 32 bits count the whole pixel: 24 of depth on top and 8 of stencil in the low byte.
        case PixelLayout::Depth24Stencil8: return Depth(32, 8, 0xFFFFFF00u, 0xFF);
        case PixelLayout::Depth32: return Depth(32, 0, 0xFFFFFFFFu, 0);
        case PixelLayout::Unknown: break;
    }
    return DDPIXELFORMAT{};
}

PixelLayout IdentifyPixelFormat(const DDPIXELFORMAT& format) {
    DDPIXELFORMAT asked = format;
    // Palettised formats are written with or without DDPF_RGB.
    if (asked.dwFlags == DDPF_PALETTEINDEXED8) asked.dwFlags |= DDPF_RGB;
    for (PixelLayout layout : kAllLayouts) {
        if (SameDescription(asked, PixelFormatOf(layout))) return layout;
    }
    return PixelLayout::Unknown;
}

// Palette8 has to be excluded by name, since its description also carries DDPF_RGB.
bool IsRgbLayout(PixelLayout layout) {
    return layout != PixelLayout::Unknown && layout != PixelLayout::Palette8 && !IsDepthLayout(layout);
}

bool IsDepthLayout(PixelLayout layout) {
    return layout == PixelLayout::Depth16 || layout == PixelLayout::Depth24Stencil8 || layout == PixelLayout::Depth32;
}

bool IsTextureLayout(PixelLayout layout) {
    return std::find(std::begin(kTextureLayouts), std::end(kTextureLayouts), layout) != std::end(kTextureLayouts);
}

uint32_t BytesPerPixel(PixelLayout layout) {
    if (layout == PixelLayout::Unknown) return 0;
    return PixelFormatOf(layout).dwRGBBitCount / 8;
}

// Any depth other than 16 gets the 32-bit layout.
PixelLayout RenderTargetLayout(uint32_t bits_per_pixel) {
    return bits_per_pixel == 16 ? PixelLayout::R5G6B5 : PixelLayout::X8R8G8B8;
}

bool SurfaceSize(uint32_t width, uint32_t height, uint32_t bytes_per_pixel, uint32_t* pitch, size_t* bytes) {
    // The product of two 32-bit numbers fits 64 bits, so the row cannot wrap. A row of 100 pixels
    // at 2 bytes is 200, rounded up to 208, and the pitch is 224.
    const uint64_t row = static_cast<uint64_t>(width) * bytes_per_pixel;
    const uint64_t padded = ((row + 15) & ~uint64_t{15}) + 16;
    // Capping the pitch first keeps the multiplication by height within 64 bits. On failure
    // neither output is written.
    if (padded > kMaxSurfaceBytes) return false;
    const uint64_t total = padded * height;
    if (total > kMaxSurfaceBytes) return false;
    *pitch = static_cast<uint32_t>(padded);
    *bytes = static_cast<size_t>(total);
    return true;
}

// The longer side decides: 256 x 64 halves eight times before both sides are 1, giving 9 levels.
uint32_t MipChainLength(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

uint8_t WidenChannel(uint32_t value, uint32_t bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
    uint32_t wide = 0;
    // Copies of the value are laid down from the top bit until all 8 are filled; the last copy may
    // lose its low bits. For the 5-bit value 22 the positions are 3 and -2, so the result is 176 |
    // 5 = 181. Full scale becomes 255 and zero stays 0. The value must fit in the given number of
    // bits.
    for (int position = 8 - static_cast<int>(bits); position > -static_cast<int>(bits);
         position -= static_cast<int>(bits)) {
        wide |= position >= 0 ? value << position : value >> -position;
    }
    return static_cast<uint8_t>(wide);
}

Rgba8 DecodePixel(uint32_t pixel, const DDPIXELFORMAT& format) {
    Rgba8 color;
    color.r = DecodeChannel(pixel, format.dwRBitMask);
    color.g = DecodeChannel(pixel, format.dwGBitMask);
    color.b = DecodeChannel(pixel, format.dwBBitMask);
    color.a = 255;
    // Both the flag and a mask are needed; otherwise the pixel counts as opaque instead of taking
    // the 0 that an empty mask decodes to.
    if ((format.dwFlags & DDPF_ALPHAPIXELS) && format.dwRGBAlphaBitMask) {
        color.a = DecodeChannel(pixel, format.dwRGBAlphaBitMask);
    }
    return color;
}

uint32_t EncodePixel(const Rgba8& color, const DDPIXELFORMAT& format) {
    uint32_t pixel = Narrow(color.r, format.dwRBitMask) | Narrow(color.g, format.dwGBitMask) |
                     Narrow(color.b, format.dwBBitMask);
    if (format.dwFlags & DDPF_ALPHAPIXELS) pixel |= Narrow(color.a, format.dwRGBAlphaBitMask);
    return pixel;
}

// Bytes are assembled lowest first, whatever the host's byte order or the pointer's alignment: E0
// 07 loads as 0x07E0. At most 4 bytes fit the result.
uint32_t LoadPixel(const uint8_t* at, uint32_t bytes_per_pixel) {
    uint32_t pixel = 0;
    for (uint32_t i = 0; i < bytes_per_pixel; ++i) pixel |= static_cast<uint32_t>(at[i]) << (8 * i);
    return pixel;
}

void StorePixel(uint8_t* at, uint32_t bytes_per_pixel, uint32_t pixel) {
    for (uint32_t i = 0; i < bytes_per_pixel; ++i) at[i] = static_cast<uint8_t>(pixel >> (8 * i));
}

void ConvertPixels(const uint8_t* source, PixelLayout source_layout, uint8_t* dest, PixelLayout dest_layout,
                   uint32_t count) {
    const DDPIXELFORMAT from = PixelFormatOf(source_layout);
    const DDPIXELFORMAT to = PixelFormatOf(dest_layout);
    const uint32_t from_bytes = BytesPerPixel(source_layout);
    const uint32_t to_bytes = BytesPerPixel(dest_layout);
    // Equal layouts are copied whole, which keeps bits outside the masks that EncodePixel would
    // clear. This path also allows source and dest to overlap.
    if (source_layout == dest_layout) {
        memmove(dest, source, static_cast<size_t>(count) * to_bytes);
        return;
    }
    // Pixels are converted from first to last, so the ranges must not overlap where a write could
    // reach source pixels not yet read. Going from 2 to 4 bytes in place, the first write would
    // already cover the second pixel.
    for (uint32_t i = 0; i < count; ++i) {
        const Rgba8 color = DecodePixel(LoadPixel(source + i * from_bytes, from_bytes), from);
        StorePixel(dest + i * to_bytes, to_bytes, EncodePixel(color, to));
    }
}

std::vector<DisplayModeEntry> BuildModeList(uint32_t desktop_width, uint32_t desktop_height, uint32_t refresh_rate) {
    struct Size {
        uint32_t width, height;
    };
    std::vector<Size> sizes = {{640, 480},  {800, 600},   {1024, 768},  {1152, 864},
                               {1280, 960}, {1280, 1024}, {1600, 1200}};
    // A desktop size already among the seven is not added again, so no mode appears twice. An
    // unknown desktop size, given as zero, is left out below.
    const bool listed = std::any_of(sizes.begin(), sizes.end(), [&](const Size& size) {
        return size.width == desktop_width && size.height == desktop_height;
    });
    if (!listed && desktop_width > 0 && desktop_height > 0) sizes.push_back({desktop_width, desktop_height});
    // Comparing height on equal width puts 1280 x 960 before 1280 x 1024 and fixes the place of an
    // added desktop size.
    std::sort(sizes.begin(), sizes.end(), [](const Size& a, const Size& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    std::vector<DisplayModeEntry> modes;
    for (const Size& size : sizes) {
        for (uint32_t bits : {16u, 32u}) modes.push_back({size.width, size.height, bits, refresh_rate});
    }
    return modes;
}

uint32_t ListedRefreshRate(int desktop_refresh_rate) {
    return desktop_refresh_rate > 0 ? static_cast<uint32_t>(desktop_refresh_rate) : 60;
}

RECT FullScreenFrameRect(int32_t mode_width, int32_t mode_height, int32_t window_width, int32_t window_height) {
    const DisplayMapping mapping = ScaledMapping(mode_width, mode_height, window_width, window_height);
    // The mapping gives an origin and a size, while RECT wants edges, so right and bottom lie just
    // past the last pixel.
    return RECT{mapping.frame_x, mapping.frame_y, mapping.frame_x + mapping.frame_width,
                mapping.frame_y + mapping.frame_height};
}

RECT ScaleRectToDrawable(const RECT& rect, int32_t window_width, int32_t window_height, int32_t drawable_width,
                         int32_t drawable_height) {
    // Returning early for an empty window also protects the divisions below from a zero divisor.
    if (window_width <= 0 || window_height <= 0 ||
        (window_width == drawable_width && window_height == drawable_height)) {
        return rect;
    }
    // Multiplying in 64 bits before dividing avoids overflow and keeps precision; the division
    // drops the fraction. From a window 1000 wide to a drawable of 1500, 101 becomes 151500 / 1000
    // = 151. Edges are scaled rather than widths, so rectangles that share an edge still share it
    // afterwards.
    auto scale = [](LONG value, int32_t to, int32_t from) {
        return static_cast<LONG>(static_cast<int64_t>(value) * to / from);
    };
    return RECT{scale(rect.left, drawable_width, window_width), scale(rect.top, drawable_height, window_height),
                scale(rect.right, drawable_width, window_width), scale(rect.bottom, drawable_height, window_height)};
}

}  // namespace platform_internal
