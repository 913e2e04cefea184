// The vehicle record of the level objects file: a fixed part of 112 bytes,
// then, as its flag bits say, the long state block and the three AI setting
// groups, little-endian and packed. The reader checks what the game relies
// on: the type indexes every per-type table, counts size allocations and
// reads, states index the AI's tables, and every float feeds the motion. A
// record that breaks one of these, or ends early, is a failure on the cursor
// and builds no vehicle.
#include <string>

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/vehicles/NodePoses.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/models/Model.h"

namespace {

uint8_t Bit(uint32_t bits, uint32_t n) { return static_cast<uint8_t>((bits >> n) & 1u); }

void CheckState(ObjectsFileCursor& file, int32_t value, const char* what) {
    if (!file.Failed() && !IsAIState(value)) file.Fail(std::string(what) + " " + std::to_string(value) + " out of range");
}

}  // namespace

Vehicle::Vehicle(ObjectsFileCursor& file) {
    ai.Clear();
    ReadFixedPart(file);
    if (file.Failed()) return;
    const uint32_t flags = file.ReadU32();
    if (file.Failed()) return;
    y = BattleTerrainHeight(x, z);

    SetAIDefaults();
    ResetStats();
    ai.owner = this;
    mgRotation = mgElevation = 0.0f;
    state = reserved = 0;
    speed = lateralSpeed = hullTurn = 0.0f;
    spareHeight = aircraftTurn = 0.0f;
    gunRecoil = mgRecoil = coaxialRecoil = 0.0f;
    for (float& zoom : cameraZoom) zoom = 0.0f;
    cameraMode = 0;
    cameraDistance = 0.0f;

    PlacementId linkedId = kNoPlacementId, partnerId = kNoPlacementId;
    if (flags & VehicleRecordLongState) {
        ReadLongState(file, linkedId, partnerId);
        if (file.Failed()) return;
        ai.Read(file, this);
        if (file.Failed()) return;
        CreateEmitters(&file);
    } else {
        CreateEmitters(nullptr);
    }
    if (flags & VehicleRecordAISearch) ReadAISearchGroup(file);
    if (flags & VehicleRecordAISkills) ReadAISkillsGroup(file);
    if (flags & VehicleRecordAISight) ReadAISightGroup(file);
    if (file.Failed()) return;

    CreateModelInstances();
    PoseReadInstances();
    CreateTrackOffsets();
    ComputeBoxes();
    ResetStats();
    ResetWorkingState();

    // The links are resolved once the whole file is read; only a complete
    // record registers them.
    if (linkedId != kNoPlacementId) AddIdLink(&linkedVehicle, linkedId);
    if (partnerId != kNoPlacementId) AddIdLink(&partner, partnerId);
}

Vehicle* ReadVehicleRecord(ObjectsFileCursor& file) {
    auto* vehicle = new Vehicle(file);
    if (!file.Failed()) return vehicle;
    delete vehicle;
    return nullptr;
}

void Vehicle::ReadFixedPart(ObjectsFileCursor& file) {
    type = file.ReadU32();
    if (file.Failed()) return;
    if (type >= kVehicleTypeCount) {
        file.Fail("vehicle type " + std::to_string(type) + " out of range");
        type = 0;  // the destructor and every table stay in range
        return;
    }
    placementId = file.ReadI32();
    StoreHeading(file.ReadFiniteF32("heading"));
    for (uint32_t& digit : hullNumber) digit = file.ReadU32();
    for (float& element : orientation.m) element = file.ReadFiniteF32("orientation");
    gunElevation = file.ReadFiniteF32("gunElevation");
    turretAngle = file.ReadFiniteF32("turretAngle");
    x = file.ReadFiniteF32("x");
    y = file.ReadFiniteF32("y");
    z = file.ReadFiniteF32("z");
}

void Vehicle::ReadLongState(ObjectsFileCursor& file, PlacementId& linkedId, PlacementId& partnerId) {
    mgElevation = file.ReadFiniteF32("mgElevation");
    mgRotation = file.ReadFiniteF32("mgRotation");
    state = file.ReadU32();
    reserved = file.ReadU32();
    speed = file.ReadFiniteF32("speed");
    lateralSpeed = file.ReadFiniteF32("lateralSpeed");
    hullTurn = file.ReadFiniteF32("hullTurn");
    spareHeight = file.ReadFiniteF32("spareHeight");
    aircraftTurn = file.ReadFiniteF32("aircraftTurn");
    gunRecoil = file.ReadFiniteF32("gunRecoil");
    mgRecoil = file.ReadFiniteF32("mgRecoil");
    coaxialRecoil = file.ReadFiniteF32("coaxialRecoil");
    for (int i = 0; i < 5; ++i) file.ReadFiniteF32("camera zoom");  // the zooms start at 0
    cameraMode = file.ReadU32();
    const uint32_t commands = file.ReadU32();
    forward = Bit(commands, 0);
    back = Bit(commands, 1);
    left = Bit(commands, 2);
    right = Bit(commands, 3);
    for (float* field : {&pitch, &pitchVelocity, &roll, &rollVelocity, &rockTimer, &repulsionSpeed, &drivePower,
                         &turnValue, &frontWheelSpin, &instantTurn})
        *field = file.ReadFiniteF32("suspension and drive");
    // Recomputed from the type afterwards.
    for (float* field : {&frictionForce, &dragCoefficient, &slopeFactor, &topSpeed, &cruiseSpeed})
        *field = file.ReadFiniteF32("drive figures");

    const uint32_t aiFlags = file.ReadU32();
    answersHelpCalls = Bit(aiFlags, 0);
    callsForHelp = Bit(aiFlags, 1);
    spareAIFlag = Bit(aiFlags, 2);
    roamsFree = Bit(aiFlags, 3);
    sweepsTurret = Bit(aiFlags, 4);
    fleesOnSight = Bit(aiFlags, 5);
    wantsRepair = Bit(aiFlags, 6);
    passesPlayer = Bit(aiFlags, 7);
    initialState = file.ReadI32();
    CheckState(file, initialState, "initial state");
    for (int32_t& value : spareAIInts) value = file.ReadI32();
    leashRadius = file.ReadI32();
    for (float& value : spareAIFactors) value = file.ReadFiniteF32("AI factor");
    linkedId = file.ReadI32();
    partnerId = file.ReadI32();
    if (file.Failed()) return;

    // The routes read replace the empty defaults.
    patrolRoute->Read(file);
    const int32_t waypoint = file.ReadI32();
    if (file.Failed()) return;
    // Step 8 clears it again; any index is harmless.
    currentWaypoint = waypoint >= 0 ? patrolRoute->Advance(static_cast<uint32_t>(waypoint) + 1u) : nullptr;
    path->Read(file);

    sweepStep = file.ReadU8();
    sweepTimer = file.ReadFiniteF32("sweep timer");
    glanceStep = file.ReadU8();
    glanceBase = file.ReadFiniteF32("glanceBase");
    homeX = file.ReadFiniteF32("home x");
    homeZ = file.ReadFiniteF32("home z");
    homeHeading = file.ReadFiniteF32("home heading");
    gunTimer = file.ReadFiniteF32("gunTimer");
    spareTimer = file.ReadFiniteF32("spare timer");
    mgTimer = file.ReadFiniteF32("mgTimer");
    busy = file.ReadU8();
    turretRestored = file.ReadU8();
    mustCloseIn = file.ReadU8();
    engaged = file.ReadU8();
    skirmishing = file.ReadU8();
    avoidMode = file.ReadU8();
    file.ReadI32();  // a copy of the initial state
    lastKnownX = file.ReadFiniteF32("lastKnown x");
    lastKnownZ = file.ReadFiniteF32("lastKnown z");
    lastAimError[0] = file.ReadFiniteF32("aim error");
    lastAimError[1] = file.ReadFiniteF32("aim error");
    engagedLastFrame = file.ReadFiniteF32("engaged");
    aimMemory[0] = file.ReadFiniteF32("aim memory");
    aimMemory[1] = file.ReadFiniteF32("aim memory");
}

void Vehicle::ReadAISearchGroup(ObjectsFileCursor& file) {
    searchMode = file.ReadI32();
    chaseMode = file.ReadI32();
    sightingMode = file.ReadU8();
    transportTotal = file.ReadI32();
    transportLoad = file.ReadI32();
    loadingTime = file.ReadFiniteF32("loadingTime");
    spareAIFloat = file.ReadFiniteF32("spare AI value");
    waypointPause = file.ReadI32();
    homePause = file.ReadI32();
    patrolMode = file.ReadI32();
}

void Vehicle::ReadAISkillsGroup(ObjectsFileCursor& file) {
    usesPathfinding = file.ReadI32();
    startDelay = file.ReadI32();
    dormant = file.ReadI32();
    reactionSkill = file.ReadI32();
    fireRateSkill = file.ReadI32();
    aimSkill = file.ReadI32();
}

void Vehicle::ReadAISightGroup(ObjectsFileCursor& file) { sightClass = file.ReadI32(); }

// The turret of both instances turned as read, and the low-detail gun raised
// (the detailed gun is posed by the frame update).
void Vehicle::PoseReadInstances() {
    const VehicleNodeBinding& nodes = GetVehicleType(type).nodes;
    const VehicleNodeBinding& lowNodes = TheVehicleCatalogue.lowDetailNodes[type];
    PoseYawNode(detailedModel, nodes.turret, turretAngle);
    PoseYawNode(lowDetailModel, lowNodes.turret, turretAngle);
    PosePitchNode(lowDetailModel, lowNodes.gunBase, gunElevation);
}
