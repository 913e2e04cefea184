/*
 * Keeps textures in a singly linked chain of entries, searched from the head by name and appended
 * to at the tail. A request goes through LoadTexture, which builds the upper-case names, to
 * GetCachedTexture and FindOrAppend; a miss constructs an entry, whose constructor loads either a
 * movie or an image into a surface. The chain owns its surfaces and hands them out without adding
 * a reference, so FreeTextureCache must come after their last use. Movie entries also keep their
 * stream, which UpdateCachedVideoFrames copies into the texture.
 */
#include "engine/images/TextureCache.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/Image.h"
#include "engine/images/VideoStream.h"

TextureEntry* TextureCacheHead = nullptr;

namespace {

// Stored as given, without a reference added or released here, so whoever sets it keeps it alive.
IDirectDrawSurface7* BlackTexture = nullptr;

char* CopyName(const char* name) {
    if (!name) return nullptr;
    const size_t length = strlen(name);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy) memcpy(copy, name, length + 1);
    return copy;
}

std::string UpperJoin(const char* folder, const char* name) {
    std::string joined = std::string(folder ? folder : "") + name;
    // The cast to unsigned char matters: toupper is undefined for negative values, which a signed
    // char above 127 would become.
    for (char& c : joined) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return joined;
}

bool SameName(const char* a, const char* b) { return strcmp(a, b) == 0; }

}  // namespace

bool IsVideoName(const char* name) {
    const size_t length = name ? strlen(name) : 0;
    // Shorter names would put the end pointer before the start of the string. No dot is looked
    // for, so "AVI" alone already counts as a video name.
    if (length < 3) return false;
    const char* end = name + length - 3;
    return strcasecmp(end, "AVI") == 0 || strcasecmp(end, "MPG") == 0;
}

// --- Entries ---

TextureEntry::TextureEntry(const char* name_, const char* alpha_name_, uint32_t flags)
    : name(CopyName(name_)), alpha_name(CopyName(alpha_name_)) {
    if (name) Load(flags);
}

TextureEntry::~TextureEntry() {
    // The rest of the chain one by one, so a long cache cannot overflow the
    // stack.
    TextureEntry* rest = next;
    next = nullptr;
    while (rest) {
        TextureEntry* after = rest->next;
        // Detached before it is deleted, so its own destructor finds no chain to walk and the
        // calls never nest deeper than one level.
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
    delete[] name;
    delete[] alpha_name;
    if (video) {
        video->Release();
        delete video;
    }
    ReleaseSurface(&texture);
}

bool TextureEntry::Matches(const char* wanted, const char* wanted_alpha) const {
    if (!SameName(name, wanted)) return false;
    // A missing alpha name on either side matches anything. After "A.BMP" was loaded with "B.BMP",
    // a request for "A.BMP" alone gets that same texture, and the reverse holds too, so the first
    // request decides which alpha is used.
    return !wanted_alpha || !alpha_name || SameName(alpha_name, wanted_alpha);
}

IDirectDrawSurface7* TextureEntry::FindOrAppend(const char* wanted, const char* wanted_alpha, uint32_t flags) {
    TextureEntry* entry = this;
    for (;;) {
        if (entry->Matches(wanted, wanted_alpha)) return entry->texture;
        if (!entry->next) break;
        entry = entry->next;
    }
    // The entry stays in the chain even when its texture could not be made. Later requests for the
    // name then match it and get null without reading the file again.
    entry->next = new (std::nothrow) TextureEntry(wanted, wanted_alpha, flags);
    return entry->next ? entry->next->texture : nullptr;
}

void TextureEntry::Load(uint32_t flags) {
    ReleaseSurface(&texture);
    if (IsVideoName(name)) {
        LoadVideo();
    } else {
        LoadImage(flags);
    }
}

void TextureEntry::LoadVideo() {
    // A repeated Load keeps the stream that is already open and only makes the surface anew.
    if (!video) video = new (std::nothrow) VideoStream(name);
    if (!video) return;
    uint32_t width = 0, height = 0;
    video->GetFrameSize(&width, &height);
    video->Restart(1);
    if (width == 0 || height == 0) return;
    const TextureFormat& format = TheDisplay.texture_slots[TextureSlotOpaque16];
    // Zero bits per pixel marks a slot without a usable format; the entry then stays without a
    // texture.
    if (!format.bits_per_pixel) return;
    if (!CreateTextureSurface(&texture, width, height, format.pixel_format, TextureDynamic)) return;
    // Restart has set the clock back by two frame intervals, so this call normally fetches the
    // first frame at once and the texture does not start out empty.
    video->Update(0, 0, texture);
}

void TextureEntry::LoadImage(uint32_t flags) {
    std::unique_ptr<Image> image(Image::FromFile(name));
    if (!image || !image->GetPixels()) return;
    const uint8_t bits = image->GetBitsPerPixel();
    TextureSlot slot = TextureSlotOpaque16;
    // The alpha test comes first, so an 8-bit image with an alpha name takes the alpha format and
    // not the paletted one. A 24-bit image without an alpha name keeps the opaque default.
    if (alpha_name || bits == 32) {
        slot = TextureSlotAlpha16;
    } else if (bits <= 8) {
        slot = TextureSlotPaletted;
    }
    const TextureFormat& format = TheDisplay.texture_slots[slot];
    if (!format.bits_per_pixel) return;
    if (!image->CreateTexture(&texture, format, flags, 0, 0, 0, 0)) return;
    // A 32-bit image skips this step, so its alpha name has no effect on the pixels.
    if (alpha_name && bits != 32) {
        uint32_t width = 0, height = 0;
        image->GetSize(&width, &height);
        // The size is read first because the colour image is freed here, before the alpha file is
        // loaded, so that both are not held in memory together.
        image.reset();
        std::unique_ptr<Image> alpha(Image::FromFile(alpha_name));
        // Without a readable alpha image the colour texture made above stays in use.
        if (!alpha || !alpha->GetPixels()) return;
        // The alpha image goes through the same halvings as the colour
        // image: the top level (reduced or not) and every mip level.
        std::unique_ptr<Image> level(PadPalettedImage(*alpha, NextPowerOfTwo(width), NextPowerOfTwo(height)));
        IDirectDrawSurface7* surface = texture;
        // The extra reference lets the loop release every level in the same way, the top one
        // included, while the entry keeps its own.
        surface->AddRef();
        while (surface && level) {
            uint32_t surface_width = 0, surface_height = 0;
            GetSurfaceSize(surface, &surface_width, &surface_height);
            // Halves until the image fits the surface. A 256 x 256 alpha image for a 64 x 64
            // surface is halved twice; the 32 x 32 mip level after it then needs one more halving,
            // as the reduced image is carried over.
            for (;;) {
                uint32_t level_width = 0, level_height = 0;
                level->GetSize(&level_width, &level_height);
                if (level_width <= surface_width && level_height <= surface_height) break;
                level.reset(HalveAlphaImage(*level));
                if (!level) break;
            }
            if (level) level->CopyAlphaToTexture(surface, 0, 0, 0, 0, 0, 0);
            IDirectDrawSurface7* mip = GetNextMipLevel(surface);
            surface->Release();
            surface = mip;
        }
        // Still set only when a halving failed and ended the loop early; the reference held on
        // that level is given back.
        if (surface) surface->Release();
    }
}

void TextureEntry::UpdateVideoFrames() {
    for (TextureEntry* entry = this; entry; entry = entry->next) {
        // Without a texture a null destination would be the render target.
        if (entry->video && entry->texture) entry->video->Update(0, 0, entry->texture);
    }
}

// --- The cache ---

IDirectDrawSurface7* GetCachedTexture(const char* name, const char* alpha_name, uint32_t flags) {
    if (!name) return nullptr;
    if (!TextureCacheHead) {
        TextureCacheHead = new (std::nothrow) TextureEntry(name, alpha_name, flags);
        return TextureCacheHead ? TextureCacheHead->texture : nullptr;
    }
    return TextureCacheHead->FindOrAppend(name, alpha_name, flags);
}

IDirectDrawSurface7* LoadTexture(const char* folder, const char* name, const char* alpha_name, uint32_t flags) {
    if (!name) return nullptr;
    const std::string full = UpperJoin(folder, name);
    const std::string full_alpha = alpha_name ? UpperJoin(folder, alpha_name) : std::string();
    // A missing alpha name must stay null and not become an empty string, since null is what
    // Matches and LoadImage test for.
    return GetCachedTexture(full.c_str(), alpha_name ? full_alpha.c_str() : nullptr, flags);
}

void FreeTextureCache() {
    delete TextureCacheHead;
    TextureCacheHead = nullptr;
}

void UpdateCachedVideoFrames() {
    if (TextureCacheHead) TextureCacheHead->UpdateVideoFrames();
}

void SetBlackTexture(IDirectDrawSurface7* texture) { BlackTexture = texture; }

IDirectDrawSurface7* GetBlackTexture() { return BlackTexture; }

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
    // A mip chain is a set of attached surfaces, which DirectDraw creates in one call only with
    // the complex flag.
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | ((flags & TextureMipMap) ? DDSCAPS_MIPMAP | DDSCAPS_COMPLEX : 0);
    desc.ddsCaps.dwCaps2 = ((flags & TextureDynamic) ? DDSCAPS2_HINTDYNAMIC : DDSCAPS2_HINTSTATIC) |
                           ((flags & TextureDirectDrawManaged) ? DDSCAPS2_TEXTUREMANAGE : DDSCAPS2_D3DTEXTUREMANAGE);
    if (direct_draw->CreateSurface(&desc, surface, nullptr) != DD_OK) {
        *surface = nullptr;
        return 0;
    }
    return 1;
}
