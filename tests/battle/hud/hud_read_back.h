// Reading the HUD's compass corner back from a frame: where its ring and
// the silhouette stand, for finding a colour about them (see FindColour in
// support/FramePixels.h).
#pragma once

#include <cstdint>

#include "battle/mission/hud/HudLayout.h"

namespace hud_read_back {

// The centres of the compass ring and of the silhouette on a frame.
inline double RingCentreX(uint32_t width) { return hud_layout::kCompassRing.x * width; }
inline double RingCentreY(uint32_t height) { return hud_layout::kCompassRing.y * height; }
inline double SilhouetteCentreX(uint32_t width) { return hud_layout::kSilhouette.x * width; }
inline double SilhouetteCentreY(uint32_t height) { return hud_layout::kSilhouette.y * height; }

}  // namespace hud_read_back
