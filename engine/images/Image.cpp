// The in-memory picture and its conversion into texture surfaces.
#include "engine/images/Image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"

namespace {

uint32_t Channel(uint8_t value, uint32_t lost, uint32_t shift, uint32_t mask) {
    return ((static_cast<uint32_t>(value) >> lost) << shift) & mask;
}

uint32_t PackRgb(uint8_t red, uint8_t green, uint8_t blue, const ChannelLayout& layout) {
    return Channel(red, layout.red_lost, layout.red_shift, layout.red_mask) |
           Channel(green, layout.green_lost, layout.green_shift, layout.green_mask) |
           Channel(blue, layout.blue_lost, layout.blue_shift, layout.blue_mask);
}

// The 256 colours an index byte can name, black beyond the palette.
void PaletteColour(const uint8_t* palette, uint32_t entries, uint32_t index, uint8_t rgb[3]) {
    if (index < entries) {
        memcpy(rgb, palette + 3 * index, 3);
    } else {
        rgb[0] = rgb[1] = rgb[2] = 0;
    }
}

void StoreTexel(uint8_t* at, uint32_t value, uint32_t bytes) {
    if (bytes == 2) {
        const uint16_t texel = static_cast<uint16_t>(value);
        memcpy(at, &texel, 2);
    } else {
        memcpy(at, &value, 4);
    }
}

uint32_t LoadTexel(const uint8_t* at, uint32_t bytes) {
    if (bytes == 2) {
        uint16_t texel = 0;
        memcpy(&texel, at, 2);
        return texel;
    }
    uint32_t texel = 0;
    memcpy(&texel, at, 4);
    return texel;
}

// The reduction level of TextureFlags 8, 16, 32, 64; the lowest bit wins.
uint32_t ReductionLevel(uint32_t flags) {
    for (uint32_t level = 1; level <= 4; ++level) {
        if (flags & (4u << level)) return level;
    }
    return 0;
}

// A region clipped to the image and to the surface at once: both rectangles
// shift the destination along with the source.
struct Region {
    int32_t source_x, source_y, dest_x, dest_y, width, height;
};

bool ClipToBoth(Region* region, uint32_t image_width, uint32_t image_height, uint32_t surface_width,
                uint32_t surface_height) {
    int32_t left = 0, top = 0;
    const RECT image{0, 0, static_cast<LONG>(image_width), static_cast<LONG>(image_height)};
    if (!ClipRect(&region->source_x, &region->source_y, &region->width, &region->height, &left, &top, image)) {
        return false;
    }
    region->dest_x += left;
    region->dest_y += top;
    const RECT surface{0, 0, static_cast<LONG>(surface_width), static_cast<LONG>(surface_height)};
    if (!ClipRect(&region->dest_x, &region->dest_y, &region->width, &region->height, &left, &top, surface)) {
        return false;
    }
    region->source_x += left;
    region->source_y += top;
    return true;
}

}  // namespace

uint32_t NextPowerOfTwo(uint32_t value) {
    uint32_t size = 1;
    while (size < value && size < (1u << 31)) size <<= 1;
    return size;
}

int ClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* left_cut, int32_t* top_cut,
             const RECT& rect) {
    *left_cut = 0;
    *top_cut = 0;
    if (*x < rect.left) {
        *left_cut = rect.left - *x;
        *width -= *left_cut;
        *x = rect.left;
    }
    if (*y < rect.top) {
        *top_cut = rect.top - *y;
        *height -= *top_cut;
        *y = rect.top;
    }
    if (*x >= rect.right || *y >= rect.bottom) return 0;
    *width = std::min<int32_t>(*width, rect.right - *x);
    *height = std::min<int32_t>(*height, rect.bottom - *y);
    return *width >= 1 && *height >= 1 ? 1 : 0;
}

int BuildPixel16Table(const uint8_t* palette, uint16_t** table, uint32_t count, const ChannelLayout& layout) {
    *table = new (std::nothrow) uint16_t[256]();
    if (!*table) return 0;
    for (uint32_t i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        PaletteColour(palette, std::min(count, 256u), i, rgb);
        (*table)[i] = static_cast<uint16_t>(PackRgb(rgb[0], rgb[1], rgb[2], layout));
    }
    return 1;
}

// --- The picture ---

Image::~Image() { Free(); }

Image* Image::FromFile(const char* name) {
    auto* image = new (std::nothrow) Image;
    if (image) image->Load(name);
    return image;
}

void Image::Free() {
    if (flags_ & ImageOwnsPixels) delete[] pixels_;
    if (flags_ & ImageOwnsPalette) delete[] palette_;
    pixels_ = nullptr;
    palette_ = nullptr;
    width_ = height_ = 0;
    bits_ = 0;
    flags_ = 0;
}

uint8_t* Image::GetPixels() const { return (flags_ & ImageOwnsPixels) ? pixels_ : nullptr; }

void Image::GetSize(uint32_t* width, uint32_t* height) const {
    const bool holds = GetPixels() != nullptr;
    *width = holds ? width_ : 0;
    *height = holds ? height_ : 0;
}

uint8_t Image::GetBitsPerPixel() const { return GetPixels() ? bits_ : 0; }

bool Image::AllocatePixels(size_t bytes) {
    if (flags_ & ImageOwnsPixels) delete[] pixels_;
    flags_ &= static_cast<uint8_t>(~ImageOwnsPixels);
    pixels_ = new (std::nothrow) uint8_t[bytes]();
    if (!pixels_) return false;
    flags_ |= ImageOwnsPixels;
    return true;
}

bool Image::AllocatePalette(uint8_t bits) {
    if (flags_ & ImageOwnsPalette) delete[] palette_;
    flags_ &= static_cast<uint8_t>(~ImageOwnsPalette);
    palette_ = new (std::nothrow) uint8_t[size_t{3} << bits]();
    if (!palette_) return false;
    flags_ |= ImageOwnsPalette;
    bits_ = bits;
    return true;
}

int Image::Allocate(uint32_t width, uint32_t height, uint8_t bits_per_pixel) {
    Free();
    const bool paletted = bits_per_pixel >= 1 && bits_per_pixel <= 8;
    if (!paletted && bits_per_pixel != 24 && bits_per_pixel != 32) return 0;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return 0;
    if (paletted && !AllocatePalette(bits_per_pixel)) return 0;
    bits_ = bits_per_pixel;
    if (!AllocatePixels(size_t{width} * height * BytesPerPixel())) {
        Free();
        return 0;
    }
    width_ = width;
    height_ = height;
    return 1;
}

// --- Conversion ---

int Image::CopyToSurface(IDirectDrawSurface7* surface, const TextureFormat& format, int32_t source_x,
                         int32_t source_y, int32_t dest_x, int32_t dest_y, int32_t width, int32_t height) const {
    if (!GetPixels() || !surface) return 0;
    const bool paletted = bits_ <= 8;
    const uint32_t out_bytes = format.bits_per_pixel / 8;
    if (paletted ? (!palette_ || (out_bytes != 1 && out_bytes != 2 && out_bytes != 4))
                 : (out_bytes != 2 && out_bytes != 4)) {
        return 0;
    }
    if (out_bytes == 1 && !(format.kind & TextureKindPalettized8)) return 0;
    uint32_t surface_width = 0, surface_height = 0;
    if (!GetSurfaceSize(surface, &surface_width, &surface_height)) return 0;
    Region region{source_x, source_y, dest_x, dest_y, width, height};
    if (!ClipToBoth(&region, width_, height_, surface_width, surface_height)) return 0;

    // Palette colours in the format; 256 entries whatever the table's size.
    const uint32_t entries = paletted ? (1u << bits_) : 0;
    uint32_t lookup[256] = {};
    if (paletted) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint8_t rgb[3];
            PaletteColour(palette_, entries, i, rgb);
            lookup[i] = PackRgb(rgb[0], rgb[1], rgb[2], format.layout);
        }
    }
    int32_t pitch = 0;
    void* bits = nullptr;
    if (!LockSurface(surface, &pitch, &bits)) return 0;
    const ChannelLayout& layout = format.layout;
    const uint32_t in_bytes = BytesPerPixel();
    for (int32_t row = 0; row < region.height; ++row) {
        const uint8_t* in = pixels_ + (size_t{width_} * (region.source_y + row) + region.source_x) * in_bytes;
        uint8_t* out = static_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(region.dest_y + row) * pitch +
                       static_cast<size_t>(region.dest_x) * out_bytes;
        for (int32_t x = 0; x < region.width; ++x, in += in_bytes, out += out_bytes) {
            if (out_bytes == 1) {
                *out = *in;
            } else if (paletted) {
                StoreTexel(out, lookup[*in], out_bytes);
            } else if (in_bytes == 3) {
                StoreTexel(out, PackRgb(in[0], in[1], in[2], layout), out_bytes);
            } else {
                const uint32_t alpha = Channel(in[0], layout.alpha_lost, layout.alpha_shift, layout.alpha_mask);
                StoreTexel(out, PackRgb(in[1], in[2], in[3], layout) | alpha, out_bytes);
            }
        }
    }
    UnlockSurface(surface);
    if (out_bytes == 1 && !SetPalette(palette_, surface, entries)) return 0;
    return 1;
}

Image* Image::MakeHalfSize(uint32_t source_x, uint32_t source_y, uint32_t dest_x, uint32_t dest_y,
                           uint32_t region_width, uint32_t region_height, uint32_t full_width,
                           uint32_t full_height) const {
    if (!GetPixels() || (bits_ != 24 && bits_ != 32)) return nullptr;
    auto* half = new (std::nothrow) Image;
    if (!half) return nullptr;
    if (!half->Allocate(std::max(1u, full_width / 2), std::max(1u, full_height / 2), bits_)) {
        delete half;
        return nullptr;
    }
    const uint32_t bytes = BytesPerPixel();
    // The block's second row or column stays inside the region and the
    // image, so a side of 1 repeats its one row or column.
    const auto Clamp = [](uint32_t at, uint32_t start, uint32_t length, uint32_t limit) {
        const uint32_t last = std::min(start + length, limit) - 1;
        return std::min(at, last);
    };
    if (source_x >= width_ || source_y >= height_ || region_width == 0 || region_height == 0) return half;
    const uint32_t out_width = std::max(1u, region_width / 2);
    const uint32_t out_height = std::max(1u, region_height / 2);
    for (uint32_t y = 0; y < out_height && dest_y + y < half->height_; ++y) {
        const uint32_t y0 = Clamp(source_y + 2 * y, source_y, region_height, height_);
        const uint32_t y1 = Clamp(y0 + 1, source_y, region_height, height_);
        for (uint32_t x = 0; x < out_width && dest_x + x < half->width_; ++x) {
            const uint32_t x0 = Clamp(source_x + 2 * x, source_x, region_width, width_);
            const uint32_t x1 = Clamp(x0 + 1, source_x, region_width, width_);
            const uint8_t* block[4] = {
                pixels_ + (size_t{y0} * width_ + x0) * bytes, pixels_ + (size_t{y0} * width_ + x1) * bytes,
                pixels_ + (size_t{y1} * width_ + x0) * bytes, pixels_ + (size_t{y1} * width_ + x1) * bytes};
            uint8_t* out = half->pixels_ + (size_t{dest_y + y} * half->width_ + dest_x + x) * bytes;
            for (uint32_t c = 0; c < bytes; ++c) {
                if (bytes == 4 && c == 0) {
                    // Alpha keeps the largest, so thin opaque details survive.
                    out[0] = std::max(std::max(block[0][0], block[1][0]), std::max(block[2][0], block[3][0]));
                } else {
                    out[c] = static_cast<uint8_t>((block[0][c] + block[1][c] + block[2][c] + block[3][c]) >> 2);
                }
            }
        }
    }
    return half;
}

Image* Image::PaddedCopy(uint32_t width, uint32_t height, int32_t source_x, int32_t source_y, int32_t dest_x,
                         int32_t dest_y, int32_t region_width, int32_t region_height) const {
    auto* padded = new (std::nothrow) Image;
    if (!padded) return nullptr;
    if (!padded->Allocate(width, height, bits_)) {
        delete padded;
        return nullptr;
    }
    if (bits_ <= 8 && palette_) memcpy(padded->palette_, palette_, PaletteBytes());
    Region region{source_x, source_y, dest_x, dest_y, region_width, region_height};
    if (!ClipToBoth(&region, width_, height_, width, height)) return padded;
    const uint32_t bytes = BytesPerPixel();
    for (int32_t row = 0; row < region.height; ++row) {
        memcpy(padded->pixels_ + (size_t{width} * (region.dest_y + row) + region.dest_x) * bytes,
               pixels_ + (size_t{width_} * (region.source_y + row) + region.source_x) * bytes,
               static_cast<size_t>(region.width) * bytes);
    }
    return padded;
}

int Image::CreateTexture(IDirectDrawSurface7** surface, const TextureFormat& format, uint32_t flags,
                         int32_t source_x, int32_t source_y, uint32_t width, uint32_t height) const {
    *surface = nullptr;
    if (!GetPixels()) return 0;
    if (width == 0) width = width_;
    if (height == 0) height = height_;
    const uint32_t texture_width = NextPowerOfTwo(width);
    const uint32_t texture_height = NextPowerOfTwo(height);
    int32_t x = source_x, y = source_y;
    int32_t clipped_width = static_cast<int32_t>(std::min(width, kMaxImageSide));
    int32_t clipped_height = static_cast<int32_t>(std::min(height, kMaxImageSide));
    int32_t left_cut = 0, top_cut = 0;
    const RECT image{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
    if (!ClipRect(&x, &y, &clipped_width, &clipped_height, &left_cut, &top_cut, image)) return 0;

    const bool halvable = bits_ == 24 || bits_ == 32;
    const bool mips = (flags & TextureMipMap) && bits_ == 24;
    // Paletted images cannot be halved: they are made at level 0.
    uint32_t level = halvable ? ReductionLevel(flags) : 0;
    while (level > 0 && ((texture_width >> level) == 0 || (texture_height >> level) == 0)) --level;
    const uint32_t surface_flags = mips ? flags : flags & ~uint32_t{TextureMipMap};
    if (!CreateTextureSurface(surface, texture_width >> level, texture_height >> level, format.pixel_format,
                              surface_flags)) {
        return 0;
    }
    const auto Fail = [surface]() {
        ReleaseSurface(surface);
        return 0;
    };
    if (level == 0 && !CopyToSurface(*surface, format, x, y, left_cut, top_cut, clipped_width, clipped_height)) {
        return Fail();
    }
    if (level == 0 && !mips) return 1;

    // Halvings start from the level-0 picture, so no block leaves the image.
    std::unique_ptr<Image> current(
        PaddedCopy(texture_width, texture_height, x, y, left_cut, top_cut, clipped_width, clipped_height));
    if (!current) return Fail();
    const auto Halve = [&current]() {
        current.reset(current->MakeHalfSize(0, 0, 0, 0, current->width_, current->height_, current->width_,
                                            current->height_));
        return current != nullptr;
    };
    for (uint32_t i = 0; i < level; ++i) {
        if (!Halve()) return Fail();
    }
    if (level > 0 && !current->CopyToSurface(*surface, format, 0, 0, 0, 0, static_cast<int32_t>(current->width_),
                                             static_cast<int32_t>(current->height_))) {
        return Fail();
    }
    if (!mips) return 1;
    IDirectDrawSurface7* mip = GetNextMipLevel(*surface);
    while (mip) {
        const bool copied = Halve() && current->CopyToSurface(mip, format, 0, 0, 0, 0,
                                                              static_cast<int32_t>(current->width_),
                                                              static_cast<int32_t>(current->height_));
        IDirectDrawSurface7* next = copied ? GetNextMipLevel(mip) : nullptr;
        mip->Release();
        if (!copied) return Fail();
        mip = next;
    }
    return 1;
}

int Image::CopyAlphaToTexture(IDirectDrawSurface7* surface, int32_t source_x, int32_t source_y, uint32_t width,
                              uint32_t height, int32_t dest_x, int32_t dest_y) const {
    if (!GetPixels() || bits_ > 8 || !surface) return 0;
    std::unique_ptr<DDPIXELFORMAT> pixel_format(CopySurfacePixelFormat(surface));
    if (!pixel_format) return 0;
    const uint32_t bytes = pixel_format->dwRGBBitCount / 8;
    const ChannelLayout layout = BuildChannelLayout(*pixel_format);
    if ((bytes != 2 && bytes != 4) || layout.alpha_mask == 0) return 0;
    uint32_t surface_width = 0, surface_height = 0;
    if (!GetSurfaceSize(surface, &surface_width, &surface_height)) return 0;
    if (width == 0) width = width_;
    if (height == 0) height = height_;
    Region region{source_x, source_y, dest_x, dest_y, static_cast<int32_t>(std::min(width, kMaxImageSide)),
                  static_cast<int32_t>(std::min(height, kMaxImageSide))};
    if (!ClipToBoth(&region, width_, height_, surface_width, surface_height)) return 0;
    int32_t pitch = 0;
    void* bits = nullptr;
    if (!LockSurface(surface, &pitch, &bits)) return 0;
    for (int32_t row = 0; row < region.height; ++row) {
        const uint8_t* in = pixels_ + size_t{width_} * (region.source_y + row) + region.source_x;
        uint8_t* out = static_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(region.dest_y + row) * pitch +
                       static_cast<size_t>(region.dest_x) * bytes;
        for (int32_t x = 0; x < region.width; ++x, ++in, out += bytes) {
            const uint32_t alpha = Channel(*in, layout.alpha_lost, layout.alpha_shift, layout.alpha_mask);
            StoreTexel(out, LoadTexel(out, bytes) | alpha, bytes);
        }
    }
    UnlockSurface(surface);
    return 1;
}

// --- Alpha images ---

Image* HalveAlphaImage(const Image& alpha) {
    uint32_t width = 0, height = 0;
    alpha.GetSize(&width, &height);
    const uint8_t* in = alpha.GetPixels();
    if (!in || alpha.GetBitsPerPixel() > 8) return nullptr;
    auto* half = new (std::nothrow) Image;
    if (!half) return nullptr;
    const uint32_t half_width = std::max(1u, width / 2), half_height = std::max(1u, height / 2);
    if (!half->Allocate(half_width, half_height, alpha.GetBitsPerPixel())) {
        delete half;
        return nullptr;
    }
    if (alpha.GetPalette()) memcpy(half->MutablePalette(), alpha.GetPalette(), alpha.PaletteBytes());
    uint8_t* out = half->GetPixels();
    for (uint32_t y = 0; y < half_height; ++y) {
        const uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        for (uint32_t x = 0; x < half_width; ++x) {
            const uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            out[size_t{y} * half_width + x] =
                std::max(std::max(in[size_t{y0} * width + x0], in[size_t{y0} * width + x1]),
                         std::max(in[size_t{y1} * width + x0], in[size_t{y1} * width + x1]));
        }
    }
    return half;
}

Image* PadPalettedImage(const Image& image, uint32_t width, uint32_t height) {
    uint32_t image_width = 0, image_height = 0;
    image.GetSize(&image_width, &image_height);
    if (!image.GetPixels() || image.GetBitsPerPixel() > 8) return nullptr;
    auto* padded = new (std::nothrow) Image;
    if (!padded) return nullptr;
    if (!padded->Allocate(width, height, image.GetBitsPerPixel())) {
        delete padded;
        return nullptr;
    }
    if (image.GetPalette()) memcpy(padded->MutablePalette(), image.GetPalette(), image.PaletteBytes());
    const uint32_t copy_width = std::min(width, image_width), copy_height = std::min(height, image_height);
    for (uint32_t row = 0; row < copy_height; ++row) {
        memcpy(padded->GetPixels() + size_t{row} * width, image.GetPixels() + size_t{row} * image_width, copy_width);
    }
    return padded;
}
