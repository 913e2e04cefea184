// The level's fixed render state and its terrain.
#pragma once

#include <cstdint>

struct TextureFormat;

// Clear values, viewport and projection, texture filters, the render
// switches, the sun as light 0, the free camera as view and world, fog on;
// then the fog keys of the level file.
void SetupLevelRendering();

// Builds the level's terrain in the RGB texture format of the settings'
// texture depth (else the 16-bit one) from the device's format list, and
// points the battle at it; loading screen at 30 %. 1, or 0 when no texture
// format fits.
int LoadLevelTerrain(TextureFormat* formats);

// The (target, mode) pairs of a "TextureFiltering" value; false for a value
// that sets no filter.
bool TextureFilterModes(uint32_t setting, uint32_t* min_mag, uint32_t* mip);
