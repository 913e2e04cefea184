// The page arrows: a left and a right arrow that turn the pages of the
// overview, the vehicle files, the vehicle list and the key pages, fading in
// while they can move the page.
#pragma once

#include <cstdint>

constexpr float kArrowFadeRate = 400.0f;  // per second
constexpr float kArrowFadeTop = 150.0f;
constexpr float kArrowY = 0.46875f;
constexpr float kLeftArrowX = 0.1f;
constexpr float kRightArrowX = 0.8484f;
constexpr float kArrowWidth = 0.05f;
constexpr float kArrowHeight = 0.0667f;

// Whether a screen runs its arrow pair this frame: always while the doors
// are still, while they move as long as either fade is above 0 (so that the
// arrows fade out), and whenever both are.
bool ShouldRunPageArrows(uint32_t door_state, const float* fades);
