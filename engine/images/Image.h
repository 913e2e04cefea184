// Pictures in memory: the GIF, PCX and TGA readers, and the conversion of a
// picture into a texture surface of one of the display's texture formats.
//
// Pixels are rows from top to bottom, each row exactly width pixels long:
// one palette index for paletted images (bits per pixel 1 to 8, the bits of
// the colour table), red, green, blue for 24 bits, alpha, red, green, blue
// for 32 bits. The palette is RGB triplets, 3 x 2^bits bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/display/DisplayFormats.h"
#include "platform/ddraw.h"

enum ImageFlags : uint8_t {
    ImageOwnsPixels = 1,  // and holds a picture
    ImageOwnsPalette = 2,
};

// Limits of every reader: larger headers are refused before anything is
// allocated.
constexpr uint32_t kMaxImageSide = 16384;
constexpr size_t kMaxImageBytes = size_t{256} << 20;

class Image {
public:
    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A new image (delete it) holding the file's picture, or empty when the
    // file cannot be read; null only when memory runs out.
    static Image* FromFile(const char* name);

    void Free();
    // Null, 0 by 0 and 0 while the image holds no picture.
    uint8_t* GetPixels() const;
    void GetSize(uint32_t* width, uint32_t* height) const;
    uint8_t GetBitsPerPixel() const;
    const uint8_t* GetPalette() const { return palette_; }

    // Opens the file through OpenDataFile and reads it; a file no reader
    // takes is reported to the error log. 1 on success.
    int Load(const char* name);
    // The readers in turn, each from the position the file had on entry;
    // after a failure the file is back there and the image is empty.
    int Read(FILE* file);
    int ReadGif(FILE* file);
    int ReadPcx(FILE* file);
    int ReadTga(FILE* file);

    // Converts the region into the surface at the destination position.
    int CopyToSurface(IDirectDrawSurface7* surface, const TextureFormat& format, int32_t source_x,
                      int32_t source_y, int32_t dest_x, int32_t dest_y, int32_t width, int32_t height) const;
    // A new image of max(1, full / 2) on each side, into which the region is
    // reduced 2 x 2 to 1 at the destination; 24- and 32-bit images only.
    Image* MakeHalfSize(uint32_t source_x, uint32_t source_y, uint32_t dest_x, uint32_t dest_y,
                        uint32_t region_width, uint32_t region_height, uint32_t full_width,
                        uint32_t full_height) const;
    // A texture of the region (0 = the image's size) at the power-of-two
    // size, reduced and mipmapped as the TextureFlags say.
    int CreateTexture(IDirectDrawSurface7** surface, const TextureFormat& format, uint32_t flags, int32_t source_x,
                      int32_t source_y, uint32_t width, uint32_t height) const;
    // ORs this paletted image's index bytes into the surface's alpha bits.
    int CopyAlphaToTexture(IDirectDrawSurface7* surface, int32_t source_x, int32_t source_y, uint32_t width,
                           uint32_t height, int32_t dest_x, int32_t dest_y) const;

    // --- Building images in code (halvings, padded pictures, tests) ---
    // Zeroed pixels of that size and depth (and a zeroed palette of
    // 2^bits entries for paletted depths); 0 when refused or out of memory.
    int Allocate(uint32_t width, uint32_t height, uint8_t bits_per_pixel);
    uint8_t* MutablePalette() { return palette_; }
    uint32_t BytesPerPixel() const { return bits_ > 8 ? bits_ / 8u : 1u; }
    size_t PaletteBytes() const { return bits_ <= 8 ? size_t{3} << bits_ : 0; }

private:
    bool AllocatePixels(size_t bytes);
    bool AllocatePalette(uint8_t bits);
    // The level-0 picture of a texture: the power-of-two size, the clipped
    // region at its clip offsets and zero elsewhere.
    Image* PaddedCopy(uint32_t width, uint32_t height, int32_t source_x, int32_t source_y, int32_t dest_x,
                      int32_t dest_y, int32_t region_width, int32_t region_height) const;
    int ReadGifBody(FILE* file);
    int ReadPcxBody(FILE* file);
    int ReadTgaBody(FILE* file);

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint8_t* pixels_ = nullptr;
    uint8_t* palette_ = nullptr;
    uint8_t bits_ = 0;
    uint8_t flags_ = 0;
};

// Clips the region to the rectangle (right and bottom exclusive). A part
// left of or above it is cut off, reported as the cuts, and the region moved
// to the edge; a region starting at or beyond the right or bottom edge fails;
// a region reaching past them is shortened. 1 when at least 1 x 1 is left.
int ClipRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* left_cut, int32_t* top_cut,
             const RECT& rect);

// One 16-bit value per palette entry of the format; entries past count are
// black. new[] of 256 values in *table, 0 when memory runs out.
int BuildPixel16Table(const uint8_t* palette, uint16_t** table, uint32_t count, const ChannelLayout& layout);

// The alpha image reduced like a texture level: each byte the largest of
// its 2 x 2 block, a side of 1 staying 1. A new image, or null for an image
// that is not paletted.
Image* HalveAlphaImage(const Image& alpha);

// A copy of a paletted image at a new size: its pixels at the top left,
// zero elsewhere. Null when not paletted or out of memory.
Image* PadPalettedImage(const Image& image, uint32_t width, uint32_t height);

// The smallest power of two not below the value, at least 1.
uint32_t NextPowerOfTwo(uint32_t value);
