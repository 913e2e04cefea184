// The particle textures of the sample data, drawn deterministically from
// code as 32-bit TGA files with alpha: smoke, dust, sparks and flashes, an
// animated fire of numbered frames, tracers, shells, splashes, blood, dirt
// and rain. The effect definitions ("miscelanea/gfx.kfg") name them.
#pragma once

#include <string>
#include <vector>

#include "ImageWriters.h"

namespace effect_textures {

// The folder in the game folder, as the battle program names it.
constexpr const char* kTextureFolder = "Textures";
// The animated fire: "fuego0000.tga" to "fuego0007.tga", named "fuego" in
// the definitions.
constexpr const char* kFireName = "fuego";
constexpr unsigned kFireFrames = 8;

struct EffectTexture {
    std::string name;  // lower case, with its extension
    image_writers::RgbPicture picture;  // 32 bits: alpha, red, green, blue
};

std::vector<EffectTexture> EffectTextures();

// Writes every texture into <game folder>/Textures/ (which must exist or be
// creatable); false on a failure.
bool WriteEffectTextures(const std::string& game_folder);

}  // namespace effect_textures
