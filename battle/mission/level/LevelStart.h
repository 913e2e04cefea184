// (Re)starting the level in the running process: everything placed on the
// map is loaded again, the mission's progress starts over from the score at
// start, and the music starts at a random place.
#pragma once

#include <cstdint>
#include <functional>

struct MissionState;

// The order positions the battle's music starts at, one chosen at random.
constexpr uint32_t kMusicStartOrders[7] = {0, 23, 37, 45, 53, 74, 89};
constexpr const char* kBattleMusic = "Sfx/musica_juego.xm";
// The training mission keeps no score.
constexpr int32_t kTrainingMission = 9;

// True when the level's objects files were read whole and hold its player's
// vehicle (the vehicle entry of id 0): a level whose objects file is
// missing, breaks off or holds no such vehicle cannot be played, and
// nothing of it is kept.
bool StartLevel();
// The level started again in play (Space after a failure, Ctrl+R, the
// menu's restart): the aim starts level and ahead, the pointer put back in
// the middle. The first start leaves the pointer to the loading screen.
bool StartLevelAgain();

// A restart in the running battle (Ctrl+R, the menu's restart, Space after a
// failure): when the level no longer loads (its file changed since the
// start), the frame loop ends and the run is refused (`levelRefused`).
void RestartLevelOrEnd();

// The objective groups of a level: the leading groups 0, 1, 2, ... that have
// an open objective (at most 32), their kinds (group 0's always), and a
// group 0 of Defend objectives only (kind 2) counted when no group is open.
void CountObjectiveGroups(MissionState& state, const std::function<uint32_t(int32_t)>& count_open,
                          const std::function<int32_t(int32_t)>& group_kind);
