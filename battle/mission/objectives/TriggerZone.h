// The level's trigger zones: turned rectangles on the ground that react to
// the vehicles standing in them. A zone tells a list of vehicles what to do
// when a vehicle of the kind it watches stands in it, starts an infantry
// ambush from a map object when the player's vehicle enters it, and serves
// as the target of Go To and Defend objectives, which give it their group.
// The zones are read from the level objects file after the vehicles.
#pragma once

#include <cstdint>

#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/LinkedList.h"
#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"

class ObjectsFileCursor;
struct ObjectsFileSource;
struct TerrainCore;
struct MapObject;
struct VehicleEntry;

// Who sets a zone off.
enum TriggerKind : uint32_t {
    TriggerPlayer = 0,        // the player's vehicle
    TriggerAllied = 1,        // any Allied vehicle
    TriggerGerman = 2,        // any German vehicle
    TriggerAnyVehicle = 3,    // any vehicle
    TriggerAlliedEscort = 4,  // an Allied vehicle other than the player's
};

// Flag bits of a zone record: which optional parts follow.
enum TriggerZoneFlags : uint32_t {
    TriggerZoneHasNodes = 1,
    TriggerZoneHasKind = 2,
    TriggerZoneHasSpawnPoints = 4,
    TriggerZoneHasSpawnObject = 8,
};

// The least bytes of a zone record and of an activation node in the file.
constexpr uint32_t kTriggerZoneMinimumSize = 108;
constexpr uint32_t kActivationNodeSize = 12;

// One vehicle a zone tells when it fires.
struct ActivationNode {
    ActivationNode* next = nullptr;
    uint32_t action = 0;  // 0 attack the intruder, 1 drive to the trigger route
    VehicleEntry* entry = nullptr;
};

// The vehicles one zone tells, in order.
struct ActivationList : LinkedList<ActivationNode> {
    ~ActivationList() { DeleteAll(); }
    ActivationList() = default;
    ActivationList(ActivationList&&) = default;
    ActivationList& operator=(ActivationList&&) = default;

    // A node with action 0 when the entry is not listed yet; the node.
    ActivationNode* Add(VehicleEntry* entry);
    // Deletes the entry's nodes, if any.
    void Remove(const VehicleEntry* entry);
    ActivationNode* Find(const VehicleEntry* entry) const;
};

struct TriggerZone {
    TriggerZone* next = nullptr;
    PlacementId placementId = kNoPlacementId;
    uint32_t reserved[2] = {0, 0};
    uint32_t kind = TriggerPlayer;
    int32_t group = -1;  // the objective group, -1 none
    OrientedRect rect{};
    OrientedBox box{};
    ActivationList activations;
    MapObject* spawnObject = nullptr;
    Vector2 spawnPoints[2]{};

    // One zone record. False when the file ends within it (the cursor has
    // failed); *finite is cleared when the rectangle holds a value that is
    // not finite, so that the caller drops the zone.
    bool Read(ObjectsFileCursor& file, bool* finite);
    // The box from the rectangle: centre at the terrain's height (0 without
    // a terrain), axes U and V flat, half sizes U and V; axis 2 and half size
    // 2 stay.
    void UpdateFrame();
    // 1 when the point's x and z lie strictly inside the rectangle.
    uint32_t Contains(float x, float y, float z) const;
    // One vehicle against this zone.
    void TestUnit(float x, float y, float z, VehicleEntry* entry);
    // Tells every listed vehicle, in order.
    void Fire(VehicleEntry* entry);
    // Removes every objective aimed at the zone and deletes the nodes.
    void Destroy();

    // Mission editor.
    void Move(float dx, float dz);
    void Resize(float du, float dv);
    void Rotate(int32_t step);
    void Draw() const;
    // The ray's hit parameter on the box when at most 1.0, else -1000000.0.
    float RayHit(const Vector3& origin, const Vector3& vector) const;
};

// The ray miss of TriggerZone::RayHit.
constexpr float kZoneRayMiss = -1000000.0f;

struct TriggerZoneList : LinkedList<TriggerZone> {
    // Empties the list and reads the zones' block. False when the block is
    // cut or over-counted: the whole zones before the damage are kept. A
    // zone whose rectangle is not finite is left out and reported to the
    // source.
    bool Load(ObjectsFileCursor& file, ObjectsFileSource& source);
    // The same with a source of the default name.
    bool Load(ObjectsFileCursor& file);
    // Removes and destroys every zone.
    void Clear();
    // Every negative placement id becomes -1.
    void NormaliseIds();
    // Tests one vehicle against every zone.
    void TestUnit(const Vector3& position, VehicleEntry* entry);
    // Deletes every activation node that names the entry.
    void RemoveUnit(const VehicleEntry* entry);
    // Clears the spawn object of every zone that names the object.
    void ForgetSpawnObject(const MapObject* object);
    // -1 finds nothing.
    TriggerZone* FindById(PlacementId id) const;

    // Mission editor.
    TriggerZone* AddZone(float x, float z, float halfU, float halfV);
    TriggerZone* PickByRay(const Vector3& origin, const Vector3& vector, float* t) const;
    void DrawAll(const TriggerZone* selected) const;
};

extern TriggerZoneList TheTriggerZones;

// The ground height the zones stand on: the object world's terrain; null
// (height 0) without a world.
const TerrainCore* ZoneTerrain();
