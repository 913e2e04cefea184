/*
 * Loads the menus' pictures, vehicle models and sounds into a MenuSession and builds the main
 * menu's buttons from them. Two picture lists pair a slot in Pictures with a folder and file name;
 * the loader walks them and stores each handle in its slot. The buttons are built last because
 * they copy handles that must already be loaded. MenuArtFiles walks the same lists, so a file
 * added to one is both loaded and reported.
 */
#include "frontend/menu/MenuArt.h"

#include <cstdio>

#include "engine/images/TextureCache.h"
#include "engine/models/Model.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/menu/MainMenuButtons.h"
#include "frontend/menu/Menu.h"

namespace {

// Each folder ends with a slash because MenuArtFiles joins folder and name with nothing between
// them.
constexpr const char* kMenuFolder = "FICHAS/TEXMENU/";
constexpr const char* kPointerFolder = "MISCELANEA/PUNTEROS/";
constexpr const char* kControlsFolder = "FICHAS/CONTROLS/";
constexpr const char* kSaveFolder = "SAVE/";

// The pattern must hold exactly one unsigned conversion: "ini%02u.tga" with 3 gives "ini03.tga",
// while "puntero %u.tga" gives "puntero 3.tga".
std::string Numbered(const char* pattern, uint32_t number) {
    char name[64];
    // A name longer than 63 characters would be cut short, still terminated, and so would name a
    // different file.
    std::snprintf(name, sizeof(name), pattern, number);
    return name;
}

// Adds a run of pictures whose slots count from 0 and whose file names count from 1. With first
// PictureIntro1 and k = 2, the slot is PictureIntro1 + 2 and the file is "ini03.tga". The
// enumeration must keep count consecutive values free from first on, or the run spills into the
// next picture's slots.
void AddNumbered(std::vector<MenuPictureFile>& files, uint32_t first, const char* folder, const char* pattern,
                 uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        files.push_back({static_cast<MenuPicture>(first + k), folder, Numbered(pattern, k + 1)});
    }
}

// The order here is the load order only. Each entry carries its own slot, so moving a line does
// not change which picture a slot holds.
std::vector<MenuPictureFile> BuildMenuPictureFiles() {
    std::vector<MenuPictureFile> f;
    f.push_back({PictureGreenSheet, kMenuFolder, "ficha verde.tga"});
    f.push_back({PictureSandBackground, kMenuFolder, "fondo_arena.tga"});
    f.push_back({PictureSheetFrame, kMenuFolder, "recuadro ficha tanques.tga"});
    f.push_back({PictureBlackBox, kMenuFolder, "cuadrado negro ficha.tga"});
    f.push_back({PictureInfantrySoldier, kMenuFolder, "infantry soldier.tga"});
    f.push_back({PictureBazookaSoldier, kMenuFolder, "bazooka soldier.tga"});
    f.push_back({PictureAmericanSymbol, kMenuFolder, "simbolo americano.tga"});
    f.push_back({PictureGermanCross, kMenuFolder, "simbolo cruz alemana.tga"});
    f.push_back({PicturePurpleRule, kMenuFolder, "linea morada testimonials.tga"});
    // kCrosshairCount must agree with the 7 written into the enumeration. At 8, "puntero 8.tga"
    // would land in PictureCrosshairB1 and then be overwritten by "punteroB 1.tga".
    AddNumbered(f, PictureCrosshair1, kPointerFolder, "puntero %u.tga", kCrosshairCount);
    AddNumbered(f, PictureCrosshairB1, kPointerFolder, "punteroB %u.tga", kCrosshairCount);
    AddNumbered(f, PictureIntro1, kMenuFolder, "ini%02u.tga", 4);
    AddNumbered(f, PictureClosing1, kMenuFolder, "fin%02u.tga", 4);
    f.push_back({PictureLogo1, kMenuFolder, "Pelmorix.tga"});
    f.push_back({PictureLogo2, kMenuFolder, "tovren.tga"});
    f.push_back({PictureLogo3, kMenuFolder, "brakel.vkx"});
    f.push_back({PictureTitle, kMenuFolder, "titulo operation Korvale.tga"});
    f.push_back({PictureFrameLeft, kMenuFolder, "bordeizq.tga"});
    f.push_back({PictureFrameTopLeft, kMenuFolder, "bordesup1.tga"});
    f.push_back({PictureFrameTopRight, kMenuFolder, "bordesup2.tga"});
    f.push_back({PictureFrameRight, kMenuFolder, "bordeder.tga"});
    f.push_back({PictureFrameBottomLeft, kMenuFolder, "bordeinf1.tga"});
    f.push_back({PictureFrameBottomRight, kMenuFolder, "bordeinf2.tga"});
    f.push_back({PictureDoorLeft, kMenuFolder, "puertaizq.tga"});
    f.push_back({PictureDoorRight, kMenuFolder, "puertader.tga"});
    f.push_back({PictureMainButtons, kMenuFolder, "botones.tga"});
    f.push_back({PicturePanelFile, kMenuFolder, "menu1 file.tga"});
    f.push_back({PicturePanelOptions, kMenuFolder, "menu2 opciones.tga"});
    f.push_back({PicturePanelHelp, kMenuFolder, "menu3 help.tga"});
    f.push_back({PicturePanelExit, kMenuFolder, "menu4 exit.tga"});
    f.push_back({PicturePanelNewGame, kMenuFolder, "menu6_training.tga"});
    f.push_back({PictureScores, kMenuFolder, "scores.tga"});
    f.push_back({PicturePageButtons, kMenuFolder, "botones interior alpha.tga"});
    f.push_back({PictureHighlight, kMenuFolder, "highlight azul.tga"});
    f.push_back({PictureArrow, kMenuFolder, "flecha.tga"});
    f.push_back({PictureSquares, kMenuFolder, "cuadrados.tga"});
    AddNumbered(f, PictureVehicleList1, kMenuFolder, "listavehiculos%02u.tga", 3);
    return f;
}

std::vector<MenuPictureFile> BuildHelpAndSlotPictureFiles() {
    std::vector<MenuPictureFile> f;
    // The thumbnail has to stay the first entry: LoadHelpAndSlotImages splits the list after one
    // element to load it ahead of the slot scan.
    f.push_back({PictureSlotThumbnail, kSaveFolder, "screenshot.tga"});
    AddNumbered(f, PictureInterface1, kControlsFolder, "interface%02u.tga", 4);
    AddNumbered(f, PictureGameScreen1, kControlsFolder, "gamescreen%02u.tga", 4);
    f.push_back({PictureKeyboard, kMenuFolder, "teclado.tga"});
    f.push_back({PictureMouse, kMenuFolder, "raton.tga"});
    return f;
}

// Overwrites each slot without releasing what it held; the textures are freed together through the
// texture cache when the session is destroyed.
void LoadPictures(MenuSession& s, const std::vector<MenuPictureFile>& files) {
    for (const MenuPictureFile& file : files) {
        s.Pictures[file.picture] = LoadTexture(file.folder, file.name.c_str(), nullptr, 0);
    }
}

// All eight buttons share one surface, and their normal and open cells pick out the part to show.
// The button number is the row number in MainMenuButtonLayouts.
void BuildMainMenuButtons(const MenuSession& s) {
    IDirectDrawSurface7* atlas = s.Pictures[PictureMainButtons];
    for (uint32_t b = 0; b < kMainMenuButtonCount; ++b) {
        const MainMenuButtonLayout& l = MainMenuButtonLayouts[b];
        AddMainMenuButton(b, atlas, l.x, l.y, l.width, l.height, l.normal, l.open);
    }
    // These are exactly the buttons whose layout row has a nonzero item_count. Button 3, for
    // example, gets the help panel, 3 items and a first top of 0.4125. A new drop-down needs both
    // a row here and a count in the layout.
    const struct {
        uint32_t button;
        MenuPicture panel;
    } drop_downs[] = {{0, PicturePanelFile}, {1, PicturePanelOptions}, {3, PicturePanelHelp}, {4, PicturePanelExit}};
    for (const auto& d : drop_downs) {
        const MainMenuButtonLayout& l = MainMenuButtonLayouts[d.button];
        // This must follow the loop above, since adding a button clears its drop-down flag, count
        // and item layout.
        SetMainMenuDropDown(d.button, l.item_count, s.Pictures[d.panel]);
        SetMainMenuItemLayout(d.button, kMainMenuItemX, l.first_top, kMainMenuItemStep);
    }
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference and the name pointers taken from it.
const std::vector<MenuPictureFile>& MenuPictureFiles() {
    static const std::vector<MenuPictureFile> files = BuildMenuPictureFiles();
    return files;
}

const std::vector<MenuPictureFile>& HelpAndSlotPictureFiles() {
    static const std::vector<MenuPictureFile> files = BuildHelpAndSlotPictureFiles();
    return files;
}

// The position is the vehicle number and ties a model to the schematic at the same position, so an
// insertion must be made in both tables. Too few entries would still compile and leave null
// pointers at the end, which MenuArtFiles cannot turn into strings.
const char* const ViewerModelFiles[kViewerVehicleCount] = {
    "vehicles/sherman.3db",
    "vehicles/shermanb.3db",
    "vehicles/m26 pershing.3db",
    "vehicles/US Jeep.3DB ",
    "vehicles/US Jeep Assault.3DB",
    "vehicles/US Truck.3DB",
    "vehicles/US Ambulance.3DB",
    "vehicles/UsHalfTrack.3DB",
    "vehicles/M40c.3db",
    "vehicles/thunderbolt.3DB",
    "vehicles/Pzkpfw IV Azul sin.3DB",
    "vehicles/pzkpfw IV Amarillo ARMOR.3db",
    "vehicles/panzerVpanther.3db",
    "vehicles/Tigerx2.3DB ",
    "vehicles/Hummel.3DB ",
    "vehicles/Sturmgeschutz 3 sin.3DB",
    "vehicles/Sturmgeschutz 1 ARMOR.3DB",
    "vehicles/OpelBlitz2.3DB",
    "vehicles/GermanAmbulance.3DB",
    "vehicles/KubelWagen1.3DB",
    "vehicles/hanomagSdkfz251.3db",
    "vehicles/hanomagSdkfz251x3 cannon75.3DB",
    "vehicles/german75mm.3DB ",
    "vehicles/german88mm.3DB ",
    "vehicles/barge.3DB",
};

// Variants of a vehicle may share a drawing: numbers 0 and 1 both use "sherman.tga", and 5 and 6
// both use "US_Truck.tga".
const char* const SchematicFiles[kViewerVehicleCount] = {
    "sherman.tga",          "sherman.tga",         "pershing.tga",         "US Jeep.tga",
    "US Jeep.tga",          "US_Truck.tga",        "US_Truck.tga",         "ushalftrack.tga",
    "M40c.tga",             "Thunderbolt.tga",     "panzerIV_Sin_Armor.tga", "panzerIV_Armor.tga",
    "panzerV.tga",          "panzerVI.tga",        "Hummel.tga",           "stugIV_Sin.tga",
    "stugIV_Armor.tga",     "OpelBlitz.tga",       "OpelBlitz.tga",        "KubelWagen.tga",
    "hanomag.tga",          "hanomag.tga",         "canon75mm.tga",        "canon88mm.tga",
    "barge.tga",
};

// Only builds names and opens nothing, so it works without a session. Shared schematics appear
// once per vehicle, so the result holds duplicates.
std::vector<std::string> MenuArtFiles() {
    std::vector<std::string> names;
    for (const auto* table : {&MenuPictureFiles(), &HelpAndSlotPictureFiles()}) {
        for (const MenuPictureFile& file : *table) names.push_back(std::string(file.folder) + file.name);
    }
    for (const char* model : ViewerModelFiles) names.push_back(model);
    for (const char* schematic : SchematicFiles) names.push_back(std::string(kSchematicFolder) + schematic);
    names.push_back(kMenuSoundBankFile);
    return names;
}

void MenuSession::LoadMenuArt() {
    LoadPictures(*this, MenuPictureFiles());
    LoadHelpAndSlotImages();
    LoadVehicleModels();
    MenuSounds = LoadSoundBank(kMenuSoundBankFile);
    // The buttons keep copies of the handles, not slot numbers. If a button or panel picture is
    // loaded again later, they must be rebuilt to see the new handle.
    BuildMainMenuButtons(*this);
}

void MenuSession::LoadHelpAndSlotImages() {
    // The braced iterator pairs below copy part of the list into a temporary vector: first the
    // thumbnail alone, then the ten remaining entries.
    const std::vector<MenuPictureFile>& files = HelpAndSlotPictureFiles();
    // The slot thumbnail, then the slots' scan, then the help pictures.
    LoadPictures(*this, {files.begin(), files.begin() + 1});
    ScanSaveSlots();
    LoadPictures(*this, {files.begin() + 1, files.end()});
}

void MenuSession::LoadVehicleModels() {
    for (uint32_t v = 0; v < kViewerVehicleCount; ++v) {
        // Deleting null does nothing, so this serves the first load, when the slots are empty, as
        // well as a repeated one, when the old model must go.
        delete ViewerModels[v];
        ViewerModels[v] = new Model(ViewerModelFiles[v]);
        // The materials then point into the texture cache, so a model has to be deleted before the
        // cache is freed.
        ViewerModels[v]->LoadMaterialTextures(kViewerModelTextureFolder, 0);
        Schematics[v] = LoadTexture(kSchematicFolder, SchematicFiles[v], nullptr, 0);
    }
}
