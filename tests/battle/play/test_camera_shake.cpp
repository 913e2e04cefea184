// The camera shake's oscillators: one impulse's swings, each 0.2 smaller,
// until the amplitude falls below the oscillator's floor.
#include <gtest/gtest.h>

#include <vector>

#include "battle/mission/play/PlayerControls.h"
#include "battle/simulation/common/MissionState.h"

namespace {

struct Step {
    float position, target;
};

// The (position, target) pair after each frame of dt ms, until both are 0.
std::vector<Step> Swing(float target, float rate, float floor, float dt) {
    std::vector<Step> steps;
    float position = 0.0f;
    for (int frame = 0; frame < 1000 && target != 0.0f; ++frame) {
        UpdateShakeOscillator(position, target, rate, floor, dt);
        steps.push_back({position, target});
    }
    return steps;
}

TEST(CameraShake, AnImpulseOfOscillatorASwingsSmallerUntilItDies) {
    // Rate 0.1 per ms, 10 ms frames: one unit a frame.
    const std::vector<Step> steps = Swing(3.8f, kShakeRateA, kShakeFloorA, 10.0f);
    const std::vector<Step> expected = {
        {1.0f, 3.8f}, {2.0f, 3.8f}, {3.0f, 3.8f}, {3.8f, -3.8f},            // up to the target, which flips
        {2.8f, -3.8f}, {1.8f, -3.8f}, {0.8f, -3.8f}, {-0.2f, -3.8f},
        {-1.2f, -3.8f}, {-2.2f, -3.8f}, {-3.2f, -3.8f}, {-3.8f, 3.6f},      // down: it flips 0.2 smaller
        {-2.8f, 3.6f}, {-1.8f, 3.6f}, {-0.8f, 3.6f}, {0.2f, 3.6f},
        {1.2f, 3.6f}, {2.2f, 3.6f}, {3.2f, 3.6f}, {3.6f, -3.6f},
        {2.6f, -3.6f}, {1.6f, -3.6f}, {0.6f, -3.6f}, {-0.4f, -3.6f},
        {-1.4f, -3.6f}, {-2.4f, -3.6f}, {-3.4f, -3.6f}, {0.0f, 0.0f},       // 3.4 is below 3.41: it dies
    };
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i].position, expected[i].position, 1e-4f) << i;
        EXPECT_NEAR(steps[i].target, expected[i].target, 1e-4f) << i;
    }
}

TEST(CameraShake, OscillatorBHasItsOwnRateAndFloor) {
    // Rate 0.4 per ms, 5 ms frames: two units a frame; floor 3.0.
    const std::vector<Step> steps = Swing(-3.5f, kShakeRateB, kShakeFloorB, 5.0f);
    const std::vector<Step> expected = {
        {-2.0f, -3.5f}, {-3.5f, 3.3f},                                  // down first: flips 0.2 smaller
        {-1.5f, 3.3f},  {0.5f, 3.3f},   {2.5f, 3.3f},   {3.3f, -3.3f},
        {1.3f, -3.3f},  {-0.7f, -3.3f}, {-2.7f, -3.3f}, {-3.3f, 3.1f},
        {-1.3f, 3.1f},  {0.7f, 3.1f},   {2.7f, 3.1f},   {3.1f, -3.1f},
        {1.1f, -3.1f},  {-0.9f, -3.1f}, {-2.9f, -3.1f}, {0.0f, 0.0f},  // 2.9 is below 3.0
    };
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i].position, expected[i].position, 1e-4f) << i;
        EXPECT_NEAR(steps[i].target, expected[i].target, 1e-4f) << i;
    }
}

TEST(CameraShake, ASmallFallingTargetEndsTheSwingAtOnce) {
    float position = 0.0f, target = -0.3f;
    UpdateShakeOscillator(position, target, kShakeRateA, kShakeFloorA, 10.0f);
    EXPECT_EQ(position, 0.0f);
    EXPECT_EQ(target, 0.0f);
    // A resting oscillator stays put.
    UpdateShakeOscillator(position, target, kShakeRateA, kShakeFloorA, 10.0f);
    EXPECT_EQ(position, 0.0f);
}

TEST(CameraShake, BothOscillatorsOfTheMissionRun) {
    MissionState state;
    state.shakeATarget = 5.0f;
    state.shakeBTarget = 5.0f;
    UpdateCameraShake(state, 2.0f);
    EXPECT_FLOAT_EQ(state.shakeAPosition, 0.2f);
    EXPECT_FLOAT_EQ(state.shakeBPosition, 0.8f);
}

}  // namespace
