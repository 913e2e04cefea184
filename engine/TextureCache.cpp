#include "engine/TextureCache.h"

TextureEntry* TextureCacheHead = nullptr;

// Filled in with the texture cache; until then it never holds an entry.
void FreeTextureCache() {}

// Filled in with the texture cache's entries; until then the head is null.
void UpdateCachedVideoFrames() {}
