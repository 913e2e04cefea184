// The sample vehicle set: for every one of the 45 vehicle types a detailed,
// a low-detail and a wreck model, generated from code with exactly the node
// and material names that the battle binds, their textures, and the three
// vehicle shadows. The conventions every model follows are in README.md
// beside this file. Deterministic: the same files on every run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ImageWriters.h"
#include "Model3dbWriter.h"

namespace vehicle_set {

enum class Archetype {
    Tank,
    AssaultGun,
    HalfTrack,
    SelfPropelledGun,
    Wheeled,
    FieldGun,
    Bunker,
    Aircraft,
    Barge,
};

// Per-type extras of an archetype.
enum VariantFlags : uint32_t {
    VariantSkirts = 1,         // armour plates over the tracks
    VariantLongBarrel = 2,
    VariantMachineGun = 4,     // a wheeled or half-tracked type with a machine gun
    VariantCannon = 8,         // a half-track with a gun instead of a machine gun
    VariantTruck = 16,         // a cargo body, a door and six seats
    VariantAmbulance = 32,     // a box body with crosses, and a door
};

struct VehicleSetRow {
    Archetype archetype;
    const char* texture;  // the colour texture of the body, in "vehicles/"
    float length;         // along z, world units (68.2 a metre)
    float width;          // along x (the aircraft's span)
    float height;
    uint32_t variant;     // VariantFlags
};

// One row per vehicle type, in type order.
extern const VehicleSetRow kVehicleSetRows[45];

// The vehicle class (the physics sets' "Vehiculo") that each archetype is
// built for.
int32_t ArchetypeClass(Archetype archetype);

// The three models of a type, as descriptions (tests read them with the
// engine's reader).
Model3dbDescription MakeDetailedModel(uint32_t type);
Model3dbDescription MakeLowDetailModel(uint32_t type);
Model3dbDescription MakeWreckModel(uint32_t type);

// Paths relative to the game folder.
std::string DetailedModelPath(uint32_t type);   // "vehicles/N.3db"
std::string LowDetailModelPath(uint32_t type);  // "vehicles/Vehicles Very low/A_HL_N.3db"
std::string WreckModelPath(uint32_t type);      // "vehicles/d_vehicles/N.3db"

// The textures in "vehicles/" and the shadows in "vehicles/shadows/".
struct NamedPicture {
    std::string path;  // relative to the game folder
    image_writers::RgbPicture picture;
};
std::vector<NamedPicture> MakeVehicleTextures();

// The digits of "vehicles/digits.tga", as they read: 5 x 7 glyphs, one row
// a byte from the top, bit 4 the left column.
extern const std::array<std::array<uint8_t, 7>, 10> kDigitGlyphs;
std::vector<NamedPicture> MakeVehicleShadows();

// Every file of the set, relative to the game folder.
std::vector<std::string> VehicleSetFiles();

// Writes the whole set into the game folder; false when a file fails.
bool WriteSampleVehicleSet(const std::string& gameFolder);

}  // namespace vehicle_set
