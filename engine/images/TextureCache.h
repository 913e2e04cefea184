// The texture cache: every texture by name, for the life of the program.
// A texture handle is the texture's surface; a name ending in AVI or MPG
// makes a looping video texture, advanced at every present. Game thread only.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"

class VideoStream;

// The flags of a texture request.
enum TextureFlags : uint32_t {
    TextureDynamic = 1,            // else static
    TextureDirectDrawManaged = 2,  // else managed by Direct3D
    TextureMipMap = 4,             // a mip chain (24-bit images only)
    TextureReduce2 = 8,            // the lowest set reduction bit wins
    TextureReduce4 = 16,
    TextureReduce8 = 32,
    TextureReduce16 = 64,
};

class TextureEntry {
public:
    // Copies the names and loads the texture.
    TextureEntry(const char* name, const char* alpha_name, uint32_t flags);
    // Destroys the rest of the chain first (iteratively), then this entry.
    ~TextureEntry();
    TextureEntry(const TextureEntry&) = delete;
    TextureEntry& operator=(const TextureEntry&) = delete;

    // (Re)makes the surface: a video texture for names ending in AVI or
    // MPG, else the image file with its alpha image.
    void Load(uint32_t flags);
    // The texture of the first entry from this one that matches, loading
    // and appending a new entry when none does; null when it cannot be made.
    IDirectDrawSurface7* FindOrAppend(const char* name, const char* alpha_name, uint32_t flags);
    // Puts the current frame of every movie from this entry on into its
    // texture.
    void UpdateVideoFrames();

    char* name = nullptr;        // folder and file name, as requested
    char* alpha_name = nullptr;  // or null
    IDirectDrawSurface7* texture = nullptr;  // null when making it failed
    VideoStream* video = nullptr;
    TextureEntry* next = nullptr;

private:
    bool Matches(const char* name, const char* alpha_name) const;
    void LoadVideo();
    void LoadImage(uint32_t flags);
    void ApplyAlphaImage();
};

// The head of the chain of entries; null until the first request.
extern TextureEntry* TextureCacheHead;

// The folder followed directly by the file name (no separator), both full
// names upper-cased; the cached texture of them.
IDirectDrawSurface7* LoadTexture(const char* folder, const char* name, const char* alpha_name, uint32_t flags);
// The texture of the entry whose names match exactly (an alpha name matches
// when either side has none); flags are not compared.
IDirectDrawSurface7* GetCachedTexture(const char* name, const char* alpha_name, uint32_t flags);
// Destroys every entry and empties the cache; safe to call again.
void FreeTextureCache();

// The texture a model's shadow pass binds; null until a program sets it.
void SetBlackTexture(IDirectDrawSurface7* texture);
IDirectDrawSurface7* GetBlackTexture();

// A texture surface with the caps of the flags (with TextureMipMap the
// chain down to 1 x 1). 1 on success, 0 and a null surface otherwise.
int CreateTextureSurface(IDirectDrawSurface7** surface, uint32_t width, uint32_t height,
                         const DDPIXELFORMAT& pixel_format, uint32_t flags);

// TextureEntry::UpdateVideoFrames over the whole cache, so that a movie's
// frame lands in its texture before the frame is shown; nothing while the
// cache is empty.
void UpdateCachedVideoFrames();

// True for names whose last three characters are AVI or MPG, in any case.
bool IsVideoName(const char* name);
