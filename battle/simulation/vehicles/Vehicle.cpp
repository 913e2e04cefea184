#include "battle/simulation/vehicles/Vehicle.h"

#include <cmath>
#include <cstring>

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/FramePresentation.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"

namespace {

constexpr float kEditorTurnPerMs = 0.00085f;
// What a vehicle's health starts at when its type has no damage block to
// give a "Vida".
constexpr float kHealthWithoutDamageBlock = 100.0f;
constexpr float kDragWithoutTopSpeed = 10000.0f;

constexpr int32_t kStartRoundsAP = 50, kStartRoundsHE = 50, kStartRoundsPH = 50, kStartRoundsHVAP = 9;
constexpr int32_t kStartRoundsMG = 9999;
constexpr int32_t kStartAirStrikes = 5;
constexpr float kStartFuel = 50.0f;

// The walks read the global World; it is given back on every way out.
class SavedWorld {
public:
    SavedWorld() { GetWorldMatrix(saved_); }
    ~SavedWorld() { SetWorldMatrix(saved_); }
    SavedWorld(const SavedWorld&) = delete;
    SavedWorld& operator=(const SavedWorld&) = delete;

private:
    Matrix4 saved_;
};

bool IsBoxFinite(const AxisBox& box) {
    return std::isfinite(box.min_x) && std::isfinite(box.min_y) && std::isfinite(box.min_z) &&
           std::isfinite(box.max_x) && std::isfinite(box.max_y) && std::isfinite(box.max_z);
}

// Centre, identity axes, half extents; all zero for a box that holds
// nothing (an empty model's bounds run from +infinity to -infinity). Halved
// before they are added, so that no finite box overflows.
OrientedBox BoxFromBounds(const AxisBox& bounds) {
    OrientedBox box{};
    if (!IsBoxFinite(bounds)) return box;
    box.centre = {bounds.min_x * 0.5f + bounds.max_x * 0.5f, bounds.min_y * 0.5f + bounds.max_y * 0.5f,
                  bounds.min_z * 0.5f + bounds.max_z * 0.5f};
    box.axis[0] = {1.0f, 0.0f, 0.0f};
    box.axis[1] = {0.0f, 1.0f, 0.0f};
    box.axis[2] = {0.0f, 0.0f, 1.0f};
    box.half_size[0] = bounds.max_x * 0.5f - bounds.min_x * 0.5f;
    box.half_size[1] = bounds.max_y * 0.5f - bounds.min_y * 0.5f;
    box.half_size[2] = bounds.max_z * 0.5f - bounds.min_z * 0.5f;
    return box;
}

// The bounds of a node with one of its descendants switched off.
AxisBox BoundsWithout(ModelNode& root, ModelNode* hidden, uint32_t flags) {
    AxisBox bounds;
    const uint8_t was = hidden->enabled;
    hidden->enabled = 0;
    root.GetBounds(bounds, flags);
    hidden->enabled = was;
    return bounds;
}

ModelNode* NodeOf(Model* model, int32_t index) {
    if (!model || index < 0 || static_cast<uint32_t>(index) >= model->NodeCount()) return nullptr;
    return model->nodes[index];
}

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// ---- Construction -------------------------------------------------------

Vehicle::Vehicle(uint32_t vehicleType, int32_t /*ignored*/, float px, float py, float pz, float startHeading) {
    // Callers pass types of the table; anything else would index past it.
    type = vehicleType < kVehicleTypeCount ? vehicleType : 0;
    ai.Clear();
    placementId = kNoPlacementId;
    state = 0;

    const uint32_t n = TheRandomGenerator ? TheRandomGenerator->Range(1, 999) : 1;
    hullNumber[0] = n / 100;
    hullNumber[1] = (n % 100) / 10;
    hullNumber[2] = n % 10;

    x = px;
    y = py;
    z = pz;
    StoreHeading(startHeading);
    spareHeight = py;
    if (GetVehicleType(type).physics.Vehiculo != VehicleClassAircraft) y = BattleTerrainHeight(x, z);

    CreateModelInstances();
    SetIdentityMatrix(orientation);
    CreateTrackOffsets();
    ComputeBoxes();
    CreateEmitters(nullptr);
    SetAIDefaults();
    ResetStats();
    ai.owner = this;
}

Vehicle::~Vehicle() {
    ForgetShooter(this);
    delete detailedModel;
    delete lowDetailModel;
    delete wreckModel;
    ReleaseEmitterSlots(leftDustEmitters);
    ReleaseEmitterSlots(rightDustEmitters);
    ReleaseEmitterSlots(exhaustEmitters);
    EmitterChain::Stop(attachedEffects);
    FreeRoutes();
    ai.FreeMessages();
    // The vehicle owns its passengers: a transport deleted with troops
    // aboard (destroyed, or dropped at a level restart) takes them along.
    FreePassengers();
}

void Vehicle::StoreHeading(float value) {
    float wrapped = std::fmod(value, 2.0f * kPi);
    if (wrapped < 0.0f) wrapped += 2.0f * kPi;
    // fmod of a value just below 0 may round up to 2 pi itself.
    heading = wrapped >= 2.0f * kPi ? 0.0f : wrapped;
}

void Vehicle::CreateModelInstances() {
    const TypeModelSet& models = TheTypeModels.vehicles[type];
    detailedModel = models.detailed ? CreateModelInstance(models.detailed) : nullptr;
    lowDetailModel = models.lowDetail ? CreateModelInstance(models.lowDetail) : nullptr;
    wreckModel = models.destroyed ? CreateModelInstance(models.destroyed) : nullptr;
}

void Vehicle::CreateTrackOffsets() {
    const VehicleNodeBinding& nodes = GetVehicleType(type).nodes;
    leftTrackOffsets.assign(nodes.leftTrack.count, 0.0f);
    rightTrackOffsets.assign(nodes.rightTrack.count, 0.0f);
}

void Vehicle::FreeRoutes() {
    currentWaypoint = nullptr;
    delete path;
    path = nullptr;
    delete patrolRoute;
    patrolRoute = nullptr;
}

void Vehicle::SetAIDefaults() {
    initialState = AIStateParado;
    answersHelpCalls = 1;
    callsForHelp = 1;
    spareAIFlag = 0;
    searchMode = 2;
    chaseMode = 2;
    fleesOnSight = 0;
    roamsFree = 1;
    wantsRepair = 0;
    passesPlayer = 1;
    sightingMode = 3;
    FreeRoutes();
    path = new Route;
    patrolRoute = new Route;
    linkedVehicle = nullptr;
    const int32_t spareInts[4] = {11000, 8000, 5000, 2500};
    std::memcpy(spareAIInts, spareInts, sizeof spareAIInts);
    transportTotal = 50;
    transportLoad = 20;
    loadingTime = 20.0f;
    spareAIFloat = 20.0f;
    waypointPause = 0;
    homePause = 0;
    patrolMode = 0;
    sweepsTurret = 0;
    leashRadius = 8000;
    spareAIFactors[0] = 0.02f;
    spareAIFactors[1] = 0.06f;
    usesPathfinding = 0;
    startDelay = 0;
    dormant = 0;
    reactionSkill = fireRateSkill = aimSkill = 1;
    sightClass = 2;
    spareAIWords[0] = spareAIWords[1] = 0;
    ResetWorkingState();
}

// The AI's working state as a new vehicle has it; the settings, mustCloseIn
// and the AI's remembered points are left alone.
void Vehicle::ResetWorkingState() {
    busy = 0;
    turretRestored = 1;
    engaged = 0;
    skirmishing = 0;
    avoidMode = 0;
    spareControllerWord = 0;
    aiWords[0] = aiWords[1] = aiWords[2] = 0;
    sweepStep = 0;
    sweepTimer = 0.0f;
    glanceStep = 0;
    glanceBase = 0.0f;
    gunTimer = 0.0f;
    aiShotTimer = 1.0f;
    homeX = x;
    homeZ = z;
    homeHeading = heading;
    currentWaypoint = nullptr;
    partner = nullptr;
    target = nullptr;
    revealed = 0;
    blindTimer = 0.0f;
    blindFlag = 0;
    passengersAboard = 0;
    passengersLoaded = 0;
    doorAngle = 0.0f;
    fleeRunActive = 0;
}

// ---- Figures derived from the type ----------------------------------------

float Vehicle::StartingHealth() const {
    const DamageBlock* damage = TheEffectDefinitions.vehicles[type].damage;
    return damage ? damage->vida : kHealthWithoutDamageBlock;
}

void Vehicle::ResetStats() {
    const PhysicsSet& physics = GetVehicleType(type).physics;
    // Figures that a set's extreme values would make infinite or undefined
    // become the neutral ones: every drive step multiplies by them.
    frictionForce = FiniteOr(physics.Masa * physics.Rozamiento, 0.0f);
    topSpeed = FiniteOr(physics.MaxVel * kSpeedUnitsPerMs, 0.0f);
    cruiseSpeed = FiniteOr(physics.VelCrucero * kSpeedUnitsPerMs, 0.0f);
    const float spare = physics.Potencia - frictionForce;
    const float topSquared = topSpeed * topSpeed;
    dragCoefficient = topSquared == 0.0f ? kDragWithoutTopSpeed : FiniteOr(spare / topSquared, kDragWithoutTopSpeed);
    // A set without a slope limit (the all-zero set of a type without data)
    // would divide by zero.
    slopeFactor = physics.MaximaPendiente == 0.0f ? 0.0f : FiniteOr(spare / physics.MaximaPendiente, 0.0f);

    health = StartingHealth();
    roundsAP = kStartRoundsAP;
    roundsHE = kStartRoundsHE;
    roundsPH = kStartRoundsPH;
    roundsHVAP = kStartRoundsHVAP;
    roundsMG = kStartRoundsMG;
    airStrikes = kStartAirStrikes;
    fuel = kStartFuel;
    shellKind = 0;

    pitch = pitchVelocity = roll = rollVelocity = 0.0f;
    repulsionSpeed = 0.0f;
    drivePower = 0.0f;
    turnValue = 0.0f;
    instantTurn = 0.0f;
    frontWheelSpin = 0.0f;
    sightingTimer = 0.0f;
    lateralSpeed = 0.0f;
    spareTimer = 0.0f;
    mgTimer = 0.0f;
    // Emitters already attached go back to the effect list to die out.
    EmitterChain::Stop(attachedEffects);
    damageSmoke = nullptr;
    // One state per dust point, started as the emitters are: for the ground
    // kind whose dust they begin with.
    const VehicleNodeBinding& nodes = GetVehicleType(type).nodes;
    leftDustState.assign(nodes.leftDust.count, kStartDustKind);
    rightDustState.assign(nodes.rightDust.count, kStartDustKind);
    clearance = 0.0f;
    climbRate = 0.0f;
    shotsFired = 0;

    turretSoundChannel = -1;
    engineSoundChannel = -1;
    engineRestartDelay = 0.0f;
}

void Vehicle::ComputeBoxes() {
    modelBounds = AxisBox{};
    hullBox = turretBox = turretGunBox = OrientedBox{};
    Model* model = TheTypeModels.vehicles[type].detailed;
    if (!model || !model->root) return;
    // The shared model is always at rest; World is the identity meanwhile,
    // so the boxes are in model space.
    SavedWorld saved;
    LoadIdentityMatrix(MatrixSlotWorld);
    constexpr uint32_t kWholeModel = NodeWalkChildren | NodeWalkWorldSpace;
    AxisBox bounds;
    model->GetBounds(bounds, kWholeModel);
    if (!IsBoxFinite(bounds)) return;
    modelBounds = bounds;

    const VehicleNodeBinding& nodes = GetVehicleType(type).nodes;
    ModelNode* turret = NodeOf(model, nodes.turret);
    if (!turret) {
        hullBox = BoxFromBounds(bounds);
        return;
    }
    hullBox = BoxFromBounds(BoundsWithout(*model->root, turret, kWholeModel));
    // The turret's boxes in its own frame: the turret matrix places them.
    constexpr uint32_t kTurretFrame = NodeWalkChildren | NodeWalkWorldSpace | NodeWalkSkipLocal | NodeWalkSkipMesh;
    AxisBox withGun;
    turret->GetBounds(withGun, kTurretFrame);
    turretGunBox = BoxFromBounds(withGun);
    ModelNode* gunBase = NodeOf(model, nodes.gunBase);
    turretBox = gunBase ? BoxFromBounds(BoundsWithout(*turret, gunBase, kTurretFrame)) : turretGunBox;
}

// ---- Accessors ----------------------------------------------------------

void Vehicle::GetWorldMatrix(Matrix4& out) const {
    out = orientation;
    out.m[12] = x;
    out.m[13] = y;
    out.m[14] = z;
    out.m[15] = 1.0f;
}

void Vehicle::GetTurretMatrix(Matrix4& out) const {
    GetWorldMatrix(out);
    const int32_t turret = GetVehicleType(type).nodes.turret;
    if (!detailedModel || turret < 0 || static_cast<uint32_t>(turret) >= detailedModel->NodeCount()) return;
    SavedWorld saved;
    SetWorldMatrix(out);
    detailedModel->ApplyNodeMeshTransform(turret);
    ::GetWorldMatrix(out);
}

void Vehicle::GetCannonPose(Vector3& position, Vector3& direction) const {
    Matrix4 world;
    GetWorldMatrix(world);
    position = {x, y, z};
    direction = {-world.m[8], -world.m[9], -world.m[10]};
    const int32_t gun = GetVehicleType(type).nodes.gun;
    if (detailedModel && gun >= 0 && static_cast<uint32_t>(gun) < detailedModel->NodeCount()) {
        SavedWorld saved;
        SetWorldMatrix(world);
        detailedModel->ApplyNodeTransform(gun);
        Matrix4 muzzle;
        ::GetWorldMatrix(muzzle);
        position = {muzzle.m[12], muzzle.m[13], muzzle.m[14]};
        direction = {-muzzle.m[8], -muzzle.m[9], -muzzle.m[10]};
    }
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f && std::isfinite(length)) direction.Scale(1.0f / length);
}

void Vehicle::GetRestNodeMatrix(int32_t node, Matrix4& out) const {
    GetWorldMatrix(out);
    Model* model = TheTypeModels.vehicles[type].detailed;
    if (!NodeOf(model, node)) return;
    SavedWorld saved;
    SetWorldMatrix(out);
    model->ApplyNodeTransform(node);
    ::GetWorldMatrix(out);
}

void Vehicle::GetHullBox(float out[15]) const {
    static_assert(sizeof(OrientedBox) == 15 * sizeof(float));
    std::memcpy(out, &hullBox, sizeof hullBox);
}

void Vehicle::RotateHeading(int32_t step) {
    float amount = kEditorTurnPerMs * static_cast<float>(GetFrameTime());
    if (step == 1 || step == -1) amount *= 0.1f;
    heading += step >= 1 ? amount : -amount;
    if (heading >= 2.0f * kPi) heading -= 2.0f * kPi;
    else if (heading < 0.0f) heading += 2.0f * kPi;
}

Vector3& Vehicle::GetPosition(Vector3& out) const { return out.Set(x, y, z); }
