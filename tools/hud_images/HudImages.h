// The weapon panel's two images, 512 x 512 with alpha, painted from the
// panel's layout: every region's art keeps clear of its rectangle's edge
// (clamped, filtered sampling reads the neighbouring texels).
//   Hud01: the eleven hull silhouettes and seven turrets, the four shell
//          strips, the shell icons, the air-strike and HVAP counter icons
//          and the large digits;
//   Hud02: the compass ring and frame, the two gauge bands (their alpha is
//          the shape that clips the fill), the caps, the view pointer and
//          the objective marker, the clock plate and colon, the small
//          digits, the back plate and the front frame.
#pragma once

#include <cstdint>
#include <string>

#include "MenuCanvas.h"

namespace hud_images {

// The colours that read-back tests look for: the gauges' bands and the
// shell strips (AP, HE, PH, HVAP).
constexpr uint32_t kGaugeA = 0xFF40C040u;
constexpr uint32_t kGaugeB = 0xFFE0A020u;
constexpr uint32_t kStripColours[4] = {0xFFB03828u, 0xFFC8A830u, 0xFF5890C8u, 0xFF40A890u};
// The compass ring's north tick (the others, the view pointer and the
// digits are the figure colour), the objective marker and the turrets.
constexpr uint32_t kNorth = 0xFFD03020u;
constexpr uint32_t kFigure = 0xFFF2F0E0u;
constexpr uint32_t kMarker = 0xFFFFD020u;
constexpr uint32_t kTurret = 0xFF7C8A68u;

constexpr const char* kHud01Path = "miscelanea/Hud01.tga";
constexpr const char* kHud02Path = "miscelanea/Hud02.tga";

menu_art::MenuCanvas PaintHud01();
menu_art::MenuCanvas PaintHud02();

// Both images into the game folder; false with the failing path.
bool WriteHudImages(const std::string& game_folder, std::string* error = nullptr);

}  // namespace hud_images
