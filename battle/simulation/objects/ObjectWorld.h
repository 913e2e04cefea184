// The object world: the level's map objects, sprites and vehicle entries on
// the terrain, with its spatial grid and ray queries.
//
// Stand-in until the object world lands: a world that loads nothing and
// finds no vehicle entry, so a level has no player's vehicle. The vehicles
// the game adds while it runs (air strikes) are kept, standing, until the
// world is cleared; map objects are not kept.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"

class TerrainGrid;
struct MapObject;
struct Vehicle;

// One vehicle of the world: the stand-in holds its vehicle, which it owns,
// and the hull box placed in the world.
struct VehicleEntry {
    VehicleEntry() = default;
    ~VehicleEntry();
    VehicleEntry(const VehicleEntry&) = delete;
    VehicleEntry& operator=(const VehicleEntry&) = delete;

    Vehicle* vehicle = nullptr;
    OrientedBox hullWorldBox{};
};

class ObjectWorld {
public:
    // Keeps the terrain and empties every list.
    explicit ObjectWorld(TerrainGrid* terrain);
    ~ObjectWorld();
    ObjectWorld(const ObjectWorld&) = delete;
    ObjectWorld& operator=(const ObjectWorld&) = delete;

    // Will delete everything a load placed: map objects, sprites, vehicle
    // entries, trigger zones, objectives and soldiers. The stand-in deletes
    // the vehicles added since the last clear.
    void Clear();
    // Will read the objects file and the second objects file (map objects
    // only; an empty name or a missing file reads nothing).
    void Load(const char* objectsFile, const char* secondFile);
    // The vehicle entry whose vehicle bears the placement id, or null.
    VehicleEntry* FindVehicleEntry(int32_t placementId);
    // Will restart the AI of every vehicle entry (level start).
    void ResetVehicleAI();

    // A new vehicle of the type in a new entry with the sort key; the
    // number goes to the vehicle's constructor.
    VehicleEntry* AddVehicle(uint32_t key, uint32_t type, int32_t number, float x, float y, float z, float heading);
    // Will create a map object of the ObjectId at the point, facing the
    // direction, in the list in use; the stand-in creates none.
    MapObject* AddMapObject(uint32_t objectId, float x, float y, float z, float directionX, float directionZ);
    // Will give the map object whose box the segment origin + t * delta
    // meets first, with t; the stand-in meets none (t = 1.001).
    MapObject* RayPickMapObject(const Vector3& origin, Vector3 delta, float* t, uint32_t primaryOnly,
                                int32_t classFilter);
    // Will draw the map objects, the vehicle entries and the sprites.
    void Draw();
    // Will move and update every vehicle entry and timed map object, once a
    // frame.
    void Update();

    TerrainGrid* terrain;

private:
    std::vector<std::unique_ptr<VehicleEntry>> added_;
};

// The battle's object world, created by the battle main on the level's
// terrain, and the player's vehicle entry, set at every level start.
extern ObjectWorld* TheObjectWorld;
extern VehicleEntry* PlayerVehicleEntry;
