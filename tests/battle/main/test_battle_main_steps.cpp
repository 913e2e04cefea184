// The battle main's steps on either side of the frame loop: the play's start
// after the loading screen's click (the level's ambient loop, mixed on the
// manual sound device, and its first camera), and the hand-over file with
// the exit code at the end.
#include <memory>
#include <vector>

#include "SoundBankWriter.h"
#include "battle/main/battle_folder_test.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/MissionState.h"
#include "engine/sound/Mixer.h"
#include "engine/sound/SoundBank.h"
#include "engine/sound/SoundOutput.h"
#include "platform/dsound_testing.h"

namespace {

// A bank of the battle's 70 samples, each a short run of its own number, on
// the manual device: nothing plays unless pulled, so a started channel stays.
class BeginPlayTest : public BattleFolderTest {
protected:
    void SetUp() override {
        BattleFolderTest::SetUp();
        std::vector<SoundBankSample> samples;
        for (int i = 0; i < 70; ++i) samples.push_back(Sample8(std::vector<int8_t>(256, static_cast<int8_t>(i))));
        dsound_testing::UseManualDevice(true);
        ASSERT_EQ(InitAudio(nullptr), 0);
        bank_ = SoundBank::FromBytes(WriteSoundBank(samples).bytes);
        ASSERT_TRUE(bank_);
        TheBattle.soundBank = bank_.get();
    }
    void TearDown() override {
        TheBattle.soundBank = nullptr;
        StopAudio();
        ShutdownAudio();
        bank_.reset();
        dsound_testing::UseManualDevice(false);
        BattleFolderTest::TearDown();
    }

    // The samples that play now, with their channels' pan and volume.
    struct Playing {
        int32_t sample;
        uint16_t pan;
        int32_t volume;
    };
    std::vector<Playing> PlayingNow() const {
        std::vector<Playing> playing;
        for (uint32_t ch = 0; ch < kEffectChannels && Audio.mixer; ++ch) {
            const MixChannel& c = Audio.mixer->channels[ch];
            if (!(c.flags.load() & kChannelPlaying)) continue;
            for (uint32_t sample = 0; sample < bank_->SampleCount(); ++sample) {
                SampleHeader header;
                const uint8_t* data = nullptr;
                if (bank_->FindSample(static_cast<int32_t>(sample), &header, &data) && data == c.data) {
                    playing.push_back({static_cast<int32_t>(sample), c.pan, c.volume.load()});
                }
            }
        }
        return playing;
    }

    std::unique_ptr<SoundBank> bank_;
};

TEST_F(BeginPlayTest, EachAmbientNameStartsItsLoopCentredAtTheEnvironmentVolume) {
    struct Case {
        const char* name;
        int32_t sample;  // -1: none
    } cases[] = {{"grillos", 21}, {"lluvia", 22}, {"viento", 20}, {"pajaros", 23}, {"gaviotas", 24},
                 {"nada", -1},    {"Grillos", -1}, {"", -1}};
    TheBattleSettings.environmentVolume = 38;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t ch = 0; ch < kEffectChannels; ++ch) StopSample(static_cast<int32_t>(ch));
        TheLevel.ambientSound = c.name;
        BeginPlay();
        const std::vector<Playing> playing = PlayingNow();
        if (c.sample < 0) {
            EXPECT_TRUE(playing.empty());
            continue;
        }
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_EQ(playing[0].sample, c.sample);
        EXPECT_EQ(playing[0].pan, 128);
        EXPECT_EQ(playing[0].volume, 38);
    }
}

TEST_F(BeginPlayTest, CamaraIniGivesTheFirstCameraMode) {
    struct Case {
        int32_t key;
        int32_t mode;
    } cases[] = {{1, CameraVehicle1}, {2, CameraVehicle2}, {3, CameraVehicle3}, {4, CameraVehicle6},
                 {5, CameraVehicle5}, {6, CameraVehicle1}, {0, CameraVehicle1}, {-3, CameraVehicle1}};
    for (const Case& c : cases) {
        TheMissionState.cameraMode = CameraMachineGun;
        TheLevel.initialCamera = c.key;
        BeginPlay();
        EXPECT_EQ(TheMissionState.cameraMode, c.mode) << c.key;
    }
}

// Leaving through the menu (outcome 0) keeps the score the mission started
// with; every other outcome hands over the running score. 1 asks the
// launcher for the next mission, so it needs the accomplished mission's
// file written.
TEST_F(BattleFolderTest, TheHandOverAtTheEndAndTheExitCode) {
    struct Case {
        const char* what;
        int32_t outcome;
        int32_t accomplished;
        bool writable;
        const char* file;  // null: not written
        int exitCode;
    } cases[] = {
        {"left through the menu", OutcomeLeft, 0, true, "2\r\n3000\r\n0", 0},
        {"left after a failed attempt", OutcomeFailed, 0, true, "2\r\n5400\r\n1", 0},
        {"accomplished", OutcomeAccomplished, 1, true, "3\r\n5400\r\n3", 1},
        {"accomplished, the file cannot be written", OutcomeAccomplished, 1, false, nullptr, 0},
        {"left, the file cannot be written", OutcomeLeft, 0, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (Exists("leveldata.txt")) {
            ASSERT_EQ(system("rm -rf leveldata.txt"), 0);
        }
        // A folder of that name: the file cannot replace it.
        if (!c.writable) MakeFolder("leveldata.txt");
        MissionState& state = TheMissionState;
        state.missionNumber = c.accomplished ? 3 : 2;
        state.scoreAtStart = 3000;
        state.score = 5400;
        state.outcome = c.outcome;
        state.accomplished = c.accomplished;
        EXPECT_EQ(WriteOutcome(), c.exitCode);
        if (c.file) {
            EXPECT_EQ(ReadFile("leveldata.txt"), c.file);
        }
    }
}

}  // namespace
