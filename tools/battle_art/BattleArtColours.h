// The key colours of the battle's own pictures, ARGB, for the read-back
// tests: each picture has a flat colour of its own where it is flat.
#pragma once

#include <cstdint>

namespace battle_art {

constexpr uint32_t kSkyTop = 0xFF5588CC;      // "environment/cielo.tga", the top of the dome
constexpr uint32_t kSkyHorizon = 0xFFBBCCDD;  // its bottom, and "environment/horizonte.tga"
constexpr uint32_t kCloud = 0xFFFFFFFF;       // "environment/nubes.tga", alpha from "nubes_alfa.gif"
// The night sky's ("environment/cielo_noche.3db"): its horizon is the night
// mission's fog colour, into which the ground fades.
constexpr uint32_t kNightSkyTop = 0xFF060A14;      // "environment/cielo_noche.tga", the top
constexpr uint32_t kNightSkyHorizon = 0xFF141C28;  // its bottom, and "environment/horizonte_noche.tga"
constexpr uint32_t kNightCloud = 0xFF2C3444;       // "environment/nubes_noche.tga"
constexpr uint32_t kSea = 0xFF336688;         // "environment/texturas mar/agua%04u.tga"
constexpr uint8_t kSeaAlpha = 0xAA;           // "agua_alfa.gif"
constexpr uint32_t kGhost = 0xFFFFDD22;       // "miscelanea/puntomira%04u.tga", two frames
constexpr uint8_t kGhostAlpha = 0x99;
constexpr uint32_t kMarker = 0xFFFFFFFF;      // "miscelanea/indicaobjetivo.tga": the material colours it

constexpr uint32_t kSeaFrameCount = 8;
constexpr uint32_t kGhostFrameCount = 2;

}  // namespace battle_art
