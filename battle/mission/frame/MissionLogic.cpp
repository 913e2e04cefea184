#include "battle/mission/frame/MissionLogic.h"

#include <cstdio>

#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/play/TypedKeys.h"
#include "battle/simulation/common/MissionState.h"

namespace {

constexpr int32_t kGroups = static_cast<int32_t>(kMaxObjectiveGroups);
constexpr int32_t kDefendOnly = 2;
// A failure's countdown stops just below this and waits for Space.
constexpr int32_t kFailureWaitMs = 8000;
constexpr float kLowFuelWarning = 50.0f;
constexpr const char* kWhite = "{\\setcolor ffffffff}";

// The failure condition: a lost Defend objective, or the time run out while
// a group that can be won by attacking is still to do. Once it has held, it
// holds until the level starts again: the time's condition reads the
// current group, which the developer's win key can still move on, and the
// first ending must stay the only one.
void TestFailure(MissionState& state, const ObjectiveQueries& objectives, FrameSink& sink) {
    state.failed = state.failureQueued || objectives.IsFailed(state.currentGroup) ? 1 : 0;
    const bool timeUp = state.timeLimit == 0 && state.currentGroup < state.groupCount &&
                        state.currentGroupKind != kDefendOnly;
    if (!state.failed && !timeUp) return;
    if (!state.failureQueued && state.currentGroup >= 0 && state.currentGroup < kGroups) {
        sink.QueueTextRecord(kObjectiveFailureRecord + static_cast<uint32_t>(state.currentGroup));
    }
    state.failed = 1;
    state.failureQueued = 1;
}

// The end of the mission, failed or won, reached once per level start: the
// jingle, the views kept for after, and the pause that nothing but the end
// lifts.
bool ReachEnd(MissionState& state, uint32_t jingle, FrameSink& sink) {
    if (state.endReached) return false;
    state.endReached = 1;
    sink.SetMusicPosition(jingle);
    KeepViewsOverPause(state);
    state.paused = 1;
    state.pauseLock = 1;
    return true;
}

void RunFailure(MissionState& state, int32_t dt, FrameSink& sink) {
    // Once an attempt has failed, the run reports it, retried or not.
    state.outcome = OutcomeFailed;
    ReachEnd(state, kFailureJingleOrder, sink);
    if (state.endCountdown >= kFailureWaitMs) state.endCountdown -= dt;
    // Only Space takes the countdown below 0.
    if (state.endCountdown < 0) sink.RestartLevel();
    if (state.menuOpen) return;
    sink.PrintScreenText(265.0f, 211.0f, "{\\setcolor ffffffff}MISSION FAILED");
    sink.DrawTextBox("{\\setcolor ffffffff}{\\setalignment center}Press Space to try again", 0.0f, 0.52f, 1.0f, 0.3f);
}

void RunSuccess(MissionState& state, int32_t dt, FrameSink& sink) {
    if (ReachEnd(state, kSuccessJingleOrder, sink)) state.outcome = OutcomeAccomplished;
    state.endCountdown -= dt;
    if (state.endCountdown < 0) {
        // The next mission is counted once, whatever the frames after do.
        if (!state.accomplished) state.missionNumber += 1;
        state.accomplished = 1;
        state.quit = 1;
    }
    sink.PrintScreenText(240.0f, 211.0f, "{\\setcolor ffffffff}MISSION ACCOMPLISHED");
}

void DrawStatusTexts(MissionState& state, const PlayerView& player, bool won, FrameSink& sink) {
    char text[96];
    const bool noWreck = !player.exists || !player.wreck;
    if (noWreck && !state.failureQueued && state.paused && !state.menuOpen && !won) {
        sink.PrintScreenText(260.0f, 211.0f, "{\\setcolor ffffffff}GAME PAUSED");
    }
    snprintf(text, sizeof text, "%sObjective %u/%u", kWhite, static_cast<uint32_t>(state.groupsCompleted),
             static_cast<uint32_t>(state.groupCount));
    sink.PrintScreenText(157.0f, 17.0f, text);
    if (state.currentGroup >= 0 && state.currentGroup < kGroups) {
        sink.DrawTextRecord(kObjectiveTextRecord + static_cast<uint32_t>(state.currentGroup));
    }
    // A score that went below zero shows, and is written, as 0.
    if (static_cast<int32_t>(state.score) < 0) state.score = 0;
    snprintf(text, sizeof text, "%sMISSION: %u", kWhite, static_cast<uint32_t>(state.missionNumber));
    sink.DrawTextBox(text, 0.42f, 0.043f, 0.5f, 0.5f);
    snprintf(text, sizeof text, "%sSCORE: %8u", kWhite, state.score);
    sink.DrawTextBox(text, 0.826f, 0.043f, 0.174f, 0.5f);
    if (!player.exists) return;
    if (player.fuel < kLowFuelWarning) sink.DrawText(player.fuel <= 0.0f ? "Out of Fuel!" : "Low Fuel!", 0.053f, 0.238f);
    if (state.cameraMode == CameraMachineGun) sink.DrawText("MACHINE GUN", 0.866f, 0.847f);
}

// Complete groups at the head move the current group on, one per step; a
// group with nothing left open completes (a Defend-only group when the time
// is up or there is no limit).
void AdvanceGroups(MissionState& state, const ObjectiveQueries& objectives, FrameSink& sink) {
    if (state.failed) return;
    const int32_t count = state.groupCount < kGroups ? state.groupCount : kGroups;
    for (int32_t group = state.currentGroup; group >= 0 && group < count; ++group) {
        const uint32_t bit = 1u << group;
        if (state.groupDoneMask & bit) {
            if (group == state.currentGroup) {
                state.currentGroup = group + 1;
                state.currentGroupKind = group + 1 < kGroups ? state.groupKinds[group + 1] : 0;
            }
            continue;
        }
        if (objectives.CountOpen(group) != 0) continue;
        if (state.timeLimit > 0 && state.currentGroupKind == kDefendOnly) continue;
        sink.QueueTextRecord(kObjectiveSuccessRecord + static_cast<uint32_t>(group));
        state.groupDoneMask |= bit;
        state.groupsCompleted += 1;
        sink.PlaySample(kGroupDoneSample);
    }
}

}  // namespace

void RunMissionLogic(MissionState& state, const ObjectiveQueries& objectives, const PlayerView& player, int32_t dt,
                     FrameSink& sink) {
    TestFailure(state, objectives, sink);
    const bool noWreck = !player.exists || !player.wreck;
    const bool lost = !noWreck || state.failed;
    if (lost) RunFailure(state, dt, sink);
    // One ending: a failure wins over a success of the same frame and ends
    // one already counting down, or the hand-over would name the next
    // mission after a failed attempt. Both conditions hold until the level
    // starts again.
    const bool won = !lost && state.currentGroup == state.groupCount;
    if (won) RunSuccess(state, dt, sink);
    DrawStatusTexts(state, player, won, sink);
    AdvanceGroups(state, objectives, sink);
}
