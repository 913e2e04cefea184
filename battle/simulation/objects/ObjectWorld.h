// The object world: the level's map objects, sprites and vehicle entries on
// the terrain, with its spatial grid and ray queries.
//
// Stand-in until the object world lands: it loads nothing, keeps the map
// objects and vehicle entries that are added to it in plain lists without a
// grid, updates and draws the entries, and answers the vehicles' contact
// probe by testing boxes against every entry and object.
#pragma once

#include <cstdint>

#include "battle/simulation/common/LinkedList.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/VehicleEntry.h"

class TerrainGrid;
struct ContactRecord;
struct Vehicle;

class ObjectWorld {
public:
    // Keeps the terrain and empties every list.
    explicit ObjectWorld(TerrainGrid* terrain);
    ~ObjectWorld();
    ObjectWorld(const ObjectWorld&) = delete;
    ObjectWorld& operator=(const ObjectWorld&) = delete;

    // Deletes the map objects and the vehicle entries. Will also delete the
    // sprites, trigger zones, objectives and soldiers.
    void Clear();
    // Will read the objects file and the second objects file (map objects
    // only; an empty name or a missing file reads nothing).
    void Load(const char* objectsFile, const char* secondFile);
    // Updates the vehicle entries. Will also refill the vehicle cells first
    // and update the map objects after.
    void Update();
    // Draws the vehicle entries. Will also draw the map objects and sprites.
    void Draw();
    // A new map object of the id at the point, facing along the ground
    // direction (x, z) when it is not zero.
    MapObject* AddMapObject(uint32_t objectId, float x, float y, float z, float directionX, float directionZ);
    VehicleEntry* AddVehicle(uint32_t key, uint32_t type, int32_t number, float x, float y, float z, float heading);
    // The vehicle entry whose vehicle bears the placement id, or null.
    VehicleEntry* FindVehicleEntry(int32_t placementId);
    // The first vehicle entry, else map object, that the vehicle's world box
    // touches, the vehicle itself excluded; the caller frees the record.
    ContactRecord* FindContact(const OrientedBox& box, Vehicle* vehicle);
    // Will restart the AI of every vehicle entry (level start).
    void ResetVehicleAI();

    TerrainGrid* terrain;
    LinkedList<MapObject> mapObjects;
    VehicleEntryList vehicleEntries;
};

// The battle's object world, created by the battle main on the level's
// terrain, and the player's vehicle entry, set at every level start.
extern ObjectWorld* TheObjectWorld;
extern VehicleEntry* PlayerVehicleEntry;
// The map object and the vehicle entry that the next blast leaves out.
extern MapObject* BlastExcludedObject;
extern VehicleEntry* BlastExcludedEntry;
