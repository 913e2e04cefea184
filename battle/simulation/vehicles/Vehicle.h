// One vehicle of the battlefield: a tank, car, gun, aircraft or boat of one
// of the 45 types. It is created from a type at a position (vehicles the game
// adds while it runs) or read from the level objects file with its state, AI
// settings, routes and pending messages. A vehicle is allocated with new and
// never moved: id links and effects' owner slots point into it.
//
// This file holds the record, its construction, the figures derived from the
// type, the model-space boxes and the small accessors; the per-frame
// behaviour (drive, weapons, damage, aiming, drawing, AI) is elsewhere.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/common/IdLink.h"
#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"

class Effect;
class ModelInstance;
struct ContactRecord;
struct MapObject;
class ObjectsFileCursor;
struct EmitterChain;
struct Route;
struct SoldierList;
struct VehicleEntry;

// The state of a destroyed vehicle; every other value is a live one.
constexpr uint32_t kVehicleWreckState = 3;

// MaxVel and VelCrucero are written in km/h; the game moves in world units
// (68.2 a metre) per millisecond.
constexpr float kSpeedUnitsPerMs = 0.018944444f;

// The ground kind whose dust a new vehicle's track emitters start with.
constexpr uint8_t kStartDustKind = 6;

// Flag bits of the vehicle record in the objects file.
enum VehicleRecordFlags : uint32_t {
    VehicleRecordLongState = 1,    // the long state block
    VehicleRecordAISearch = 2,     // the AI group of search, transport and patrol settings
    VehicleRecordAISkills = 4,     // the AI group of start and skill settings
    VehicleRecordAISight = 8,      // the AI group of the view class
};

constexpr uint32_t kVehicleFixedRecordSize = 112;
constexpr uint32_t kVehicleLongBlockBaseSize = 288;
constexpr uint32_t kVehicleAISearchGroupSize = 37;
constexpr uint32_t kVehicleAISkillsGroupSize = 24;
constexpr uint32_t kVehicleAISightGroupSize = 4;

struct Vehicle {
    // From a type at a position; y becomes the ground height unless the type
    // is an aircraft. The second argument is not used.
    Vehicle(uint32_t type, int32_t ignored, float x, float y, float z, float heading);
    // Reads one vehicle record. A record that breaks the file's rules stops
    // the read with a failure on the cursor; the caller then deletes the
    // vehicle (which is safe at any point of the read) and the load stops.
    explicit Vehicle(ObjectsFileCursor& file);
    // A bare record that no entry holds (the air-strike shooter): type 0,
    // no models, no emitters, no controller owner, the AI settings at their
    // defaults.
    Vehicle() = default;
    ~Vehicle();
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;

    // The figures derived from the type, the supplies, and the state that a
    // new vehicle starts without.
    void ResetStats();
    // modelBounds, hullBox, turretBox and turretGunBox, from the type's
    // shared detailed model at rest.
    void ComputeBoxes();
    // The dust and exhaust emitter slots, and an emitter for each; with a
    // file, the emitter references of the long state block are read first.
    void CreateEmitters(ObjectsFileCursor* file);
    // A new emitter of the definition at the node, owned through slot; null
    // when none is made.
    Effect* CreateNodeEmitter(const char* definition, int32_t node, Effect** slot);

    // The orientation with the position as translation row.
    void GetWorldMatrix(Matrix4& out) const;
    // The world placement of the detailed model's turret, mesh matrix
    // included; the world matrix when there is no turret.
    void GetTurretMatrix(Matrix4& out) const;
    // The muzzle's world position and unit firing direction; without a gun,
    // the vehicle's position and forward axis (callers test has-gun first).
    void GetCannonPose(Vector3& position, Vector3& direction) const;
    // A node of the type's shared detailed model at rest, placed by this
    // vehicle's world matrix: where the vehicle's emitters start. The world
    // matrix when the model lacks the node.
    void GetRestNodeMatrix(int32_t node, Matrix4& out) const;
    // The hull box as 15 floats: centre, three axes, three half sizes.
    void GetHullBox(float out[15]) const;
    // The mission editor's turn: 0.00085 rad per frame millisecond, a tenth
    // of it for steps of +1 and -1; a step of 1 or more turns one way, any
    // other step (0 included) the other.
    void RotateHeading(int32_t step);
    // Writes the position into out and returns it.
    Vector3& GetPosition(Vector3& out) const;

    // Fire the selected shell, or one machine-gun round, when allowed
    // (VehicleWeapons.cpp).
    void FireCannon();
    void FireMachineGun();
    // Aiming (VehicleAiming.cpp): one step of the turret or gun toward the
    // target, true once it is reached (snap jumps there); turns by a delta
    // within the limits.
    bool RotateTurretToward(float target, uint8_t snap);
    void RotateTurretBy(float delta);
    bool ElevateGunToward(float target, uint8_t snap);
    void RotateMachineGunBy(float delta);
    void ElevateMachineGunBy(float delta);
    // The current camera mode's zoom, and the view of a camera placement
    // of the player's vehicle (VehicleCamera.cpp; the placement of each of
    // the mission's camera modes is CameraPlacementOf's).
    void AdjustCameraZoom(float delta);
    void PlaceCamera(int32_t mode);

    // --- Drive (VehicleDrive.cpp) ---
    // The three controllers of the drive commands, run once a frame in this
    // order before the drive step: drive power from forward and back, the
    // instantaneous turn the AI's steering reads, the turn value from left
    // and right (with the roll target).
    void UpdateDrivePower();
    void UpdateInstantTurn();
    void UpdateHullTurn();
    // One frame of the force model: speed, slip, suspension, the move along
    // the vehicle's axes and this frame's yaw, added to the heading.
    void Drive();
    // The sprung body: pitch toward the target of the acceleration and the
    // slope, roll toward the roll target, on the "base" node of both models.
    void UpdatePitchSuspension(float acceleration);
    void UpdateRollSuspension();
    // Unless a wreck: this frame's yaw grows by the turn rate times amount.
    void AddHullTurn(float amount);
    // One step of turning a tracked hull the short way to the turret's
    // bearing, the turret keeping its bearing in the world.
    void AlignHullToTurret();

    // --- Frame update (VehicleUpdate.cpp, VehicleContacts.cpp) ---
    // One frame of the vehicle; 1 when an aircraft has flown so far from the
    // player's vehicle that its entry is to be removed, else 0.
    uint32_t Update();
    // This frame's distance travelled by each track's surface (negative
    // forward), with the moving flags; the frame update clamps them after
    // the wheels have turned by them.
    void ComputeTrackValues(float& rightValue, float& leftValue);
    // The front wheels, the steering wheel, the other wheels and the track
    // offsets by this frame's track values, which leave clamped to +-3.5.
    void AnimateWheelsAndTracks(float& rightValue, float& leftValue);
    // The orientation from the ground under the four corners of the model's
    // bounds; a tracked vehicle turning while it drives pivots about its
    // inner track first.
    void FollowGround(float oldHeading);
    // A new record for the first map object or vehicle that the hull box,
    // placed by the world matrix, touches; null when none (the caller frees
    // the record).
    ContactRecord* ProbeContacts();
    void UpdateEngineSound();
    // Places the dust emitters by the ground under each dust node and the
    // exhaust emitters, with their emission for this frame.
    void UpdateTrackDust(float rightValue, float leftValue);
    // Poses the detailed model's turret (yaw) and gun base (pitch).
    void PoseTurretNodes(float turret, float elevation);

    // Poses the detailed model's machine-gun support (yaw) and base (pitch).
    void PoseMachineGunNodes(float rotation, float elevation);

    // --- Air strike (ai/AirStrike.cpp) ---
    // One frame of an aircraft's own control instead of the AI: full power,
    // a safe height over the ground ahead, and the strafing run's shots.
    void UpdateAircraft();

    // --- AI primitives (ai/AISteering.cpp, AISensing.cpp, AIAiming.cpp) ---
    // Steers toward the point with obstacle avoidance; true (and no
    // command) once the point is within 250. A speed cap of -1 is none.
    bool DriveTo(float px, float pz, float speedCap);
    // Sets left or right to turn to the heading; the target wrapped to
    // within half a turn of the heading.
    float TurnToHeading(float target);
    // Turret and gun toward an angle (wrapped into [-pi, pi]), no snap;
    // true once reached.
    bool AimTurretAt(float angle);
    bool AimGunElevation(float angle);
    // True when an enemy is visible; sets target.
    bool SearchForEnemy();
    bool CanSee(const Vehicle& other) const;
    bool CanSeeAlong(const Vehicle& other, float lookBearing) const;
    // The view distance along a look that makes the angle g with the other.
    float ViewDistance(float g) const;
    bool HasLineOfFire(const Vehicle& targetVehicle, uint8_t machineGun);
    float SolveTurretAngle(const Vehicle& targetVehicle, uint8_t machineGun);
    float SolveGunElevation(const Vehicle& targetVehicle, uint8_t machineGun);
    float ArtilleryElevation(const Vehicle& targetVehicle) const;
    void AimGunAt(const Vehicle& targetVehicle);
    void AimMachineGunAt(const Vehicle& targetVehicle);
    void AimArtilleryAt(const Vehicle& targetVehicle);
    void AIFireCannon();
    void AIFireMachineGun();
    void ApplyAimError();
    // --- Alerts (objects/ObjectWorldAlerts.cpp) ---
    // The help call of a vehicle engaged with an enemy: every ally within
    // reach of its target is sent there.
    void CallForHelp();
    // A damaged vehicle's call: the first free ambulance of its side within
    // reach sets out to it; false when none does.
    bool CallAmbulance();
    // An ambulance's choice: the first vehicle met with the lowest health
    // not above 70 among the free ones of its side within reach, or null.
    Vehicle* FindPatient();

    // --- Troop transport (ai/AITransport.cpp) ---
    // Deletes every passenger record and the list itself.
    void FreePassengers();
    // The door node ("puerta") of both instances turned about its x axis by
    // doorAngle; nothing for a type without one.
    void PoseDoor();
    // The health the vehicle had when it was created: its type's "Vida".
    float StartingHealth() const;

    // --- Drawing (VehicleDraw.cpp) ---
    void Draw();
    // This vehicle's track scroll, moving-track frame and hull number into
    // the materials of its type's shared models, right before it draws.
    void SetModelTextureOffsets();

    // --- Weapons and damage ---
    // The recoil's return and the weapon timers of one frame.
    void UpdateRecoilAndTimers();
    // Health lost to a hit, a blast, burning, a collision, a mine or the
    // water, with the phosphorus share.
    void TakeDamage(float amount, float phShare, uint8_t byPlayer = 0);
    // The water check of each frame against the level's sea level.
    void CheckDrowning(float waterLevel);
    // Renews the damage smoke for the current health.
    void UpdateDamageSmoke();
    // The emitters attached to the hull follow it; spent ones are dropped.
    void UpdateAttachedEffects();
    // Both world points re-expressed in the vehicle's own frame.
    void WorldToLocal(Vector3& point, Vector3& second) const;
    // What a fired trigger zone asks of this vehicle: 0 take the vehicle
    // that set it off as target (a gun in state "Artilleria"), 1 drive to
    // where it stands. Ignored when that vehicle is a wreck.
    void HandleTriggerAction(int32_t action, const VehicleEntry* from);

    // --- Identity and pose ---
    uint32_t type = 0;
    uint32_t state = 0;
    uint32_t reserved = 0;  // read from the long state block; no other use
    PlacementId placementId = kNoPlacementId;
    uint32_t hullNumber[3] = {0, 0, 1};  // hundreds, tens, units
    Matrix4 orientation{};               // rows 0-2 the vehicle's axes; forward is -row 2
    OrientedBox hullBox{};               // model space, without the turret
    OrientedBox turretBox{};             // the turret's frame, without the gun
    OrientedBox turretGunBox{};          // the turret's frame, with the gun
    AxisBox modelBounds{};
    float gunElevation = 0.0f;
    float turretAngle = 0.0f;  // relative to the hull
    float mgElevation = 0.0f;
    float mgRotation = 0.0f;

    // --- Models and effects (owned, but the emitters themselves) ---
    ModelInstance* detailedModel = nullptr;
    ModelInstance* lowDetailModel = nullptr;
    ModelInstance* wreckModel = nullptr;  // null when the type has no wreck model
    std::vector<float> leftTrackOffsets;   // one per track material of the type
    std::vector<float> rightTrackOffsets;
    // One slot per dust or exhaust node; each is the owner slot of its
    // emitter, which the effect list may delete (the slot then reads null).
    std::vector<Effect*> leftDustEmitters;
    std::vector<Effect*> rightDustEmitters;
    std::vector<Effect*> exhaustEmitters;
    EmitterChain* attachedEffects = nullptr;  // damage smoke and fire
    // The damage smoke's base name last chosen (null: none), so that the
    // smoke is renewed only when its level changes; not in the file record.
    const char* damageSmoke = nullptr;

    // --- Motion ---
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float heading = 0.0f;  // in [0, 2 pi)
    float speed = 0.0f;    // signed; negative reverses
    float lateralSpeed = 0.0f;
    float spareHeight = 0.0f;  // the height given at creation; never read
    float aircraftTurn = 0.0f;
    float gunRecoil = 0.0f, mgRecoil = 0.0f, coaxialRecoil = 0.0f;
    uint32_t cameraMode = 0;
    float cameraDistance = 0.0f;
    float cameraZoom[5] = {};  // modes 0, 4, 5, 6, then the fixed camera's orbit angle
    float hullTurn = 0.0f;
    int8_t alignToTurret = 0;  // 0 idle, 1 or -1 while the hull turns to the turret
    int32_t turretSoundChannel = -1;
    int32_t engineSoundChannel = -1;
    float engineRestartDelay = 0.0f;
    float engineIdleTime = 0.0f;
    uint8_t rightTrackMoving = 0, leftTrackMoving = 0;
    uint8_t forward = 0, back = 0, left = 0, right = 0;  // this frame's drive commands
    void* reservedPointer = nullptr;                       // cleared, never read

    // --- Supplies ---
    float health = 0.0f;
    int32_t roundsAP = 0, roundsHE = 0, roundsPH = 0, roundsHVAP = 0;
    int32_t roundsMG = 0;
    int32_t airStrikes = 0;
    float fuel = 0.0f;
    int32_t shellKind = 0;
    // Per dust point of each side: the ground kind its emitter was started for.
    std::vector<uint8_t> leftDustState;
    std::vector<uint8_t> rightDustState;

    // --- Drive ---
    float pitch = 0.0f, pitchVelocity = 0.0f, roll = 0.0f, rollVelocity = 0.0f;
    float rockTimer = 0.0f;
    float repulsionSpeed = 0.0f;
    float drivePower = 0.0f;
    float turnValue = 0.0f;
    float frontWheelSpin = 0.0f;
    float instantTurn = 0.0f;
    float sightingTimer = 0.0f;
    float rollTarget = 0.0f;
    float frictionForce = 0.0f;
    float dragCoefficient = 0.0f;
    float slopeFactor = 0.0f;
    float topSpeed = 0.0f, cruiseSpeed = 0.0f;
    uint8_t avoidMode = 0;  // 0 none, 1 and 2 the side an obstacle is passed on

    // --- AI settings ---
    int32_t initialState = AIStateParado;
    uint8_t answersHelpCalls = 1;
    uint8_t callsForHelp = 1;
    uint8_t spareAIFlag = 0;
    int32_t searchMode = 2;
    int32_t chaseMode = 2;
    uint8_t fleesOnSight = 0;
    uint8_t roamsFree = 1;
    uint8_t wantsRepair = 0;
    uint8_t passesPlayer = 1;
    uint8_t sightingMode = 3;
    Route* path = nullptr;
    Route* patrolRoute = nullptr;
    Vehicle* linkedVehicle = nullptr;
    int32_t spareAIInts[4] = {11000, 8000, 5000, 2500};
    int32_t transportTotal = 50;
    int32_t transportLoad = 20;
    float loadingTime = 20.0f;
    float spareAIFloat = 20.0f;
    int32_t waypointPause = 0;
    int32_t homePause = 0;
    int32_t patrolMode = 0;
    uint8_t sweepsTurret = 0;
    int32_t leashRadius = 8000;
    float spareAIFactors[2] = {0.02f, 0.06f};
    int32_t usesPathfinding = 0;
    int32_t startDelay = 0;
    int32_t dormant = 0;
    int32_t reactionSkill = 1, fireRateSkill = 1, aimSkill = 1;
    int32_t sightClass = 2;
    uint32_t spareAIWords[2] = {0, 0};

    uint32_t spareControllerWord = 0;
    AIController ai;

    // --- AI working state ---
    Route* currentWaypoint = nullptr;  // a waypoint of patrolRoute
    Vehicle* partner = nullptr;
    Vehicle* target = nullptr;
    uint32_t aiWords[3] = {0, 0, 0};
    uint8_t sweepStep = 0;
    float sweepTimer = 0.0f;
    uint8_t glanceStep = 0;
    float glanceBase = 0.0f;
    float homeX = 0.0f, homeZ = 0.0f, homeHeading = 0.0f;
    float gunTimer = 0.0f;
    float aiShotTimer = 1.0f;
    float spareTimer = 0.0f;  // counts down, never read
    float mgTimer = 0.0f;
    float lastKnownX = 0.0f, lastKnownZ = 0.0f;
    float lastAimError[2] = {0.0f, 0.0f};
    float engagedLastFrame = 0.0f;
    float aimMemory[2] = {0.0f, 0.0f};
    float goalX = 0.0f, goalZ = 0.0f;
    uint8_t busy = 0;
    uint8_t turretRestored = 1;
    uint8_t mustCloseIn = 0;
    uint8_t engaged = 0;
    uint8_t skirmishing = 0;
    float startTimer = 0.0f;
    int32_t pathAnswersCall = 0;
    uint8_t revealed = 0;
    float blindTimer = 0.0f;
    uint8_t blindFlag = 0;
    SoldierList* passengers = nullptr;  // troops aboard a transport; null until the first boarding
    int32_t passengersAboard = 0;       // soldiers aboard now
    int32_t passengersLoaded = 0;       // soldiers loaded in all since the AI reset
    float doorAngle = 0.0f;             // the door's opening, 0 closed to 2.6179938 open
    int32_t fleeRunActive = 0;          // "EscapaPatrulla": 1 while running to the next waypoint

    // --- Air strike ---
    float clearance = 0.0f;
    float climbRate = 0.0f;
    int32_t shotsFired = 0;

private:
    // The contact's consequence (VehicleContacts.cpp); false when it ends
    // this frame's update (a mine).
    // What the frame began with: a blocked move restores it.
    struct FrameStart {
        float aimYaw, turretAngle, heading;
        float x, y, z;
    };
    bool ResolveContact(const ContactRecord& contact, const FrameStart& old);
    void TakePickup(MapObject& object, const Vector3& point);
    void DriveOverMine(MapObject& object, const Vector3& point);
    bool CrushObject(MapObject& object, const Vector3& point);
    void BlockedBy(const ContactRecord& contact, const FrameStart& old);
    void DrawShadow(float cameraDistance);
    void PoseWreckNodes();

    void SetAIDefaults();
    void ResetWorkingState();
    void CreateModelInstances();
    void CreateTrackOffsets();
    void StoreHeading(float value);
    void FreeRoutes();
    void ReleaseEmitterSlots(std::vector<Effect*>& slots);

    // The file form (VehicleRecordReader.cpp).
    void ReadFixedPart(ObjectsFileCursor& file);
    void ReadLongState(ObjectsFileCursor& file, PlacementId& linkedId, PlacementId& partnerId);
    void ReadAISearchGroup(ObjectsFileCursor& file);
    void ReadAISkillsGroup(ObjectsFileCursor& file);
    void ReadAISightGroup(ObjectsFileCursor& file);
    void PoseReadInstances();
};

// The placement of Vehicle::PlaceCamera that shows one of the mission's
// camera modes: modes 1 to 4 take the placement one below them (the view
// posed at the aim, the turret's, the driver's, the machine gun's), 5 and
// 6 the placements of their own number (the high view posed at the aim,
// the fixed camera that S and X turn round the vehicle), so that every
// view key has a view of its own; any other mode the one below it. The high
// view as the turret stands (placement 4) is left to the fall-back of a
// machine-gun view whose model lacks its camera.
int32_t CameraPlacementOf(int32_t cameraMode);

// The kind of ground at (x, z) from the navigation grid's terrain-type image
// (its palette index there), which chooses the track dust; 0 outside the
// image or without one.
uint8_t GroundKindAt(float x, float z);

// A vehicle read from the file, or null (the vehicle deleted) when the
// record fails; the reason stays on the cursor.
Vehicle* ReadVehicleRecord(ObjectsFileCursor& file);
