// The cannon and the machine gun: a shot carried by a particle from the
// muzzle, the muzzle flash and smoke, the firing sound, the recoil of the
// gun and of the hull, the reload timers and the noise that the other
// vehicles hear; and the per-frame return of the recoiling nodes.
#include <algorithm>
#include <cmath>

#include "battle/simulation/common/ArtilleryTypes.h"
#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ShotImpacts.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/sound/SoundOutput.h"

using namespace vehicle_motion;

namespace {

constexpr float kStartVectorLength = 20.0f;
constexpr int16_t kSampleVolume = 64;
constexpr int32_t kEmptyGunSample = 58;
constexpr int32_t kCannonSample = 4;
constexpr int32_t kArtillerySample = 3;
constexpr int32_t kMachineGunSample = 5;
constexpr float kArtilleryEnergy = 7000.0f;
constexpr int32_t kMuzzleSystems = 2;
constexpr int32_t kMachineGunFireSystems = 5;
constexpr float kPropellerTurnPerMs = 0.015000001f;

// What one press of the trigger fires.
struct CannonCase {
    int32_t* rounds;
    uint32_t kind;
    const char* system;
    float energy;
    int32_t sample;
};

// A shell kind outside the four fires AP, the gun's first load.
CannonCase CaseOf(Vehicle& v, const PhysicsSet& p) {
    if (IsArtilleryType(v.type))
        return {&v.roundsHE, ProjectileArtillery, kEffectShellArtillery, kArtilleryEnergy, kArtillerySample};
    switch (v.shellKind) {
    case 1: return {&v.roundsHE, ProjectileHE, kEffectShellHE, p.VelDisparoHE, kCannonSample};
    case 2: return {&v.roundsPH, ProjectilePH, kEffectShellPH, p.VelDisparoPH, kCannonSample};
    case 3: return {&v.roundsHVAP, ProjectileHVAP, kEffectShellAP, p.VelDisparoHVAP, kCannonSample};
    default: return {&v.roundsAP, ProjectileAP, kEffectShellAP, p.VelDisparoAP, kCannonSample};
    }
}

// Written so that a data set whose low end lies above its high end still
// gives a value (the low end) instead of an empty range.
float ClampRange(float value, float low, float high) { return std::max(low, std::min(high, value)); }

ShotRecord* NewShot(uint32_t kind, const Vector3& at, Vehicle* shooter) {
    auto* shot = new ShotRecord;
    shot->kind = kind;
    shot->origin = at;
    shot->position = at;
    shot->shooter = shooter;
    return shot;
}

void TranslateNode(NodeTree* tree, int32_t node, float z) {
    if (ModelNode* target = NodeOf(tree, node)) TranslateMatrix(target->local_matrix, 0.0f, 0.0f, z);
}

void SpinPropeller(NodeTree* tree, int32_t node, float angle) {
    if (ModelNode* target = NodeOf(tree, node)) RotateMatrixZ(target->local_matrix, angle);
}

// One recoiling node's way back: restored to rest, then pushed back along
// its own z by what is left of the recoil.
void ReturnRecoil(float& recoil, float speed, ModelInstance* detailed, int32_t node, ModelInstance* low,
                  int32_t lowNode) {
    if (recoil == 0.0f) return;
    recoil -= static_cast<float>(FrameMs()) * speed * 0.001f;
    ModelNode* nodes[2] = {NodeOf(detailed, node), NodeOf(low, lowNode)};
    for (ModelNode* n : nodes) {
        if (!n) continue;
        n->RestoreLocalMatrix();
        if (recoil > 0.0f) TranslateMatrixLocal(n->local_matrix, 0.0f, 0.0f, recoil);
    }
    if (!(recoil > 0.0f)) recoil = 0.0f;
}

void RunDown(float& timer, float seconds) {
    if (timer > 0.0f) timer = std::max(0.0f, timer - seconds);
}

void Alert(const Vector3& at, Vehicle* shooter) {
    if (TheObjectWorld) TheObjectWorld->NoiseAlert(at.x, at.y, at.z, shooter);
}

}  // namespace

void Vehicle::FireCannon() {
    const PhysicsSet& p = PhysicsOf(*this);
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    if (gunTimer != 0.0f || state == kVehicleWreckState || !NodeOf(detailedModel, nodes.gun) || gunRecoil != 0.0f)
        return;
    Vector3 muzzle, direction;
    GetCannonPose(muzzle, direction);
    const Vector3 start{direction.x * kStartVectorLength, direction.y * kStartVectorLength,
                        direction.z * kStartVectorLength};
    const CannonCase shell = CaseOf(*this, p);
    const bool player = this == PlayerVehicle();
    // A negative count, which a level's supplies can give, is as empty as 0:
    // it would otherwise fire for ever and go on falling.
    if (*shell.rounds <= 0) {
        if (player) PlaySampleAt(BattleSoundBank, kEmptyGunSample, x, y, z, kSampleVolume);
        gunTimer = p.TiempoRecarga;
        return;
    }
    if (player) --*shell.rounds;

    SpawnEffect(shell.system, 1, muzzle, start, nullptr, NewShot(shell.kind, muzzle, this), shell.energy);
    PlaySampleAt(BattleSoundBank, shell.sample, muzzle.x, muzzle.y, muzzle.z, kSampleVolume);
    for (int32_t n = 1; n <= kMuzzleSystems; ++n) {
        SpawnEffect(kEffectMuzzleFire, n, muzzle, start, nullptr, nullptr, kKeepEnergy);
        SpawnEffect(kEffectMuzzleSmoke, n, muzzle, start, nullptr, nullptr, kKeepEnergy);
    }

    gunRecoil = p.Canyon_intrusion;
    TranslateNode(detailedModel, nodes.gun, gunRecoil);
    TranslateNode(lowDetailModel, LowDetailBinding(*this).gun, gunRecoil);
    Alert(muzzle, this);

    pitch = ClampRange(pitch + std::cos(turretAngle) * p.SuspDisparo, -p.maxSuspDelante, p.maxSuspDetras);
    roll = ClampRange(roll + std::sin(turretAngle) * p.SuspDisparoLateral, -p.maxSuspLateral, p.maxSuspLateral);

    gunTimer = p.TiempoRecarga;
    aiShotTimer = p.TiempoRecarga + ai.FireRateFactor() * p.TiempoDisparo;
}

void Vehicle::FireMachineGun() {
    const PhysicsSet& p = PhysicsOf(*this);
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    if (!NodeOf(detailedModel, nodes.machineGun) || mgTimer != 0.0f || state == kVehicleWreckState) return;

    Matrix4 muzzleMatrix;
    {
        PushMatrix(MatrixSlotWorld);
        Matrix4 world;
        GetWorldMatrix(world);
        SetWorldMatrix(world);
        detailedModel->ApplyNodeTransform(nodes.machineGun);
        ::GetWorldMatrix(muzzleMatrix);
        PopMatrix(MatrixSlotWorld);
    }
    const Vector3 muzzle{muzzleMatrix.m[12], muzzleMatrix.m[13], muzzleMatrix.m[14]};
    Vector3 start{-muzzleMatrix.m[8], -muzzleMatrix.m[9], -muzzleMatrix.m[10]};
    const float length = std::sqrt(start.x * start.x + start.y * start.y + start.z * start.z);
    if (length > 0.0f && std::isfinite(length)) start.Scale(kStartVectorLength / length);

    SpawnEffect(kEffectMachineGunBullet, 1, muzzle, start, nullptr, NewShot(ProjectileMachineGun, muzzle, this),
                kKeepEnergy);
    for (int32_t n = 1; n <= kMachineGunFireSystems; ++n)
        SpawnEffect(kEffectMachineGunFire, n, muzzle, start, nullptr, nullptr, kKeepEnergy);
    PlaySampleAt(BattleSoundBank, kMachineGunSample, muzzle.x, muzzle.y, muzzle.z, kSampleVolume);
    Alert(muzzle, this);

    mgTimer = p.TiempoRecargaMachineGun;
    if (this != PlayerVehicle()) mgTimer += ai.FireRateFactor() * p.TiempoDisparo;

    mgRecoil = p.MachineGun_intrusion;
    TranslateNode(detailedModel, nodes.machineGun, mgRecoil);
    TranslateNode(lowDetailModel, LowDetailBinding(*this).machineGun, mgRecoil);
}

void Vehicle::UpdateRecoilAndTimers() {
    const PhysicsSet& p = PhysicsOf(*this);
    const VehicleNodeBinding& nodes = DetailedBinding(*this);
    const VehicleNodeBinding& low = LowDetailBinding(*this);
    // The propeller's turn accumulates in its node: it never returns to rest.
    const float spin = static_cast<float>(FrameMs()) * kPropellerTurnPerMs;
    SpinPropeller(detailedModel, nodes.propeller, spin);
    SpinPropeller(lowDetailModel, low.propeller, spin);

    const float s = FrameSeconds();
    RunDown(spareTimer, s);
    RunDown(mgTimer, s);
    RunDown(gunTimer, s);
    RunDown(aiShotTimer, s);

    ReturnRecoil(gunRecoil, p.Canyon_intrusionvel, detailedModel, nodes.gun, lowDetailModel, low.gun);
    ReturnRecoil(mgRecoil, p.MachineGun_intrusionvel, detailedModel, nodes.machineGun, lowDetailModel, low.machineGun);
    ReturnRecoil(coaxialRecoil, p.Metralla_intrusionvel, detailedModel, nodes.coaxialGun, lowDetailModel,
                 low.coaxialGun);
}
