// Without a usable sound device (SDL_AUDIODRIVER names no driver in this
// test's environment) the sound system stays off, leaves nothing behind,
// and every call is a no-op with its "off" result.
#include <gtest/gtest.h>

#include "platform/dsound.h"
#include "sound_test_support.h"

TEST(SoundDevice, NoDriverGivesNoDevice) {
    IDirectSound* sound = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(sound, nullptr);
}

TEST(SoundFront, EveryCallIsANoOpWithoutADevice) {
    ASSERT_EQ(InitAudio(nullptr), 1);
    EXPECT_EQ(Audio.audio_on, 0);
    EXPECT_EQ(Audio.direct_sound, nullptr);
    EXPECT_EQ(Audio.primary_buffer, nullptr);
    EXPECT_EQ(Audio.stream_buffer, nullptr);
    EXPECT_EQ(Audio.notify, nullptr);
    EXPECT_EQ(Audio.thread, nullptr);
    EXPECT_EQ(Audio.mutex, nullptr);
    EXPECT_EQ(Audio.event, nullptr);
    EXPECT_EQ(Audio.mixer, nullptr);
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, kAudioEventName), nullptr);

    // A bank file that exists is still not loaded.
    std::vector<uint8_t> bytes = WriteSoundBank({Tone(100, 440, false)}).bytes;
    ASSERT_TRUE(WriteBytesToFile("sound_off_bank.afx", bytes));
    EXPECT_EQ(LoadSoundBank("sound_off_bank.afx"), nullptr);

    std::unique_ptr<SoundBank> bank = SoundBank::FromBytes(bytes);
    EXPECT_EQ(PlaySample(bank.get(), 0, 128, 64), -1);
    EXPECT_EQ(PlaySampleAt(bank.get(), 0, 0, 0, 10, 64), -1);
    EXPECT_EQ(SetChannelVolumeAt(0, 0, 0, 10, 64), -1);
    SetChannelVolume(0, 10);
    StopSample(0);
    SetEffectsVolume(10);
    SetMusicVolume(10);
    EXPECT_EQ(Audio.effects_volume, 64);
    EXPECT_EQ(Audio.music_volume, 64);
    SetSampleLoop(bank.get(), 0, 1, 0.5f, 0.5f);
    EXPECT_EQ(bank->Bytes(), bytes);
    StopAudio();
    ShutdownAudio();
    FreeSoundBank(bank.release());  // freed even though audio is off
    FreeSoundBank(nullptr);
}
