// The texture cache: every texture by name, for the life of the program.
#pragma once

// Destroys every entry and empties the cache.
void FreeTextureCache();
