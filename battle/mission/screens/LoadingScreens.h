// The loading screen (the closed doors, the progress bar, the mission's
// title and briefing, and the button that starts the battle) and the
// promotion screen with its medal.
#pragma once

#include <cstdint>
#include <functional>

// One presented frame of the loading screen.
void DrawLoadingScreen(uint32_t percent, bool with_button);
// One presented frame of promotion screen 0..4 (corporal to major).
void DrawPromotionScreen(uint32_t promotion);
// The same frames drawn but not presented.
void DrawLoadingFrame(uint32_t percent, bool with_button);
void DrawPromotionFrame(uint32_t promotion);

// The promotion screen due for a mission at start, or -1: missions 14, 36,
// 46, 56 and 57 give screens 0 to 4.
int32_t PromotionForMission(int32_t mission);

// For tests: told of every loading screen drawn.
extern std::function<void(uint32_t percent, bool with_button)> LoadingScreenObserver;
