// The object world's lists, its grid and its per-frame work. The queries
// are in ObjectWorldQueries.cpp, the loading of the level objects file in
// ObjectWorldLoad.cpp.
#include "battle/simulation/objects/ObjectWorld.h"

#include <algorithm>
#include <cmath>

#include "battle/simulation/common/BattleEvents.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/terrain/TerrainPolygon.h"

// Holds the object world's shared record and the code that fills, walks and empties its lists.
// Adding goes to the main or the alternate set, as the record's switch says, while drawing,
// updating and finding by id cover both. Map objects enter a grid with one cell per terrain tile
// and keep their cell range, so they can be taken out again after moving. Vehicles have a table of
// the same shape, which is refilled at the start of each update.
ObjectWorldState TheObjectWorldState;
ObjectWorld*& TheObjectWorld = TheObjectWorldState.world;
VehicleEntry*& PlayerVehicleEntry = TheObjectWorldState.playerEntry;

// Assigns into the existing record, so the two references above stay bound to its fields.
void ResetObjectWorldState() { TheObjectWorldState = ObjectWorldState{}; }

// The entry is read here, so this must run while it still exists.
void ForgetEntryGlobals(const VehicleEntry* entry) {
    if (!entry) return;
    ObjectWorldState& state = TheObjectWorldState;
    if (state.playerEntry == entry) state.playerEntry = nullptr;
    if (state.excludedEntry == entry) state.excludedEntry = nullptr;
    if (entry->vehicle && state.blockingVehicle == entry->vehicle) state.blockingVehicle = nullptr;
}

namespace {

// A cell index from a coordinate: the floor of its offset in cells, clamped
// to the grid in floating point first, so that no value (infinite, NaN or
// far outside) reaches the integer conversion.
uint32_t CellIndex(float coordinate, float origin, float cellSize, uint32_t cells) {
    // With origin 0, cells of 100 and 8 cells, 250 gives 2, -30 gives 0 and 900 gives 7.
    const float cell = std::floor((coordinate - origin) / cellSize);
    // Written as a negation because every comparison with NaN is false: NaN ends in cell 0 as
    // well.
    if (!(cell > 0.0f)) return 0;
    // Needs at least one cell, or the subtraction wraps; callers make sure through HasGrid().
    const float last = static_cast<float>(cells - 1);
    return cell >= last ? cells - 1 : static_cast<uint32_t>(cell);
}

}  // namespace

ObjectWorld::ObjectWorld(TerrainGrid* terrainGrid) : terrain(terrainGrid) {
    TheObjectWorldState.playerEntry = nullptr;
    // Each early return leaves the columns and rows at 0, which makes HasGrid() false: the lists
    // still work, but nothing enters a cell.
    if (!terrain || terrain->IsEmpty()) return;
    uint32_t tilesX = 0, tilesZ = 0;
    terrain->GetTileCounts(&tilesX, &tilesZ);
    float minX, minZ, maxX, maxZ;
    TerrainCutBounds(*terrain, &minX, &minZ, &maxX, &maxZ);
    // The negated tests also turn away bounds that are NaN, which would spoil the cell sizes.
    if (tilesX == 0 || tilesZ == 0 || !(maxX > minX) || !(maxZ > minZ)) return;
    columns_ = tilesX;
    rows_ = tilesZ;
    originX_ = minX;
    originZ_ = minZ;
    // The cells divide the terrain's bounds evenly: a width of 4000 over 8 tiles gives cells of
    // 500.
    cellSizeX_ = (maxX - minX) / static_cast<float>(columns_);
    cellSizeZ_ = (maxZ - minZ) / static_cast<float>(rows_);
    objectGrid.resize(size_t(columns_) * rows_);
    vehicleCells.resize(size_t(columns_) * rows_);
}

ObjectWorld::~ObjectWorld() {
    // The grid goes first: the objects' releases then find none to leave.
    objectGrid.clear();
    vehicleCells.clear();
    // Must be zeroed along with the cells: RemoveFromGrid then stops at HasGrid() and does not
    // index the emptied vector.
    columns_ = rows_ = 0;
    vehicleEntries.DeleteAll();
    sprites.DeleteAll();
    alternateSprites.DeleteAll();
    mapObjects.DeleteAll();
    alternateMapObjects.DeleteAll();
    // The mission's lists would otherwise keep pointers into this world for
    // the next one made in the same process.
    TheBattleEvents().OnWorldCleared();
}

// Empties the world for reuse: terrain, grid dimensions and the choice of set stay as they are.
void ObjectWorld::Clear() {
    mapObjects.DeleteAll();
    sprites.DeleteAll();
    vehicleEntries.DeleteAll();
    TheBattleEvents().OnWorldCleared();
    TheLevelSoldiers.DeleteAll();
    alternateMapObjects.DeleteAll();
    alternateSprites.DeleteAll();
    // The entries were deleted above, so the cells must not keep them until the next refill.
    for (VehicleCell& cell : vehicleCells) cell.entries.clear();
    ObjectWorldState& state = TheObjectWorldState;
    state.playerEntry = nullptr;
    state.blockingVehicle = nullptr;
    state.excludedEntry = nullptr;
    state.excludedObject = nullptr;
}

void ObjectWorld::NormaliseIds() {
    mapObjects.NormaliseIds();
    alternateMapObjects.NormaliseIds();
    vehicleEntries.NormaliseIds();
    TheBattleEvents().OnIdsNormalised();
}

// Both sets are drawn, whichever one is in use for adding.
void ObjectWorld::Draw() {
    SetMaterial(TheLevel.sceneMaterial);
    alternateMapObjects.Draw();
    mapObjects.Draw();
    vehicleEntries.Draw();
    alternateSprites.Draw();
    sprites.Draw();
}

void ObjectWorld::Update() {
    // The cells hold where the vehicles stood before this frame's moves.
    FillVehicleCells();
    vehicleEntries.Update();
    mapObjects.Update();
    alternateMapObjects.Update();
}

void ObjectWorld::FillVehicleCells() {
    // Clearing a vector keeps its capacity, so refilling every frame rarely allocates.
    for (VehicleCell& cell : vehicleCells) cell.entries.clear();
    vehicleEntries.AddToCells(*this);
}

MapObjectList& ObjectWorld::ListInUse() { return TheObjectWorldState.alternateSet ? alternateMapObjects : mapObjects; }

const MapObjectList& ObjectWorld::ListInUse() const {
    return TheObjectWorldState.alternateSet ? alternateMapObjects : mapObjects;
}

SpriteList& ObjectWorld::SpritesInUse() { return TheObjectWorldState.alternateSet ? alternateSprites : sprites; }

const SpriteList& ObjectWorld::SpritesInUse() const {
    return TheObjectWorldState.alternateSet ? alternateSprites : sprites;
}

MapObject* ObjectWorld::AddMapObject(ObjectId id, float x, float y, float z, float dirX, float dirZ) {
    return ListInUse().Create(id, x, y, z, dirX, dirZ);
}

VehicleEntry* ObjectWorld::AddVehicle(uint32_t key, uint32_t vehicleType, int32_t number, float x, float y, float z,
                                      float heading) {
    return vehicleEntries.Create(key, vehicleType, number, x, y, z, heading);
}

SpriteObject* ObjectWorld::AddSprite(uint32_t cell, float x, float y, float z) {
    return SpritesInUse().Add(new SpriteObject(cell, x, y, z));
}

VehicleEntry* ObjectWorld::FindVehicleEntry(PlacementId id) const { return vehicleEntries.FindById(id); }

// Ignores the set in use; if both lists hold the id, the main list's object is returned.
MapObject* ObjectWorld::FindMapObject(PlacementId id) const {
    if (MapObject* object = mapObjects.FindById(id)) return object;
    return alternateMapObjects.FindById(id);
}

VehicleEntry* ObjectWorld::FindEntryOfVehicle(const Vehicle* vehicle) const {
    return vehicleEntries.FindByVehicle(vehicle);
}

// ---- The grid ---------------------------------------------------------------

bool ObjectWorld::CellRangeOfPoints(const Vector2* points, uint32_t count, GridCellRange& out) const {
    if (!HasGrid()) return false;
    // Needs at least one point. The y of a Vector2 holds the world's z here.
    float lowX = points[0].x, highX = points[0].x, lowZ = points[0].y, highZ = points[0].y;
    for (uint32_t i = 1; i < count; ++i) {
        // fmin and fmax return the other operand when one is NaN, so a single bad point does not
        // spoil the range.
        lowX = std::fmin(lowX, points[i].x);
        highX = std::fmax(highX, points[i].x);
        lowZ = std::fmin(lowZ, points[i].y);
        highZ = std::fmax(highZ, points[i].y);
    }
    // Both ends are inclusive. Points wholly outside the terrain are clamped to the border cells,
    // so the range is never empty.
    out.x0 = CellIndex(lowX, originX_, cellSizeX_, columns_);
    out.x1 = CellIndex(highX, originX_, cellSizeX_, columns_);
    out.z0 = CellIndex(lowZ, originZ_, cellSizeZ_, rows_);
    out.z1 = CellIndex(highZ, originZ_, cellSizeZ_, rows_);
    // Values that are not numbers may leave a range turned round.
    if (out.x1 < out.x0) std::swap(out.x0, out.x1);
    if (out.z1 < out.z0) std::swap(out.z0, out.z1);
    return true;
}

bool ObjectWorld::CellRangeOfBox(const OrientedBox& box, GridCellRange& out) const {
    Vector2 corners[8];
    for (uint32_t corner = 0; corner < 8; ++corner) {
        Vector3 p = box.centre;
        for (int i = 0; i < 3; ++i) {
            // Each bit of the corner number picks the sign along one axis: corner 5 (binary 101)
            // is plus on axes 0 and 2, minus on axis 1.
            const float h = ((corner >> i) & 1 ? 1.0f : -1.0f) * box.half_size[i];
            p = {p.x + h * box.axis[i].x, p.y + h * box.axis[i].y, p.z + h * box.axis[i].z};
        }
        // The height is dropped, since the grid lies on the ground plane.
        corners[corner] = {p.x, p.z};
    }
    return CellRangeOfPoints(corners, 8, out);
}

bool ObjectWorld::CellRangeOfRect(const OrientedRect& rect, GridCellRange& out) const {
    Vector2 corners[4];
    for (uint32_t corner = 0; corner < 4; ++corner) {
        // Bit 0 picks the side along u and bit 1 the side along v, so corner 2 is minus u, plus v.
        const float su = (corner & 1) ? 1.0f : -1.0f;
        const float sv = (corner & 2) ? 1.0f : -1.0f;
        corners[corner] = {rect.centre.x + su * rect.half_u * rect.u.x + sv * rect.half_v * rect.v.x,
                           rect.centre.y + su * rect.half_u * rect.u.y + sv * rect.half_v * rect.v.y};
    }
    return CellRangeOfPoints(corners, 4, out);
}

void ObjectWorld::RemoveFromGrid(MapObject* object) {
    if (!object || !object->grid.inGrid) return;
    object->grid.inGrid = false;
    if (!HasGrid()) return;
    // Uses the range stored at insertion, not one worked out from the present box, which may have
    // moved since.
    const GridCellRange& range = object->grid;
    for (uint32_t row = range.z0; row <= range.z1; ++row) {
        for (uint32_t column = range.x0; column <= range.x1; ++column) {
            std::vector<MapObject*>& objects = objectGrid[size_t(row) * columns_ + column].objects;
            auto found = std::find(objects.begin(), objects.end(), object);
            // Insertion enters an object once per cell, so one erase is enough; it keeps the order
            // of the others.
            if (found != objects.end()) objects.erase(found);
        }
    }
}

void ObjectWorld::InsertInGrid(MapObject* object) {
    // Leaving the old cells first makes this the call for a moved object too, once its worldBox is
    // up to date, and prevents double references.
    RemoveFromGrid(object);
    const OrientedBox& box = object->worldBox;
    // A box without an extent along an axis stands in no cell.
    if (box.half_size[0] == 0.0f || box.half_size[1] == 0.0f || box.half_size[2] == 0.0f) return;
    GridCellRange range;
    if (!CellRangeOfBox(box, range)) return;
    // Columns 2 to 3 of row 5 in a grid 10 columns wide are cells 52 and 53.
    for (uint32_t row = range.z0; row <= range.z1; ++row)
        for (uint32_t column = range.x0; column <= range.x1; ++column)
            objectGrid[size_t(row) * columns_ + column].objects.push_back(object);
    // Set only once the cells hold the object, and copied with the range, so the flag and the
    // stored range always agree.
    range.inGrid = true;
    object->grid = range;
}

void ObjectWorld::BuildGrid() {
    // Emptying all cells at once spares a search per object; the flags must then be lowered too,
    // as they would claim places that are gone.
    for (ObjectGridCell& cell : objectGrid) cell.objects.clear();
    for (MapObjectList* list : {&mapObjects, &alternateMapObjects})
        for (MapObject* object = list->head; object; object = object->next) object->grid.inGrid = false;
    mapObjects.AddToGrid(*this);
    alternateMapObjects.AddToGrid(*this);
}
