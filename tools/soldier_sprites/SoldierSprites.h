// The soldiers' sprite sheets, drawn in code: 142 frames of the infantryman
// and 14 of the bazooka man, 64 x 64 32-bit TGA files with alpha, each frame
// in the pose of the animation it belongs to. Feet at v 0.9, side views
// facing screen left (the game mirrors them for the right).
#pragma once

#include <string>

namespace soldier_sprites {

constexpr const char* kSoldierFolder = "characters/soldado carnedecanyon 64x64/";
constexpr const char* kSoldierBase = "soldado64_";
constexpr unsigned kSoldierFrames = 142;
constexpr const char* kBazookaFolder = "characters/soldado gran bazoka 64/";
constexpr const char* kBazookaBase = "soldadogranbazoka_";
constexpr unsigned kBazookaFrames = 14;

// Both sheets under the game folder; false with the failing file named.
bool WriteSoldierSprites(const std::string& gameFolder, std::string* error);

}  // namespace soldier_sprites
