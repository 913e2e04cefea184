// The software mixer: up to 64 sound-effect channels (and, through the same
// mixing loops, the channels of playing music modules) resampled with a 16.16
// position and linear interpolation into a 32-bit accumulator, then scaled
// and clamped into one half of the streaming buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/music/MusicModule.h"
#include "engine/sound/SoundBank.h"

// MixerOutputFlags
constexpr uint32_t kMixerOutput16Bit = 1;          // 16-bit signed, else 8-bit unsigned
constexpr uint32_t kMixerOutputStereo = 2;         // interleaved left, right
constexpr uint32_t kMixerOutputForceSurround = 4;  // every channel in surround

// MixChannel flags
constexpr uint32_t kChannelPlaying = 1;
constexpr uint32_t kChannelBackwards = 4;  // a ping-pong loop moving backwards
constexpr uint32_t kChannelNotMixed = 8;
constexpr uint32_t kChannelSurround = 16;

constexpr uint16_t kPanSurround = 65535;

// One sound-effect channel. The game thread starts a channel without a lock:
// it writes every field of an idle channel and stores the flag word last
// (release); the audio thread loads the flag word (acquire) before it reads
// anything else.
struct MixChannel {
    std::atomic<uint32_t> flags{0};
    uint32_t sample_flags = 0;
    const uint8_t* data = nullptr;
    uint32_t rate = 0;
    uint32_t length = 0;  // bytes
    std::atomic<int32_t> volume{0};
    uint32_t position = 0;           // samples
    uint32_t position_fraction = 0;  // lower 16 bits used
    uint32_t step = 0;
    uint32_t step_fraction = 0;
    uint32_t loop_start = 0;  // bytes
    uint32_t loop_end = 0;    // bytes
    uint16_t pan = 0;         // 0..256, or kPanSurround
};

// What one mixing run reads, and writes back (position, fraction, flags).
// Lengths are in samples.
struct MixParameters {
    uint32_t length = 0;
    uint32_t position = 0;
    uint32_t position_fraction = 0;
    uint32_t step = 0;
    uint32_t step_fraction = 0;
    uint32_t loop_start = 0;
    uint32_t loop_length = 0;
    uint32_t loop_end = 0;
    int32_t left_volume = 0;
    int32_t right_volume = 0;
    const uint8_t* data = nullptr;
    uint32_t frame_count = 0;
    int32_t* accumulator = nullptr;
    uint32_t flags = 0;
};

enum class MixLoopKind { Once, Forward, PingPong };
enum class MixLayout { Mono, Panned, Surround };

class Mixer {
public:
    static constexpr uint32_t kModuleSlots = 8;
    // The empty pattern: zero bytes are empty rows, so that an empty
    // pattern of any allowed length stays inside the block.
    static constexpr uint32_t kZeroBlockBytes = 256;

    // `output` receives the next Mix; it must be aligned for 16-bit output.
    Mixer(uint32_t output_flags, uint32_t mix_rate, uint32_t channel_count, void* output, uint32_t half_bytes);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    void SetOutputBuffer(void* output);
    // Above 127 gives 0, otherwise at most 64.
    void SetEffectsVolume(uint32_t volume);

    // Starts the sample on the first idle channel; the channel number, or -1
    // when every channel plays or the header is null. Pan kPanSurround plays
    // in surround.
    int32_t StartChannel(const SampleHeader* header, const uint8_t* data, uint16_t pan, int16_t volume);
    // -1 for a null bank or a sample that cannot play (see SoundBank).
    int32_t PlaySample(const SoundBank* bank, int32_t sample, uint16_t pan, int16_t volume);
    // Numbers at or above the channel count are ignored.
    void StopChannel(uint32_t channel);
    void SetChannelVolume(uint32_t channel, int32_t volume);

    // Fills the output with one half.
    void Mix();
    void MixEffectChannel(MixChannel& channel);

    // The mixing loops: one run of one channel with `parameters`.
    void MixLoop8PanOnce();
    void MixLoop8PanLoop();
    void MixLoop8PanPingPong();
    void MixLoop16PanOnce();
    void MixLoop16PanLoop();
    void MixLoop16PanPingPong();
    void MixLoop8MonoOnce();
    void MixLoop8MonoLoop();
    void MixLoop8MonoPingPong();
    void MixLoop16MonoOnce();
    void MixLoop16MonoLoop();
    void MixLoop16MonoPingPong();
    void MixLoop8SurroundOnce();
    void MixLoop8SurroundLoop();
    void MixLoop8SurroundPingPong();
    void MixLoop16SurroundOnce();
    void MixLoop16SurroundLoop();
    void MixLoop16SurroundPingPong();

    using MixLoop = void (Mixer::*)();
    static MixLoop SelectMixLoop(bool sixteen_bit, MixLoopKind kind, MixLayout layout);
    // The loop kind of a sample's loop mode for a run with `parameters`: a
    // loop no longer than one advance cannot bound the position, so such a
    // run plays the sample as a one-shot.
    MixLoopKind LoopKindForRun(uint32_t sample_flags) const;

    // XM music. Loading and freeing run on the game thread on a module in
    // no slot; the rest runs under the audio mutex or inside Mix.
    //
    // Reads the rest of the file from the descriptor's position. Both loads
    // return 1, or 0 after freeing whatever was loaded.
    int LoadModule(int fd, MusicModule* module);
    int LoadModuleFromMemory(const uint8_t* bytes, size_t size, MusicModule* module);
    // Safe on a partly loaded or already freed module.
    void FreeModule(MusicModule* module);
    // The slot, or -1 when the module plays already, is not loaded or every
    // slot is in use.
    int32_t StartModule(MusicModule* module);
    void StopModule(uint32_t slot);
    // Clamped to 0..64; one store, no lock.
    void SetModuleVolume(uint32_t slot, int32_t volume);
    // The move takes effect when the current row ends.
    void SetModulePosition(uint32_t slot, uint32_t order, int32_t row);

    // The song position and playback of the current module.
    void SeekModule(uint32_t order, int32_t row);
    void AdvanceModuleRow();
    void ModuleTick();
    void ReadModuleRow();
    void ApplyRowEffect(uint32_t channel, uint8_t mask);
    void ApplyTickEffects();
    void UpdateModuleChannels();
    // A piece of `samples` accumulator entries.
    void MixModuleChannels(int32_t* accumulator_piece, uint32_t samples);
    uint32_t TriggerNote(ModuleChannel& channel);
    int32_t GetNotePeriod(int32_t note, int32_t finetune) const;
    int32_t GetVibratoValue(uint32_t position, uint32_t waveform) const;

    // For tests: called on the audio thread inside MixEffectChannel, after a
    // channel's run and before its state is written back.
    using MixHook = void (*)(void* context, uint32_t channel);
    void SetMixHookForTesting(MixHook hook, void* context);

    uint32_t output_flags;
    uint32_t channel_count;
    std::unique_ptr<MixChannel[]> channels;
    void* output;
    std::unique_ptr<int32_t[]> accumulator;
    uint32_t half_bytes;
    uint32_t samples_per_half;
    uint32_t frames_per_half;
    uint32_t mix_rate;
    MusicModule* module_slots[kModuleSlots] = {};
    MusicModule* current_module = nullptr;
    std::unique_ptr<uint8_t[]> zero_block;
    std::atomic<uint8_t> effect_master_volume{64};
    int16_t sine_table[256];
    MixParameters parameters;

private:
    void MixModuleSlot(uint32_t slot);
    uint32_t ComputeTickLength(uint32_t bpm) const;
    void ApplyPendingTempo();
    void ReadCell(uint32_t channel, uint8_t mask, const uint8_t* fields);
    void ApplyVolumeColumnRow(ModuleChannel& channel);
    void ApplyVolumeColumnTick(ModuleChannel& channel);
    void ApplyExtendedRowEffect(uint32_t channel, uint8_t mask);
    void ApplyChannelTickEffect(ModuleChannel& channel);
    void ApplyCountdown(ModuleChannel& channel);
    void Vibrato(ModuleChannel& channel);
    void LoopPattern(uint8_t repeats);
    void SetChannelNotePeriod(ModuleChannel& channel, int32_t added);
    void MixModuleChannel(ModuleChannel& channel, int32_t* accumulator_piece, uint32_t frames);

    MixHook mix_hook_ = nullptr;
    void* mix_hook_context_ = nullptr;
};

// The accumulator's start and end steps.
void ClearMixBuffer(int32_t* buffer, uint32_t count);
// Each entry >> 10, clamped to the 16-bit range.
void WriteMix16(int16_t* out, const int32_t* accumulator, uint32_t count);
// Each entry >> 10, then 0 below the 16-bit range, 255 above it, else the
// top byte offset to unsigned (silence 128).
void WriteMix8(uint8_t* out, const int32_t* accumulator, uint32_t count);
