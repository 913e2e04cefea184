// The operations on a list of map objects, and the blast damage that the
// object world's blast gives each target.
#include <cmath>
#include <string>

#include "battle/simulation/common/FloatToInt.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/ObjectsFileSource.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// The direction x that asks for a heading toward the camera.
constexpr float kTowardCamera = -2.0f;
// Just past 1, the end of the segment, so that a hit exactly at the end still counts.
constexpr float kPickStart = 1.001f;

}  // namespace

bool MapObjectList::Read(ObjectsFileCursor& file, ObjectsFileSource& source) {
    DeleteAll();
    const uint32_t total = file.ReadU32();
    // The count is checked before anything is allocated. The old list is already gone, so a false
    // here leaves the list empty.
    if (!source.CountFits(file, total, kMapObjectRecordSize, "the map objects' count", "map objects")) return false;
    for (uint32_t i = 0; i < total; ++i) {
        const std::string record = RecordName("map object", i, total);
        if (!source.Fits(file, kMapObjectRecordSize, record)) return false;
        auto* object = new MapObject;
        const char* why = nullptr;
        if (object->Read(file, &why)) {
            // The object is inserted only after a successful read, because the list is sorted by
            // an id that the empty constructor leaves at 0.
            InsertSorted(object);
            continue;
        }
        // This object never entered the list, so DeleteAll would not find it and it has to be
        // freed here.
        object->Release();
        delete object;
        // A failed cursor means the file ended, which stops the load but keeps the objects read so
        // far. Otherwise just this record is bad, and the loop goes on with the next.
        if (file.Failed()) {
            source.Stop(record);
            return false;
        }
        source.Skip(record, why);
    }
    return true;
}

MapObject* MapObjectList::Create(ObjectId id, float x, float y, float z, float dirX, float dirZ) {
    auto* object = new MapObject(id, x, y, z);
    InsertSorted(object);
    // The match is exact and replaces both components, so the dirZ passed in is ignored. A unit
    // direction cannot have an x of -2.
    if (dirX == kTowardCamera) {
        Vector3 camera;
        GetCameraPosition(camera);
        dirX = camera.x - x;
        dirZ = camera.z - z;
    }
    const float length = std::sqrt(dirX * dirX + dirZ * dirZ);
    // With no length, as when the camera is straight above, the object keeps its initial heading.
    if (length > 0.0f) object->SetHeading(HeadingTowards(dirX, dirZ, object->heading));
    if (object->ObjectClass() == MapObjectClassBuilding) object->StartChimneySmoke();
    return object;
}

void MapObjectList::Draw() {
    for (MapObject* object = head; object; object = object->next) object->Draw();
}

// The next pointer is read after Update returns, so an object's Update must not unlink or free
// that object.
void MapObjectList::Update() {
    for (MapObject* object = head; object; object = object->next) object->Update();
}

void MapObjectList::NormaliseIds() {
    for (MapObject* object = head; object; object = object->next) object->NormaliseId();
}

MapObject* MapObjectList::FindById(PlacementId id) const {
    // Objects without a placement id all carry this value, so searching for it would return an
    // arbitrary one of them.
    if (id == kNoPlacementId) return nullptr;
    for (MapObject* object = head; object; object = object->next)
        if (object->placementId == id) return object;
    return nullptr;
}

MapObject* MapObjectList::PickBySegment(Vector3 origin, Vector3 delta, float* t, int32_t classFilter) const {
    float best = kPickStart;
    MapObject* picked = nullptr;
    for (MapObject* object = head; object; object = object->next) {
        if (classFilter != -1 && object->ObjectClass() != static_cast<uint32_t>(classFilter)) continue;
        const float hit = object->SegmentHit(origin, delta);
        if (hit >= 0.0f && hit < best) {
            best = hit;
            picked = object;
        }
    }
    *t = best;
    return picked;
}

// A best of -1 stands for no hit yet, so the first hit is taken whatever its distance: 40, 25 and
// 60 end with 25. Without a hit *t is -1 and *hitNode is left as the caller had it.
MapObject* MapObjectList::RayTestNearest(const Vector3& origin, const Vector3& direction, ModelNode** hitNode,
                                         float* t, uint32_t cameraFlag) const {
    float best = -1.0f;
    MapObject* nearest = nullptr;
    for (MapObject* object = head; object; object = object->next) {
        ModelNode* node = nullptr;
        float distance;
        if (!object->RayTest(origin, direction, &node, &distance, cameraFlag)) continue;
        if (best < 0.0f || distance < best) {
            best = distance;
            nearest = object;
            if (hitNode) *hitNode = node;
        }
    }
    *t = best;
    return nearest;
}

void MapObjectList::ApplyBlast(const BlastArguments& blast) const {
    for (MapObject* object = head; object; object = object->next) {
        // The excluded object is set in the shared world state before the blast, as Explode does
        // when it clears it.
        if (object->IsDestroyed() || object == TheObjectWorldState.excludedObject) continue;
        if (object->ObjectClass() == MapObjectClassBush) continue;
        const DamageBlock* definition = object->Definition();
        if (!definition) continue;
        const float dx = object->position.x - blast.centre.x;
        const float dy = object->position.y - blast.centre.y;
        const float dz = object->position.z - blast.centre.z;
        const float distanceSquared = dx * dx + dy * dy + dz * dz;
        const int32_t damage = BlastDamage(*definition, distanceSquared, blast);
        if (damage <= 0) continue;
        // The delay grows with distance: for squared values of 2500 and 10000 it is 50 / 100, half
        // of delayScale. Targets beyond the radius got 0 damage and were skipped above.
        const float delay = std::sqrt(distanceSquared) / std::sqrt(blast.radiusSquared) * blast.delayScale;
        // The damage is queued, not applied here. Its direction is the offset from the blast
        // centre to the object, not normalised.
        AddDelayedDamage(damage, delay, object, nullptr, object->position, Vector3{dx, dy, dz});
    }
}

void MapObjectList::AddToGrid(ObjectWorld& world) const {
    for (MapObject* object = head; object; object = object->next) world.InsertInGrid(object);
}

void MapObjectList::DeleteAll() {
    // Each pass unlinks the current head, and an empty list ends the loop. Release comes before
    // delete because the destructor does not take the object out of the world.
    while (MapObject* object = Remove(head)) {
        object->Release();
        delete object;
    }
}

// Damage falls off with the squared distance. At 50 from a blast of radius 100 and amount 200, 1 -
// 2500 / 10000 leaves 150; an afectaExpansiva of 0.5 makes it 75, and for kind 1 an afectaHE of 2
// brings it back to 150.
int32_t BlastDamage(const DamageBlock& definition, float distanceSquared, const BlastArguments& blast) {
    // Indestructible things take no damage of any kind.
    if (definition.vida == -1.0f) return 0;
    // Written as a negation so that a distance that is not a number also gives 0.
    if (!(distanceSquared <= blast.radiusSquared)) return 0;
    int32_t damage = FloatToInt((1.0f - distanceSquared / blast.radiusSquared) * blast.amount);
    const int32_t kind = blast.kind;
    // Kinds 5 and 6 skip this factor and are scaled by afectaAvion alone. Each step converts to a
    // whole number, so merging the multiplications could change results.
    if (kind != 5 && kind != 6) damage = FloatToInt(static_cast<float>(damage) * definition.afectaExpansiva);
    switch (kind) {
    case 0:
    case 3:
    case 7:
        damage = FloatToInt(static_cast<float>(damage) * definition.afectaAP);
        break;
    case 1:
        damage = FloatToInt(static_cast<float>(damage) * definition.afectaHE);
        break;
    case 2:
        damage = FloatToInt(static_cast<float>(damage) * definition.afectaPH);
        break;
    case 4:
        return 0;
    case 5:
    case 6:
        damage = FloatToInt(static_cast<float>(damage) * definition.afectaAvion);
        break;
    // Any other kind keeps the damage with just afectaExpansiva applied.
    default:
        break;
    }
    return damage;
}
