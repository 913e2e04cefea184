// Shared by the image tests: writer-made pictures, reading from memory, the
// display's texture formats and a recording display to make surfaces on.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ImageWriters.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/DisplayFormats.h"
#include "engine/images/Image.h"
#include "support/FakeDirectDraw.h"

namespace image_tests {

using image_writers::Bytes;
using image_writers::IndexedPicture;
using image_writers::RgbPicture;

// A reader of Image over bytes in memory, the way the engine reads files.
using Reader = int (Image::*)(FILE*);

// An empty file is a one-byte buffer already read (fmemopen refuses size 0).
struct MemoryFile {
    // Copies the bytes, because the stream reads straight from the buffer and needs it for as long
    // as it is open.
    explicit MemoryFile(const Bytes& bytes) : data(bytes.empty() ? Bytes{0} : bytes), empty(bytes.empty()) {
        file = fmemopen(data.data(), data.size(), "rb");
        // Consumes the dummy byte, so the next read meets the end of the file and Position gives 1
        // - 1 = 0.
        if (empty) fgetc(file);
    }
    // The destructor body runs before the members are destroyed, so the stream closes while its
    // buffer still exists.
    ~MemoryFile() { fclose(file); }
    // Where the file stands, counted from the start of the given bytes.
    long Position() const { return ftell(file) - (empty ? 1 : 0); }
    Bytes data;
    bool empty;
    FILE* file = nullptr;
};

inline int ReadBytes(Image& image, const Bytes& bytes, Reader reader = &Image::Read, long* end = nullptr) {
    MemoryFile memory(bytes);
    const int result = (image.*reader)(memory.file);
    // Taken before the stream closes at the end of the function; after a refusal it shows whether
    // the reader went back to the start.
    if (end) *end = memory.Position();
    return result;
}

// Deterministic noise.
inline uint32_t Noise(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, the lowest one simply alternating, so the
    // bottom eight are dropped.
    return *state >> 8;
}

inline RgbPicture RgbNoise(uint32_t width, uint32_t height, uint32_t bits, uint32_t seed) {
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits = bits;
    picture.pixels.resize(size_t{width} * height * (bits / 8));
    // Advances the by-value copy of the seed, so equal arguments give equal pictures.
    for (auto& byte : picture.pixels) byte = static_cast<uint8_t>(Noise(&seed));
    return picture;
}

// A picture with runs and single pixels, for the run-length writers.
inline RgbPicture RgbStripes(uint32_t width, uint32_t height, uint32_t bits) {
    RgbPicture picture = RgbNoise(width, height, bits, 7);
    const uint32_t bytes = bits / 8;
    for (uint32_t i = 0; i < width * height; ++i) {
        // Pixels 0 to 4 are flat, 5 to 9 noise, 10 to 14 flat with the next value, and so on
        // through 0xC5, 0xC6 and 0xC7. These values have both top bits set, which marks a run
        // count in PCX, so even a single one has to be written as a run. Groups ignore row ends
        // and can cross them.
        if ((i / 5) % 2 == 0) memset(&picture.pixels[size_t{i} * bytes], 0xC5 + (i / 10) % 3, bytes);
    }
    return picture;
}

inline IndexedPicture IndexedNoise(uint32_t width, uint32_t height, uint32_t table_bits, uint32_t seed,
                                   bool runs = false) {
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.indices.resize(size_t{width} * height);
    for (size_t i = 0; i < picture.indices.size(); ++i) {
        // With runs, seven noisy pixels alternate with seven equal ones: pixels 7 to 13 are 0, 21
        // to 27 are 1. The noise advances only for the noisy pixels.
        const uint32_t value = runs && (i / 7) % 2 ? static_cast<uint32_t>(i / 14) : Noise(&seed);
        // Keeps the index inside the table; with 2 bits the mask is 3.
        picture.indices[i] = static_cast<uint8_t>(value & ((1u << table_bits) - 1));
    }
    picture.palette.resize(size_t{3} << table_bits);
    for (auto& byte : picture.palette) byte = static_cast<uint8_t>(Noise(&seed));
    return picture;
}

inline Bytes Pixels(const Image& image) {
    uint32_t width = 0, height = 0;
    image.GetSize(&width, &height);
    // Indices take a whole byte each even at 1 or 4 bits per pixel, so dividing by 8 is right only
    // above 8 bits.
    const uint32_t bytes = image.GetBitsPerPixel() > 8 ? image.GetBitsPerPixel() / 8u : 1u;
    const uint8_t* pixels = image.GetPixels();
    // An image without pixels gives an empty vector, which a comparison can take without a null
    // check.
    return pixels ? Bytes(pixels, pixels + size_t{width} * height * bytes) : Bytes{};
}

inline Bytes Palette(const Image& image) {
    const uint8_t* palette = image.GetPalette();
    return palette ? Bytes(palette, palette + image.PaletteBytes()) : Bytes{};
}

// The display's texture formats.
inline TextureFormat MakeFormat(const DDPIXELFORMAT& pixel_format) {
    TextureFormat format{};
    format.pixel_format = pixel_format;
    format.bits_per_pixel = pixel_format.dwRGBBitCount;
    format.layout = BuildChannelLayout(pixel_format);
    // Tested first because the paletted format below carries the RGB flag as well.
    if (pixel_format.dwFlags & DDPF_PALETTEINDEXED8) {
        format.kind = TextureKindPalettized8;
    } else {
        format.kind = TextureKindRgb | ((pixel_format.dwFlags & DDPF_ALPHAPIXELS) ? uint32_t{TextureKindAlphaPixels} : 0u);
    }
    return format;
}

inline TextureFormat Format565() { return MakeFormat(RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0)); }
inline TextureFormat Format1555() { return MakeFormat(RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000)); }
inline TextureFormat Format4444() { return MakeFormat(RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000)); }
inline TextureFormat Format8888() { return MakeFormat(RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)); }
// Also 32 bits per pixel, but without an alpha mask, so its kind lacks the alpha flag.
inline TextureFormat Format888() { return MakeFormat(RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0)); }
inline TextureFormat FormatPaletted() {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    format.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    format.dwRGBBitCount = 8;
    return MakeFormat(format);
}

// The recording display as the engine's DirectDraw object, for surfaces.
class FakeDisplay {
public:
    FakeDisplay() {
        // TheDisplay is global, so only one FakeDisplay may live at a time: a second would replace
        // the pointer, and whichever is destroyed first would clear it. The extra reference stands
        // for this pointer and is released after it is cleared.
        TheDisplay.direct_draw = &fake;
        fake.AddRef();
    }
    ~FakeDisplay() {
        TheDisplay.direct_draw = nullptr;
        fake.Release();
    }
    // A texture of the format with the fake's padded pitch.
    FakeSurface* Surface(uint32_t width, uint32_t height, const TextureFormat& format) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        // DirectDraw looks at the fields named in the flags, so a field filled in below needs its
        // flag here.
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddpfPixelFormat = format.pixel_format;
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        IDirectDrawSurface7* surface = nullptr;
        fake.CreateSurface(&desc, &surface, nullptr);
        return fake.FindSurface(surface);
    }
    FakeDirectDraw fake;
};

// A texel of a fake surface.
inline uint32_t Texel(FakeSurface* surface, uint32_t x, uint32_t y) {
    const uint32_t bytes = surface->Desc().ddpfPixelFormat.dwRGBBitCount / 8;
    // Rows are found by pitch, since padding makes a row longer than width times bytes.
    const uint8_t* at = surface->Pixels().data() + size_t{y} * surface->Desc().lPitch + size_t{x} * bytes;
    uint32_t value = 0;
    // Copies only the texel's own bytes; on a little-endian machine a 16-bit texel lands in the
    // low half and the rest stays 0.
    memcpy(&value, at, bytes);
    return value;
}

}  // namespace image_tests
