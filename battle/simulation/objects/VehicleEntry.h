// The object world's holder of one vehicle: it owns the vehicle and keeps its
// boxes in world space for the world's queries.
//
// Stand-in until the vehicle entries land: the entry, its hull box in world
// space, the frame's update and draw of its vehicle, the faces test and a
// contact test of the boxes only. No burning, water check, trigger zones,
// turret boxes or ground rect yet.
#pragma once

#include <cstdint>

#include "battle/simulation/common/LinkedList.h"
#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"

struct ContactRecord;
struct Vehicle;

struct VehicleEntry {
    // The stand-in's empty entry holds no vehicle.
    VehicleEntry() = default;
    // Creates the vehicle of the type at the place; the number is the
    // vehicle constructor's unused argument.
    VehicleEntry(uint32_t key, uint32_t type, int32_t number, float x, float y, float z, float heading);
    ~VehicleEntry();
    VehicleEntry(const VehicleEntry&) = delete;
    VehicleEntry& operator=(const VehicleEntry&) = delete;

    // The hull box placed by the vehicle's world matrix.
    void UpdateBoxes();
    // The vehicle's frame, then the boxes; 1 when the entry is to be removed.
    int32_t Update();
    // Will test the view first and draw the carried soldiers too.
    void Draw();
    // The faces test of the map objects on the hull world box.
    uint32_t IsAheadOfFaces(const Vector2& point, const Vector2& direction) const;
    // A new record when the box touches this entry's hull and the other
    // vehicle is not this entry's. Will test the two models; for now the
    // boxes alone.
    ContactRecord* CollideWithVehicle(const OrientedBox& box, Vehicle* other);

    uint32_t key = 0;
    VehicleEntry* next = nullptr;
    uint32_t type = 0;
    OrientedBox hullBox{};
    OrientedBox hullWorldBox{};
    Vehicle* vehicle = nullptr;  // owned
};

// The level's vehicle entries, sorted by key.
struct VehicleEntryList : LinkedList<VehicleEntry> {
    VehicleEntry* Create(uint32_t key, uint32_t type, int32_t number, float x, float y, float z, float heading);
    // Every entry's frame; the entries that ask for it are then removed, in
    // the reverse order in which they asked.
    void Update();
    void Draw();
    // Unlinks and deletes the entry.
    void Remove(VehicleEntry* entry);
    // The first entry whose vehicle bears the id; -1 never matches.
    VehicleEntry* FindById(int32_t placementId) const;
    // The first contact of an entry whose vehicle is not the moving one.
    ContactRecord* FirstContact(const OrientedBox& box, Vehicle* moving) const;
};
