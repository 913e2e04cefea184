// The hand-over to the battle program: the mission, the score and how the
// last battle ended, kept in "./leveldata.txt" between the programs, and the
// new-game chooser that starts a campaign or the training mission.
#pragma once

#include <cstdint>

class MenuSession;

// Outcome values.
enum BattleOutcome : int32_t {
    OutcomeLeft = 0,
    OutcomeFailed = 1,
    OutcomeCampaignComplete = 2,
    OutcomeAccomplished = 3,
};

constexpr int32_t kFirstMission = 1;
constexpr int32_t kTrainingMission = 9;

// Zero at process start.
struct LevelHandOverValues {
    int32_t mission = 0;  // 1-based; 9 the training mission
    int32_t score = 0;
    int32_t Outcome = 0;  // a BattleOutcome
};
extern LevelHandOverValues LevelHandOver;
void ResetLevelHandOver();

// Reads "./leveldata.txt" into LevelHandOver; a missing file leaves it.
void ReadLevelHandOver();
// Writes LevelHandOver to "./leveldata.txt"; false when the file could not
// be written, so that the menu never asks for a battle on a stale file.
bool WriteLevelHandOver();
// Screen 101's chooser, once a frame: 0 the campaign, 1 the training
// mission, -1 no choice yet.
int32_t RunNewGameChooser(MenuSession& session);
