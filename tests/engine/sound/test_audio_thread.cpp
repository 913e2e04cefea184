// The audio thread on the manual device's clock: the test plays the ring by
// pulling from it, and after each notification waits until the thread has
// refilled a half and reset the event. The stream must then be exactly what
// an offline Mixer makes for the same commands.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dsound_testing.h"
#include "sound_test_support.h"

namespace {

class AudioThread : public ::testing::Test {
protected:
    void SetUp() override {
        dsound_testing::UseManualDevice(true);
        ASSERT_EQ(InitAudio(nullptr), 0);
        bank_ = MakeBank({LoopedWhole(Tone(1500, 300, true)), Tone(400, 500, false)});
    }
    void TearDown() override {
        StopAudio();
        ShutdownAudio();
        dsound_testing::UseManualDevice(false);
    }

    // Plays `bytes` of the ring. When that reaches a notification offset,
    // waits until the audio thread has refilled a half and reset the event.
    std::vector<uint8_t> Pull(size_t bytes) {
        uint32_t ring = 2 * Audio.half_size;
        std::vector<uint8_t> out(bytes);
        EXPECT_TRUE(dsound_testing::Pull(out.data(), bytes));
        uint64_t end = cursor_ + bytes;
        bool notified = (cursor_ < Audio.half_size && end >= Audio.half_size) || end >= ring;
        cursor_ = end % ring;
        if (notified) {
            EXPECT_TRUE(Eventually([] { return WaitForSingleObject(Audio.event, 0) == WAIT_TIMEOUT; }));
        }
        return out;
    }

    std::unique_ptr<SoundBank> bank_;
    uint64_t cursor_ = 0;
};

std::vector<uint8_t> MixHalf(Mixer& mixer) {
    std::vector<uint8_t> half(mixer.half_bytes);
    mixer.SetOutputBuffer(half.data());
    mixer.Mix();
    return half;
}

bool Silent(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
        if (b != 0) return false;
    }
    return true;
}

}  // namespace

TEST_F(AudioThread, StreamEqualsAnOfflineMixerHalfForHalf) {
    const uint32_t half = Audio.half_size;
    ASSERT_EQ(half, 11024u);
    // Chunks of every size below a half; some end exactly on an offset.
    const std::vector<size_t> chunks = {3000, 5000, 3024, 2000, 9024, 700, 10324, 5000, 7000, 11000, 10000,
                                        1,    4095, 9999, 6000, 2000, 8048, 11024, 11024, 3333, 7691};
    const size_t start_after = 3;  // the loop starts after the third chunk, which refilled the first half
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < chunks.size(); ++i) {
        std::vector<uint8_t> piece = Pull(chunks[i]);
        stream.insert(stream.end(), piece.begin(), piece.end());
        if (i + 1 == start_after) {
            ASSERT_EQ(PlaySample(bank_.get(), 0, 200, 64), 0);
        }
    }

    // Offline: the two halves of start-up, the refill that came before the
    // start, then the rest with the loop playing.
    Mixer offline(Audio.mixer->output_flags, Audio.mixer->mix_rate, kEffectChannels, nullptr, half);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> silent = MixHalf(offline);
        EXPECT_TRUE(Silent(silent));
        expected.insert(expected.end(), silent.begin(), silent.end());
    }
    ASSERT_EQ(offline.PlaySample(bank_.get(), 0, 200, 64), 0);
    while (expected.size() < stream.size()) {
        std::vector<uint8_t> next = MixHalf(offline);
        expected.insert(expected.end(), next.begin(), next.end());
    }
    expected.resize(stream.size());
    ASSERT_GT(stream.size(), 6u * half);
    EXPECT_TRUE(Silent(std::vector<uint8_t>(stream.begin(), stream.begin() + 3 * half)));
    EXPECT_FALSE(Silent(std::vector<uint8_t>(stream.begin() + 3 * half, stream.begin() + 4 * half)));
    for (size_t i = 0; i < stream.size(); ++i) ASSERT_EQ(stream[i], expected[i]) << "byte " << i;
}

namespace {

// Holds the audio thread inside its run of one channel, between the mix and
// the write-back, until a stop has been issued from another thread.
struct HeldMix {
    uint32_t channel = 0;
    std::atomic<bool> entered{false};
    std::atomic<bool> stop_issued{false};
    std::atomic<bool> stop_returned{false};
    std::atomic<bool> stop_returned_inside_mix{false};

    static void Hook(void* context, uint32_t channel) {
        auto* held = static_cast<HeldMix*>(context);
        if (channel != held->channel || held->entered.exchange(true)) return;
        Eventually([held] { return held->stop_issued.load(); });
        Sleep(50);  // room for a stop that does not wait to land inside the mix
        held->stop_returned_inside_mix = held->stop_returned.load();
    }
};

}  // namespace

TEST_F(AudioThread, StopDuringAMixLeavesTheChannelIdle) {
    const uint32_t half = Audio.half_size;
    int32_t channel = PlaySample(bank_.get(), 0, 128, 64);
    ASSERT_EQ(channel, 0);
    HeldMix held;
    held.channel = static_cast<uint32_t>(channel);
    ASSERT_EQ(WaitForSingleObject(Audio.mutex, INFINITE), WAIT_OBJECT_0);
    Audio.mixer->SetMixHookForTesting(HeldMix::Hook, &held);
    ReleaseMutex(Audio.mutex);

    std::thread stopper([&] {
        Eventually([&] { return held.entered.load(); });
        held.stop_issued = true;
        StopSample(channel);
        held.stop_returned = true;
    });
    std::vector<uint8_t> first = Pull(half);  // the refill of the first half mixes the channel, held
    stopper.join();
    EXPECT_TRUE(held.entered);
    EXPECT_FALSE(held.stop_returned_inside_mix);
    EXPECT_EQ(Audio.mixer->channels[channel].flags.load(), 0u);

    std::vector<uint8_t> second = Pull(half);
    std::vector<uint8_t> with_loop = Pull(half);   // mixed before the stop took effect
    std::vector<uint8_t> after_stop = Pull(half);  // mixed after it
    EXPECT_TRUE(Silent(first));
    EXPECT_TRUE(Silent(second));
    EXPECT_FALSE(Silent(with_loop));
    EXPECT_TRUE(Silent(after_stop));

    ASSERT_EQ(WaitForSingleObject(Audio.mutex, INFINITE), WAIT_OBJECT_0);
    Audio.mixer->SetMixHookForTesting(nullptr, nullptr);
    ReleaseMutex(Audio.mutex);
}

// Stopping ends the thread in its wait and pauses the device: pulls then
// give silence and set no event.
TEST_F(AudioThread, StopAudioEndsTheThreadAndSilencesTheDevice) {
    ASSERT_GE(PlaySample(bank_.get(), 0, 128, 64), 0);
    Pull(Audio.half_size);
    StopAudio();
    EXPECT_EQ(Audio.thread, nullptr);
    std::vector<uint8_t> out(3 * Audio.half_size, 0xEE);
    ASSERT_TRUE(dsound_testing::Pull(out.data(), out.size()));
    EXPECT_TRUE(Silent(out));
    EXPECT_EQ(WaitForSingleObject(Audio.event, 0), WAIT_TIMEOUT);
}
