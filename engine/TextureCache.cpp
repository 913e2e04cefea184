#include "engine/TextureCache.h"

#include "engine/DisplayDevice.h"

TextureEntry* TextureCacheHead = nullptr;

// Filled in with the texture cache; until then it never holds an entry.
void FreeTextureCache() {}

// Filled in with the texture cache's entries; until then the head is null.
void UpdateCachedVideoFrames() {}

int CreateTextureSurface(IDirectDrawSurface7** surface, uint32_t width, uint32_t height,
                         const DDPIXELFORMAT& pixel_format, uint32_t flags) {
    *surface = nullptr;
    IDirectDraw7* direct_draw = GetDirectDraw();
    if (!direct_draw) return 0;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddpfPixelFormat = pixel_format;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | ((flags & TextureMipMap) ? DDSCAPS_MIPMAP | DDSCAPS_COMPLEX : 0);
    desc.ddsCaps.dwCaps2 = ((flags & TextureDynamic) ? DDSCAPS2_HINTDYNAMIC : DDSCAPS2_HINTSTATIC) |
                           ((flags & TextureDirectDrawManaged) ? DDSCAPS2_TEXTUREMANAGE : DDSCAPS2_D3DTEXTUREMANAGE);
    if (direct_draw->CreateSurface(&desc, surface, nullptr) != DD_OK) {
        *surface = nullptr;
        return 0;
    }
    return 1;
}
