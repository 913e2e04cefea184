// The texture and depth formats of the display device: the lists the
// device enumerates, and the choices made from them at start-up.
#pragma once

#include <cstdint>

#include "platform/com.h"
#include "platform/ddraw.h"

// Of an RGB, non-palettised format: each channel's mask, the position of
// its lowest bit, and 8 minus its width (never below 0). A channel with an
// empty mask has shift 0 and 8 lost bits; a format without alpha pixels
// has all three alpha fields 0.
struct ChannelLayout {
    uint32_t red_mask, green_mask, blue_mask, alpha_mask;
    uint32_t red_shift, green_shift, blue_shift, alpha_shift;
    uint32_t red_lost, green_lost, blue_lost, alpha_lost;
};

enum TextureKind : uint32_t {
    TextureKindRgb = 1,
    TextureKindAlphaPixels = 2,
    TextureKindPalettized8 = 4,
    TextureKindAlphaOnly = 8,
};

// One node of the device's texture formats, in the order it lists them.
struct TextureFormat {
    uint32_t bits_per_pixel;  // 8 for palettised formats; 0 marks an empty slot
    uint32_t kind;            // TextureKind bits
    ChannelLayout layout;
    DDPIXELFORMAT pixel_format;
    TextureFormat* next;
};

// One node of a device type's depth formats.
struct DepthFormat {
    uint32_t depth_bits;  // the z-buffer's bits less its stencil bits
    uint32_t stencil_bits;
    DDPIXELFORMAT pixel_format;
    DepthFormat* next;
};

ChannelLayout BuildChannelLayout(const DDPIXELFORMAT& format);

// Appends the format unless the listing filter drops it (bump, luminance,
// premultiplied alpha, palettes other than 8-bit, or none of RGB, 8-bit
// palettised, alpha pixels and alpha only); 1 when it was appended.
int AppendTextureFormat(TextureFormat** list, const DDPIXELFORMAT& format);
// Frees what the list still holds, then lists the device's formats; 1 on
// success, 0 without a device.
int EnumTextureFormats(TextureFormat** list);
void FreeTextureFormatList(TextureFormat** list);

// The first 8-bit palettised format, or null.
TextureFormat* FindPalettedTextureFormat(TextureFormat* list);
// Among RGB formats of that size, the most colour bits; the earlier on a tie.
TextureFormat* FindRgbTextureFormat(TextureFormat* list, uint32_t bits);
// Among formats of that size with alpha pixels: the first of exactly that
// alpha width, else the narrowest above it, else the widest below it.
TextureFormat* FindAlphaTextureFormat(TextureFormat* list, uint32_t bits, uint32_t alpha_bits);

enum TextureSlot : uint32_t {
    TextureSlotPaletted,
    TextureSlotOpaque16,
    TextureSlotOpaque32,
    TextureSlotAlpha16,
    TextureSlotAlpha32,
    TextureSlotCount,
};

// The five formats every texture is made in, chosen from the list and
// copied out of it, so they stay valid once it is freed. A slot with no
// format has bits_per_pixel 0.
void ChooseTextureFormats(TextureFormat* list, TextureFormat slots[TextureSlotCount]);

void AppendDepthFormat(DepthFormat** list, const DDPIXELFORMAT& format);
// Frees what the list still holds, then lists the z-buffer formats of the
// device type (null: the transform-and-light device, else the HAL device);
// 1 on success.
int EnumDepthFormats(DepthFormat** list, const GUID* device);
void FreeDepthFormatList(DepthFormat** list);
// The exact depth with the fewest stencil bits (the earlier on a tie), else
// the smallest depth above, else the largest below; null for an empty list.
DepthFormat* ChooseDepthFormat(DepthFormat* list, uint32_t wanted_bits);
