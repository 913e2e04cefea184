/*
 * Defines the one mission record; a reset assigns a default-constructed one.
 */
#include "battle/simulation/common/MissionState.h"

MissionState TheMissionState;

void ResetMissionState() { TheMissionState = MissionState{}; }
