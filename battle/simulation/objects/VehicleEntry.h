// The object world's holder of one vehicle: it owns the Vehicle and keeps
// the vehicle's boxes in world space for ray picks, sweeps, contacts, the
// per-tile vehicle cells and the side of a hit.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/LinkedList.h"
#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"

class ModelNode;
class ObjectsFileCursor;
class ObjectWorld;
struct ObjectsFileSource;
struct BlastArguments;
struct ContactRecord;
struct Vehicle;

// The face of a box that a shot hit: 0 front, 1 back, 2 and 3 the sides,
// 4 the top (armour values 0 to 4), 5 below, without armour.
using HitSide = uint32_t;

// The least bytes of one entry of the level objects file: the stored word,
// the type and a vehicle record without its optional blocks.
constexpr uint32_t kVehicleEntryMinimumSize = 120;

struct VehicleEntry {
    // A new vehicle of the type at the position; the number is not used.
    VehicleEntry(uint32_t key, uint32_t vehicleType, int32_t number, float x, float y, float z, float heading);
    // Empty, for VehicleEntry::Read.
    VehicleEntry();
    // Deletes the vehicle (if Release has not).
    ~VehicleEntry();
    VehicleEntry(const VehicleEntry&) = delete;
    VehicleEntry& operator=(const VehicleEntry&) = delete;

    // The stored word, the type and the vehicle record. False, with the
    // reason on the cursor and no vehicle, when the type is not one of the
    // table or the record fails.
    bool Read(ObjectsFileCursor& file);
    void CopyVehicleBoxes();
    void UpdateBoxes();
    int32_t GetSide() const;
    void NormaliseId();
    void Draw();
    void DrawSelectionBox() const;
    // One frame; 1 when the entry is to be removed.
    uint32_t Update();
    void ForgetVehicle(const VehicleEntry* other);
    void Release();

    // The alerts as one entry's vehicle takes them (ObjectWorldAlerts.cpp).
    // A shot heard: an "Oigo Disparo" toward its point when the rules let
    // the vehicle hear it.
    void HearShot(float x, float y, float z, Vehicle* shooter);
    // A help call: a "DoyAyuda" toward the caller's target for a free ally.
    void AnswerHelpCall(Vehicle& caller);
    // An ambulance call: true when this entry's vehicle sets out to the patient.
    bool OfferAmbulance(Vehicle& patient);
    // This entry's vehicle as a patient of the ambulance: its health, or
    // 1000.0 when it cannot be one.
    float PatientHealth(const Vehicle& ambulance) const;
    // The vehicle's AI as it starts a level: home here, timers and working
    // state cleared, the first waypoint, the initial state (after the start
    // delay) and the linked vehicle as partner.
    void ResetAI();

    float SegmentHit(const Vector3& origin, const Vector3& delta) const;
    uint32_t RayTest(const Vector3& origin, const Vector3& direction, ModelNode** hitNode, float* t) const;
    HitSide GetHitSide(uint32_t* turretFlag, const ModelNode* hitNode, const Vector3& hitPoint) const;
    uint32_t SweepTest(const OrientedRect& mover, const Vehicle* moving, float* fraction) const;
    ContactRecord* CollideWithVehicle(const OrientedBox& box, Vehicle* other) const;
    uint32_t IsAheadOfFaces(const Vector2& point, const Vector2& direction) const;

    uint32_t key = 0;
    VehicleEntry* next = nullptr;
    uint32_t storedWord = 0;
    uint32_t type = 0;
    OrientedBox hullBox{};
    OrientedBox hullWorldBox{};
    OrientedBox turretGunBox{};
    OrientedBox turretGunWorldBox{};
    OrientedBox turretBox{};
    OrientedBox turretWorldBox{};
    OrientedRect groundRect{};
    uint32_t reserved = 0;
    Vehicle* vehicle = nullptr;
    float burnRate = 0.0f;
    uint32_t burnTime = 0;
};

// The side of a point given in a box's unit coordinates (each -1..1 inside).
HitSide HitSideFromUnitPoint(const Vector3& unit);
// The faces test on a box: 1 when the point lies ahead of all four vertical
// faces along the direction.
uint32_t IsAheadOfBoxFaces(const OrientedBox& box, const Vector2& point, const Vector2& direction);

// The vehicle entries of the object world, sorted by key.
struct VehicleEntryList : LinkedList<VehicleEntry> {
    // Deletes the list, then reads a count and that many entries. False
    // when an entry is cut or invalid: the entries before it are kept.
    bool Read(ObjectsFileCursor& file, ObjectsFileSource& source);
    VehicleEntry* Create(uint32_t key, uint32_t vehicleType, int32_t number, float x, float y, float z,
                         float heading);
    void Draw();
    // Every entry's frame, then the removal of those that asked for it, in
    // the reverse order of collection.
    void Update();
    void Remove(VehicleEntry* entry);
    void ForgetVehicle(const VehicleEntry* entry);
    void NormaliseIds();
    VehicleEntry* FindById(PlacementId id) const;
    VehicleEntry* FindByVehicle(const Vehicle* vehicle) const;
    uint32_t AnyAheadOfFaces(const Vector2& point, const Vector2& direction) const;
    // 1 when the ground point (x, z) lies inside some vehicle's hull ground
    // rect: a vehicle covers it.
    uint32_t AnyCovering(const Vector2& point) const;
    VehicleEntry* PickBySegment(const Vector3& origin, const Vector3& delta, float* t) const;
    VehicleEntry* RayTestNearest(const Vector3& origin, const Vector3& direction, ModelNode** hitNode, float* t,
                                 const Vehicle* skip) const;
    ContactRecord* FirstContact(const OrientedBox& box, Vehicle* moving) const;
    void ApplyBlast(const BlastArguments& blast) const;
    // Each entry into every vehicle cell of its ground rect's cell range.
    void AddToCells(ObjectWorld& world) const;
    // Unlinks, releases and frees every entry.
    void DeleteAll();
};

// One tile's vehicles of the current frame. It grows as needed: no vehicle
// is ever left out of a sweep.
struct VehicleCell {
    std::vector<VehicleEntry*> entries;

    // The smallest sweep fraction over the cell's entries, from 1.0; the
    // blocking vehicle is written out only when one blocks.
    float SweepNearest(const OrientedRect& mover, const Vehicle* moving, Vehicle** blocking) const;
};
