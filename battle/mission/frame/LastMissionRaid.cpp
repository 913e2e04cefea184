/*
 * Lays out a formation of five aircraft around the player and sends it through the frame's sink
 * when the raid timer is at or below zero. The formation turns with the camera's view, not with
 * the vehicle's heading. Setting the timer again at the end holds back the calls that follow.
 */
#include "battle/mission/frame/LastMissionRaid.h"

#include <cmath>

#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/play/PlayerControls.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

constexpr int32_t kRaidSample = 49;
constexpr float kRaidInterval = 15.0f;  // s
constexpr float kRaidSpacing = 1000.0f;

}  // namespace

void RaidPoints(float x, float z, float heading, Vector2 out[5]) {
    // (q, p) is one step of 1000 along the heading and (-p, q) one step sideways. At heading 0 the
    // wings stand at (x - 1000, z + 1000) and (x + 1000, z + 1000), the outer pair at twice those
    // offsets.
    const float p = std::cos(heading) * kRaidSpacing, q = std::sin(heading) * kRaidSpacing;
    out[0] = {x, z};
    out[1] = {x + q - p, z + p + q};
    out[2] = {x + p + q, z + p - q};
    out[3] = {x + 2.0f * q - 2.0f * p, z + 2.0f * p + 2.0f * q};
    out[4] = {x + 2.0f * p + 2.0f * q, z + 2.0f * p - 2.0f * q};
}

void SpawnLastMissionRaid() {
    MissionState& state = TheMissionState;
    const Vehicle* player = PlayerVehicleEntry ? PlayerVehicleEntry->vehicle : nullptr;
    if (state.lastMission != 1 || !player || state.raidTimer > 0.0f) return;
    FrameSink& sink = *TheFrameSink;
    sink.PlaySample(kRaidSample);
    Matrix4 view;
    GetViewMatrix(view);
    const float heading = StrikeHeading(view);
    Vector2 points[5];
    RaidPoints(player->x, player->z, heading, points);
    // The y of each ground point is the world's z.
    for (const Vector2& point : points) sink.AddAircraft(point.x, point.y, heading, state.aircraftCounter);
    state.aircraftCounter += 5;
    state.raidTimer = kRaidInterval;
}
