// The distant sounds of battle that a level with "AmbienteGuerra" plays at
// random intervals.
#pragma once

#include <cstdint>

// The first distant sound comes this long after the program starts; a
// level restart does not wind the timer back.
constexpr float kWarAmbienceFirstDelay = 15.0f;
constexpr int32_t kWarAmbienceFirstSample = 50;
constexpr uint16_t kWarAmbiencePan = 7;

struct WarAmbienceState {
    float timer = kWarAmbienceFirstDelay;  // seconds
};

extern WarAmbienceState TheWarAmbience;

// Counts the timer down by the frame time; when it runs out (0 included),
// plays one of the samples 50 to 56 and starts it again at 10 to 24 s. Once
// a frame, paused or not.
void UpdateWarAmbience();
// The program-start timer, for the tests.
void ResetWarAmbience();
