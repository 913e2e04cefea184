#include "engine/sound/SoundOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include <unistd.h>

#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/crt.h"
#include "platform/kernel.h"

AudioState Audio;

namespace {

template <typename Interface>
void ReleaseInterface(Interface*& object) {
    if (object) object->Release();
    object = nullptr;
}

void CloseAudioHandle(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

// Ends the audio thread where it waits. Holding the mutex keeps it in a
// wait (on the event or on the mutex), and the termination returns only
// once the thread has ended.
void EndAudioThread() {
    if (!Audio.thread) return;
    WaitForSingleObject(Audio.mutex, INFINITE);
    if (Audio.primary_buffer) Audio.primary_buffer->Stop();
    TerminateThread(Audio.thread, 0);
    ReleaseMutex(Audio.mutex);
    CloseAudioHandle(Audio.thread);
}

// Whatever a start-up left behind, in the order of ShutdownAudio.
void ReleaseAudioObjects() {
    EndAudioThread();
    // Music left playing goes with the Mixer whose zero block it may use.
    if (Audio.mixer) Audio.mixer->FreeModule(&Audio.music);
    Audio.music_slot = kNoMusicSlot;
    Audio.mixer.reset();
    CloseAudioHandle(Audio.mutex);
    CloseAudioHandle(Audio.event);
    Audio.audio_on = 0;
    ReleaseInterface(Audio.primary_buffer);
    ReleaseInterface(Audio.stream_buffer);
    ReleaseInterface(Audio.notify);
    ReleaseInterface(Audio.direct_sound);
}

bool CreatePrimaryBuffer() {
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_GETCURRENTPOSITION2;
    return DSoundSucceeded(Audio.direct_sound->CreateSoundBuffer(&description, &Audio.primary_buffer, nullptr));
}

// Stereo when the card has it, else mono; 16 bits at 44100 Hz when the card
// has them, else 8 bits at 22050 Hz.
WAVEFORMATEX ChooseOutputFormat(DWORD caps) {
    bool stereo = (caps & DSCAPS_PRIMARYSTEREO) != 0;
    bool sixteen = (caps & DSCAPS_PRIMARY16BIT) != 0;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = stereo ? 2 : 1;
    format.nSamplesPerSec = sixteen ? 44100 : 22050;
    format.wBitsPerSample = sixteen ? 16 : 8;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    format.cbSize = 0;
    return format;
}

bool ApplyPrimaryBufferFormat(const WAVEFORMATEX& format) {
    return DSoundSucceeded(Audio.primary_buffer->SetFormat(&format));
}

// 1/16 s of sound, a multiple of 4 bytes, at least 4.
uint32_t HalfSize(const WAVEFORMATEX& format) {
    uint32_t bytes = format.nSamplesPerSec * format.nChannels * (format.wBitsPerSample / 8u) / 16u;
    return std::max<uint32_t>(bytes & ~3u, 4);
}

void SetupBufferNotifications(const WAVEFORMATEX& format) {
    Audio.half_size = HalfSize(format);
    Audio.positions[0] = {0, Audio.event};
    Audio.positions[1] = {Audio.half_size, Audio.event};
}

bool CreateStreamBuffer(WAVEFORMATEX& format) {
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = DSBCAPS_CTRLPOSITIONNOTIFY;
    description.dwBufferBytes = 2 * Audio.half_size;
    description.lpwfxFormat = &format;
    if (!DSoundSucceeded(Audio.direct_sound->CreateSoundBuffer(&description, &Audio.stream_buffer, nullptr))) {
        return false;
    }
    void* notify = nullptr;
    if (!DSoundSucceeded(Audio.stream_buffer->QueryInterface(IID_IDirectSoundNotify, &notify))) return false;
    Audio.notify = static_cast<IDirectSoundNotify*>(notify);
    return true;
}

// The Mixer writes into the locked buffer: both halves start as silence.
bool CreateMixer(uint32_t output_flags, uint32_t mix_rate) {
    void* first = nullptr;
    void* second = nullptr;
    DWORD first_bytes = 0, second_bytes = 0;
    if (!DSoundSucceeded(Audio.stream_buffer->Lock(0, 0, &first, &first_bytes, &second, &second_bytes,
                                                   DSBLOCK_ENTIREBUFFER))) {
        return false;
    }
    uint8_t* start = static_cast<uint8_t*>(first);
    Audio.mixer = std::make_unique<Mixer>(output_flags, mix_rate, kEffectChannels, start, Audio.half_size);
    Audio.mixer->Mix();
    Audio.mixer->SetOutputBuffer(start + Audio.half_size);
    Audio.mixer->Mix();
    Audio.stream_buffer->Unlock(first, first_bytes, second, second_bytes);
    return true;
}

bool StartAudioThread() {
    Audio.thread = CreateThread(nullptr, 0, AudioThreadMain, nullptr, 0, nullptr);
    if (!Audio.thread) return false;
    // Nothing depends on the raise taking effect without privileges.
    SetThreadPriority(Audio.thread, THREAD_PRIORITY_HIGHEST);
    return true;
}

// The start-up after the reset of the state, in order; false at the first
// failure.
bool StartAudio() {
    if (!DSoundSucceeded(DirectSoundCreate(nullptr, &Audio.direct_sound, nullptr))) return false;
    if (!DSoundSucceeded(Audio.direct_sound->SetCooperativeLevel(Audio.window, DSSCL_EXCLUSIVE))) return false;
    DSCAPS caps{};
    caps.dwSize = sizeof(DSCAPS);
    if (!DSoundSucceeded(Audio.direct_sound->GetCaps(&caps)) || caps.dwPrimaryBuffers != 1) return false;
    if (!CreatePrimaryBuffer()) return false;

    WAVEFORMATEX chosen = ChooseOutputFormat(caps.dwFlags);
    Audio.primary_buffer->Stop();
    if (!ApplyPrimaryBufferFormat(chosen)) return false;
    if (!DSoundSucceeded(Audio.primary_buffer->GetFormat(&Audio.format, sizeof(WAVEFORMATEX), nullptr))) {
        return false;
    }
    DSBCAPS buffer_caps{};
    buffer_caps.dwSize = sizeof(DSBCAPS);
    if (!DSoundSucceeded(Audio.primary_buffer->GetCaps(&buffer_caps))) return false;

    Audio.mutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (!Audio.mutex) return false;
    uint32_t output_flags = (chosen.nChannels == 2 ? kMixerOutputStereo : 0) |
                            (chosen.wBitsPerSample == 16 ? kMixerOutput16Bit : 0);
    Audio.event = CreateEventA(nullptr, TRUE, FALSE, kAudioEventName);
    if (!Audio.event) return false;
    SetupBufferNotifications(chosen);
    if (!CreateStreamBuffer(Audio.format)) return false;
    if (!CreateMixer(output_flags, Audio.format.nSamplesPerSec)) return false;
    if (!DSoundSucceeded(Audio.notify->SetNotificationPositions(2, Audio.positions))) return false;
    if (!StartAudioThread()) return false;
    return DSoundSucceeded(Audio.stream_buffer->Play(0, 0, DSBPLAY_LOOPING));
}

bool ValidChannel(int32_t channel) { return channel >= 0 && static_cast<uint32_t>(channel) < kEffectChannels; }

// What the camera hears of a sound at (x, y, z): its volume and pan, or
// false when nothing would be heard.
bool HearFromCamera(float x, float y, float z, int16_t volume, int16_t* heard, uint16_t* pan) {
    Matrix4 view, camera;
    GetViewMatrix(view);
    InvertRigidMatrix(camera, view);
    float dx = x - camera.m[12], dy = y - camera.m[13], dz = z - camera.m[14];
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!std::isfinite(distance)) return false;
    // In this order, so that 10000 units at volume 64 leave exactly 32.
    double attenuation = double(volume) * 0.05 * (double(distance) * 0.001);
    double remaining = double(volume) - std::trunc(attenuation);
    if (!(remaining >= 1.0)) return false;
    *heard = static_cast<int16_t>(std::min(remaining, 32767.0));
    if (distance == 0.0f) {
        *pan = 128;  // at the camera there is no direction
        return true;
    }
    float along_right = dx / distance * camera.m[0] + dy / distance * camera.m[1] + dz / distance * camera.m[2];
    double side = std::trunc((double(along_right) + 1.0) * 128.0);
    *pan = static_cast<uint16_t>(std::clamp(side, 0.0, 256.0));
    return true;
}

}  // namespace

int InitAudio(HWND window) {
    Audio.window = window;
    Audio.direct_sound = nullptr;
    Audio.primary_buffer = nullptr;
    Audio.stream_buffer = nullptr;
    Audio.notify = nullptr;
    Audio.thread = nullptr;
    Audio.mutex = nullptr;
    Audio.effects_volume = 64;
    Audio.music_volume = 64;
    Audio.music_slot = kNoMusicSlot;
    Audio.audio_on = 0;
    if (!StartAudio()) {
        ReleaseAudioObjects();
        return 1;
    }
    Audio.audio_on = 1;
    return 0;
}

DWORD AudioThreadMain(LPVOID) {
    // No catch here: the thread ends by unwinding from one of its waits.
    for (;;) {
        WaitForSingleObject(Audio.event, INFINITE);
        WaitForSingleObject(Audio.mutex, INFINITE);
        // The write cursor lies just past the notification that was crossed,
        // so it tells which half has finished playing.
        DWORD play = 0, write = 0;
        if (DSoundSucceeded(Audio.stream_buffer->GetCurrentPosition(&play, &write))) {
            DWORD offset = write <= Audio.half_size ? Audio.half_size : 0;
            void* first = nullptr;
            void* second = nullptr;
            DWORD first_bytes = 0, second_bytes = 0;
            if (DSoundSucceeded(Audio.stream_buffer->Lock(offset, Audio.half_size, &first, &first_bytes, &second,
                                                          &second_bytes, 0))) {
                Audio.mixer->SetOutputBuffer(first);
                Audio.mixer->Mix();
                Audio.stream_buffer->Unlock(first, first_bytes, second, second_bytes);
            }
        }
        ResetEvent(Audio.event);
        ReleaseMutex(Audio.mutex);
    }
}

void StopAudio() {
    if (!Audio.audio_on) return;
    EndAudioThread();
}

void ShutdownAudio() {
    if (!Audio.audio_on) return;
    ReleaseAudioObjects();
}

SoundBank* LoadSoundBank(const char* name) {
    if (!Audio.audio_on) return nullptr;
    FILE* file = crt::fopen(name, "rb");
    if (!file) return nullptr;
    std::vector<uint8_t> bytes;
    bool failed = false;
    try {
        std::vector<uint8_t> chunk(1 << 16);
        for (;;) {
            size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
            if (bytes.size() > kMaxSoundBankBytes) break;
            if (got < chunk.size()) break;
        }
        failed = std::ferror(file) != 0;
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    std::fclose(file);
    if (failed) return nullptr;
    return SoundBank::FromBytes(std::move(bytes)).release();
}

// A channel still playing from the bank would be mixed from freed memory
// until StopAudio: the programs free their banks before they stop the sound
// system. Stopping those channels is what StopAudio would do to them anyway.
void FreeSoundBank(SoundBank* bank) {
    if (!bank) return;
    if (Audio.mixer && Audio.mutex) {
        const std::vector<uint8_t>& bytes = bank->Bytes();
        const auto first = reinterpret_cast<uintptr_t>(bytes.data());
        const uintptr_t end = first + bytes.size();
        WaitForSingleObject(Audio.mutex, INFINITE);
        for (uint32_t i = 0; i < Audio.mixer->channel_count; ++i) {
            const auto data = reinterpret_cast<uintptr_t>(Audio.mixer->channels[i].data);
            if (data >= first && data < end) Audio.mixer->StopChannel(i);
        }
        ReleaseMutex(Audio.mutex);
    }
    delete bank;
}

void SetSampleLoop(SoundBank* bank, int32_t sample, uint32_t mode, float start_fraction, float length_fraction) {
    if (!Audio.audio_on || !bank) return;
    bank->SetSampleLoop(sample, mode, start_fraction, length_fraction);
}

int32_t PlaySample(SoundBank* bank, int32_t sample, uint16_t pan, int16_t volume) {
    if (!Audio.audio_on || !bank) return -1;
    return Audio.mixer->PlaySample(bank, sample, pan, volume);
}

int32_t PlaySampleAt(SoundBank* bank, int32_t sample, float x, float y, float z, int16_t volume) {
    if (!Audio.audio_on) return -1;
    int16_t heard;
    uint16_t pan;
    if (!HearFromCamera(x, y, z, volume, &heard, &pan)) return -1;
    return PlaySample(bank, sample, pan, heard);
}

int32_t SetChannelVolumeAt(int32_t channel, float x, float y, float z, int16_t volume) {
    if (!Audio.audio_on || !ValidChannel(channel)) return -1;
    int16_t heard = 0;
    uint16_t pan;
    if (!HearFromCamera(x, y, z, volume, &heard, &pan)) heard = 0;
    Audio.mixer->SetChannelVolume(static_cast<uint32_t>(channel), heard);
    return heard;
}

void SetChannelVolume(int32_t channel, int32_t volume) {
    if (!Audio.audio_on || !ValidChannel(channel)) return;
    Audio.mixer->SetChannelVolume(static_cast<uint32_t>(channel), volume);
}

// Under the mutex: a run that is mixing the channel writes its state back
// at its end, which would otherwise undo the stop.
void StopSample(int32_t channel) {
    if (!Audio.audio_on || !ValidChannel(channel)) return;
    WaitForSingleObject(Audio.mutex, INFINITE);
    Audio.mixer->StopChannel(static_cast<uint32_t>(channel));
    ReleaseMutex(Audio.mutex);
}

void SetEffectsVolume(int32_t volume) {
    if (!Audio.audio_on) return;
    volume = std::clamp(volume, 0, 64);
    Audio.mixer->SetEffectsVolume(static_cast<uint32_t>(volume));
    Audio.effects_volume = volume;
}

void SetMusicVolume(int32_t volume) {
    if (!Audio.audio_on) return;
    volume = std::clamp(volume, 0, 64);
    Audio.mixer->SetModuleVolume(0, volume);
    Audio.music_volume = volume;
}

void PlayMusic(const char* name) {
    if (!Audio.audio_on) return;
    // Loading over the module that the audio thread mixes would pull its
    // patterns away under it.
    if (Audio.music_slot != kNoMusicSlot) StopMusic();
    int fd = name ? crt::open_read(name) : -1;
    if (fd < 0) return;
    if (Audio.mixer->LoadModule(fd, &Audio.music)) {
        // Still in no slot: the very first half already plays at the
        // player's volume.
        Audio.music.global_volume.store(static_cast<uint32_t>(Audio.music_volume), std::memory_order_relaxed);
        WaitForSingleObject(Audio.mutex, INFINITE);
        int32_t slot = Audio.mixer->StartModule(&Audio.music);
        ReleaseMutex(Audio.mutex);
        if (slot >= 0) {
            Audio.music_slot = static_cast<uint32_t>(slot);
            SetMusicVolume(Audio.music_volume);
        } else {
            Audio.mixer->FreeModule(&Audio.music);
        }
    }
    close(fd);
}

void StopMusic() {
    if (!Audio.audio_on || Audio.music_slot == kNoMusicSlot) return;
    WaitForSingleObject(Audio.mutex, INFINITE);
    Audio.mixer->StopModule(Audio.music_slot);
    ReleaseMutex(Audio.mutex);
    Audio.mixer->FreeModule(&Audio.music);
    Audio.music_slot = kNoMusicSlot;
}

void SetMusicPosition(uint32_t order, int32_t row) {
    if (!Audio.audio_on) return;
    WaitForSingleObject(Audio.mutex, INFINITE);
    Audio.mixer->SetModulePosition(0, order, row);
    ReleaseMutex(Audio.mutex);
}
