// One placed thing of the battlefield that is not a vehicle or a soldier: a
// building, wall, prop, plant, pick-up or bush, identified by its ObjectId.
//
// Stand-in until the map objects land: the record's placement, its box from
// the type's near model, health and collision reserve from the type's
// definition, destruction as the flag alone, the faces test, and a contact
// test of the boxes only. Nothing is drawn; no shadow, smoke or debris.
#pragma once

#include <cstdint>

#include "battle/simulation/common/IdLink.h"
#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"

struct ContactRecord;
struct Vehicle;

enum MapObjectFlags : uint32_t { MapObjectDestroyed = 1 };

struct MapObject {
    MapObject(uint32_t objectId, float x, float y, float z);
    MapObject(const MapObject&) = delete;
    MapObject& operator=(const MapObject&) = delete;

    // The local box from the type's near model at rest, the destroyed box
    // from its destroyed model (zero without one).
    void BuildLocalBoxes();
    // The matrix from heading and position, and the world box: the destroyed
    // box once destroyed, else the local box. Will also rebuild the shadow
    // and the grid cells.
    void UpdatePlacement();
    void SetHeading(float radians);
    void GetBox(OrientedBox& out) const { out = worldBox; }
    // Sets the destroyed flag and updates the placement. Will also stop the
    // smoke, spawn the debris and tell the objectives.
    void Destroy(const Vector3& hitPoint, const Vector3& direction, float energy);
    // 1 when the ground direction leads away from all four vertical faces of
    // the world box as seen from the ground point, else 0.
    uint32_t IsAheadOfFaces(const Vector2& point, const Vector2& direction) const;
    // A new record when the vehicle's box touches the object. Will test the
    // vehicle's model against the object's; for now the boxes alone.
    ContactRecord* CollideWithVehicle(const OrientedBox& box, Vehicle* vehicle);

    uint32_t key = 0;  // the ObjectId: the list's sort key
    MapObject* next = nullptr;
    Vector3 position{};
    float heading = 0.0f;
    OrientedBox localBox{};
    OrientedBox worldBox{};
    OrientedBox destroyedBox{};
    uint32_t flags = 0;
    float health = 0.0f;
    float collisionResistance = 0.0f;
    PlacementId placementId = kNoPlacementId;
    uint32_t objectId = 0;
    Matrix4 matrix{};
};

// The faces test on any world box: for each of its four vertical faces, the
// ground direction from the face's centre to the point must not lead against
// the given direction.
uint32_t IsAheadOfBoxFaces(const OrientedBox& box, const Vector2& point, const Vector2& direction);

// The type index of an ObjectId (class base plus index), or -1 for an id of
// no type.
int32_t MapObjectTypeIndex(uint32_t objectId);
