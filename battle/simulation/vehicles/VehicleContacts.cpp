// What a vehicle's hull meets as it moves: pick-ups the player takes, mines,
// walls, props and plants it may crush, and obstacles that stop it and push
// it back.
#include <cmath>

#include "battle/simulation/common/BattleEvents.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/Blast.h"
#include "battle/simulation/effects/DamageModel.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/ContactRecord.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/sound/SoundOutput.h"

using namespace vehicle_motion;

namespace {

constexpr int32_t kPickupSample = 68;
constexpr int32_t kMineSample = 31;
constexpr int16_t kFullVolume = 64;
constexpr uint16_t kPanCentre = 128;
constexpr float kMineDamage = 100000.0f;
constexpr float kMineBlastRadius = 250.0f;
constexpr float kMineBlastAmount = 1000.0f;
constexpr uint32_t kExplosionBlastKind = 100;
constexpr float kMineCameraShake = 6.0f;
constexpr int32_t kAmmunitionCap = 99;
constexpr float kFuelCap = 200.0f;
constexpr int32_t kHvapCap = 9;
constexpr int32_t kAirStrikeCap = 9;
constexpr int32_t kSystemsPerPickup = 5;

// The pick-ups, by index within their class: the effect they spawn.
constexpr const char* kPickupEffects[] = {
    kEffectPickupAmmunition,  kEffectPickupFuel,           kEffectPickupAmmunitionHE, kEffectPickupAmmunitionPH,
    kEffectPickupHealth,      kEffectPickupAmmunitionHVAP, kEffectPickupAircraft,
};
constexpr uint32_t kPickupKinds = sizeof kPickupEffects / sizeof kPickupEffects[0];
constexpr uint32_t kHealthPickup = 4;

// A supply added to a count: the amounts come from "conf.ini", which a user
// may fill with anything, so the sum is taken in a wider type (no amount can
// overflow it), a count that passes the cap becomes the cap, and a negative
// amount never takes the count below 0.
template <class T, class Wide>
void AddCappedAs(T& count, T amount, T cap) {
    Wide sum = static_cast<Wide>(count) + static_cast<Wide>(amount);
    if (sum > static_cast<Wide>(cap)) sum = static_cast<Wide>(cap);
    if (sum < Wide{0}) sum = Wide{0};
    count = static_cast<T>(sum);
}

void AddCapped(int32_t& count, int32_t amount, int32_t cap) { AddCappedAs<int32_t, int64_t>(count, amount, cap); }
void AddCapped(float& count, float amount, float cap) { AddCappedAs<float, double>(count, amount, cap); }

// The unit direction from the point to the object; zero when they coincide.
Vector3 DirectionTo(const Vector3& from, const Vector3& to) {
    Vector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f && std::isfinite(length)) d = {d.x / length, d.y / length, d.z / length};
    return d;
}

Vector3 UpAxis(const MapObject& object) { return {object.matrix.m[4], object.matrix.m[5], object.matrix.m[6]}; }

const DamageBlock* DamageOf(const MapObject& object) {
    if (!IsValidObjectId(object.objectId)) return nullptr;
    return TheEffectDefinitions.objects[object.TypeIndex()].damage;
}

// The explosion sample of an object's definition, at the object.
void PlayExplosionSample(const DamageBlock* damage, const MapObject& object) {
    if (damage && damage->sampleExplosion != -1) {
        PlaySampleAt(BattleSoundBank, damage->sampleExplosion, object.position.x, object.position.y,
                     object.position.z, kFullVolume);
    }
}

void ClearBlastExclusions() {
    TheObjectWorldState.excludedObject = nullptr;
    TheObjectWorldState.excludedEntry = nullptr;
}

}  // namespace

ContactRecord* Vehicle::ProbeContacts() {
    if (!TheObjectWorld) return nullptr;
    OrientedBox box = hullBox;
    Matrix4 world;
    GetWorldMatrix(world);
    TransformOrientedBox(&box, &world);
    return TheObjectWorld->FindContact(box, this);
}

bool Vehicle::ResolveContact(const ContactRecord& contact, const FrameStart& old) {
    if (MapObject* object = contact.mapObject) {
        const uint32_t objectClass = object->ObjectClass();
        const uint32_t index = ObjectIdIndex(object->objectId);
        if (objectClass == MapObjectClassItem && this == PlayerVehicle()) {
            TakePickup(*object, contact.point);
            return true;
        }
        if (objectClass == MapObjectClassProp && index == kMineObjectIndex) {
            DriveOverMine(*object, contact.point);
            return false;
        }
        if (objectClass >= MapObjectClassWall && objectClass <= MapObjectClassPlant && CrushObject(*object, contact.point)) {
            return true;
        }
    }
    BlockedBy(contact, old);
    return true;
}

// The player drives over a pick-up: the supply, with its cap, and the
// pick-up is gone; the vehicle keeps its new position.
void Vehicle::TakePickup(MapObject& object, const Vector3& point) {
    PlaySample(BattleSoundBank, kPickupSample, kPanCentre, kFullVolume);
    const uint32_t index = ObjectIdIndex(object.objectId);
    const uint32_t difficulty = TheBattleSettings.difficulty < 3 ? TheBattleSettings.difficulty : DifficultyMedium;
    const PickupValues& amounts = ThePickupValues[difficulty];
    switch (index) {
    case 0: AddCapped(roundsAP, amounts.ap, kAmmunitionCap); break;
    case 1: AddCapped(fuel, amounts.fuel, kFuelCap); break;
    case 2: AddCapped(roundsHE, amounts.he, kAmmunitionCap); break;
    case 3: AddCapped(roundsPH, amounts.ph, kAmmunitionCap); break;
    case kHealthPickup:
        AddCapped(health, amounts.health, ThePlayerSupplies.health);
        UpdateDamageSmoke();
        break;
    case 5: AddCapped(roundsHVAP, amounts.hvap, kHvapCap); break;
    case 6: AddCapped(airStrikes, amounts.airStrikes, kAirStrikeCap); break;
    default: break;
    }
    TheBattleEvents().OnSupplyTaken(&object);
    object.Destroy(point, DirectionTo(point, object.position), 0.0f);
    if (index < kPickupKinds) {
        for (int32_t n = 1; n <= kSystemsPerPickup; ++n) {
            SpawnEffect(kPickupEffects[index], n, object.position, UpAxis(object), nullptr, nullptr, kKeepEnergy);
        }
    }
}

// A mine destroys the vehicle and itself; the frame's update ends here.
void Vehicle::DriveOverMine(MapObject& object, const Vector3& point) {
    const Vector3& at = object.position;
    PlaySampleAt(BattleSoundBank, kMineSample, at.x, at.y, at.z, kFullVolume);
    TakeDamage(kMineDamage, 0.0f, this == PlayerVehicle() ? 1 : 0);
    ClearBlastExclusions();
    Blast(0, at.x, at.y, at.z, 1.0f, kMineBlastRadius, kMineBlastAmount, kExplosionBlastKind);
    object.collisionResistance = 0.0f;
    object.Destroy(point, DirectionTo(point, at), speed);
    if (this == PlayerVehicle()) {
        TheMissionState.shakeATarget = kMineCameraShake;
        TheMissionState.shakeBTarget = kMineCameraShake;
    }
    PlayExplosionSample(DamageOf(object), object);
}

// The collision wears the object's reserve down; once it is spent the object
// breaks and the vehicle drives on through it. False when it stands.
bool Vehicle::CrushObject(MapObject& object, const Vector3& point) {
    const float damage = CollisionDamage(object.ObjectClass(), ObjectIdIndex(object.objectId), this);
    if (!(damage > 0.0f)) return false;
    object.collisionResistance -= damage;
    if (!(object.collisionResistance < 0.0f)) return false;
    object.collisionResistance = 0.0f;
    const DamageBlock* block = DamageOf(object);
    const Vector3& at = object.position;
    if (block) {
        for (const ParticleSystemDef* system : block->sistemaExplosion) {
            SpawnEffectFromDef(system, at, UpAxis(object), nullptr, nullptr, kKeepEnergy);
        }
        if (block->radioExpansiva > 0.0f) {
            ClearBlastExclusions();
            Blast(0, at.x, at.y, at.z, 1.0f, block->radioExpansiva, block->danyoExpansiva, kExplosionBlastKind);
        }
    }
    object.Destroy(point, DirectionTo(point, at), speed);
    PlayExplosionSample(block, object);
    return true;
}

// The turn is undone; the move stands only when it leads away from every
// face of the obstacle, else the vehicle is put back and pushed off.
void Vehicle::BlockedBy(const ContactRecord& contact, const FrameStart& old) {
    heading = old.heading;
    const Vector2 ground{x, z};
    const Vector2 move{x - old.x, z - old.z};
    uint32_t ahead = 0;
    if (contact.mapObject) ahead = contact.mapObject->IsAheadOfFaces(ground, move);
    else if (contact.entry) ahead = contact.entry->IsAheadOfFaces(ground, move);
    if (ahead && (move.x != 0.0f || move.y != 0.0f)) return;
    x = old.x;
    y = old.y;
    z = old.z;
    lateralSpeed = 0.0f;
    repulsionSpeed = -PhysicsOf(*this).FuerzaRepulsion * speed;
    speed = 0.0f;
    TheMissionState.aimYaw = old.aimYaw;
    turretAngle = old.turretAngle;
}
