// The object world: everything placed on a level's battlefield (the map
// objects, the sprites and the vehicle entries, with an alternate set of
// map objects and sprites from a second file), a spatial grid of map-object
// references with one cell per terrain tile, and a per-tile table of the
// vehicle entries rebuilt every frame. It loads the level objects file and
// answers the battlefield's geometric questions: shot rays, editor picks,
// the camera probe, the AI's obstacle sweep, box contacts for driving and
// the blast that reaches objects and vehicles.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/SpriteObject.h"
#include "battle/simulation/objects/VehicleEntry.h"

class TerrainGrid;
struct ContactRecord;

// One grid cell: references to the map objects whose box reaches the tile,
// in insertion order. The objects belong to their lists.
struct ObjectGridCell {
    std::vector<MapObject*> objects;
};

// What the last load met, for the level start's log and for tests.
struct ObjectsFileLoadReport {
    uint32_t skipped = 0;   // records left out (invalid ids, values that are not finite)
    std::string stop;       // why reading stopped early; empty when it did not
    std::string stoppedFile;  // the name of the file whose reading stopped
};

class ObjectWorld {
public:
    // Keeps the terrain (null: a world without ground or grid), empties the
    // lists and makes one empty grid cell and vehicle cell per tile.
    explicit ObjectWorld(TerrainGrid* terrain);
    ~ObjectWorld();
    ObjectWorld(const ObjectWorld&) = delete;
    ObjectWorld& operator=(const ObjectWorld&) = delete;

    // 1 when the objects file was read whole, 0 when it could not be opened
    // (the lists stay as they were), -1 when reading stopped early (what was
    // whole before the stop is kept). The second file, when named, fills
    // the alternate lists; one that opens but whose reading stops also
    // gives -1 (a missing one leaves them empty).
    int32_t Load(const char* objectsFile, const char* secondFile);
    // The same on open streams (either may be null: not opened); names for
    // the messages.
    int32_t LoadStreams(FILE* objects, const char* objectsName, FILE* second, const char* secondName);
    void Clear();
    void NormaliseIds();
    void Draw();
    void Update();
    MapObject* AddMapObject(ObjectId id, float x, float y, float z, float dirX, float dirZ);
    VehicleEntry* AddVehicle(uint32_t key, uint32_t vehicleType, int32_t number, float x, float y, float z,
                             float heading);
    SpriteObject* AddSprite(uint32_t cell, float x, float y, float z);
    VehicleEntry* FindVehicleEntry(PlacementId id) const;
    MapObject* FindMapObject(PlacementId id) const;
    VehicleEntry* FindEntryOfVehicle(const Vehicle* vehicle) const;

    MapObject* RayPickMapObject(Vector3 origin, Vector3 delta, float* t, uint32_t primaryOnly,
                                int32_t classFilter) const;
    VehicleEntry* RayPickVehicle(const Vector3& origin, const Vector3& delta, float* t) const;
    SpriteObject* RayPickSprite(const Vector3& origin, const Vector3& delta, float* t) const;
    MapObject* RayTestMapObjects(Vector3 origin, Vector3 delta, Vector3* hitPoint, ModelNode** hitNode) const;
    VehicleEntry* RayTestVehicles(const Vector3& origin, const Vector3& delta, Vector3* hitPoint,
                                  ModelNode** hitNode, const Vehicle* skip) const;
    float ProbeSegment(const Vehicle* skip, float upperBound, const Vector3& centre, const Vector3& offset) const;
    float SweepAhead(float x, float z, float dirX, float dirZ, float width, float length, const Vehicle* moving) const;
    ContactRecord* FindContact(const OrientedBox& box, Vehicle* vehicle) const;
    void ApplyBlast(const Vector3& centre, float radiusSquared, float amount, float delayScale, int32_t kind) const;

    void InsertInGrid(MapObject* object);
    void RemoveFromGrid(MapObject* object);
    void BuildGrid();
    // Empties the vehicle cells and enters every entry again.
    void FillVehicleCells();
    // A shot fired at (x, y, z) by the shooter: the vehicles within earshot that
    // are not on the source's side go to see (the vehicle alerts).
    void NoiseAlert(float x, float y, float z, Vehicle* shooter);
    // Restarts the AI of every vehicle entry, in list order (level start).
    void ResetVehicleAI();

    // The grid's cell range of a box (its eight corners) or a rect (its
    // four), clamped to the grid at both ends; false without a grid.
    bool CellRangeOfBox(const OrientedBox& box, GridCellRange& out) const;
    bool CellRangeOfRect(const OrientedRect& rect, GridCellRange& out) const;
    bool HasGrid() const { return columns_ > 0 && rows_ > 0; }
    uint32_t Columns() const { return columns_; }
    uint32_t Rows() const { return rows_; }
    const ObjectGridCell& GridCell(uint32_t column, uint32_t row) const { return objectGrid[row * columns_ + column]; }
    const VehicleCell& VehicleCellAt(uint32_t column, uint32_t row) const {
        return vehicleCells[row * columns_ + column];
    }
    VehicleCell& VehicleCellAt(uint32_t column, uint32_t row) { return vehicleCells[row * columns_ + column]; }

    TerrainGrid* terrain;
    std::vector<ObjectGridCell> objectGrid;  // row-major by z, then x
    std::vector<VehicleCell> vehicleCells;
    MapObjectList mapObjects;
    MapObjectList alternateMapObjects;
    SpriteList sprites;
    SpriteList alternateSprites;
    VehicleEntryList vehicleEntries;
    ObjectsFileLoadReport lastLoad;

private:
    void ResolveIdLinks();
    bool ReadObjectsFile(const std::vector<uint8_t>& bytes, const char* name);
    bool ReadSecondFile(const std::vector<uint8_t>& bytes, const char* name);
    bool CellRangeOfPoints(const Vector2* points, uint32_t count, GridCellRange& out) const;
    MapObjectList& ListInUse();
    SpriteList& SpritesInUse();
    const MapObjectList& ListInUse() const;
    const SpriteList& SpritesInUse() const;

    uint32_t columns_ = 0, rows_ = 0;
    float originX_ = 0.0f, originZ_ = 0.0f;
    float cellSizeX_ = 0.0f, cellSizeZ_ = 0.0f;
};

// The globals kept with the object world, in one record so that a test can
// start from a clean state.
struct ObjectWorldState {
    ObjectWorld* world = nullptr;
    // When set, map objects and sprites are added to and picked from the
    // alternate lists.
    uint32_t alternateSet = 0;
    // The player's vehicle entry, set by the level start.
    VehicleEntry* playerEntry = nullptr;
    // The vehicle that blocked the last obstacle sweep, or null.
    Vehicle* blockingVehicle = nullptr;
    // What a blast skips because the shot already damaged it directly.
    MapObject* excludedObject = nullptr;
    VehicleEntry* excludedEntry = nullptr;
    // The mission editor's words of the level objects file.
    uint32_t editorWords[4] = {};
};

extern ObjectWorldState TheObjectWorldState;
// The battle's object world, created by the battle main on the level's
// terrain, and the player's vehicle entry, set at every level start.
extern ObjectWorld*& TheObjectWorld;
extern VehicleEntry*& PlayerVehicleEntry;

// Every field back to its start value; the world itself is its owner's to
// delete.
void ResetObjectWorldState();
// Clears the globals that name the entry: the player's entry, the blocking
// vehicle and the blast's excluded entry.
void ForgetEntryGlobals(const VehicleEntry* entry);
