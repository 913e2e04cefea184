// The mission's course, decided once a frame after the frame's 3D passes:
// failure and its wait for a retry, success and its countdown to the next
// mission, the texts over the view, and the objective groups completed one
// after the other.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

class FrameSink;
struct MissionState;

// The nearest open objective of a group as the frame needs it: its marker
// kind (0 Destroy, 1 Go To or Get Supply, 2 no marker), the target's
// position and the point its marker stands on.
struct ObjectiveMark {
    int32_t kind = 2;
    Vector3 position{};
    Vector3 top{};
};

// What the frame asks of the mission's objectives. The battle answers from
// the level's objective list; tests answer from tables.
class ObjectiveQueries {
public:
    virtual ~ObjectiveQueries() = default;
    // The group's objectives that are neither done nor Defend.
    virtual uint32_t CountOpen(int32_t group) const = 0;
    // 0 no Defend objective, 2 Defend objectives only, 1 both.
    virtual int32_t GetGroupKind(int32_t group) const = 0;
    // A Defend objective has been lost (whatever the group).
    virtual uint32_t IsFailed(int32_t group) const = 0;
    // The group's open objective nearest to the point; false when none.
    virtual bool FindNearestOpen(int32_t group, const Vector3& from, ObjectiveMark* out) const = 0;
};

// The level's objective list.
const ObjectiveQueries& LevelObjectives();

// The player's vehicle as the mission logic sees it.
struct PlayerView {
    bool exists = false;
    bool wreck = false;
    float fuel = 0.0f;
};

// The records of the mission texts: each group's objective, its success and
// its failure (groups 0..31).
constexpr uint32_t kObjectiveTextRecord = 3;
constexpr uint32_t kObjectiveSuccessRecord = 35;
constexpr uint32_t kObjectiveFailureRecord = 67;
// The group-done sound and the music's failure and success jingles.
constexpr int32_t kGroupDoneSample = 69;
constexpr uint32_t kFailureJingleOrder = 111;
constexpr uint32_t kSuccessJingleOrder = 113;

// One frame of the mission's course for dt ms. Without a player's vehicle
// the failure comes from the objectives alone and the missing vehicle
// counts as no wreck.
void RunMissionLogic(MissionState& state, const ObjectiveQueries& objectives, const PlayerView& player, int32_t dt,
                     FrameSink& sink);
