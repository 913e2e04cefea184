// The sample data's sound banks as the build wrote them into the game
// folder, opened the way the programs open them.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "SampleSounds.h"
#include "platform/dsound_testing.h"
#include "sound_test_support.h"

namespace {

// Each test runs inside the game folder with the manual sound device on, loads a bank by relative
// path and compares its bytes with a fresh synthesis of the same sounds. The battle test then cuts
// loops with SetSampleLoop, which changes headers inside the loaded bank, and plays samples 0 to
// 69. The byte comparison therefore has to come before the first SetSampleLoop call.
class SampleDataBanks : public ::testing::Test {
protected:
    // The manual device is selected before InitAudio starts the audio. A failed ASSERT here skips
    // the test body, but TearDown still runs.
    void SetUp() override {
        // Given a null buffer, getcwd allocates the string itself, so TearDown has to free it
        // after changing back.
        old_folder_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(KORVALE_GAME_DIR), 0);
        dsound_testing::UseManualDevice(true);
        ASSERT_EQ(InitAudio(nullptr), 0);
    }
    void TearDown() override {
        StopAudio();
        ShutdownAudio();
        dsound_testing::UseManualDevice(false);
        EXPECT_EQ(chdir(old_folder_), 0);
        free(old_folder_);
    }

    char* old_folder_ = nullptr;
};

bool Looped(const SampleHeader& header) { return (header.flags & kSampleLoopMask) != 0; }

}  // namespace

TEST_F(SampleDataBanks, BattleBankHoldsEverySampleTheProgramPlays) {
    SoundBank* bank = LoadSoundBank("sfx/pack_sonidos.afx");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->Bytes(), WriteSoundBank(BattleSounds()).bytes);  // the synthesis is deterministic
    ASSERT_GE(bank->SampleCount(), 70u);
    for (int32_t i = 0; i < static_cast<int32_t>(bank->SampleCount()); ++i) {
        SampleHeader header;
        const uint8_t* data;
        ASSERT_TRUE(bank->FindSample(i, &header, &data)) << "sample " << i;
        EXPECT_EQ(header.rate, 22050u);
        EXPECT_GT(header.length, 0u);
    }
    for (int32_t i : {13, 16, 19, 20, 21, 22, 23, 24, 25, 61, 62, 63}) {
        SampleHeader header;
        const uint8_t* data;
        ASSERT_TRUE(bank->FindSample(i, &header, &data));
        EXPECT_TRUE(Looped(header)) << "sample " << i;
        EXPECT_TRUE(header.flags & kSampleEvenLoop) << "sample " << i;
        EXPECT_GE(header.length, 4000u) << "sample " << i;
    }

    // The battle program's start-up loops; the engine loops must join up:
    // the sample before the loop start equals the loop's last sample.
    struct EngineLoop {
        int32_t sample;
        float start, part;
    };
    for (EngineLoop loop : {EngineLoop{61, 0.25891f, 0.74109f}, EngineLoop{62, 0.4336f, 0.5664f},
                            EngineLoop{63, 0.75266f, 0.24734f}}) {
        SetSampleLoop(bank, loop.sample, 1, loop.start, loop.part);
        SampleHeader header;
        const uint8_t* data;
        ASSERT_TRUE(bank->FindSample(loop.sample, &header, &data));
        uint32_t width = (header.flags & kSample16Bit) ? 2 : 1;
        // The header's loop fields count bytes. Dividing by width turns them into sample indexes,
        // with end one past the loop's last sample. first must be above 0 because first - 1 is
        // read below.
        uint32_t first = header.loop_start / width, end = (header.loop_start + header.loop_length) / width;
        ASSERT_GT(first, 0u);
        ASSERT_GT(end - first, 1000u) << "sample " << loop.sample;
        EXPECT_EQ(std::memcmp(data + (first - 1) * width, data + (end - 1) * width, width), 0)
            << "sample " << loop.sample;
    }
    for (int32_t i : {19, 13, 16, 25, 20, 21, 22, 23, 24}) SetSampleLoop(bank, i, 1, 0.0f, 1.0f);
    // Stopping after each play hands the channel back. Without it, seventy plays could run out of
    // the 64 channels.
    for (int32_t i = 0; i < 70; ++i) {
        int32_t channel = PlaySample(bank, i, 128, 64);
        EXPECT_GE(channel, 0) << "sample " << i;
        StopSample(channel);
    }
    FreeSoundBank(bank);

    // The same file in other letter case must still be found.
    SoundBank* again = LoadSoundBank("Sfx/PACK_SONIDOS.afx");
    ASSERT_NE(again, nullptr);
    FreeSoundBank(again);
}

TEST_F(SampleDataBanks, MenuBankHoldsFourSamples) {
    SoundBank* bank = LoadSoundBank("fichas/sfx/sonidos.DAT");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->Bytes(), WriteSoundBank(MenuSounds()).bytes);
    EXPECT_EQ(bank->SampleCount(), 4u);
    for (int32_t i : {0, 2, 3}) {
        int32_t channel = PlaySample(bank, i, 128, 64);
        EXPECT_GE(channel, 0) << "sample " << i;
    }
    FreeSoundBank(bank);
}
