/*
 * Counts one shared timer down by the frame time and, once it runs out, plays a random sample and
 * draws the next wait.
 */
#include "battle/simulation/effects/WarAmbience.h"

#include "battle/simulation/common/BattleSound.h"
#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/sound/SoundOutput.h"

WarAmbienceState TheWarAmbience;

namespace {
constexpr uint16_t kSampleChoices = 7;
constexpr uint16_t kDelayChoices = 15;
constexpr float kMinDelay = 10.0f;
constexpr int16_t kVolume = 64;
}  // namespace

void UpdateWarAmbience() {
    WarAmbienceState& state = TheWarAmbience;
    state.timer -= static_cast<float>(GetFrameTime()) * 0.001f;
    if (state.timer > 0.0f) return;
    state.timer = 0.0f;
    // The remainder is 0 to 6, added to the first sample's number.
    const int32_t sample = kWarAmbienceFirstSample + TheRandomGenerator->Next() % kSampleChoices;
    PlaySample(BattleSoundBank, sample, kWarAmbiencePan, kVolume);
    // The wait is 10 to 24 whole seconds, as the remainder is 0 to 14.
    state.timer = kMinDelay + static_cast<float>(TheRandomGenerator->Next() % kDelayChoices);
}

void ResetWarAmbience() { TheWarAmbience = WarAmbienceState{}; }
