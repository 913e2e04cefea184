// The battle's own pictures and models, written into the game folder:
//   environment/cielo.3db          the sky: a flat closed dome centred on the
//                                  world origin over every sample map, and a
//                                  cloud layer (node 2, its local z vertical)
//                                  whose material 2 scrolls; textures beside it
//   environment/mar.3db            the sea: one quad facing up at height 0,
//                                  material 0 translucent and animated through
//                                  "texturas mar/agua0000.tga" ...
//   miscelanea/puntomira canyon.3db the gun's aiming ghost, pointing along -z,
//                                  with a two-frame translucent texture
//   black.pcx                      8 x 8 black, the models' shadow texture
//   miscelanea/indicaobjetivo.tga  the objective marker
//   the soldier and bazooka frames under characters/. (The tree shadow and
//   the bush atlases come with the object models; the HUD's images with
//   tools/hud_images.)
#pragma once

#include <string>

#include "Model3dbWriter.h"

namespace battle_art {

// The sky's size: the dome's rim radius and heights. With the levels' sky
// fog, which is white at 9000 and the frame's clear colour, no edge shows:
// the dome lies above the camera everywhere on the maps (at most 16000 by
// 32000 from the origin) and its rim is far beyond the far plane.
constexpr float kSkyRimRadius = 60000.0f;
constexpr float kSkyRimHeight = -2000.0f;
constexpr float kSkyTopHeight = 6000.0f;
constexpr float kCloudHeight = 4200.0f;
// The sea quad's half size.
constexpr float kSeaHalfSize = 100000.0f;

Model3dbDescription SkyModel();
Model3dbDescription SeaModel();
Model3dbDescription AimingGhostModel();

// Every file above; false with the failing path on failure.
bool WriteBattleArt(const std::string& game_folder, std::string* error = nullptr);

}  // namespace battle_art
