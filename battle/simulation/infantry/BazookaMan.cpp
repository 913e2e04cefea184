// A bazooka man: he runs out from his building to his point, aims, fires
// one shell at the player's vehicle, and runs back in.
#include <cmath>

#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/infantry/SoldierAnimation.h"
#include "battle/simulation/infantry/SoldierRules.h"
#include "battle/simulation/objects/MapObject.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

constexpr int32_t kAwayWalk = 3;
// A map object whose man was killed sends no more.
constexpr int32_t kNoMoreSpawns = -1;

float GroundDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// The direction comes from the fixed line between startPoint and target, not from where he stands.
// He therefore does not stop at either end by himself: UpdateBazookaMan has to notice that he has
// passed it.
void Soldier::MoveAlongLine() {
    float ux = target.x - startPoint.x, uz = target.z - startPoint.z;
    const float length = std::sqrt(ux * ux + uz * uz);
    if (!(length > 0.0f)) return;
    ux /= length, uz /= length;
    if (walkMode == kAwayWalk) ux = -ux, uz = -uz;
    // The speed is capped by the line's length: at 150 on a line of 60 he covers 60 units a
    // second.
    const float step = std::fmin(speed, length) * static_cast<float>(GetFrameTime()) / 1000.0f;
    position.x += ux * step;
    position.z += uz * step;
}

void Soldier::PlaceBazookaMan() {
    position.y = BattleTerrainHeight(position.x, position.z);
    // Drawn mirrored when his point lies to the right of his start.
    Matrix4 view;
    GetViewMatrix(view);
    const float dx = target.x - startPoint.x, dz = target.z - startPoint.z;
    // Elements 0 and 8 give the x that the view makes of a ground direction, so the sign tells
    // right from left.
    mirrored = dx * view.m[0] + dz * view.m[8] > 0.0f ? 1 : 0;
}

// The animation and reverse together are his state: run, aim, aim played backwards, run back.
// Returning 0 makes UpdateBazookaMen delete him.
int32_t Soldier::UpdateBazookaMan() {
    if (TheMissionState.paused) return 1;
    StepAnimation();
    MoveAlongLine();
    if (TestRunOver()) hit = SoldierHitByBullet;
    // The new value 11 lies outside this range, so the dying does not start again on the next
    // frame.
    if (hit >= SoldierHitByBullet && hit <= 9) {
        hit = SoldierBazookaDying;
        animation = kAnimBazookaDie;
        Scream();
        reverse = 0;
        speed = 0.0f;
    }
    if (animation == kAnimBazookaRun) {
        if (!reverse && GroundDistance(position, startPoint) > GroundDistance(target, startPoint)) {
            animation = kAnimBazookaAim;
            speed = 0.0f;
            return 1;
        }
        if (reverse && GroundDistance(position, target) > GroundDistance(startPoint, target)) return 0;
    }
    if (AnimationDone()) {
        if (animation == kAnimBazookaAim && !reverse) {
            // Set along with the shot, so the next finished aim takes the other branch and he
            // fires once. He turns back even when FireBazooka finds no clear line.
            reverse = 1;
            FireBazooka();
        } else if (animation == kAnimBazookaAim) {
            animation = kAnimBazookaRun;
            speed = kBazookaRunSpeed;
            walkMode = kAwayWalk;
            reverse = 1;
        } else if (animation == kAnimBazookaDie) {
            animation = kAnimBazookaDead;
            if (owner) owner->spawnTime = kNoMoreSpawns;
        }
    }
    return 1;
}

// A man writes to his owner's spawnTime when he dies, so the pointer must be cleared before the
// object's memory goes.
void ForgetBazookaOwner(const MapObject* object) {
    for (Soldier* soldier = TheBazookaMen.head; soldier; soldier = soldier->next)
        if (soldier->owner == object) soldier->owner = nullptr;
}
