// The mission editor's work on trigger zones: adding, moving, sizing and
// turning them, picking them by ray and drawing them on the ground.
#include <cmath>

#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/terrain/TerrainGrid.h"

namespace {

// The editor's turn: radians per millisecond of frame time at the full rate.
constexpr float kZoneTurnRate = 0.00085f;

// Turns from the first axis towards the second: (1, 0) becomes (c, s). Length is kept as long as c
// and s belong to one angle.
Vector2 Turned(const Vector2& v, float c, float s) { return Vector2{v.x * c - v.y * s, v.x * s + v.y * c}; }

}  // namespace

// The new zone lies along the world's axes with no group and no id, and watches for the player's
// vehicle. The sizes are half sizes: 50 and 20 give a zone of 100 by 40.
TriggerZone* TriggerZoneList::AddZone(float x, float z, float halfU, float halfV) {
    TriggerZone* zone = new TriggerZone{};
    zone->placementId = kNoPlacementId;
    zone->kind = TriggerPlayer;
    zone->group = -1;
    zone->rect.centre = Vector2{x, z};
    zone->rect.u = Vector2{1.0f, 0.0f};
    zone->rect.v = Vector2{0.0f, 1.0f};
    zone->rect.half_u = halfU;
    zone->rect.half_v = halfV;
    // UpdateFrame leaves the third axis and half size alone, so a zone not read from a file must
    // get them here for the ray test.
    zone->box.axis[2] = Vector3{0.0f, 1.0f, 0.0f};
    zone->box.half_size[2] = 1.0f;
    zone->UpdateFrame();
    return Append(zone);
}

void TriggerZone::Move(float dx, float dz) {
    rect.centre.x += dx;
    rect.centre.y += dz;
    // Also takes the terrain's height again, so the box follows the ground as the zone moves.
    UpdateFrame();
}

// The centre stays and both sides move: a du of 5 makes the zone 10 wider.
void TriggerZone::Resize(float du, float dv) {
    rect.half_u += du;
    rect.half_v += dv;
    UpdateFrame();
}

// The sign of step gives the direction, and a step of 1 or -1 turns at a tenth of the rate. In a
// frame of 20 ms a step of 2 turns 0.017 radians and a step of 1 turns 0.0017.
void TriggerZone::Rotate(int32_t step) {
    float angle = kZoneTurnRate * static_cast<float>(GetFrameTime());
    if (step == 1 || step == -1) angle *= 0.1f;
    if (step < 0) angle = -angle;
    const float c = std::cos(angle), s = std::sin(angle);
    // Both axes turn by the same angle, which keeps them at right angles.
    rect.u = Turned(rect.u, c, s);
    rect.v = Turned(rect.v, c, s);
    UpdateFrame();
}

void TriggerZone::Draw() const {
    TerrainGrid* terrain = TheObjectWorld ? TheObjectWorld->terrain : nullptr;
    if (!terrain) return;
    SetTexture(LoadTexture("./miscelanea/", "trigger-happy.tga", nullptr, 0), 0);
    SetTranslucentTextureStates();
    SetMaterial(TheLevel.effectMaterial);
    const Vector2 c = rect.centre;
    // The unit axes become vectors from the centre to the middle of a side. With centre (100, 50),
    // u (10, 0) and v (0, 5) the corners are (90, 45), (110, 45), (90, 55) and (110, 55).
    const Vector2 u{rect.u.x * rect.half_u, rect.u.y * rect.half_u};
    const Vector2 v{rect.v.x * rect.half_v, rect.v.y * rect.half_v};
    // Strip order: 0 and 1 along one side, 3 diagonal to 0.
    const float corners[8] = {c.x - u.x - v.x, c.y - u.y - v.y, c.x + u.x - v.x, c.y + u.y - v.y,
                              c.x - u.x + v.x, c.y - u.y + v.y, c.x + u.x + v.x, c.y + u.y + v.y};
    const float uv[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    terrain->DrawGroundQuad(corners, uv, 2.0f);
}

// The parameter counts in lengths of the vector, so a hit beyond the vector's end is a miss.
float TriggerZone::RayHit(const Vector3& origin, const Vector3& vector) const {
    float t = 0.0f;
    if (RayHitsOrientedBox(origin.x, origin.y, origin.z, vector.x, vector.y, vector.z, &box, &t) && t <= 1.0f) return t;
    return kZoneRayMiss;
}

TriggerZone* TriggerZoneList::PickByRay(const Vector3& origin, const Vector3& vector, float* t) const {
    TriggerZone* best = nullptr;
    // Just above 1, so that a hit exactly at the vector's end can still win the strict comparison.
    float bestT = 1.001f;
    for (TriggerZone* zone = head; zone; zone = zone->next) {
        const float hit = zone->RayHit(origin, vector);
        // The lower bound drops the miss value; on equal distances the earlier zone stays.
        if (hit >= 0.0f && hit < bestT) {
            best = zone;
            bestT = hit;
        }
    }
    // Without a hit the caller's t is left as it was.
    if (best && t) *t = bestT;
    return best;
}

void TriggerZoneList::DrawAll(const TriggerZone* selected) const {
    // The loop draws the selected zone again, so its translucent quad is laid down twice and
    // stands out.
    if (selected) selected->Draw();
    for (const TriggerZone* zone = head; zone; zone = zone->next) zone->Draw();
}
