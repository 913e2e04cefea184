// The sound system on the manual device for the battle tests, with a sound
// bank of the test's choosing as the battle's: nothing plays unless pulled,
// so a started channel stays, and a test reads which sample each channel
// plays, how loud and where.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/simulation/common/BattleSound.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/sound/SoundOutput.h"
#include "platform/dsound_testing.h"

namespace battle_support {

class BankAudio {
public:
    // The bank's bytes, as the sound bank writer gave them. With
    // `cameraAtOrigin` the view is the identity, so that positions read as
    // world ones.
    void Start(const std::vector<uint8_t>& bankBytes, bool cameraAtOrigin = false) {
        dsound_testing::UseManualDevice(true);
        ASSERT_EQ(InitAudio(nullptr), 0);
        if (cameraAtOrigin) {
            Matrix4 identity;
            SetIdentityMatrix(identity);
            SetViewMatrix(identity);
        }
        bank_ = SoundBank::FromBytes(bankBytes);
        ASSERT_TRUE(bank_);
        BattleSoundBank = bank_.get();
    }
    void Stop() {
        BattleSoundBank = nullptr;
        StopAudio();
        ShutdownAudio();
        bank_.reset();
        dsound_testing::UseManualDevice(false);
    }

    // Every channel silent again.
    static void StopAll() {
        for (uint32_t ch = 0; ch < kEffectChannels; ++ch) StopSample(static_cast<int32_t>(ch));
    }
    // The bank's sample that the channel plays, or -1.
    int32_t SampleOn(int32_t channel) const {
        if (channel < 0 || channel >= static_cast<int32_t>(kEffectChannels) || !Audio.mixer) return -1;
        const MixChannel& c = Audio.mixer->channels[channel];
        if (!(c.flags.load() & kChannelPlaying)) return -1;
        for (uint32_t sample = 0; sample < bank_->SampleCount(); ++sample) {
            SampleHeader header;
            const uint8_t* data = nullptr;
            if (bank_->FindSample(static_cast<int32_t>(sample), &header, &data) && data == c.data) {
                return static_cast<int32_t>(sample);
            }
        }
        return -1;
    }
    // The channels that play the sample.
    std::vector<int32_t> ChannelsOf(int32_t sample) const {
        std::vector<int32_t> found;
        for (uint32_t ch = 0; ch < kEffectChannels; ++ch)
            if (SampleOn(static_cast<int32_t>(ch)) == sample) found.push_back(static_cast<int32_t>(ch));
        return found;
    }
    // The samples playing now, in channel order.
    std::vector<int32_t> PlayingSamples() const {
        std::vector<int32_t> samples;
        for (uint32_t ch = 0; ch < kEffectChannels; ++ch) {
            const int32_t s = SampleOn(static_cast<int32_t>(ch));
            if (s >= 0) samples.push_back(s);
        }
        return samples;
    }
    static int32_t VolumeOf(int32_t channel) { return Audio.mixer->channels[channel].volume.load(); }
    static uint16_t PanOf(int32_t channel) { return Audio.mixer->channels[channel].pan; }

private:
    std::unique_ptr<SoundBank> bank_;
};

}  // namespace battle_support
