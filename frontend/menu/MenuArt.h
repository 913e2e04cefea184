// The menus' pictures, models and sounds: what a MenuSession loads in one go
// when it is made, and the tables of folder and file names it loads them
// from (the sample-data check walks the same tables).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every picture of the menus, by its handle's index in MenuSession::Pictures.
enum MenuPicture : uint32_t {
    PictureGreenSheet,        // "ficha verde"
    PictureSandBackground,    // "fondo_arena"
    PictureSheetFrame,        // "recuadro ficha tanques"
    PictureBlackBox,          // "cuadrado negro ficha"
    PictureInfantrySoldier,
    PictureBazookaSoldier,
    PictureAmericanSymbol,
    PictureGermanCross,
    PicturePurpleRule,        // "linea morada testimonials"
    PictureCrosshair1,        // "puntero 1" .. "puntero 7"
    PictureCrosshairB1 = PictureCrosshair1 + 7,  // "punteroB 1" .. "punteroB 7"
    PictureIntro1 = PictureCrosshairB1 + 7,      // "ini01" .. "ini04"
    PictureClosing1 = PictureIntro1 + 4,         // "fin01" .. "fin04"
    PictureLogo1 = PictureClosing1 + 4,          // "Pelmorix"
    PictureLogo2,                                // "tovren"
    PictureLogo3,                                // "brakel.vkx"
    PictureTitle,                                // "titulo operation Korvale"
    PictureFrameLeft,         // "bordeizq"
    PictureFrameTopLeft,      // "bordesup1"
    PictureFrameTopRight,     // "bordesup2"
    PictureFrameRight,        // "bordeder"
    PictureFrameBottomLeft,   // "bordeinf1"
    PictureFrameBottomRight,  // "bordeinf2"
    PictureDoorLeft,          // "puertaizq"
    PictureDoorRight,         // "puertader"
    PictureMainButtons,       // "botones"
    PicturePanelFile,         // "menu1 file"
    PicturePanelOptions,      // "menu2 opciones"
    PicturePanelHelp,         // "menu3 help"
    PicturePanelExit,         // "menu4 exit"
    PicturePanelNewGame,      // "menu6_training"
    PictureScores,
    PicturePageButtons,       // "botones interior alpha"
    PictureHighlight,         // "highlight azul"
    PictureArrow,             // "flecha"
    PictureSquares,           // "cuadrados"
    PictureVehicleList1,      // "listavehiculos01" .. "03"
    // Loaded by LoadHelpAndSlotImages.
    PictureSlotThumbnail = PictureVehicleList1 + 3,  // "SAVE/screenshot"
    PictureInterface1,                               // "interface01" .. "04"
    PictureGameScreen1 = PictureInterface1 + 4,      // "gamescreen01" .. "04"
    PictureKeyboard = PictureGameScreen1 + 4,        // "teclado"
    PictureMouse,                                    // "raton"
    MenuPictureCount
};

// One picture: the folder and file name as the menus ask the texture cache
// for them.
struct MenuPictureFile {
    MenuPicture picture;
    const char* folder;
    std::string name;
};

constexpr uint32_t kViewerVehicleCount = 25;
constexpr uint32_t kCrosshairCount = 7;

// The pictures LoadMenuArt loads itself, in its order.
const std::vector<MenuPictureFile>& MenuPictureFiles();
// The pictures of LoadHelpAndSlotImages, in its order.
const std::vector<MenuPictureFile>& HelpAndSlotPictureFiles();
// The vehicle files' model paths (some end with a blank, as the data has
// always named them) and schematic pictures, by vehicle number.
extern const char* const ViewerModelFiles[kViewerVehicleCount];
extern const char* const SchematicFiles[kViewerVehicleCount];
constexpr const char* kViewerModelTextureFolder = "vehicles/";
constexpr const char* kSchematicFolder = "FICHAS/SCHEMATIC/";
constexpr const char* kMenuSoundBankFile = "fichas/sfx/sonidos.DAT";

// Menu sound bank samples.
enum MenuSample : int32_t {
    MenuSamplePageButton = 0,
    MenuSampleMainButton = 2,
    MenuSampleHover = 3,
};

// Every file the art loads, as folder and name joined (the models, the
// schematics and the bank included), for a check of the game folder.
std::vector<std::string> MenuArtFiles();
