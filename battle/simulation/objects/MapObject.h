// One placed thing of the battlefield that is neither a vehicle nor a
// soldier: a building, a wall or fence, a prop, a tree or hedge, a pick-up
// item or a bush. Its ObjectId selects its models, its name and its
// destruction definition. Objects live in the object world's sorted lists,
// draw with a near or far model by distance, answer rays, sweeps and box
// contacts, and once destroyed show their destroyed model.
//
// An object is allocated with new and never moved: the grid, the
// objectives, the zones and the delayed damage point at it.
#pragma once

#include <cstdint>

#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/LinkedList.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"
#include "engine/geometry/Transform2D.h"

class GroundPieceList;
class Model;
class ModelNode;
class ObjectsFileCursor;
class ObjectWorld;
struct ContactRecord;
struct DamageBlock;
struct EmitterChain;
struct ObjectsFileSource;
struct Vehicle;

// Bit 0 of MapObject::flags.
constexpr uint32_t kMapObjectDestroyed = 1;

// The bytes of one map-object record of the level objects file.
constexpr uint32_t kMapObjectRecordSize = 28;

// Stored heights outside [-kStoredHeightLimit, kStoredHeightLimit] mean "on
// the terrain".
constexpr float kStoredHeightLimit = 1e6f;

// A segment pick that misses.
constexpr float kSegmentMiss = -1e6f;

// What MapObject::Draw does this frame, decided without a device.
struct MapObjectDrawPlan {
    bool drawShadow = false;
    Model* model = nullptr;       // null: nothing is drawn
    ModelNode* start = nullptr;   // the node the walk starts from
    uint32_t walkFlags = 0;       // 1 from the root, 3 from "fijo" with its ancestors
    uint32_t opacity = 255;       // 50 while a camera ray looks through the object
    bool plantLight = false;      // drawn under the level's plant light
};

// The cell range of the object world's grid that an object was last
// entered in; empty when it is in no cell.
struct GridCellRange {
    uint32_t x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    bool inGrid = false;
};

struct MapObject {
    // Placed at once: the type's health and boxes, the placement.
    MapObject(ObjectId id, float x, float y, float z);
    // Empty, for MapObject::Read.
    MapObject();
    // Frees what the object owns (its shadow and smoke); Release has taken
    // it out of the world first.
    ~MapObject();
    MapObject(const MapObject&) = delete;
    MapObject& operator=(const MapObject&) = delete;

    // One record of the level objects file. False when the record is to be
    // skipped (an invalid ObjectId, a position or heading that is not
    // finite; the reason is in *why) or the file ends within it (the cursor
    // has failed); the object is then not placed.
    bool Read(ObjectsFileCursor& file, const char** why);

    void BuildLocalBoxes();
    void UpdatePlacement();
    void GetBox(OrientedBox& out) const { out = worldBox; }
    void SetHeading(float radians);
    void MoveBy(float dx, float dy, float dz);
    // Mission editor: 0.00085 rad per frame millisecond, a tenth of it for
    // steps -1 and 1; a step of 1 or more turns up, any other down.
    void Rotate(int32_t step);
    void DrawSelectionBox() const;
    void NormaliseId();
    static uint32_t IsAlphaTested(ObjectId id) { return IsAlphaTestedObjectId(id) ? 1 : 0; }

    MapObjectDrawPlan PlanDraw(const Vector3& camera) const;
    void Draw();
    void Update();
    void Destroy(const Vector3& point, const Vector3& direction, float energy);
    void StartChimneySmoke();
    void Release();
    // Building damage, spread over time by phosphorus; may destroy.
    void TakeDamage(float amount, const Vector3& point, const Vector3& direction, float energy, float phShare,
                    uint32_t unused);

    float SegmentHit(const Vector3& origin, const Vector3& delta) const;
    uint32_t RayTest(const Vector3& origin, const Vector3& direction, ModelNode** hitNode, float* t,
                     uint32_t cameraFlag);
    uint32_t SweepTest(const OrientedRect& mover, const Vehicle* vehicle, float* fraction) const;
    ContactRecord* CollideWithVehicle(const OrientedBox& box, Vehicle* vehicle) const;
    uint32_t IsAheadOfFaces(const Vector2& point, const Vector2& direction) const;
    void SpawnBazookaMan(const Vector2& first, const Vector2& second);

    uint32_t ObjectClass() const { return ObjectIdClass(objectId); }
    uint32_t TypeIndex() const { return ObjectTypeIndex(objectId); }
    bool IsDestroyed() const { return (flags & kMapObjectDestroyed) != 0; }
    // The type's damage block, or null for a type without a definition.
    const DamageBlock* Definition() const;

    uint32_t key = 0;
    MapObject* next = nullptr;
    Vector3 position{};
    float heading = 0.0f;
    AxisBox localBounds{};
    OrientedBox localBox{};
    OrientedBox worldBox{};
    OrientedBox localFullBox{};
    OrientedBox worldFullBox{};
    OrientedBox destroyedBox{};
    OrientedRect groundRect{};
    GroundPieceList* shadow = nullptr;
    AxisBox shadowBounds{};
    uint32_t translucent = 0;
    int32_t spawnTime = 0;
    uint32_t flags = 0;
    float health = 0.0f;
    float collisionResistance = 0.0f;
    PlacementId placementId = kNoPlacementId;
    ObjectId objectId = 0;
    Matrix4 matrix{};
    EmitterChain* smoke = nullptr;
    float burnRate = 0.0f;
    uint32_t burnTime = 0;
    // Kept by the object world's grid.
    GridCellRange grid;

private:
    void FreeShadow();
    void RebuildShadow();
    Model* CollisionModel() const;
};

// The fields of the blast that reaches objects and vehicles.
struct BlastArguments {
    Vector3 centre{};
    float radiusSquared = 0.0f;
    float amount = 0.0f;
    float delayScale = 0.0f;
    int32_t kind = 0;
};

// The blast damage of one target before the delay: 0 when it takes none.
int32_t BlastDamage(const DamageBlock& definition, float distanceSquared, const BlastArguments& blast);

// The ground frame of a sweep: ((p - start) . U, (p - start) . V) for a
// world ground point p, start being the middle of the mover's back edge.
Transform2D TravelFrameOf(const OrientedRect& mover);

// An object-world list of map objects, sorted by ObjectId.
struct MapObjectList : LinkedList<MapObject> {
    // Deletes the list, then reads a count and that many records; records
    // to be skipped are reported to the source and left out. False when the
    // file ends within the item.
    bool Read(ObjectsFileCursor& file, ObjectsFileSource& source);
    // A new object inserted by key; heading from the ground direction, or
    // toward the camera when dirX is -2; buildings start their smoke.
    MapObject* Create(ObjectId id, float x, float y, float z, float dirX, float dirZ);
    void Draw();
    void Update();
    void NormaliseIds();
    MapObject* FindById(PlacementId id) const;
    MapObject* PickBySegment(Vector3 origin, Vector3 delta, float* t, int32_t classFilter) const;
    MapObject* RayTestNearest(const Vector3& origin, const Vector3& direction, ModelNode** hitNode, float* t,
                              uint32_t cameraFlag) const;
    void ApplyBlast(const BlastArguments& blast) const;
    void AddToGrid(ObjectWorld& world) const;
    // Unlinks, releases and frees every object.
    void DeleteAll();
};

// The heading that turns an object's front (its -z side) toward the ground
// direction (x, z); the heading given when the direction has no length.
float HeadingTowards(float x, float z, float keep);
