/*
 * Turns the pixel formats Direct3D enumerates into linked lists and picks from those the ones
 * nearest to what the engine wants. An enumeration call empties the caller's list, then passes its
 * address as the context of a callback, which filters and measures one format and appends it at
 * the end. The choosers then walk the list without changing it, and since ties go to the earlier
 * node, the device's order matters. Texture listing needs TheDisplay.device, while depth listing
 * needs just TheDisplay.direct3d, so a depth format can be chosen before a device exists.
 */
#include "engine/display/DisplayFormats.h"

#include <bit>
#include <cstring>
#include <new>

#include "engine/display/DisplayDevice.h"
#include "platform/d3d.h"

namespace {

constexpr DWORD kListedKinds = DDPF_RGB | DDPF_PALETTEINDEXED8 | DDPF_ALPHAPIXELS | DDPF_ALPHA;
// One of these bits drops a format even when it also has a listed bit: RGB with premultiplied
// alpha is dropped, RGB with plain alpha pixels is kept.
constexpr DWORD kDroppedKinds = DDPF_BUMPDUDV | DDPF_BUMPLUMINANCE | DDPF_LUMINANCE | DDPF_ALPHAPREMULT |
                                DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 |
                                DDPF_PALETTEINDEXEDTO8;

// For the mask 0xF800 the lowest set bit is 11 and five ones follow from there, so shift is 11 and
// lost is 3: an 8-bit value goes right by 3, then left by 11.
void DescribeChannel(uint32_t mask, uint32_t* shift, uint32_t* lost) {
    // An empty mask has to leave here: countr_zero would give 32, and shifting a 32-bit value by
    // 32 is undefined.
    if (!mask) {
        *shift = 0;
        *lost = 8;
        return;
    }
    *shift = static_cast<uint32_t>(std::countr_zero(mask));
    // Counts the unbroken run of ones from the lowest set bit. A channel wider than 8 bits, such
    // as 0x3FF, loses 0 bits instead of wrapping below zero.
    const auto width = static_cast<uint32_t>(std::countr_one(mask >> *shift));
    *lost = width >= 8 ? 0 : 8 - width;
}

// Counts the bits of the three masks joined, so alpha and unused bits do not count: 5-6-5 gives
// 16, 5-5-5 gives 15 and 4-4-4-4 gives 12.
uint32_t ColourBits(const TextureFormat& format) {
    return static_cast<uint32_t>(
        std::popcount(format.layout.red_mask | format.layout.green_mask | format.layout.blue_mask));
}

// Meaningful only for a layout built with alpha pixels. Without them alpha_lost is 0, which would
// read as a width of 8, so test the kind first.
uint32_t AlphaWidth(const TextureFormat& format) { return 8 - format.layout.alpha_lost; }

// A slot holds a copy, cut off from the list it came from.
void FillSlot(TextureFormat& slot, const TextureFormat* format) {
    if (format) {
        slot = *format;
        // The list is freed separately from the slot, so a kept link would dangle.
        slot.next = nullptr;
    } else {
        memset(&slot, 0, sizeof(slot));
    }
}

// The result of the append is ignored on purpose of going on: a dropped format must not end the
// enumeration.
HRESULT AppendTextureFormatCallback(DDPIXELFORMAT* format, LPVOID context) {
    AppendTextureFormat(static_cast<TextureFormat**>(context), *format);
    return D3DENUMRET_OK;
}

HRESULT AppendDepthFormatCallback(DDPIXELFORMAT* format, LPVOID context) {
    AppendDepthFormat(static_cast<DepthFormat**>(context), *format);
    return D3DENUMRET_OK;
}

// Walks to the null link at the end and stores the node there, which also covers an empty list.
// The node must arrive with a null next, as value-initialised nodes do.
template <typename Node>
void AppendNode(Node** list, Node* node) {
    while (*list) list = &(*list)->next;
    *list = node;
}

// Moves the head on before deleting the node, so the link is never read from freed memory and the
// list ends up null and ready for reuse.
template <typename Node>
void FreeNodes(Node** list) {
    while (Node* node = *list) {
        *list = node->next;
        delete node;
    }
}

}  // namespace

ChannelLayout BuildChannelLayout(const DDPIXELFORMAT& format) {
    ChannelLayout layout{};
    layout.red_mask = format.dwRBitMask;
    layout.green_mask = format.dwGBitMask;
    layout.blue_mask = format.dwBBitMask;
    DescribeChannel(layout.red_mask, &layout.red_shift, &layout.red_lost);
    DescribeChannel(layout.green_mask, &layout.green_shift, &layout.green_lost);
    DescribeChannel(layout.blue_mask, &layout.blue_shift, &layout.blue_lost);
    // Without the flag all the alpha fields stay 0, including alpha_lost, whereas an empty colour
    // mask gets 8 lost bits.
    if (format.dwFlags & DDPF_ALPHAPIXELS) {
        layout.alpha_mask = format.dwRGBAlphaBitMask;
        DescribeChannel(layout.alpha_mask, &layout.alpha_shift, &layout.alpha_lost);
    }
    return layout;
}

// A 0 means either that the filter dropped the format or that memory ran out; the list is
// unchanged in both cases.
int AppendTextureFormat(TextureFormat** list, const DDPIXELFORMAT& format) {
    const DWORD flags = format.dwFlags;
    if (!(flags & kListedKinds) || (flags & kDroppedKinds)) return 0;
    auto* node = new (std::nothrow) TextureFormat{};
    if (!node) return 0;
    // A palettised format may carry the RGB flag as well. Its pixels are indices, so its size is
    // fixed at 8 and its channel layout stays zero.
    const bool palettised = (flags & DDPF_PALETTEINDEXED8) != 0;
    if (flags & DDPF_RGB) node->kind |= TextureKindRgb;
    if (flags & DDPF_ALPHAPIXELS) node->kind |= TextureKindAlphaPixels;
    if (palettised) node->kind |= TextureKindPalettized8;
    if (flags & DDPF_ALPHA) node->kind |= TextureKindAlphaOnly;
    node->bits_per_pixel = palettised ? 8 : format.dwRGBBitCount;
    if ((flags & DDPF_RGB) && !palettised) node->layout = BuildChannelLayout(format);
    node->pixel_format = format;
    AppendNode(list, node);
    return 1;
}

int EnumTextureFormats(TextureFormat** list) {
    FreeTextureFormatList(list);
    IDirect3DDevice7* device = TheDisplay.device;
    if (!device) return 0;
    // The callback appends while this call runs, so after a failure the list can still hold nodes,
    // and the caller has to free them.
    return device->EnumTextureFormats(AppendTextureFormatCallback, list) == D3D_OK ? 1 : 0;
}

void FreeTextureFormatList(TextureFormat** list) { FreeNodes(list); }

TextureFormat* FindPalettedTextureFormat(TextureFormat* list) {
    for (TextureFormat* format = list; format; format = format->next) {
        if (format->kind & TextureKindPalettized8) return format;
    }
    return nullptr;
}

// Formats with alpha pixels are not excluded, so a 32-bit format with alpha can win here if it
// comes first with the same colour bits.
TextureFormat* FindRgbTextureFormat(TextureFormat* list, uint32_t bits) {
    TextureFormat* best = nullptr;
    for (TextureFormat* format = list; format; format = format->next) {
        if (!(format->kind & TextureKindRgb) || (format->kind & TextureKindPalettized8) ||
            format->bits_per_pixel != bits) {
            continue;
        }
        // The strict comparison keeps the earlier of two equals. At 16 bits, 5-6-5 replaces 5-5-5
        // by 16 to 15.
        if (!best || ColourBits(*format) > ColourBits(*best)) best = format;
    }
    return best;
}

TextureFormat* FindAlphaTextureFormat(TextureFormat* list, uint32_t bits, uint32_t alpha_bits) {
    TextureFormat* best = nullptr;
    for (TextureFormat* format = list; format; format = format->next) {
        if (!(format->kind & TextureKindAlphaPixels) || format->bits_per_pixel != bits) continue;
        const uint32_t width = AlphaWidth(*format);
        if (width == alpha_bits) return format;
        if (!best) {
            best = format;
            continue;
        }
        // Wider replaces a best that is too narrow; narrower replaces a best
        // while it stays wide enough.
        const uint32_t best_width = AlphaWidth(*best);
        // With 4 bits wanted and widths 1, 8, 5 in the list, 8 replaces 1 because 1 is too narrow,
        // then 5 replaces 8 because it is still above 4. A later 1 would change nothing, as it is
        // not above 4.
        if ((width > best_width && best_width < alpha_bits) || (width < best_width && width > alpha_bits)) {
            best = format;
        }
    }
    return best;
}

// Opaque and alpha formats stand in for each other across sizes but not across kinds, so a device
// without alpha formats leaves both alpha slots empty.
void ChooseTextureFormats(TextureFormat* list, TextureFormat slots[TextureSlotCount]) {
    TextureFormat* paletted = FindPalettedTextureFormat(list);
    TextureFormat* opaque16 = FindRgbTextureFormat(list, 16);
    TextureFormat* opaque32 = FindRgbTextureFormat(list, 32);
    TextureFormat* alpha16 = FindAlphaTextureFormat(list, 16, 4);
    TextureFormat* const alpha32_found = FindAlphaTextureFormat(list, 32, 8);
    TextureFormat* alpha32 = alpha32_found;
    // A missing size borrows the other one; when both are missing, both stay null.
    if (!opaque16) {
        opaque16 = opaque32;
    } else if (!opaque32) {
        opaque32 = opaque16;
    }
    // Together with the override below, this makes the two alpha slots hold the same format in all
    // cases: the 32-bit one if found, else the 16-bit one, else none.
    if (!alpha16) alpha16 = alpha32;
    if (!alpha32) alpha32 = alpha16;
    // Alpha textures are 32-bit whenever the device can hold them.
    if (alpha32_found) alpha16 = alpha32_found;
    // Must follow the opaque fallback, since opaque16 may by now be the 32-bit format.
    if (!paletted) paletted = opaque16;
    FillSlot(slots[TextureSlotPaletted], paletted);
    FillSlot(slots[TextureSlotOpaque16], opaque16);
    FillSlot(slots[TextureSlotOpaque32], opaque32);
    FillSlot(slots[TextureSlotAlpha16], alpha16);
    FillSlot(slots[TextureSlotAlpha32], alpha32);
}

// Running out of memory just leaves the format out of the list.
void AppendDepthFormat(DepthFormat** list, const DDPIXELFORMAT& format) {
    auto* node = new (std::nothrow) DepthFormat{};
    if (!node) return;
    node->stencil_bits = (format.dwFlags & DDPF_STENCILBUFFER) ? format.dwStencilBitDepth : 0;
    // A 32-bit z-buffer with 8 stencil bits has 24 depth bits. The comparison keeps the unsigned
    // subtraction from wrapping if the stencil count is the larger.
    node->depth_bits =
        format.dwZBufferBitDepth > node->stencil_bits ? format.dwZBufferBitDepth - node->stencil_bits : 0;
    node->pixel_format = format;
    AppendNode(list, node);
}

int EnumDepthFormats(DepthFormat** list, const GUID* device) {
    FreeDepthFormatList(list);
    IDirect3D7* direct3d = TheDisplay.direct3d;
    if (!direct3d) return 0;
    // A device type named by the caller is the only one tried; the fallback below is for null.
    if (device) return direct3d->EnumZBufferFormats(*device, AppendDepthFormatCallback, list) == D3D_OK ? 1 : 0;
    if (direct3d->EnumZBufferFormats(IID_IDirect3DTnLHalDevice, AppendDepthFormatCallback, list) == D3D_OK) return 1;
    // Drops what the failed attempt may have appended, so the formats of the two device types
    // never mix.
    FreeDepthFormatList(list);
    return direct3d->EnumZBufferFormats(IID_IDirect3DHALDevice, AppendDepthFormatCallback, list) == D3D_OK ? 1 : 0;
}

void FreeDepthFormatList(DepthFormat** list) { FreeNodes(list); }

// Starts from the first node and replaces it only by a better one. With 16 wanted and depths 15,
// 32, 24 in the list, best goes from 15 to 32 to 24; a later 16 would then win.
DepthFormat* ChooseDepthFormat(DepthFormat* list, uint32_t wanted_bits) {
    DepthFormat* best = list;
    if (!best) return nullptr;
    for (DepthFormat* node = list->next; node; node = node->next) {
        const uint32_t depth = node->depth_bits;
        const uint32_t best_depth = best->depth_bits;
        if (depth == wanted_bits) {
            // Between two exact depths a strictly smaller stencil wins, which keeps the earlier
            // one on a tie.
            if (best_depth != wanted_bits || best->stencil_bits > node->stencil_bits) best = node;
        } else if (depth > wanted_bits) {
            // An exact best survives this test: it is not below the wanted depth, and no deeper
            // format is smaller than it.
            if (best_depth < wanted_bits || depth < best_depth) best = node;
        } else if (depth > best_depth && best_depth < wanted_bits) {
            best = node;
        }
    }
    return best;
}
