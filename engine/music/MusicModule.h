// An XM module as the engine keeps it: the header's counts and defaults, the
// order table, the patterns re-packed into the engine's own row form, the
// instruments with their envelopes and samples, and the playback state that
// the Mixer's XM player runs on the audio thread.
//
// The re-packed row form: each row is a run of cells from channel 0. A cell
// is a mask byte of 128 or more (bit 0 note, 1 instrument, 2 volume column,
// 3 effect type, 4 effect parameter) followed by its present bytes in that
// order. A byte below 128 and not 0 names the channel of the next stored
// cell; a 0 byte, or a cell on the last channel, ends the row. An empty row
// is the single byte 0.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// Cell mask bits, in the file and in the re-packed rows.
constexpr uint8_t kCellMask = 0x80;
constexpr uint8_t kCellNote = 1;
constexpr uint8_t kCellInstrument = 2;
constexpr uint8_t kCellVolume = 4;
constexpr uint8_t kCellEffect = 8;
constexpr uint8_t kCellParameter = 16;
constexpr uint8_t kCellAll = 0x1F;

constexpr uint8_t kKeyOffNote = 96;  // 0-based; the file writes 97
constexpr uint8_t kNoEffect = 255;

// Limits of what the reader accepts.
constexpr uint32_t kMaxSongLength = 256;
constexpr uint32_t kMaxModuleChannels = 127;  // channel numbers must stay below 128
constexpr uint32_t kMaxPatterns = 256;
constexpr uint32_t kMaxPatternRows = 256;
constexpr uint32_t kMaxInstruments = 256;
constexpr uint32_t kMaxInstrumentSamples = 16;
constexpr uint32_t kEnvelopePoints = 12;
constexpr size_t kMaxModuleBytes = 64u << 20;
constexpr uint32_t kXmHeaderBytes = 336;  // patterns start here, whatever the header says

// Module flags.
constexpr uint8_t kModuleGlissando = 1;    // E3y
constexpr uint8_t kModuleLoopArmed = 2;    // E6y
constexpr uint8_t kModuleLinear = 4;       // the linear frequency table
constexpr uint8_t kModuleLoopBack = 8;     // E6y asks to go back to the loop row when the row ends
constexpr uint8_t kModuleLoopTaken = 16;   // this row's first E6y (y > 0) has acted

// Pending tempo bits.
constexpr uint8_t kPendingSpeed = 1;
constexpr uint8_t kPendingBpm = 2;

// Envelope type bits.
constexpr uint8_t kEnvelopeOn = 1;
constexpr uint8_t kEnvelopeSustain = 2;
constexpr uint8_t kEnvelopeLoop = 4;

// ModuleChannel flags.
constexpr uint32_t kModulePlaying = 1;
constexpr uint32_t kModuleKeyOff = 2;
constexpr uint32_t kModuleBackwards = 4;
constexpr uint32_t kModuleDelayed = 8;
constexpr uint32_t kModuleSurround = 16;
constexpr uint32_t kModuleTonePortamento = 32;
constexpr uint32_t kModuleTremorMuted = 64;

struct EnvelopePoint {
    uint16_t tick = 0;
    uint16_t value = 0;  // 0..64
};

struct Envelope {
    EnvelopePoint points[kEnvelopePoints];
    uint8_t count = 0;  // at most 12
    uint8_t sustain = 0;
    uint8_t loop_start = 0;
    uint8_t loop_end = 0;
    uint8_t type = 0;  // kEnvelopeOn, kEnvelopeSustain, kEnvelopeLoop
};

struct ModuleSample {
    uint32_t length = 0;       // bytes (even for 16-bit)
    uint32_t loop_start = 0;   // bytes
    uint32_t loop_length = 0;  // bytes: the file's loop length minus one; 0 without a loop
    uint8_t volume = 0;        // 0..64
    int8_t finetune = 0;
    uint8_t type = 0;  // bits 0-1 loop (0 none, 1 forward, 2 ping-pong), bit 4 16-bit
    uint8_t panning = 0;
    int8_t relative_note = 0;
    char name[22] = {};
    // Decoded, with one 0 sample after the data.
    std::unique_ptr<uint8_t[]> data;
};

struct ModuleInstrument {
    char name[22] = {};
    uint8_t type = 0;
    uint32_t sample_count = 0;  // the samples kept, at most 16
    std::unique_ptr<ModuleSample> samples[kMaxInstrumentSamples];
    uint8_t sample_map[96] = {};  // sample number per note
    Envelope volume_envelope;
    Envelope panning_envelope;
    uint8_t vibrato_type = 0;
    uint8_t vibrato_sweep = 0;
    uint8_t vibrato_depth = 0;
    uint8_t vibrato_rate = 0;
    uint16_t fade_out = 0;
};

struct ModulePattern {
    uint32_t size = 0;  // bytes of re-packed rows
    uint32_t rows = 0;
    const uint8_t* data = nullptr;  // the owned rows, or the Mixer's zero block
    std::unique_ptr<uint8_t[]> owned;
};

// One envelope's running state in a channel.
struct EnvelopeState {
    uint8_t index = 0;  // 255 before the first tick
    uint8_t value = 0;  // 0..64
    uint16_t tick = 0;
    uint16_t next_tick = 0;
    int32_t value16 = 0;  // 16.16
    int32_t slope = 0;
};

// The playback state of one XM channel; all zero when the module starts.
struct ModuleChannel {
    uint32_t flags = 0;
    uint32_t loop_start = 0;  // bytes
    uint32_t loop_end = 0;    // bytes: loop start + the file's loop length - 1
    uint32_t position = 0;    // samples
    uint32_t position_fraction = 0;
    uint32_t step = 0;
    uint32_t step_fraction = 0;
    uint32_t pan = 0;  // the pan of the last mix, 0..256
    uint8_t note = 0;  // 0-based
    uint8_t arpeggio_counter = 0;
    uint8_t volume = 0;
    uint8_t volume_column = 0;
    int8_t finetune = 0;
    int8_t relative_note = 0;
    uint8_t sample_type = 0;
    uint8_t countdown = 0;  // E9y, ECy, EDy
    EnvelopeState volume_envelope;
    EnvelopeState panning_envelope;
    uint8_t vibrato_speed = 0;
    uint8_t vibrato_depth = 0;
    uint8_t vibrato_position = 0;
    uint8_t auto_vibrato_rate = 0;
    uint8_t auto_vibrato_depth = 0;
    uint8_t auto_vibrato_position = 0;
    uint8_t auto_vibrato_sweep = 0;
    uint8_t auto_vibrato_sweep_counter = 0;
    uint8_t auto_vibrato_type = 0;
    uint8_t tremolo_speed = 0;
    uint8_t tremolo_position = 0;
    uint8_t tremolo_depth = 0;
    uint8_t tremor_on_time = 0;
    uint8_t tremor_off_time = 0;
    uint8_t tremor_state = 0;  // 0 on phase, 1 off phase
    uint8_t tremor_counter = 0;
    // What each effect remembers for a zero parameter.
    int8_t volume_slide = 0;  // A, 5, 6
    int8_t volume_column_slide = 0;
    int8_t panning_slide = 0;  // P
    uint8_t portamento_up = 0;
    uint8_t portamento_down = 0;
    uint8_t tone_portamento_speed = 0;  // 3 and the volume column
    uint8_t fine_portamento_up = 0;
    uint8_t fine_portamento_down = 0;
    uint8_t fine_volume_up = 0;
    uint8_t fine_volume_down = 0;
    uint8_t extra_fine_up = 0;
    uint8_t extra_fine_down = 0;
    uint8_t retrigger_interval = 0;
    uint8_t retrigger_volume = 0;
    uint8_t retrigger_counter = 0;
    int32_t fade_out_volume = 0;  // 65536 at a new note
    int16_t vibrato_offset = 0;
    int16_t auto_vibrato_offset = 0;
    int16_t tremolo_offset = 0;
    uint16_t channel_pan = 0;  // 0..255
    const ModuleInstrument* instrument = nullptr;
    const ModuleSample* sample = nullptr;
    // Signed: slides may run past the bounds, and the mix clamps what it plays.
    int32_t period = 0;
    int32_t portamento_target = 0;
    uint32_t frequency = 0;  // Hz
    uint8_t effect = 0;      // kNoEffect when none or finished
    uint8_t parameter = 0;
};

struct MusicModule {
    std::unique_ptr<char[]> module_name;   // 21 bytes, zero-terminated
    std::unique_ptr<char[]> tracker_name;  // 21 bytes, zero-terminated
    uint8_t playing = 0;
    uint8_t pending_tempo = 0;  // kPendingSpeed | kPendingBpm; 0 none
    uint8_t pending_speed = 0;
    uint8_t pending_bpm = 0;
    uint8_t global_slide_on = 0;
    int8_t global_slide = 0;
    uint8_t vibrato_waveform = 0;  // 0 sine, 1 square, 2 ramp down, 3 ramp up; + 4 keeps the position
    uint8_t tremolo_waveform = 0;
    uint8_t module_flags = 0;
    uint8_t pattern_loop_row = 0;
    uint8_t pattern_loop_count = 0;
    uint32_t song_length = 0;
    uint32_t restart_position = 0;
    uint32_t rows = 0;  // of the current pattern
    uint32_t channel_count = 0;
    uint32_t pattern_count = 0;
    uint32_t instrument_count = 0;
    uint32_t xm_flags = 0;
    // 0..64. The game thread sets it without the lock; one store the next
    // mix picks up.
    std::atomic<uint32_t> global_volume{64};
    uint32_t default_speed = 0;
    uint32_t default_bpm = 0;
    uint32_t speed = 0;
    uint32_t bpm = 0;
    uint32_t row_tick_counter = 0;  // ticks left in the current row
    uint32_t order = 0;
    uint32_t row = 0;
    std::unique_ptr<uint32_t[]> order_table;
    std::unique_ptr<ModulePattern[]> patterns;
    std::unique_ptr<ModuleInstrument> instruments[kMaxInstruments];
    std::unique_ptr<ModuleChannel[]> channels;
    uint32_t pending_jump = 0xFFFFFFFFu;   // none
    uint32_t pending_break = 0xFFFFFFFFu;  // none
    const uint8_t* read_pointer = nullptr;
    uint32_t tick_position = 0;  // accumulator samples
    uint32_t tick_length = 0;
};

constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
