/*
 * Turns soldiers into textured, camera-facing quads and finds which soldier a ray meets first. The
 * two draw functions walk one list each and pass a soldier's own size and mirror flag to a shared
 * queueing step, which looks up the frame's texture and queues nothing when there is none. Picking
 * and the selection outline use the soldier's hit box, not the quad, so what is outlined is also
 * what a ray can hit.
 */
#include "battle/simulation/infantry/SoldierDrawing.h"

#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/infantry/SoldierAnimation.h"
#include "battle/simulation/objects/SpriteObject.h"
#include "engine/geometry/Collision.h"

namespace {

// The bottom v of 0.91 leaves the lowest 9 percent of the frame undrawn; the other edges are cut
// by only one hundredth.
constexpr float kULeft = 0.01f, kURight = 0.99f;
constexpr float kVTop = 0.01f, kVBottom = 0.91f;
// Slightly above 1, so that a hit exactly at t = 1 still passes the strict comparison in
// PickSoldierByRay.
constexpr float kPickLimit = 1.001f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

D3DMATERIAL7 WhiteMaterial() {
    D3DMATERIAL7 material{};
    material.diffuse = material.ambient = material.specular = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    return material;
}

IDirectDrawSurface7* FrameTexture(int32_t frame, SoldierSheet sheet) {
    if (sheet == SoldierSheet::Soldier) {
        // A frame number may come unchecked from the level file, so both ends are tested before it
        // indexes the table.
        return frame >= 0 && frame < kSoldierSheetFrames ? TheTypeModels.soldierFrames[frame] : nullptr;
    }
    return frame >= 0 && frame < kBazookaSheetFrames ? TheTypeModels.bazookaFrames[frame] : nullptr;
}

}  // namespace

Billboard MakeSoldierBillboard(const Soldier& soldier, float width, float height, bool mirrored) {
    Billboard billboard{};
    billboard.flags = kSpriteBillboardFlags;  // upright, on its bottom edge, blended
    billboard.position = soldier.position;
    billboard.width = width;
    billboard.height = height;
    // Mirroring swaps only the u values: corner 0, the top left, samples 0.99 instead of 0.01,
    // while size and place stay the same.
    const float left = mirrored ? kURight : kULeft;
    const float right = mirrored ? kULeft : kURight;
    billboard.u[0] = left, billboard.v[0] = kVTop;
    billboard.u[1] = right, billboard.v[1] = kVTop;
    billboard.u[2] = left, billboard.v[2] = kVBottom;
    billboard.u[3] = right, billboard.v[3] = kVBottom;
    return billboard;
}

void QueueSoldierBillboard(const Soldier& soldier, float width, float height, SoldierSheet sheet, bool mirrored) {
    IDirectDrawSurface7* texture = FrameTexture(soldier.frame, sheet);
    if (!texture) return;
    QueueBillboard(MakeSoldierBillboard(soldier, width, height, mirrored), texture, WhiteMaterial());
}

void DrawSoldiers() {
    for (const Soldier* s = TheLevelSoldiers.head; s; s = s->next)
        QueueSoldierBillboard(*s, s->width, s->height, SoldierSheet::Soldier, s->mirrored != 0);
}

void DrawBazookaMen() {
    for (const Soldier* s = TheBazookaMen.head; s; s = s->next)
        QueueSoldierBillboard(*s, s->width, s->height, SoldierSheet::Bazooka, s->mirrored != 0);
}

bool Soldier::RayTest(const Vector3& origin, const Vector3& ray, float* t) const {
    const OrientedBox box = SoldierHitBox(*this);
    return RayHitsOrientedBox(origin.x, origin.y, origin.z, ray.x, ray.y, ray.z, &box, t) != 0;
}

void Soldier::DrawSelectionBox() const { DrawOrientedBoxWireframe(SoldierHitBox(*this), kWhite); }

Soldier* PickSoldierByRay(const SoldierList& list, const Vector3& origin, const Vector3& ray, float* t) {
    Soldier* best = nullptr;
    float bestT = kPickLimit;
    for (Soldier* s = list.head; s; s = s->next) {
        float hitT = 0.0f;
        if (s->RayTest(origin, ray, &hitT) && hitT < bestT) {
            best = s;
            bestT = hitT;
        }
    }
    // Without a hit the caller's t keeps its old value.
    if (best && t) *t = bestT;
    return best;
}
