// A foot soldier: the record shared by the level's infantry, the bazooka
// men that map objects send out, and a transport's passengers; the two
// program-wide soldier lists; and what shots and blasts do to soldiers.
#pragma once

#include <cstdint>

#include "battle/simulation/common/LinkedList.h"
#include "engine/geometry/MathTypes.h"

class ObjectsFileCursor;
struct MapObject;
struct Route;
struct Vehicle;

// What hit a soldier.
enum SoldierHit : int32_t {
    SoldierUnhurt = 0,
    SoldierHitByBullet = 1,
    SoldierHitByShot = 2,
    SoldierBlownUp = 3,
    SoldierBazookaDying = 11,
};

// The bazooka man's running animation and speed.
constexpr int32_t kBazookaRunAnimation = 30;
constexpr float kBazookaRunSpeed = 150.0f;

struct Soldier {
    // At the position; a walk flag of 0 makes a bazooka man running to the
    // target. The sprite size and the look vector come from crt::rand.
    Soldier(const Vector3& position, int32_t walk, const Vector3& target, MapObject* owner);
    // Frees the soldier's path.
    ~Soldier();
    Soldier(const Soldier&) = delete;
    Soldier& operator=(const Soldier&) = delete;

    // The shot's segment from start to end against the soldier's upright
    // box; an unhurt soldier that it crosses is hit (1 by a bullet, 2 by any
    // other kind) and bleeds. True only when a machine-gun bullet hit.
    bool TestShotHit(const Vector3& start, const Vector3& end, uint32_t kind);
    // An unhurt soldier strictly within the blast is blown up: thrown 5 up
    // and sliding 5 a frame away from the centre.
    void BlastShock(float x, float y, float z, float radiusSquared);

    uint32_t key = 0;
    Soldier* next = nullptr;
    int32_t returnState = 0;
    int32_t state = 0;  // a passenger's number for a passenger record
    int32_t animation = 0;
    uint8_t reverse = 0;
    uint8_t mirrored = 0;
    int32_t walkMode = 0;  // 0 toward the target, 1 and 2 sideways, 3 away
    int32_t spare1 = 0;
    int32_t animClock = 0;  // ms toward the next frame
    int32_t frame = 0;
    float width = 0.0f, height = 0.0f;
    float speed = 0.0f;  // units per second
    uint8_t grenadeCooldown = 0;
    float cooldownTime = 0.0f;  // s since the throw
    Vector3 position{};         // the feet
    Vector3 startPoint{};
    Vector3 facing{0.0f, 0.0f, -1.0f};
    Vector3 target{};
    int32_t spare2 = 0;
    float lift = 0.0f;  // above liftBase while thrown
    float liftSpeed = 0.0f;
    float liftBase = 0.0f;
    int32_t hit = SoldierUnhurt;
    Vector3 blastCentre{};
    Vector3 slide{};  // per-frame displacement while thrown
    Vector3 lookVector{};
    MapObject* owner = nullptr;  // a bazooka man's map object
    Route* path = nullptr;       // owned
    Route* pathNode = nullptr;   // a waypoint of path
    int32_t loops = 0;
    int32_t blockedRange = 0;
};

struct SoldierList : LinkedList<Soldier> {
    // Deletes every soldier and reads the infantry block.
    bool Load(ObjectsFileCursor& file);
    // Draws a transport's passengers along its door path.
    void DrawPassengers(Vehicle& transport);
    // Soldier::TestShotHit(start, start + delta) on each soldier until one
    // reports a machine-gun hit: true then.
    bool TestShot(const Vector3& start, const Vector3& delta, uint32_t kind);
    // Soldier::BlastShock on every soldier.
    void ApplyBlast(float x, float y, float z, float radiusSquared);
};

// The level's infantry and the bazooka men spawned from map objects.
extern SoldierList TheLevelSoldiers;
extern SoldierList TheBazookaMen;

// A new soldier at the head of the list (count + 1).
Soldier* SpawnSoldier(SoldierList& list, const Vector3& position, int32_t walk, const Vector3& target,
                      MapObject* owner);
