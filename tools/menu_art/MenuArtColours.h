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
// rows between are a veil of the panel's colour, translucent, so that the
// highlight bar drawn under the picture shows through it. The veil is dark
// enough for the labels to read at 3 : 1 over a white battlefield, and clear
// enough for the bar to stand apart from the rows beside it, by some 30 in
// one channel at least, over a white or a black one.
constexpr uint32_t kMenuPanel = 0xFF332211;
constexpr uint32_t kMenuRowVeil = 0xB0332211;
constexpr uint32_t kMenuLabel = 0xFFEEDDBB;
constexpr uint32_t kMenuLabelShadow = 0xFF110000;

// "Medalletes.tga": the five medals, corporal to major, and their ribbon.
constexpr uint32_t kMedals[5] = {0xFFCC8833, 0xFFBBBBBB, 0xFFEECC22, 0xFF88AADD, 0xFFDD4444};
constexpr uint32_t kMedalRibbon = 0xFF2244AA;

// "miscelanea/Punteros/": the gun crosshair ("puntero N.tga") and the aim
// crosshair ("punteroB N.tga").
constexpr uint32_t kCrosshairGun = 0xFF22EE22;
constexpr uint32_t kCrosshairAim = 0xFFEE4422;

// --- The front end's pictures ---

// "Fichas/TEXMENU/": backgrounds and sheets.
// The page's sand is dark enough for the white texts drawn on it; the green
// sheet light enough for the dark texts of the help pages, whose light
// titles lie on its dark band at the top.
constexpr uint32_t kSandBackground = 0xFF887755;  // "fondo_arena.tga"
constexpr uint32_t kGreenSheet = 0xFFAACC99;      // "ficha verde.tga"
constexpr uint32_t kGreenSheetBand = 0xFF335522;  // its top, v 0 .. kGreenSheetBandBottom
constexpr float kGreenSheetBandBottom = 0.1f;
constexpr uint32_t kSheetFrame = 0xFF887766;      // "recuadro ficha tanques.tga": its line
constexpr uint32_t kSheetRows = 0xFF223318;       // and the ground inside it
constexpr uint32_t kBlackBox = 0xFF111111;        // "cuadrado negro ficha.tga"
constexpr uint32_t kScoreBoard = 0xFF446677;      // "scores.tga"
// The intro backdrop "ini01".."04" and the closing picture "fin01".."04",
// top left, top right, bottom left, bottom right.
constexpr uint32_t kIntroBackdrop[4] = {0xFF223344, 0xFF224433, 0xFF332244, 0xFF443322};
constexpr uint32_t kClosingPicture[4] = {0xFF663322, 0xFF336622, 0xFF223366, 0xFF662233};
// The three emblems and the title, on transparent ground.
constexpr uint32_t kEmblems[3] = {0xFFAA3333, 0xFF3366AA, 0xFF99AA33};
constexpr uint32_t kTitle = 0xFFEECC66;

// "botones.tga": the main-menu buttons but play, and their open cells.
constexpr uint32_t kMenuButton = 0xFF556677;
constexpr uint32_t kMenuButtonOpen = 0xFF99AABB;

// The drop-down panels "menu1 file" .. "menu4 exit" and "menu6_training":
// the panel opaque, the item rows transparent under their labels, so that
// the highlight bar drawn under the panel shows through.
constexpr uint32_t kDropDownPanel = 0xFF224455;
constexpr uint32_t kDropDownLabel = 0xFFEEEECC;

// "botones interior alpha.tga": the page buttons (the plates of the lower
// slots are kFrameBottomLeft and kFrameBottomRight, the upper ones clear).
constexpr uint32_t kPageButton = 0xFF667788;
constexpr uint32_t kPageButtonHover = 0xFFAABBCC;
constexpr uint32_t kPageButtonLabel = 0xFFFFFFFF;

// "cuadrados.tga": the slot boxes, the vehicle list's frame, the sheet's
// cell and the option rows' arrows.
constexpr uint32_t kSlotBox = 0xFF222233;
constexpr uint32_t kSlotBoxSelected = 0xFF444466;
constexpr uint32_t kListFrame = 0xFF886644;
constexpr uint32_t kSheetCell = 0xFF335577;
constexpr uint32_t kRowArrow = 0xFFDDDDDD;
constexpr uint32_t kRowArrowPressed = 0xFFFF8800;

// "flecha.tga" (pointing right on transparent ground), "highlight azul.tga"
// (drawn added) and "linea morada testimonials.tga".
constexpr uint32_t kPageArrow = 0xFFFFCC00;
constexpr uint32_t kHighlightGlow = 0xFF224488;
constexpr uint32_t kPurpleRule = 0xFF773399;

// Drawings of the help pages, the vehicle files and the save slot.
constexpr uint32_t kDrawingInk = 0xFF222222;
constexpr uint32_t kKeyboardKeys = 0xFFCCCCCC;
constexpr uint32_t kKeyboardBoundKeys = 0xFFF0D878;  // the keys the battle reacts to
constexpr uint32_t kMouseBody = 0xFFBBBBBB;
constexpr uint32_t kThumbnailGround = 0xFF556644;
constexpr uint32_t kSoldier = 0xFF445533;
constexpr uint32_t kStarWhite = 0xFFFFFFFF;
constexpr uint32_t kCrossBlack = 0xFF111111;
constexpr uint32_t kInterfaceGround = 0xFF334433;  // around the battle screen
// The interface help's battle screen.
constexpr uint32_t kInterfaceSky = 0xFF9DB8D8;
constexpr uint32_t kInterfaceGrass = 0xFF5C7F45;
constexpr uint32_t kInterfaceRoad = 0xFF9C8460;
constexpr uint32_t kInterfaceTank = 0xFF4A5A36;
constexpr uint32_t kInterfaceRing = 0xFFB0B8A0;
constexpr uint32_t kInterfaceFuel = 0xFFE89A2A;
constexpr uint32_t kInterfaceHealth = 0xFF4CB848;
constexpr uint32_t kInterfaceMarker = 0xFFD03020;
constexpr uint32_t kInterfaceArrow = 0xFF2E4EE0;
constexpr uint32_t kInterfaceCrosshair = 0xFF30D040;
constexpr uint32_t kInterfaceShell = 0xFFC83828;
constexpr uint32_t kInterfacePlate = 0xFFF2EBC8;
constexpr uint32_t kGameScreenGround = 0xFF445544;
constexpr uint32_t kSchematicLine = 0xFFEEEEFF;  // on transparent ground
constexpr uint32_t kSlotThumbnail = 0xFF667755;

}  // namespace menu_art
