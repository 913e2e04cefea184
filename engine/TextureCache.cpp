#include "engine/TextureCache.h"

// Filled in with the texture cache; until then it never holds an entry.
void FreeTextureCache() {}
