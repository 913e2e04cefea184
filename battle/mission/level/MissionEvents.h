// The mission's listener to the battlefield: the objectives, the trigger
// zones and the mission editor hear what the simulation reports. The level
// start installs it; a test that plays a level without the level start
// installs it itself.
#pragma once

void InstallMissionEvents();
