// The mission's objectives, in numbered groups played in order. Each is
// aimed at one target: a vehicle to destroy or defend, a map object to
// destroy or a pick-up to take, or a trigger zone to reach or defend. The
// battlefield reports its events through the completion hooks; each first
// completion of a Destroy, Go To or Get Supply objective scores 1000, and
// losing a Defend objective fails the mission.
#pragma once

#include <cstdint>

#include "battle/simulation/common/LinkedList.h"

class ObjectsFileCursor;
struct ObjectsFileSource;
struct MapObject;
struct TriggerZone;
struct Vehicle;
struct VehicleEntry;

enum ObjectiveKind : int32_t {
    ObjectiveDestroy = 0,
    ObjectiveGoTo = 1,
    ObjectiveDefend = 2,
    ObjectiveGetSupply = 3,
};

// The marker FindNearestOpen gives: the arrow over a target to destroy, the
// flag over a place to reach or a pick-up, or none.
enum ObjectiveMarkerKind : int32_t {
    ObjectiveMarkerDestroy = 0,
    ObjectiveMarkerReach = 1,
    ObjectiveMarkerNone = 2,
};

// The marker of the objectives block in its current layout, and the bytes
// of one of its records.
constexpr uint32_t kObjectivesMarker = 0xFFFFFFFFu;
constexpr uint32_t kObjectiveRecordSize = 36;
// Groups index 32-entry tables and a 32-bit done mask.
constexpr int32_t kObjectiveGroupLimit = 32;
// What a first completion adds to the score.
constexpr uint32_t kObjectivePoints = 1000;

// One objective: at most one of the three targets is set.
struct Objective {
    Objective* next = nullptr;
    uint32_t done = 0;  // bit 0 once complete
    int32_t group = 0;
    int32_t reserved[4] = {-1, -1, -1, -1};
    int32_t kind = ObjectiveDestroy;
    VehicleEntry* targetEntry = nullptr;
    MapObject* targetObject = nullptr;
    TriggerZone* targetZone = nullptr;

    bool IsDone() const { return (done & 1u) != 0; }
    bool HasTarget() const { return targetEntry || targetObject || targetZone; }
    // Adds the points once, then marks the objective done.
    void Complete();

    // Mission editor: a pick-up gets Get Supply; otherwise the kind advances
    // until it allows the target.
    void FitKind();
    // The selection box of the target, or the frame of its zone.
    void DrawSelection() const;
};

struct ObjectiveList : LinkedList<Objective> {
    // Set when a Defend objective is lost; cleared by Load.
    uint32_t failed = 0;

    // Deletes every objective, clears the failed flag and reads the
    // objectives' block. False when the block is cut or over-counted: the
    // whole records before the damage are kept. An objective of a kind or
    // group outside the table is left out and reported to the source.
    bool Load(ObjectsFileCursor& file, ObjectsFileSource& source);
    // The same with a source of the default name.
    bool Load(ObjectsFileCursor& file);
    // Deletes every objective; the zones they aim at go back to group -1.
    // The failed flag stays until the next Load.
    void Clear();
    // Objectives are deleted through Clear, which also frees their zones.
    void DeleteAll() = delete;

    // The group's objectives that are neither done nor Defend.
    uint32_t CountOpen(int32_t group) const;
    // 0: only objectives other than Defend (or none); 2: only Defend; 1: both.
    int32_t GetGroupKind(int32_t group) const;
    // The failed flag (the group is not used).
    uint32_t IsFailed(int32_t group) const;
    // Among the group's objectives that are not done, not Defend and have a
    // target, the one whose target is nearest the point (the earlier on a
    // tie), with its marker kind; null (marker none) when there is none.
    Objective* FindNearestOpen(int32_t group, float x, float y, float z, int32_t* markerKind) const;
    Objective* FindByTarget(const VehicleEntry* entry) const;
    Objective* FindByTarget(const MapObject* object) const;
    Objective* FindByTarget(const TriggerZone* zone) const;

    // An Allied vehicle at the point: the group's Go To objectives whose zone
    // holds it and whose zone kind the vehicle meets are completed.
    void OnZoneReached(int32_t group, float x, float y, float z, const Vehicle* vehicle);
    // A German vehicle at the point: the group's Defend objectives whose
    // zone holds it are marked done and the mission fails.
    void OnDefendZoneEntered(int32_t group, float x, float y, float z);
    // The first Destroy objective aimed at the object is completed.
    void OnMapObjectDestroyed(const MapObject* object);
    // Every objective aimed at the entry: Destroy completed, Defend done.
    void OnVehicleDestroyed(const VehicleEntry* entry);
    // The first Get Supply objective aimed at the pick-up is completed.
    void OnSupplyTaken(const MapObject* object);

    // The first objective aimed at the target is unlinked and deleted: a
    // Defend objective fails the mission, and its zone leaves its group.
    void RemoveByTarget(const VehicleEntry* entry);
    void RemoveByTarget(const MapObject* object);
    void RemoveByTarget(const TriggerZone* zone);
    // Every objective aimed at the target, each as RemoveByTarget does: for
    // a target that is being deleted, so that no objective keeps it.
    void ForgetTarget(const VehicleEntry* entry);
    void ForgetTarget(const MapObject* object);
    void ForgetTarget(const TriggerZone* zone);

    // Mission editor: the objective already aimed at the target, else a new
    // one in group 0 with its kind fitted to the target.
    Objective* AddForEntry(VehicleEntry* entry);
    Objective* AddForObject(MapObject* object);
    Objective* AddForZone(TriggerZone* zone);
    void DrawSelections() const;

private:
    // Unlinks and deletes; its zone leaves its group.
    void Delete(Objective* objective);
    // Delete, and a Defend objective fails the mission; null does nothing.
    void RemoveOne(Objective* objective);
};

extern ObjectiveList TheObjectives;

// What a destroyed vehicle calls after OnVehicleDestroyed: the first
// objective aimed at its entry goes (the wreck stays on the map).
void RemoveObjectiveTarget(const VehicleEntry* entry);
