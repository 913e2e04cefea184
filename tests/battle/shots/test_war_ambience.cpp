// The distant battle sounds: the first after 15 s, then at random intervals,
// paused or not.
#include "shots_fixtures.h"

using namespace shots_fixtures;

namespace {

class WarAmbienceTest : public ShotsTest {
protected:
    // The channels that play a sample now.
    std::vector<int32_t> PlayingChannels() const {
        std::vector<int32_t> channels;
        for (uint32_t ch = 0; ch < kEffectChannels; ++ch)
            if (audio_.SampleOn(static_cast<int32_t>(ch)) >= 0) channels.push_back(static_cast<int32_t>(ch));
        return channels;
    }
    // Frames until a sample plays: its frame number, or 0 after max.
    int FramesUntilSound(int max) {
        for (int frame = 1; frame <= max; ++frame) {
            UpdateWarAmbience();
            if (!PlayingChannels().empty()) return frame;
        }
        return 0;
    }
};

TEST_F(WarAmbienceTest, SamplesAndDelaysFromTheSeededGenerator) {
    // Half-second frames count the 15 s down exactly: the timer reaches 0
    // itself on the thirtieth, which plays.
    TheDisplay.frame_time = 500;
    TheMissionState.paused = 1;  // it runs while paused too
    random_ = RandomGenerator(4242);
    RandomGenerator predict(4242);
    const int32_t firstSample = 50 + predict.Next() % 7;
    const float nextDelay = 10.0f + static_cast<float>(predict.Next() % 15);
    EXPECT_EQ(FramesUntilSound(100), 30);
    const std::vector<int32_t> channels = PlayingChannels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(audio_.SampleOn(channels[0]), firstSample);
    EXPECT_EQ(Audio.mixer->channels[channels[0]].pan, kWarAmbiencePan);
    EXPECT_EQ(Audio.mixer->channels[channels[0]].volume.load(), 64);
    EXPECT_EQ(TheWarAmbience.timer, nextDelay);
    // The next one after that delay, from the next two draws.
    ShotAudio::StopAll();
    const int32_t secondSample = 50 + predict.Next() % 7;
    EXPECT_EQ(FramesUntilSound(100), static_cast<int>(nextDelay * 2.0f));
    ASSERT_EQ(PlayingChannels().size(), 1u);
    EXPECT_EQ(audio_.SampleOn(PlayingChannels()[0]), secondSample);
}

TEST_F(WarAmbienceTest, TwentyMillisecondFramesAndARestart) {
    // The timer is not wound back by a level restart: only the program's
    // start sets it.
    for (int i = 0; i < 500; ++i) UpdateWarAmbience();
    EXPECT_TRUE(PlayingChannels().empty());
    EXPECT_NEAR(TheWarAmbience.timer, 5.0f, 0.01f);
    const int frame = FramesUntilSound(1000);
    EXPECT_GE(frame, 250);
    EXPECT_LE(frame, 251);
    EXPECT_GE(TheWarAmbience.timer, 10.0f);
    EXPECT_LE(TheWarAmbience.timer, 24.0f);
}

}  // namespace
