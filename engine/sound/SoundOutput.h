// The sound front: start and stop the sound system, load sound banks, play
// effects centred or placed in the 3D world, and set loops and volumes.
// Behind it, one looping streaming buffer of two halves of 1/16 s each, an
// audio thread that refills the half that is not playing, and the Mixer.
//
// Every call first tests the audio-on flag: while the sound system is off
// (no sound device, or not started) each call does nothing and returns its
// "off" result, so that the game runs silently.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sound/Mixer.h"
#include "engine/sound/SoundBank.h"
#include "platform/dsound.h"

constexpr uint32_t kEffectChannels = 64;
constexpr uint32_t kNoMusicSlot = 8;
constexpr const char* kAudioEventName = "KESTRAVON_AFX_EVENT1";

// The global audio state, one per process.
struct AudioState {
    uint8_t audio_on = 0;  // 1 between a successful InitAudio and ShutdownAudio
    HWND window = nullptr;
    LPDIRECTSOUND direct_sound = nullptr;
    LPDIRECTSOUNDBUFFER primary_buffer = nullptr;
    LPDIRECTSOUNDBUFFER stream_buffer = nullptr;
    LPDIRECTSOUNDNOTIFY notify = nullptr;
    WAVEFORMATEX format{};  // the output format
    uint32_t half_size = 0;  // bytes of one half of the streaming buffer
    DSBPOSITIONNOTIFY positions[2] = {};
    HANDLE event = nullptr;  // manual reset, named kAudioEventName
    HANDLE mutex = nullptr;  // held by the audio thread for each refill
    HANDLE thread = nullptr;
    std::unique_ptr<Mixer> mixer;
    MusicModule music;  // loaded and freed on the game thread, outside the mutex
    uint32_t music_slot = kNoMusicSlot;
    int32_t effects_volume = 64;  // only remembered
    int32_t music_volume = 64;    // applied again to every new music
};
extern AudioState Audio;

// 0 on success, 1 on failure with the sound system off and nothing left open.
int InitAudio(HWND window);
// Under the audio mutex: stops the primary buffer and ends the audio thread.
void StopAudio();
// Destroys the Mixer, the mutex and the event, and releases the buffers and
// the device. The audio thread must already be stopped.
void ShutdownAudio();
// The refill loop; it never returns and ends only through StopAudio.
DWORD AudioThreadMain(LPVOID parameter);

// The whole file in one block, in binary; null when audio is off, the file
// cannot be opened or read, or it is larger than kMaxSoundBankBytes.
SoundBank* LoadSoundBank(const char* name);
// A bank exists only if audio was on when it was loaded, so it is freed
// even when audio is off by now. Null is allowed. Channels still playing
// from the bank are stopped first, under the audio mutex, so the bank may be
// freed before or after StopAudio.
void FreeSoundBank(SoundBank* bank);
// Loop mode and loop as fractions of the sample; later plays use it.
void SetSampleLoop(SoundBank* bank, int32_t sample, uint32_t mode, float start_fraction, float length_fraction);

// The channel 0..63, or -1 when audio is off, the bank is null, the sample
// cannot play or every channel is busy. Pan 0 left, 128 centre, 256 right,
// 65535 surround; volume 0..64.
int32_t PlaySample(SoundBank* bank, int32_t sample, uint16_t pan, int16_t volume);
// Heard from the camera: every 1000 units of distance take 5 % of the volume
// away, and the pan follows the camera's right axis. -1 when audio is off or
// nothing would be heard.
int32_t PlaySampleAt(SoundBank* bank, int32_t sample, float x, float y, float z, int16_t volume);
// A playing channel's volume for a new position, by the same rule, at least
// 0; the pan stays. Returns the volume set, or -1 when audio is off or the
// channel is not 0..63.
int32_t SetChannelVolumeAt(int32_t channel, float x, float y, float z, int16_t volume);
// Channels outside 0..63 (-1 is the programs' "no channel") are ignored.
void SetChannelVolume(int32_t channel, int32_t volume);
void StopSample(int32_t channel);

// Both clamp to 0..64 and store the value; the music volume also applies to
// the music that plays.
void SetEffectsVolume(int32_t volume);
void SetMusicVolume(int32_t volume);

// Plays an XM file (found through the resolver) from its start, at the
// stored music volume, stopping any music that plays. A missing or
// malformed file plays nothing.
void PlayMusic(const char* name);
void StopMusic();
// Moves the music to an order position and row when its current row ends.
void SetMusicPosition(uint32_t order, int32_t row);
