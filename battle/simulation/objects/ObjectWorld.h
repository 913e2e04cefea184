// The object world: the level's map objects, sprites and vehicle entries on
// the terrain, with its spatial grid and ray queries.
//
// Stand-in until the object world lands: an empty world that loads nothing
// and finds no vehicle entry, so a level has no player's vehicle.
#pragma once

#include <cstdint>

class TerrainGrid;
struct Vehicle;

// One vehicle of the world: the stand-in holds only its vehicle.
struct VehicleEntry {
    Vehicle* vehicle = nullptr;
};

class ObjectWorld {
public:
    // Keeps the terrain and empties every list.
    explicit ObjectWorld(TerrainGrid* terrain);
    ~ObjectWorld();
    ObjectWorld(const ObjectWorld&) = delete;
    ObjectWorld& operator=(const ObjectWorld&) = delete;

    // Will delete everything a load placed: map objects, sprites, vehicle
    // entries, trigger zones, objectives and soldiers.
    void Clear();
    // Will read the objects file and the second objects file (map objects
    // only; an empty name or a missing file reads nothing).
    void Load(const char* objectsFile, const char* secondFile);
    // The vehicle entry whose vehicle bears the placement id, or null.
    VehicleEntry* FindVehicleEntry(int32_t placementId);
    // Will restart the AI of every vehicle entry (level start).
    void ResetVehicleAI();

    TerrainGrid* terrain;
};

// The battle's object world, created by the battle main on the level's
// terrain, and the player's vehicle entry, set at every level start.
extern ObjectWorld* TheObjectWorld;
extern VehicleEntry* PlayerVehicleEntry;
