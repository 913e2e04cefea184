// A minute of the sample battle music through the Mixer, hashed: the mixing
// loops, the XM player and the output conversion must keep giving these
// exact bytes, whatever is done to make them faster. Formats as the sound
// output picks them (16-bit stereo at 44100 Hz, else 8-bit mono at 22050 Hz),
// and the music with the battle's sound effects over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "SampleMusic.h"
#include "SampleSounds.h"
#include "SoundBankWriter.h"
#include "XmWriter.h"
#include "engine/sound/Mixer.h"

namespace {

// 64-bit FNV-1a.
uint64_t Hash(const uint8_t* bytes, size_t count, uint64_t hash) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// The battle bank with two of its loops made ping-pong, so that every loop
// kind plays.
std::unique_ptr<SoundBank> BattleBank() {
    std::vector<SoundBankSample> sounds = BattleSounds();
    for (size_t i : {size_t{13}, size_t{16}}) {
        sounds[i].flags = (sounds[i].flags & ~kSampleLoopMask) | kSampleLoopPingPong;
    }
    return SoundBank::FromBytes(WriteSoundBank(sounds).bytes);
}

struct Effect {
    uint32_t half;  // the half before which it starts
    int32_t sample;
    uint16_t pan;
    int16_t volume;
};

// Shots, engines and loops at every kind of pan; some stopped, the master
// volume changed on the way.
const Effect kEffects[] = {
    {3, 0, 128, 64},   {10, 13, 0, 40},   {10, 16, 256, 50},   {20, 19, kPanSurround, 64}, {25, 20, 90, 30},
    {40, 5, 200, 64},  {41, 6, 30, 64},   {60, 21, 128, 48},   {75, 22, 170, 20},          {90, 1, 128, 64},
    {120, 2, kPanSurround, 64}, {200, 3, 60, 64}, {300, 9, 220, 64}, {450, 12, 128, 64},   {600, 7, 10, 64},
};

struct Format {
    const char* name;
    uint32_t output_flags;
    uint32_t mix_rate;
    uint32_t half_bytes;
    bool effects;
    uint64_t hash;
};

uint64_t MixAMinute(const Format& format) {
    std::vector<uint8_t> out(format.half_bytes);
    Mixer mixer(format.output_flags, format.mix_rate, 64, out.data(), format.half_bytes);
    const std::vector<uint8_t> bytes = WriteXm(BattleMusic()).bytes;
    MusicModule module;
    EXPECT_EQ(mixer.LoadModuleFromMemory(bytes.data(), bytes.size(), &module), 1);
    EXPECT_EQ(mixer.StartModule(&module), 0);
    std::unique_ptr<SoundBank> bank = BattleBank();
    uint64_t hash = 14695981039346656037ull;
    const uint32_t halves = 60 * 16;
    for (uint32_t half = 0; half < halves; ++half) {
        if (format.effects) {
            for (const Effect& effect : kEffects) {
                if (effect.half == half) mixer.PlaySample(bank.get(), effect.sample, effect.pan, effect.volume);
            }
            if (half == 100) mixer.StopChannel(2);
            if (half == 400) mixer.SetEffectsVolume(40);
            if (half == 500) mixer.SetChannelVolume(1, 10);
            if (half == 700) mixer.SetModuleVolume(0, 32);
        }
        mixer.Mix();
        hash = Hash(out.data(), out.size(), hash);
    }
    mixer.StopModule(0);
    mixer.FreeModule(&module);
    return hash;
}

TEST(MixerOutputHash, AMinuteOfTheBattleMusicGivesTheSameBytes) {
    constexpr uint32_t kStereo16 = kMixerOutput16Bit | kMixerOutputStereo;
    const Format formats[] = {
        {"16-bit stereo", kStereo16, 44100, 11024, false, 0xb4847a9e607c1509ull},
        {"8-bit mono", 0, 22050, 1376, false, 0x7fba2ec0b84cd3faull},
        {"16-bit stereo with effects", kStereo16, 44100, 11024, true, 0xd5cc163087fae2d7ull},
        {"8-bit mono with effects", 0, 22050, 1376, true, 0x7fffbebde5f0990eull},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const uint64_t hash = MixAMinute(format);
        EXPECT_EQ(hash, format.hash) << std::hex << "0x" << hash;
    }
}

}  // namespace
