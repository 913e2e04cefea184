// The frame's render and mission logic, run once a frame by the frame loop.
#pragma once

// Stand-in until the frame render and the mission logic land: it clears the
// frame to the clear colour and draws the overlay as its doors open.
void RunBattleFrame();
