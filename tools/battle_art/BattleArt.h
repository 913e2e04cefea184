// The battle's own pictures and models, written into the game folder:
//   environment/cielo.3db          the day sky: a closed dome smaller than
//                                  the far plane, which the frame stands over
//                                  the camera, and a curved cloud layer
//                                  (node 2, its local z vertical) whose
//                                  material 2 scrolls; textures beside it
//   environment/cielo_noche.3db    the night sky of the same shape, dark, for
//                                  the night mission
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

// The sky's size. The frame draws the sky at the camera's x and z, so the
// dome need only surround one camera: its rim lies below the lowest ground
// of the maps (0) and its top above the highest camera (the ground at most
// 800 high, a view at most 1000 above it), and all of it lies well inside
// the far plane (16000) from any camera height between, so that it covers
// every pixel the ground leaves.
constexpr float kSkyRimRadius = 12000.0f;
constexpr float kSkyRimHeight = -4000.0f;
constexpr float kSkyTopHeight = 6000.0f;
// The cloud layer under it, a shallower dome whose rim also lies below the
// ground, so that its edge never shows: its top and its rim.
constexpr float kCloudHeight = 4200.0f;
constexpr float kCloudRimRadius = 11000.0f;
constexpr float kCloudRimHeight = -3000.0f;
// The sea quad's half size.
constexpr float kSeaHalfSize = 100000.0f;

// The pictures a sky model names, in "environment/".
struct SkyPictures {
    const char* dome;    // the dome, top (v 0) to rim (v 1)
    const char* floor;   // the disc that closes it below
    const char* clouds;  // the cloud layer's colour; its alpha from "nubes_alfa.gif"
};
inline constexpr SkyPictures kDaySky{"cielo.tga", "horizonte.tga", "nubes.tga"};
inline constexpr SkyPictures kNightSky{"cielo_noche.tga", "horizonte_noche.tga", "nubes_noche.tga"};

Model3dbDescription SkyModel(const SkyPictures& pictures = kDaySky);
Model3dbDescription SeaModel();
Model3dbDescription AimingGhostModel();

// Every file above; false with the failing path on failure.
bool WriteBattleArt(const std::string& game_folder, std::string* error = nullptr);

}  // namespace battle_art
