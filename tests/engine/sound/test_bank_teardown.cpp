// Freeing a sound bank while one of its samples still loops, on the running
// audio thread of the dummy driver, in the order the programs tear down:
// the bank first, the sound system after it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/scratch_folder.h"
#include "sound_test_support.h"

namespace {

// Counts the runs of one channel that the audio thread mixes.
struct MixCounter {
    uint32_t channel = 0;
    std::atomic<uint32_t> runs{0};
    static void Hook(void* context, uint32_t channel) {
        auto* counter = static_cast<MixCounter*>(context);
        if (channel == counter->channel) counter->runs.fetch_add(1);
    }
};

void SetMixHook(Mixer::MixHook hook, void* context) {
    ASSERT_EQ(WaitForSingleObject(Audio.mutex, INFINITE), WAIT_OBJECT_0);
    Audio.mixer->SetMixHookForTesting(hook, context);
    ReleaseMutex(Audio.mutex);
}

class BankTeardown : public ScratchFolder {
protected:
    void TearDown() override {
        StopAudio();
        ShutdownAudio();
        ScratchFolder::TearDown();
    }
};

}  // namespace

TEST_F(BankTeardown, FreeingABankThatStillPlaysStopsItsChannels) {
    ASSERT_EQ(InitAudio(nullptr), 0);
    ASSERT_NE(Audio.thread, nullptr);
    // Over 1 MiB of sample data: a block of its own, gone from the address
    // space once freed.
    SoundBankSample big = LoopedWhole(Tone(600000, 110, true));
    ASSERT_GT(big.data.size(), size_t{1} << 20);
    ASSERT_TRUE(WriteBytesToFile("big.afx", WriteSoundBank({big}).bytes));
    SoundBank* bank = LoadSoundBank("big.afx");
    ASSERT_NE(bank, nullptr);
    // A second bank stays loaded: its channel shows that mixing goes on.
    std::unique_ptr<SoundBank> kept = MakeBank({LoopedWhole(Tone(2000, 220, false))});

    const int32_t doomed = PlaySample(bank, 0, 128, 64);
    ASSERT_GE(doomed, 0);
    const int32_t witness = PlaySample(kept.get(), 0, 128, 64);
    ASSERT_GE(witness, 0);
    MixCounter counter;
    counter.channel = static_cast<uint32_t>(witness);
    SetMixHook(MixCounter::Hook, &counter);
    ASSERT_TRUE(Eventually([&] { return counter.runs.load() >= 2; }));

    FreeSoundBank(bank);
    EXPECT_EQ(Audio.mixer->channels[doomed].flags.load(), 0u);
    const uint32_t after_free = counter.runs.load();
    ASSERT_TRUE(Eventually([&] { return counter.runs.load() >= after_free + 4; }));
    EXPECT_EQ(Audio.mixer->channels[doomed].flags.load(), 0u);
    EXPECT_NE(Audio.mixer->channels[witness].flags.load() & kChannelPlaying, 0u);
    SetMixHook(nullptr, nullptr);

    StopAudio();
    EXPECT_EQ(Audio.thread, nullptr);
    EXPECT_EQ(Audio.mixer->channels[doomed].flags.load(), 0u);
    StopSample(witness);
}

// The other order, the sound system stopped first, frees the bank the same.
TEST_F(BankTeardown, ABankFreedAfterStopAudioOrShutdownIsFreedAlone) {
    ASSERT_EQ(InitAudio(nullptr), 0);
    SoundBank* first = SoundBank::FromBytes(WriteSoundBank({LoopedWhole(Tone(2000, 220, false))}).bytes).release();
    SoundBank* second = SoundBank::FromBytes(WriteSoundBank({LoopedWhole(Tone(2000, 330, false))}).bytes).release();
    const int32_t channel = PlaySample(first, 0, 128, 64);
    ASSERT_GE(channel, 0);
    ASSERT_GE(PlaySample(second, 0, 128, 64), 0);
    StopAudio();
    FreeSoundBank(first);
    EXPECT_EQ(Audio.mixer->channels[channel].flags.load(), 0u);
    ShutdownAudio();
    FreeSoundBank(second);
    FreeSoundBank(nullptr);
}
