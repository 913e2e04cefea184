// What a player hears of the gun: mission 1 played in-process with the
// fixed 50 ms frame, its sound mixed into memory. The sound system runs on
// the manual device at the default volumes (conf.ini without volume keys:
// all at 10), with the battle's bank, the level's music and its ambient
// loop; the player's tank drives off, stands, and fires the cannon and the
// machine gun while the engine still runs. The audio thread never runs (the
// manual device is never pulled): the test mixes the halves itself, as the
// thread would, each as soon as the game's clock has reached its start.
// A shot or a burst must stand out from what the player heard in the second
// before it: the quarter second from where it is first mixed is compared
// with the median quarter second of that second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "InProcessCampaign.h"
#include "SampleBattle.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/sound/SoundOutput.h"
#include "platform/dsound_testing.h"

namespace {

constexpr int32_t kFrameMs = 50;
// The vehicle views' placements: the frame's camera mode less one.
constexpr int32_t kGunView = CameraVehicle1 - 1;
constexpr int32_t kMachineGunView = CameraMachineGun - 1;

enum class Weapon { Cannon, MachineGun };

// What the player does, from the battle's first frame: Up until `driveMs`,
// then a shot or a burst at each moment (a burst holds the machine gun's
// button for a second).
struct Moment {
    Weapon weapon;
    int32_t ms;
};
constexpr int32_t kDriveMs = 2000;
constexpr int32_t kBurstMs = 1000;
const Moment kMoments[] = {
    {Weapon::Cannon, 3000}, {Weapon::MachineGun, 5500}, {Weapon::Cannon, 8000}, {Weapon::MachineGun, 10500}};
constexpr int32_t kPlayMs = 12000;

class MissionLoudness : public sample_battle::InProcessCampaign {
protected:
    void SetUp() override {
        InProcessCampaign::SetUp();
        if (HasFatalFailure()) return;
        dsound_testing::UseManualDevice(true);
        ASSERT_EQ(InitAudio(nullptr), 0);
        // The battle's start-up: the settings, both volumes and the bank.
        ReadBattleSettings();
        SetEffectsVolume(static_cast<int32_t>(std::min(TheBattleSettings.effectsVolume, 64u)));
        SetMusicVolume(static_cast<int32_t>(std::min(TheBattleSettings.musicVolume, 64u)));
        BattleSoundBank = LoadSoundBank("sfx/pack_sonidos.afx");
        ASSERT_NE(BattleSoundBank, nullptr);
    }
    void TearDown() override {
        sample_battle::EndMission();
        StopMusic();
        FreeSoundBank(BattleSoundBank);
        BattleSoundBank = nullptr;
        StopAudio();
        ShutdownAudio();
        dsound_testing::UseManualDevice(false);
        InProcessCampaign::TearDown();
    }

    // Mixes halves until the stream reaches the game's clock.
    void MixUntil(int64_t ms) {
        Mixer& mixer = *Audio.mixer;
        const uint32_t channels = Audio.format.nChannels;
        while (StreamMs() < double(ms)) {
            std::vector<int16_t> half(mixer.half_bytes / sizeof(int16_t));
            mixer.SetOutputBuffer(half.data());
            mixer.Mix();
            stream_.insert(stream_.end(), half.begin(), half.end());
        }
        ASSERT_EQ(channels, 2u);
    }
    double StreamMs() const { return double(stream_.size() / 2) * 1000.0 / double(Audio.mixer->mix_rate); }
    size_t FrameAt(double ms) const { return size_t(ms * double(Audio.mixer->mix_rate) / 1000.0); }

    // Root mean square of both sides over the stream's frames [first, first + count).
    double Rms(size_t first, size_t count) const {
        double sum = 0.0;
        for (size_t i = 2 * first; i < 2 * (first + count) && i < stream_.size(); ++i)
            sum += double(stream_[i]) * double(stream_[i]);
        return std::sqrt(sum / double(2 * count));
    }

    // How much louder the quarter second from `onset` (a stream frame) is
    // than the median quarter second of the second before it.
    double Ratio(size_t onset) const {
        const size_t quarter = FrameAt(250.0);
        std::vector<double> before;
        for (size_t k = 4; k >= 1; --k) before.push_back(Rms(onset - k * quarter, quarter));
        std::sort(before.begin(), before.end());
        const double median = (before[1] + before[2]) / 2.0;
        return Rms(onset, quarter) / std::max(median, 1.0);
    }

    std::vector<int16_t> stream_;  // interleaved left and right
};

TEST_F(MissionLoudness, TheCannonAndTheMachineGunStandOutFromTheMusicTheEngineAndTheBirds) {
    std::string error;
    ASSERT_TRUE(sample_battle::StartMission(1, &error)) << error;
    BeginPlay();
    Vehicle* player = sample_battle::Player();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(Audio.music_slot, kNoMusicSlot);

    struct Heard {
        Weapon weapon;
        int32_t ms;
        size_t onset;
    };
    std::vector<Heard> heard;
    const Moment* next = std::begin(kMoments);
    int32_t burstUntil = -1;
    for (int32_t ms = 0; ms < kPlayMs; ms += kFrameMs) {
        sample_battle::DriveKeys keys;
        keys.forward = ms < kDriveMs;
        const bool now = next != std::end(kMoments) && next->ms <= ms;
        if (now && next->weapon == Weapon::Cannon) keys.fire = true;
        if (now && next->weapon == Weapon::MachineGun) burstUntil = ms + kBurstMs;
        const bool burst = ms < burstUntil;
        player->PlaceCamera(burst ? kMachineGunView : kGunView);
        if (burst) player->FireMachineGun();
        sample_battle::RunSimulationFrame(kFrameMs, keys);
        // A channel started in this frame is mixed from the next half on.
        if (now) heard.push_back({next->weapon, next->ms, stream_.size() / 2});
        if (now) ++next;
        MixUntil(ms + kFrameMs);
        ASSERT_EQ(TheMissionState.currentGroup, 0) << "the drive reached the checkpoint at " << ms << " ms";
    }
    ASSERT_EQ(heard.size(), std::size(kMoments));
    for (const Heard& h : heard) {
        const double ratio = Ratio(h.onset);
        const bool cannon = h.weapon == Weapon::Cannon;
        std::printf("%s at %d ms: %.2f times the second before\n", cannon ? "cannon" : "machine gun", h.ms, ratio);
        EXPECT_GE(ratio, cannon ? 2.0 : 1.5) << (cannon ? "the cannon" : "the machine gun") << " at " << h.ms << " ms";
    }
}

}  // namespace
