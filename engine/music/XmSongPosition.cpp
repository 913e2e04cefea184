// The song position of a playing module: the module slots, tick timing from
// speed and BPM, rows, patterns and order positions, jumps, breaks and the
// pattern loop, and the module half of each Mix.
#include <algorithm>
#include <bit>

#include "engine/sound/Mixer.h"

namespace {

// The read pointer just past one re-packed row, stepping over cells
// without decoding them.
const uint8_t* SkipRow(const uint8_t* at, uint32_t channels) {
    uint32_t channel = 0;
    for (;;) {
        uint8_t byte = *at++;
        if (byte == 0) return at;
        if (byte < kCellMask) {
            channel = byte;
            continue;
        }
        at += std::popcount(static_cast<uint8_t>(byte & kCellAll));
        if (channel + 1 >= channels) return at;
        ++channel;
    }
}

// The pattern of an order position, or the zero block as 64 empty rows when
// the entry names no pattern. Every new pattern starts with loop row 0.
void SelectOrderPattern(MusicModule& module, uint32_t order, const uint8_t* zero_block) {
    uint32_t number = module.order_table[order];
    if (number < module.pattern_count) {
        module.read_pointer = module.patterns[number].data;
        module.rows = module.patterns[number].rows;
    } else {
        module.read_pointer = zero_block;
        module.rows = 64;
    }
    module.order = order;
    module.pattern_loop_row = 0;
}

}  // namespace

uint32_t Mixer::ComputeTickLength(uint32_t bpm) const {
    uint32_t frames = std::max<uint32_t>((mix_rate * 5 / std::max<uint32_t>(bpm, 1)) >> 1, 1);
    return (output_flags & kMixerOutputStereo) ? 2 * frames : frames;
}

int32_t Mixer::StartModule(MusicModule* module) {
    if (!module || module->playing || !module->channels || !module->order_table) return -1;
    uint32_t slot = 0;
    while (slot < kModuleSlots && module_slots[slot]) ++slot;
    if (slot == kModuleSlots) return -1;

    module->module_flags &= ~(kModuleGlissando | kModuleLoopArmed | kModuleLoopBack);
    module->playing = 1;
    module->pending_tempo = 0;
    module->global_slide_on = 0;
    module->global_slide = 0;
    module->vibrato_waveform = 0;
    module->tremolo_waveform = 0;
    module->pending_jump = kNoPosition;
    module->pending_break = kNoPosition;
    module->pattern_loop_count = 0;
    module->speed = module->default_speed;
    module->bpm = module->default_bpm;
    module->row = 0;
    SelectOrderPattern(*module, 0, zero_block.get());
    module->tick_length = ComputeTickLength(module->bpm);
    module->tick_position = module->tick_length;  // the first Mix runs a tick at once
    std::fill(module->channels.get(), module->channels.get() + module->channel_count, ModuleChannel{});
    module->row_tick_counter = 0;
    module_slots[slot] = module;
    return static_cast<int32_t>(slot);
}

void Mixer::StopModule(uint32_t slot) {
    if (slot < kModuleSlots) module_slots[slot] = nullptr;
}

void Mixer::SetModuleVolume(uint32_t slot, int32_t volume) {
    if (slot >= kModuleSlots || !module_slots[slot]) return;
    module_slots[slot]->global_volume.store(static_cast<uint32_t>(std::clamp(volume, 0, 64)),
                                            std::memory_order_relaxed);
}

void Mixer::SetModulePosition(uint32_t slot, uint32_t order, int32_t row) {
    if (slot >= kModuleSlots) return;
    current_module = module_slots[slot];
    if (current_module) SeekModule(order, row);
}

// Orders past the song go to the restart position, and rows outside the
// target pattern to row 0, so a seek never steps past the pattern's rows.
// A seek is a new position: no pattern loop of the old one goes on there.
void Mixer::SeekModule(uint32_t order, int32_t row) {
    MusicModule& module = *current_module;
    module.pending_jump = kNoPosition;
    module.pending_break = kNoPosition;
    module.module_flags &= ~(kModuleLoopArmed | kModuleLoopBack);
    module.pattern_loop_count = 0;
    if (order >= module.song_length) order = module.restart_position;
    SelectOrderPattern(module, order, zero_block.get());
    uint32_t target = (row < 0 || static_cast<uint32_t>(row) >= module.rows) ? 0 : static_cast<uint32_t>(row);
    for (uint32_t r = 0; r < target; ++r) module.read_pointer = SkipRow(module.read_pointer, module.channel_count);
    module.row = target;
}

void Mixer::AdvanceModuleRow() {
    MusicModule& module = *current_module;
    if (module.pending_jump != kNoPosition || module.pending_break != kNoPosition) {
        // A jump or a break ends any pattern loop.
        module.module_flags &= ~(kModuleLoopArmed | kModuleLoopBack);
        module.pattern_loop_count = 0;
        if (module.pending_jump != kNoPosition) {
            SeekModule(module.pending_jump, 0);
        } else {
            SeekModule(module.order + 1, static_cast<int32_t>(module.pending_break));
        }
        return;
    }
    if (module.module_flags & kModuleLoopBack) {
        uint8_t loop_row = module.pattern_loop_row, loop_count = module.pattern_loop_count;
        SeekModule(module.order, loop_row);
        // The same pattern and the same loop go on.
        module.pattern_loop_row = loop_row;
        module.pattern_loop_count = loop_count;
        module.module_flags |= kModuleLoopArmed;
        return;
    }
    if (module.row < module.rows) return;
    uint8_t loop_row = module.pattern_loop_row;
    uint32_t next = module.order + 1;
    if (next >= module.song_length) next = module.restart_position;
    SelectOrderPattern(module, next, zero_block.get());
    module.row = 0;
    if (module.module_flags & kModuleLoopArmed) {
        module.module_flags &= ~kModuleLoopArmed;
        SeekModule(module.order, loop_row);
    }
}

void Mixer::ModuleTick() {
    MusicModule& module = *current_module;
    if (module.row_tick_counter == 0) {
        ReadModuleRow();
    } else {
        ApplyTickEffects();
    }
    UpdateModuleChannels();
    // Speed 0 wraps the counter, which freezes the row while the tick
    // effects go on.
    module.row_tick_counter -= 1;
}

// The row's end: pending tempo changes first, so that the row that sets a
// speed or BPM plays at it.
void Mixer::ApplyPendingTempo() {
    MusicModule& module = *current_module;
    if (module.pending_tempo & kPendingSpeed) module.speed = module.pending_speed;
    if (module.pending_tempo & kPendingBpm) {
        module.bpm = module.pending_bpm;
        module.tick_length = ComputeTickLength(module.bpm);
        module.tick_position = module.tick_length;
    }
    module.pending_tempo = 0;
    module.row_tick_counter += module.speed;
}

// The half in pieces of the module's ticks. At a tick's end the tick runs
// before the position restarts at 0, so a new tick length applies from the
// tick that is starting.
void Mixer::MixModuleSlot(uint32_t slot) {
    MusicModule* module = module_slots[slot];
    current_module = module;
    uint32_t done = 0;
    while (done < samples_per_half) {
        uint32_t left_in_tick = module->tick_length > module->tick_position ? module->tick_length - module->tick_position : 0;
        uint32_t piece = std::min(left_in_tick, samples_per_half - done);
        if (piece) MixModuleChannels(accumulator.get() + done, piece);
        done += piece;
        module->tick_position += piece;
        if (module->tick_position >= module->tick_length) {
            ModuleTick();
            module->tick_position = 0;
        }
    }
}
