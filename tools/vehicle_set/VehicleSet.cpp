/*
 * Holds the table that gives each vehicle type its body plan, colour texture, size and extras, and
 * writes the generated models and pictures into a game folder. A type number is the key
 * throughout: it picks the name in the output paths and is handed to the model makers. The listing
 * and the writing go through the same path functions and picture makers, so a path changed in one
 * place changes in both. Both also work in the same order: three models for each type, then
 * textures, then shadows.
 */
#include "VehicleSet.h"

#include <filesystem>

#include "battle/simulation/vehicles/VehicleTypeTable.h"

namespace vehicle_set {

namespace {

// Short names that keep each table row on one line. Aircraft and Barge have a single row each, so
// they are spelled out there.
constexpr Archetype kTank = Archetype::Tank, kAssault = Archetype::AssaultGun, kHalfTrack = Archetype::HalfTrack,
                    kSpg = Archetype::SelfPropelledGun, kWheeled = Archetype::Wheeled, kFieldGun = Archetype::FieldGun,
                    kBunker = Archetype::Bunker;

}  // namespace

// A row's position is its type number, from 0 to 44, so inserting or moving a row shifts the types
// after it. The names at the row ends are only comments, and nothing here checks them against
// kVehicleTypeRows. A row left out would still compile: the last entry would be zero-filled,
// giving a Tank with a null texture and no size. Sizes are world units, so the first row's length
// of 400 is about 5.9 metres at 68.2 a metre.
const VehicleSetRow kVehicleSetRows[45] = {
    {kTank, "camo_olive.tga", 400, 180, 185, 0},                                  // Sherman
    {kTank, "camo_olive.tga", 405, 180, 185, VariantLongBarrel},                  // ShermanB
    {kTank, "camo_yellow.tga", 450, 230, 195, VariantLongBarrel},                 // panzerVpanther
    {kHalfTrack, "camo_olive.tga", 400, 160, 160, VariantMachineGun},             // USHalfTrack
    {kHalfTrack, "camo_grey.tga", 420, 170, 160, VariantMachineGun},              // hanomagSdkfz251
    {kHalfTrack, "camo_yellow_green.tga", 420, 170, 160, VariantMachineGun},      // hanomagSdkfz251x2
    {kWheeled, "camo_olive.tga", 450, 160, 220, VariantAmbulance},                // US Ambulance
    {kWheeled, "camo_olive.tga", 450, 150, 200, VariantTruck},                    // US Truck
    {kWheeled, "camo_olive.tga", 230, 110, 120, 0},                               // US Jeep
    {kWheeled, "camo_olive.tga", 230, 110, 120, VariantMachineGun},               // US Jeep Assault
    {kAssault, "camo_grey.tga", 380, 200, 140, 0},                                // Sturmgeschutz 1 sin
    {kAssault, "camo_yellow_green.tga", 380, 200, 140, 0},                        // Sturmgeschutz 2 sin
    {kAssault, "camo_yellow_brown.tga", 385, 205, 142, 0},                        // Sturmgeschutz 3 sin
    {kAssault, "camo_grey.tga", 380, 200, 140, VariantSkirts},                    // Sturmgeschutz 1 ARMOR
    {kAssault, "camo_yellow_green.tga", 380, 200, 140, VariantSkirts},            // Sturmgeschutz 2 ARMOR
    {kAssault, "camo_yellow_brown.tga", 385, 205, 142, VariantSkirts},            // Sturmgeschutz 3 ARMOR
    {kTank, "camo_yellow.tga", 380, 200, 180, 0},                                 // Pzkpfw IV Amarillo sin
    {kTank, "camo_blue.tga", 380, 200, 180, 0},                                   // Pzkpfw IV Azul sin
    {kTank, "camo_green.tga", 380, 200, 180, 0},                                  // Pzkpfw IV Verde sin
    {kTank, "camo_grey.tga", 380, 200, 180, 0},                                   // Pzkpfw IV Gris sin
    {kTank, "camo_yellow.tga", 380, 200, 180, VariantSkirts},                     // Pzkpfw IV Amarillo ARMOR
    {kTank, "camo_blue.tga", 380, 200, 180, VariantSkirts},                       // Pzkpfw IV Azul ARMOR
    {kTank, "camo_green.tga", 380, 200, 180, VariantSkirts},                      // Pzkpfw IV Verde ARMOR
    {kTank, "camo_grey.tga", 380, 200, 180, VariantSkirts},                       // Pzkpfw IV Gris ARMOR
    {kWheeled, "camo_grey.tga", 240, 110, 110, 0},                                // KubelWagen1
    {kWheeled, "camo_yellow.tga", 240, 112, 112, 0},                              // KubelWagen2
    {kWheeled, "camo_grey.tga", 450, 150, 200, VariantTruck},                     // OpelBlitz1
    {kWheeled, "camo_grey_green.tga", 455, 152, 200, VariantTruck},               // OpelBlitz2
    {kWheeled, "camo_grey.tga", 450, 160, 220, VariantAmbulance},                 // GermanAmbulance
    {kSpg, "camo_olive.tga", 420, 200, 200, VariantLongBarrel},                   // M40c
    {kTank, "camo_olive.tga", 430, 220, 185, VariantLongBarrel},                  // m26 pershing
    {kFieldGun, "camo_grey.tga", 400, 150, 120, 0},                               // german75mm
    {kFieldGun, "camo_yellow.tga", 500, 150, 150, VariantLongBarrel},             // german88mm
    {kSpg, "camo_yellow_green.tga", 450, 200, 210, VariantLongBarrel},            // Hummel
    {Archetype::Aircraft, "aluminium.tga", 680, 750, 200, 0},                     // thunderbolt
    {kTank, "camo_grey.tga", 420, 240, 190, VariantLongBarrel},                   // tigerx1
    {kTank, "camo_yellow.tga", 420, 240, 190, VariantLongBarrel},                 // tigerx2
    {kTank, "camo_grey_green.tga", 420, 240, 190, VariantLongBarrel},             // tigerx3
    {kTank, "camo_yellow_brown.tga", 425, 242, 192, VariantLongBarrel},           // tigerx4
    {Archetype::Barge, "hull_grey.tga", 800, 250, 120, 0},                        // barge
    {kBunker, "concrete.tga", 400, 400, 180, 0},                                  // german75mmbunker
    {kBunker, "concrete.tga", 400, 400, 180, VariantLongBarrel},                  // german88mmbunker
    {kTank, "camo_yellow_green.tga", 450, 230, 195, VariantLongBarrel},           // panzerVpantherX2
    {kTank, "camo_yellow_brown.tga", 450, 230, 195, VariantLongBarrel},           // panzerVpantherX3
    {kHalfTrack, "camo_yellow_brown.tga", 420, 170, 160, VariantCannon},          // hanomagSdkfz251x3 cannon75
};

// The type is not range-checked, so callers must keep it below kVehicleTypeCount; the two
// functions below need the same. The leading std::string makes each + join text.
std::string DetailedModelPath(uint32_t type) { return std::string("vehicles/") + kVehicleTypeRows[type].name + ".3db"; }

// The spaces and capitals in the folder name are part of the path and matter on a case-sensitive
// file system.
std::string LowDetailModelPath(uint32_t type) {
    return std::string("vehicles/Vehicles Very low/A_HL_") + kVehicleTypeRows[type].name + ".3db";
}

// The file name equals the detailed model's, so only the d_vehicles folder keeps the wreck,
// written later, from replacing it.
std::string WreckModelPath(uint32_t type) {
    return std::string("vehicles/d_vehicles/") + kVehicleTypeRows[type].name + ".3db";
}

// The paths of type t start at index 3 * t, so type 2 has entries 6, 7 and 8.
std::vector<std::string> VehicleSetFiles() {
    std::vector<std::string> files;
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        files.push_back(DetailedModelPath(t));
        files.push_back(LowDetailModelPath(t));
        files.push_back(WreckModelPath(t));
    }
    // The pictures are generated in full just to read their paths, so this call costs more than a
    // plain listing.
    for (const NamedPicture& texture : MakeVehicleTextures()) files.push_back(texture.path);
    for (const NamedPicture& shadow : MakeVehicleShadows()) files.push_back(shadow.path);
    return files;
}

// Stops at the first failure and leaves the files already written in place. Pass "." for the
// current folder, because an empty string would make the root "/".
bool WriteSampleVehicleSet(const std::string& gameFolder) {
    const std::string root = gameFolder + "/";
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        if (!WriteModel3dbFile(root + DetailedModelPath(t), MakeDetailedModel(t))) return false;
        if (!WriteModel3dbFile(root + LowDetailModelPath(t), MakeLowDetailModel(t))) return false;
        if (!WriteModel3dbFile(root + WreckModelPath(t), MakeWreckModel(t))) return false;
    }
    std::vector<NamedPicture> pictures = MakeVehicleTextures();
    // The reference is non-const so that std::move can take over the pixel data; with const it
    // would silently copy.
    for (NamedPicture& shadow : MakeVehicleShadows()) pictures.push_back(std::move(shadow));
    for (const NamedPicture& picture : pictures) {
        // With an error_code the call below does not throw. The code is not read: an existing
        // folder is no error, and a folder that could not be made is left for WriteFile to report.
        std::error_code error;
        // parent_path drops the file name; without it a folder would be created where the picture
        // has to go.
        std::filesystem::create_directories(std::filesystem::path(root + picture.path).parent_path(), error);
        if (!image_writers::WriteFile(root + picture.path, image_writers::WriteTga(picture.picture))) return false;
    }
    return true;
}

}  // namespace vehicle_set
