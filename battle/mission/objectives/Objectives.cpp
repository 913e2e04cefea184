// The objectives: reading their block, the queries of the mission logic and
// the completion hooks the battlefield calls.
#include "battle/mission/objectives/Objectives.h"

#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/ObjectsFileSource.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"

ObjectiveList TheObjectives;

void Objective::Complete() {
    // Points are added just on the first completion, so a hook that fires again for a finished
    // objective leaves the score alone.
    if (!(done & 1u)) TheMissionState.score += kObjectivePoints;
    done = 1;
}

// ---- Reading ---------------------------------------------------------------

namespace {

// The target of an id, in the order map object, vehicle entry, zone. Ids
// below 0 name nothing: -1 is "none", and an unnamed object would answer to
// it.
void ResolveTarget(Objective& objective, PlacementId id) {
    if (id < 0) return;
    if (TheObjectWorld) {
        // The assignments sit inside the conditions: a failed lookup leaves that pointer null and
        // the search moves on, so at most one target is set. Without an object world only zones
        // are searched.
        if ((objective.targetObject = TheObjectWorld->FindMapObject(id))) return;
        if ((objective.targetEntry = TheObjectWorld->FindVehicleEntry(id))) return;
    }
    if ((objective.targetZone = TheTriggerZones.FindById(id))) objective.targetZone->group = objective.group;
}

// One record; false when the file ends within it.
bool ReadObjective(ObjectsFileCursor& file, Objective& objective, PlacementId* target) {
    // The reads follow the record's field order and must take every word, unused ones too, or the
    // next record would start at the wrong place. Failure is asked for once, after the last read.
    // The target comes out as a bare id, since it is resolved only after the record is accepted.
    file.ReadU32();  // done: every objective starts open
    objective.group = file.ReadI32();
    for (int32_t& word : objective.reserved) word = file.ReadI32();
    objective.kind = static_cast<int32_t>(file.ReadU32());
    *target = file.ReadI32();
    file.ReadU32();  // reserved
    return !file.Failed();
}

// Why an objective of the record cannot be played: its kind is none of the
// table's, or its group is outside the mission's; null when it can.
const char* WhyLeftOut(const Objective& objective) {
    // The kind is tested first, so a record wrong in both gives the kind as its reason.
    if (objective.kind < ObjectiveDestroy || objective.kind > ObjectiveGetSupply)
        return "its kind is none of 0 Destroy, 1 Go To, 2 Defend and 3 Get Supply";
    if (objective.group < 0 || objective.group >= kObjectiveGroupLimit) return "its group is outside 0 to 31";
    return nullptr;
}

}  // namespace

// The old list goes first, so a failed load never leaves earlier objectives behind. When the file
// ends within a record, those appended before it stay in the list and the result is false.
bool ObjectiveList::Load(ObjectsFileCursor& file, ObjectsFileSource& source) {
    Clear();
    failed = 0;
    const uint32_t marker = file.ReadU32();
    if (file.Failed()) return false;
    if (marker != kObjectivesMarker) {
        // An older layout: its words hold no objectives.
        if (!file.CanHold(marker, 4, "old objectives block", "words")) return false;
        // Here the first word is itself the number of words to pass over: 5 skips 20 bytes and
        // gives an empty list, which still counts as a successful load.
        file.Skip(size_t{marker} * 4);
        return !file.Failed();
    }
    const uint32_t count = file.ReadU32();
    // Checked before the loop, so a count too large for the file stops the load before any
    // objective is allocated.
    if (!file.CanHold(count, kObjectiveRecordSize, "objective count", "objectives")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string record = RecordName("objective", i, count);
        Objective* objective = new Objective{};
        PlacementId target = kNoPlacementId;
        if (!ReadObjective(file, *objective, &target)) {
            delete objective;
            source.Stop(record);
            return false;
        }
        // The whole record has been read by now, so leaving it out keeps the cursor in step. The
        // objective was never appended and is deleted directly, not through Delete.
        if (const char* why = WhyLeftOut(*objective)) {
            source.Skip(record + " (kind " + std::to_string(objective->kind) + ", group " +
                            std::to_string(objective->group) + ")",
                        why);
            delete objective;
            continue;
        }
        // This comes after the group check because a zone target takes over the group. Objects,
        // vehicle entries and zones must be loaded before this, or their ids find nothing.
        ResolveTarget(*objective, target);
        Append(objective);
    }
    return true;
}

bool ObjectiveList::Load(ObjectsFileCursor& file) {
    ObjectsFileSource source;
    return Load(file, source);
}

void ObjectiveList::Delete(Objective* objective) {
    // Frees the zone for no group (-1) before the objective goes. The zone must still exist at
    // this point, and the objective must be non-null and in this list.
    if (objective->targetZone) objective->targetZone->group = -1;
    delete Remove(objective);
}

// Goes through Delete so that zones lose their group too; the failed flag is not touched.
void ObjectiveList::Clear() {
    while (head) Delete(head);
}

// ---- Queries ---------------------------------------------------------------

uint32_t ObjectiveList::CountOpen(int32_t group) const {
    // Defend objectives are left out, as they are held rather than finished: a group with one open
    // Destroy, one done Destroy and a Defend counts 1. An empty group gives 0.
    uint32_t open = 0;
    for (const Objective* o = head; o; o = o->next)
        if (o->group == group && !o->IsDone() && o->kind != ObjectiveDefend) ++open;
    return open;
}

// Gives 2 for a group of Defend objectives alone, 1 for Defend mixed with others, and 0 without
// any Defend, which includes an empty group. Finished objectives count as well.
int32_t ObjectiveList::GetGroupKind(int32_t group) const {
    bool defend = false, other = false;
    for (const Objective* o = head; o; o = o->next) {
        if (o->group != group) continue;
        (o->kind == ObjectiveDefend ? defend : other) = true;
    }
    if (defend) return other ? 1 : 2;
    return 0;
}

// One flag serves all groups, so the argument is ignored. It stays set until the next Load.
uint32_t ObjectiveList::IsFailed(int32_t) const { return failed; }

namespace {

// Needs an objective with a target, since the last line uses the zone unchecked. An entry with a
// live vehicle gives the vehicle's present position, otherwise the centre of its hull box.
Vector3 TargetPosition(const Objective& o) {
    if (const VehicleEntry* entry = o.targetEntry) {
        if (entry->vehicle) return Vector3{entry->vehicle->x, entry->vehicle->y, entry->vehicle->z};
        return entry->hullWorldBox.centre;
    }
    if (o.targetObject) return o.targetObject->position;
    return o.targetZone->box.centre;
}

// Go To gets a marker only for zones the player or an allied vehicle may reach; an escort zone, or
// a target that is no zone, gives none.
int32_t MarkerOf(const Objective& o) {
    if (o.kind == ObjectiveDestroy) return ObjectiveMarkerDestroy;
    if (o.kind == ObjectiveGetSupply) return ObjectiveMarkerReach;
    if (o.kind == ObjectiveGoTo && o.targetZone &&
        (o.targetZone->kind == TriggerPlayer || o.targetZone->kind == TriggerAllied))
        return ObjectiveMarkerReach;
    return ObjectiveMarkerNone;
}

}  // namespace

Objective* ObjectiveList::FindNearestOpen(int32_t group, float x, float y, float z, int32_t* markerKind) const {
    Objective* best = nullptr;
    float bestDistance = 0.0f;
    for (Objective* o = head; o; o = o->next) {
        // An objective without a target has no position to point at.
        if (o->group != group || o->IsDone() || o->kind == ObjectiveDefend || !o->HasTarget()) continue;
        const Vector3 p = TargetPosition(*o);
        const float dx = p.x - x, dy = p.y - y, dz = p.z - z;
        // Squared distances are enough for comparing: offsets (3, 4, 0) give 25 and beat (0, 0, 6)
        // with 36. On a tie the earlier objective in the list stays.
        const float distance = dx * dx + dy * dy + dz * dz;
        if (!best || distance < bestDistance) {
            best = o;
            bestDistance = distance;
        }
    }
    if (markerKind) *markerKind = best ? MarkerOf(*best) : int32_t{ObjectiveMarkerNone};
    return best;
}

// A null entry finds nothing; without that test it would match the first objective aimed at
// something other than an entry.
Objective* ObjectiveList::FindByTarget(const VehicleEntry* entry) const {
    for (Objective* o = head; o; o = o->next)
        if (entry && o->targetEntry == entry) return o;
    return nullptr;
}

Objective* ObjectiveList::FindByTarget(const MapObject* object) const {
    for (Objective* o = head; o; o = o->next)
        if (object && o->targetObject == object) return o;
    return nullptr;
}

Objective* ObjectiveList::FindByTarget(const TriggerZone* zone) const {
    for (Objective* o = head; o; o = o->next)
        if (zone && o->targetZone == zone) return o;
    return nullptr;
}

// ---- Hooks -----------------------------------------------------------------

namespace {

bool ZoneKindMet(uint32_t zoneKind, const Vehicle* vehicle) {
    // The vehicle is tested for null first, or a null one would equal a player's entry that has no
    // vehicle.
    const bool isPlayer = vehicle && PlayerVehicleEntry && PlayerVehicleEntry->vehicle == vehicle;
    const bool allied = vehicle && GetVehicleType(vehicle->type).side == 0;
    switch (zoneKind) {
        case TriggerPlayer: return isPlayer;
        case TriggerAllied: return allied;
        case TriggerAlliedEscort: return allied && !isPlayer;
        default: return false;  // German and any-vehicle zones are never reached
    }
}

}  // namespace

// The walk goes on after a match, so one arrival can complete several objectives whose zones
// overlap.
void ObjectiveList::OnZoneReached(int32_t group, float x, float y, float z, const Vehicle* vehicle) {
    for (Objective* o = head; o; o = o->next) {
        if (o->group != group || o->kind != ObjectiveGoTo || !o->targetZone) continue;
        if (o->targetZone->Contains(x, y, z) && ZoneKindMet(o->targetZone->kind, vehicle)) o->Complete();
    }
}

void ObjectiveList::OnDefendZoneEntered(int32_t group, float x, float y, float z) {
    for (Objective* o = head; o; o = o->next) {
        if (o->group != group || o->kind != ObjectiveDefend || !o->targetZone) continue;
        if (o->targetZone->Contains(x, y, z)) {
            // Set directly instead of through Complete, because losing a defended zone earns no
            // points.
            o->done = 1;
            failed = 1;
        }
    }
}

// Completes the first Destroy objective on the object and stops; objectives of other kinds on it
// are passed over.
void ObjectiveList::OnMapObjectDestroyed(const MapObject* object) {
    for (Objective* o = head; o; o = o->next) {
        if (object && o->targetObject == object && o->kind == ObjectiveDestroy) {
            o->Complete();
            return;
        }
    }
}

// Every objective on the entry is visited. Destroy scores through Complete, while Defend is closed
// without points.
void ObjectiveList::OnVehicleDestroyed(const VehicleEntry* entry) {
    for (Objective* o = head; o; o = o->next) {
        if (!entry || o->targetEntry != entry) continue;
        if (o->kind == ObjectiveDestroy) o->Complete();
        else if (o->kind == ObjectiveDefend) o->done = 1;
    }
}

// Pairs with FitKind, which gives an item target the Get Supply kind that is looked for here.
void ObjectiveList::OnSupplyTaken(const MapObject* object) {
    for (Objective* o = head; o; o = o->next) {
        if (object && o->targetObject == object && o->kind == ObjectiveGetSupply) {
            o->Complete();
            return;
        }
    }
}

// ---- Removal ---------------------------------------------------------------

// A lost Defend objective fails the mission whichever group is current.
void ObjectiveList::RemoveOne(Objective* objective) {
    if (!objective) return;
    // The kind must be read before Delete frees the objective.
    if (objective->kind == ObjectiveDefend) failed = 1;
    Delete(objective);
}

// Takes away just the first objective on the target; ForgetTarget takes them all.
void ObjectiveList::RemoveByTarget(const VehicleEntry* entry) { RemoveOne(FindByTarget(entry)); }
void ObjectiveList::RemoveByTarget(const MapObject* object) { RemoveOne(FindByTarget(object)); }
void ObjectiveList::RemoveByTarget(const TriggerZone* zone) { RemoveOne(FindByTarget(zone)); }

// Each pass deletes what it found and searches again from the head, so no freed link is followed.
// Afterwards no objective in the list points at the entry, and a null entry ends the loop at once.
void ObjectiveList::ForgetTarget(const VehicleEntry* entry) {
    while (Objective* o = FindByTarget(entry)) RemoveOne(o);
}
void ObjectiveList::ForgetTarget(const MapObject* object) {
    while (Objective* o = FindByTarget(object)) RemoveOne(o);
}
void ObjectiveList::ForgetTarget(const TriggerZone* zone) {
    while (Objective* o = FindByTarget(zone)) RemoveOne(o);
}

// Works on the global list and, through RemoveOne, fails the mission when the objective removed is
// a Defend one.
void RemoveObjectiveTarget(const VehicleEntry* entry) { TheObjectives.RemoveByTarget(entry); }
