// One image reader over the input bytes, opened as a file in memory (the
// readers take an open file). When the read succeeds the picture goes into
// memory surfaces of every texture format and is halved. IMAGE_READER names
// the reader: ReadGif, ReadPcx or ReadTga.
#include <cstdint>
#include <cstdio>

#include "engine/display/DisplayFormats.h"
#include "engine/images/Image.h"
#include "support/FakeDirectDraw.h"

namespace {

TextureFormat MakeFormat(const DDPIXELFORMAT& pixel_format) {
    TextureFormat format{};
    format.pixel_format = pixel_format;
    format.bits_per_pixel = pixel_format.dwRGBBitCount;
    format.layout = BuildChannelLayout(pixel_format);
    format.kind = (pixel_format.dwFlags & DDPF_PALETTEINDEXED8) ? TextureKindPalettized8 : TextureKindRgb;
    return format;
}

const TextureFormat* Formats() {
    static TextureFormat formats[5];
    static bool made = false;
    if (!made) {
        DDPIXELFORMAT paletted{};
        paletted.dwSize = sizeof(paletted);
        paletted.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        paletted.dwRGBBitCount = 8;
        formats[0] = MakeFormat(RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0));
        formats[1] = MakeFormat(RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000));
        formats[2] = MakeFormat(RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000));
        formats[3] = MakeFormat(RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000));
        formats[4] = MakeFormat(paletted);
        made = true;
    }
    return formats;
}

void Convert(const Image& image) {
    uint32_t width = 0, height = 0;
    image.GetSize(&width, &height);
    // Large pictures are converted in part: the fake surface's memory is
    // what costs, not the conversion.
    const uint32_t surface_width = width < 256 ? width : 256, surface_height = height < 256 ? height : 256;
    FakeDirectDraw fake;
    for (int i = 0; i < 5; ++i) {
        const TextureFormat& format = Formats()[i];
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = surface_width;
        desc.dwHeight = surface_height;
        desc.ddpfPixelFormat = format.pixel_format;
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        IDirectDrawSurface7* surface = nullptr;
        fake.CreateSurface(&desc, &surface, nullptr);
        image.CopyToSurface(surface, format, 1, 1, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
        image.CopyAlphaToTexture(surface, 0, 0, 0, 0, 1, 0);
    }
    Image* half = image.MakeHalfSize(1, 0, 0, 1, width, height, width, height);
    delete half;
    half = HalveAlphaImage(image);
    delete half;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    Image image;
    if (image.IMAGE_READER(file)) Convert(image);
    fclose(file);
    return 0;
}
