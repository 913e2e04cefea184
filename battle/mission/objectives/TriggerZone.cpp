// Trigger zones: reading the zones' block, the per-frame test of each
// vehicle against the zones, and the list's upkeep when entries, objects
// and zones go away.
#include "battle/mission/objectives/TriggerZone.h"

#include <cmath>
#include <string>

#include "battle/mission/objectives/Objectives.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/ObjectsFileSource.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainGrid.h"

// The one list that level loading, the vehicle tests and the editor share; it owns its zones,
// which Clear deletes.
TriggerZoneList TheTriggerZones;

const TerrainCore* ZoneTerrain() { return TheObjectWorld ? TheObjectWorld->terrain : nullptr; }

// ---- Activation lists ------------------------------------------------------

ActivationNode* ActivationList::Add(VehicleEntry* entry) {
    // An entry already listed keeps its node and its action, so adding it twice changes nothing.
    if (ActivationNode* node = Find(entry)) return node;
    ActivationNode* node = new ActivationNode{};
    node->entry = entry;
    return Append(node);
}

// A file may name the same vehicle twice; every node of the entry goes, so
// that none is left pointing at a deleted entry.
void ActivationList::Remove(const VehicleEntry* entry) {
    while (ActivationNode* node = Find(entry)) delete LinkedList::Remove(node);
}

// The first node in list order answers, which is why Remove has to search again until nothing is
// found.
ActivationNode* ActivationList::Find(const VehicleEntry* entry) const {
    for (ActivationNode* node = head; node; node = node->next)
        if (node->entry == entry) return node;
    return nullptr;
}

// ---- One zone --------------------------------------------------------------

namespace {

// Ids below 0 name nothing: -1 is "none", and an unnamed record would
// otherwise answer to it.
VehicleEntry* FindEntryById(PlacementId id) {
    // Without an object world the lookup gives null too, and the callers store that null as "no
    // vehicle" or "no object".
    return id >= 0 && TheObjectWorld ? TheObjectWorld->FindVehicleEntry(id) : nullptr;
}

MapObject* FindObjectById(PlacementId id) { return id >= 0 && TheObjectWorld ? TheObjectWorld->FindMapObject(id) : nullptr; }

// Reads a count and then nodes of 12 bytes each: action, vehicle id and a reserved word. The count
// is checked against the file first, so a damaged count cannot start a huge run of allocations.
bool ReadNodes(ObjectsFileCursor& file, ActivationList& nodes) {
    const uint32_t count = file.ReadU32();
    if (!file.CanHold(count, kActivationNodeSize, "activation count", "nodes")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t action = file.ReadU32();
        const PlacementId id = file.ReadI32();
        file.ReadU32();  // reserved
        // Tested before the node is made, so a half-read node is not appended; the whole nodes
        // before it stay in the list.
        if (file.Failed()) return false;
        // A node whose vehicle is not there stays, telling nobody.
        ActivationNode* node = new ActivationNode{};
        node->action = action;
        node->entry = FindEntryById(id);
        nodes.Append(node);
    }
    return true;
}

bool AllFinite(const OrientedRect& r) {
    // Only the rectangle is tested: Contains works from it alone, and UpdateFrame derives the
    // box's centre, first two axes and first two half sizes from it.
    const float values[] = {r.centre.x, r.centre.y, r.u.x, r.u.y, r.v.x, r.v.y, r.half_u, r.half_v};
    for (float value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

}  // namespace

// The fixed part is 12 bytes of id and reserved words, 32 of rectangle, 60 of box and 4 of flags,
// which makes the 108 of kTriggerZoneMinimumSize. The optional parts follow in the order tested
// here, and that order must not change, as nothing in the record marks where a part begins.
bool TriggerZone::Read(ObjectsFileCursor& file, bool* finite) {
    placementId = file.ReadI32();
    reserved[0] = file.ReadU32();
    reserved[1] = file.ReadU32();
    rect.centre.x = file.ReadF32();
    rect.centre.y = file.ReadF32();
    rect.u.x = file.ReadF32();
    rect.u.y = file.ReadF32();
    rect.v.x = file.ReadF32();
    rect.v.y = file.ReadF32();
    rect.half_u = file.ReadF32();
    rect.half_v = file.ReadF32();
    box.centre.x = file.ReadF32();
    box.centre.y = file.ReadF32();
    box.centre.z = file.ReadF32();
    for (Vector3& axis : box.axis) {
        axis.x = file.ReadF32();
        axis.y = file.ReadF32();
        axis.z = file.ReadF32();
    }
    for (float& half : box.half_size) half = file.ReadF32();
    const uint32_t flags = file.ReadU32();
    // The flags decide how much more is read, so they are not used after a failed read.
    if (file.Failed()) return false;
    if ((flags & TriggerZoneHasNodes) && !ReadNodes(file, activations)) return false;
    // A record without the kind part watches for the player's vehicle.
    kind = (flags & TriggerZoneHasKind) ? file.ReadU32() : uint32_t{TriggerPlayer};
    if (flags & TriggerZoneHasSpawnPoints) {
        for (Vector2& point : spawnPoints) {
            point.x = file.ReadF32();
            point.y = file.ReadF32();
        }
    }
    // Only the primary map objects exist while the zones are read.
    if (flags & TriggerZoneHasSpawnObject) spawnObject = FindObjectById(file.ReadI32());
    // One test covers the kind, the spawn points and the spawn object, since the cursor's failure
    // lasts.
    if (file.Failed()) return false;
    *finite = AllFinite(rect);
    return true;
}

// Must follow every change of the rectangle, or the marker and the editor's ray pick use an
// outdated box. The rectangle is flat, so its y is the world's z, and the box's y comes from the
// terrain under the centre.
void TriggerZone::UpdateFrame() {
    const TerrainCore* terrain = ZoneTerrain();
    box.centre.x = rect.centre.x;
    box.centre.y = terrain ? static_cast<float>(terrain->GetHeight(rect.centre.x, rect.centre.y, nullptr)) : 0.0f;
    box.centre.z = rect.centre.y;
    box.axis[0] = Vector3{rect.u.x, 0.0f, rect.u.y};
    box.axis[1] = Vector3{rect.v.x, 0.0f, rect.v.y};
    box.half_size[0] = rect.half_u;
    box.half_size[1] = rect.half_v;
}

uint32_t TriggerZone::Contains(float x, float, float z) const { return PointInOrientedRect(x, z, &rect); }

// Checks the objective group, then the position, then who the vehicle is. Zones without a group
// are active from the start, and a zone of an earlier group stays active: with current group 2,
// groups -1, 0, 1 and 2 react and group 3 does not.
void TriggerZone::TestUnit(float x, float y, float z, VehicleEntry* entry) {
    // A zone of a later objective group is not active yet.
    if (group != -1 && group > TheMissionState.currentGroup) return;
    if (!Contains(x, y, z)) return;
    const bool isPlayer = entry && entry == PlayerVehicleEntry;
    // The ambush depends only on the player being inside, whatever kind of vehicle the zone
    // watches for.
    if (isPlayer && spawnObject) spawnObject->SpawnBazookaMan(spawnPoints[0], spawnPoints[1]);
    // Without an entry the side is -1, which matches neither Allied (0) nor German (1); only
    // TriggerAnyVehicle can then fire.
    const int32_t side = entry ? entry->GetSide() : -1;
    bool fires = false;
    switch (kind) {
        case TriggerPlayer: fires = isPlayer; break;
        case TriggerAllied: fires = side == 0; break;
        case TriggerGerman: fires = side == 1; break;
        case TriggerAnyVehicle: fires = true; break;
        case TriggerAlliedEscort: fires = side == 0 && !isPlayer; break;
        default: break;
    }
    if (fires) Fire(entry);
}

// The argument is the vehicle that set the zone off; the nodes name those that are told. A node
// without an entry, or whose entry has no vehicle at present, is passed over.
void TriggerZone::Fire(VehicleEntry* entry) {
    for (ActivationNode* node = activations.head; node; node = node->next) {
        if (node->entry && node->entry->vehicle) node->entry->vehicle->HandleTriggerAction(static_cast<int32_t>(node->action), entry);
    }
}

// The objectives let go first, while the zone still exists, because removing an objective also
// writes to its zone's group.
void TriggerZone::Destroy() {
    TheObjectives.ForgetTarget(this);
    activations.DeleteAll();
}

// ---- The list --------------------------------------------------------------

bool TriggerZoneList::Load(ObjectsFileCursor& file, ObjectsFileSource& source) {
    // The old zones go before the count is read, so a load that fails at once leaves an empty
    // list.
    Clear();
    const uint32_t count = file.ReadU32();
    if (!file.CanHold(count, kTriggerZoneMinimumSize, "zone count", "zones")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string record = RecordName("trigger zone", i, count);
        TriggerZone* zone = new TriggerZone{};
        bool finite = true;
        // The zone is not in the list yet and no objective aims at it, so a plain delete is
        // enough; its list's destructor frees the nodes already read.
        if (!zone->Read(file, &finite)) {
            delete zone;
            source.Stop(record);
            return false;
        }
        // The record was read to its end, so the cursor stands at the next one and loading goes
        // on.
        if (!finite) {
            // It could contain no point, and its marker would stand at NaN.
            source.Skip(record, "its rectangle is not finite");
            delete zone;
            continue;
        }
        zone->group = -1;
        // Replaces most of the box just read, so that it fits the present terrain; only axis 2 and
        // half size 2 keep the file's values.
        zone->UpdateFrame();
        Append(zone);
    }
    return true;
}

bool TriggerZoneList::Load(ObjectsFileCursor& file) {
    ObjectsFileSource source;
    return Load(file, source);
}

// Each zone is unlinked before it is destroyed, so the list holds no deleted zone at any step.
void TriggerZoneList::Clear() {
    while (head) {
        TriggerZone* zone = Remove(head);
        zone->Destroy();
        delete zone;
    }
}

void TriggerZoneList::NormaliseIds() {
    for (TriggerZone* zone = head; zone; zone = zone->next)
        if (zone->placementId < 0) zone->placementId = kNoPlacementId;
}

void TriggerZoneList::TestUnit(const Vector3& position, VehicleEntry* entry) {
    for (TriggerZone* zone = head; zone; zone = zone->next) zone->TestUnit(position.x, position.y, position.z, entry);
}

// Needed before a vehicle entry is deleted, as Fire follows the entry pointers of the nodes.
void TriggerZoneList::RemoveUnit(const VehicleEntry* entry) {
    for (TriggerZone* zone = head; zone; zone = zone->next) zone->activations.Remove(entry);
}

void TriggerZoneList::ForgetSpawnObject(const MapObject* object) {
    for (TriggerZone* zone = head; zone; zone = zone->next)
        if (zone->spawnObject == object) zone->spawnObject = nullptr;
}

// Unnamed zones all carry -1, so that id must not match the first of them. If two zones share an
// id, the earlier one is found.
TriggerZone* TriggerZoneList::FindById(PlacementId id) const {
    if (id == kNoPlacementId) return nullptr;
    for (TriggerZone* zone = head; zone; zone = zone->next)
        if (zone->placementId == id) return zone;
    return nullptr;
}
