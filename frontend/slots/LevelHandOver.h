// The hand-over to the battle program: the mission, the score and how the
// last battle ended, kept in "./leveldata.txt" between the programs, and the
// new-game chooser that starts a campaign or the training mission.
#pragma once

#include <cstdint>
#include <string>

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

// The file's text before the line ends become CR LF: the three values, one
// a line, no line end after the last.
std::string FormatLevelHandOver(const LevelHandOverValues& values);

// Reads "./leveldata.txt" into LevelHandOver. A missing file (or a folder of
// that name) leaves the record as it was, and so does every value after the
// first one that cannot be read.
void ReadLevelHandOver();
// Replaces "./leveldata.txt" whole with LevelHandOver. When that fails the
// player is told and the result is false, so that the menu never asks for a
// battle on a stale file.
bool WriteLevelHandOver();
// The chooser's item under the point (screen fractions): 0 campaign, 1
// training, -1 none.
int32_t FindNewGameItem(float x, float y);
// Screen 101's chooser, once a frame: 0 the campaign, 1 the training
// mission, -1 no choice yet. Only a left press taken this frame chooses.
int32_t RunNewGameChooser(MenuSession& session);
