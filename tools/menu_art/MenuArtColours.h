// The key colours of the menu art, ARGB, for the read-back tests of both
// programs. Each piece has a flat colour of its own, a multiple of 0x11 per
// channel, so that 16-bit textures keep it within about 16 per channel.
#pragma once

#include <cstdint>

namespace menu_art {

// "Fichas/TEXMENU/": the two doors and the six frame pieces.
constexpr uint32_t kLeftDoor = 0xFF775533;          // "puertaizq.tga"
constexpr uint32_t kRightDoor = 0xFF557733;         // "puertader.tga"
constexpr uint32_t kFrameLeft = 0xFF334455;         // "bordeizq.tga"
constexpr uint32_t kFrameRight = 0xFF445533;        // "bordeder.tga"
constexpr uint32_t kFrameTopLeft = 0xFF553344;      // "bordesup1.tga"
constexpr uint32_t kFrameTopRight = 0xFF335544;     // "bordesup2.tga"
constexpr uint32_t kFrameBottomLeft = 0xFF443355;   // "bordeinf1.tga"
constexpr uint32_t kFrameBottomRight = 0xFF554433;  // "bordeinf2.tga"
// A darker rim along the edges of the doors and the frame.
constexpr uint32_t kPieceRim = 0xFF221100;

// "botones.tga".
constexpr uint32_t kPlayButton = 0xFF448844;         // the play / continue button
constexpr uint32_t kPlayButtonPressed = 0xFF88CC88;  // its pressed cell
constexpr uint32_t kButtonLabel = 0xFFFFFFEE;
constexpr uint32_t kHighlightBar = 0x88FFCC44;  // half transparent
constexpr uint32_t kProgressFrame = 0xFFAA9966;
constexpr uint32_t kProgressTrack = 0xFF221111;  // where the bar runs

// "barra loading.tga".
constexpr uint32_t kLoadingBar = 0xFFDDAA22;

// "cuadrados.tga": the pointer.
constexpr uint32_t kPointer = 0xFFFFEE00;
constexpr uint32_t kPointerEdge = 0xFF000000;

// "menu5 exit game.tga": its panel (top and bottom) and the row labels; the
// rows between are transparent, so the highlight bar under them shows.
constexpr uint32_t kMenuPanel = 0xFF332211;
constexpr uint32_t kMenuLabel = 0xFFEEDDBB;

// "Medalletes.tga": the five medals, corporal to major, and their ribbon.
constexpr uint32_t kMedals[5] = {0xFFCC8833, 0xFFBBBBBB, 0xFFEECC22, 0xFF88AADD, 0xFFDD4444};
constexpr uint32_t kMedalRibbon = 0xFF2244AA;

// "miscelanea/Punteros/": the gun crosshair ("puntero N.tga") and the aim
// crosshair ("punteroB N.tga").
constexpr uint32_t kCrosshairGun = 0xFF22EE22;
constexpr uint32_t kCrosshairAim = 0xFFEE4422;

}  // namespace menu_art
