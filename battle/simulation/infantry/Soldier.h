// A foot soldier: the record shared by the level's infantry, the bazooka
// men that map objects send out, and a transport's passengers; the two
// program-wide soldier lists; and what shots and blasts do to soldiers.
#pragma once

#include <cstdint>

#include "battle/simulation/common/LinkedList.h"
#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"

class ObjectsFileCursor;
struct ObjectsFileSource;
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
    // and sliding 5 units per 1/30 s away from the centre.
    void BlastShock(float x, float y, float z, float radiusSquared);

    // The infantry block's records: the current form over this record, or
    // the old one (read and left to be discarded).
    void Read(ObjectsFileCursor& file);
    void SkipOldRecord(ObjectsFileCursor& file);

    // The sprite animation by the frame time; true when it wrapped.
    bool StepAnimation();
    bool AdvanceFrames(int32_t ms);
    // The frame is the animation's last (its first when reversing).
    bool AnimationDone() const;

    // One frame of a level soldier; always 1 (the dead stay in the list).
    int32_t Update();
    // One frame of a bazooka man; 0 when he is back behind his start point.
    int32_t UpdateBazookaMan();
    // State 11 with no waypoint taken; a path walked back and forth turns.
    void RestartPath();
    // No vehicle covers the way to the target within range (+ 100).
    bool IsWayClear(float range) const;
    void WalkTowardTarget();
    void MoveAlongLine();
    // The part of the frame that places the soldier: his height on the
    // ground, or above it while thrown, where the blast's slide takes him.
    void Place();
    void PlaceBazookaMan();
    // 3D; 1000000 without a player's vehicle.
    float DistanceToPlayer() const;

    // The grenade and the bazooka, aimed at a point near the player's
    // vehicle (two draws of the random generator each).
    bool HasLineToPlayer() const;
    void ThrowGrenade();
    void FireBazooka();
    // The throw's elevation in radians; 1000 when the target is out of reach.
    float GrenadeElevation(const Vehicle& targetVehicle) const;

    // A passenger record on its seat line, by the transport's door timer.
    void PlaceAsPassenger(const Vehicle& transport);

    // True when a vehicle has just come onto him (the first call only
    // records whether one covers him); records the answer.
    bool TestRunOver();
    void Scream();
    bool MayThrowGrenade();
    void TakeNextWaypoint();
    // The standing, walking or dying animation by the state, for a walk
    // along the ground direction as the current view sees it.
    void FaceInView(float ux, float uz);
    // State 7 with a scream and the dying animation.
    void FallDown();

    // The upright box that shots and the editor's picks test.
    bool RayTest(const Vector3& origin, const Vector3& ray, float* t) const;
    void DrawSelectionBox() const;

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
    // Not in the file: whether a vehicle covered him at his last update, so
    // that only a vehicle coming onto him runs him over.
    uint8_t coverKnown = 0;
    uint8_t wasCovered = 0;
};

struct SoldierList : LinkedList<Soldier> {
    // Deletes every soldier and reads the infantry block. The old form's
    // records are read, left out and reported to the source.
    bool Load(ObjectsFileCursor& file, ObjectsFileSource& source);
    // The same with a source of the default name.
    bool Load(ObjectsFileCursor& file);
    // Places a transport's passengers along their seat lines (every frame,
    // in view or not) and queues their billboards (while it is drawn).
    void PlacePassengers(const Vehicle& transport);
    void DrawPassengers(Vehicle& transport);
    // Soldier::TestShotHit(start, start + delta) on each soldier until one
    // reports a machine-gun hit: true then.
    bool TestShot(const Vector3& start, const Vector3& delta, uint32_t kind);
    // Soldier::BlastShock on every soldier.
    void ApplyBlast(float x, float y, float z, float radiusSquared);
};

// Where the soldiers' sounds go: the battle's sound bank by default; tests
// record them instead.
using SoldierSampleSink = int32_t (*)(int32_t sample, const Vector3& at);

// The module's state: the level's infantry, the bazooka men spawned from
// map objects, and the sound seam.
struct InfantryState {
    SoldierList levelSoldiers;
    SoldierList bazookaMen;
    SoldierSampleSink playSample = nullptr;  // null: the battle's bank
};
extern InfantryState TheInfantry;
extern SoldierList& TheLevelSoldiers;
extern SoldierList& TheBazookaMen;

// Deletes every soldier of both lists and restores the sound seam.
void ResetInfantry();
int32_t PlaySoldierSample(int32_t sample, const Vector3& at);

// The soldier of the list that the ray (origin + t ray) hits first with t
// below 1.001, and its t; null when none.
Soldier* PickSoldierByRay(const SoldierList& list, const Vector3& origin, const Vector3& ray, float* t);
// A bazooka man whose map object goes forgets it.
void ForgetBazookaOwner(const MapObject* object);

// A new soldier at the head of the list (count + 1).
Soldier* SpawnSoldier(SoldierList& list, const Vector3& position, int32_t walk, const Vector3& target,
                      MapObject* owner);

// The upright box that shots test: centred 0.4 of the height above the
// feet, 0.15 of the width to either side.
OrientedBox SoldierHitBox(const Soldier& soldier);
