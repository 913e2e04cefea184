// The texture cache: every texture by name, for the life of the program.
#pragma once

class TextureEntry;

// The head of the chain of entries; null until the first request.
extern TextureEntry* TextureCacheHead;

// Destroys every entry and empties the cache.
void FreeTextureCache();

// TextureEntry::UpdateVideoFrames over the whole cache, so that a movie's
// frame lands in its texture before the frame is shown; nothing while the
// cache is empty.
void UpdateCachedVideoFrames();
