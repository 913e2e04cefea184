// Playing a module's rows: the cells of each row (note, instrument, volume
// column, effect), the effects on a row's first tick and on its later ticks,
// note restarts, and the periods of notes and the waveforms of vibrato and
// tremolo.
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "engine/sound/Mixer.h"
#include "engine/music/XmEnvelope.h"

namespace {

// Effect numbers past F.
constexpr uint8_t kEffectGlobalVolume = 16;  // G
constexpr uint8_t kEffectGlobalSlide = 17;   // H
constexpr uint8_t kEffectKeyOff = 20;        // K
constexpr uint8_t kEffectEnvelope = 21;      // L
constexpr uint8_t kEffectPanSlide = 25;      // P
constexpr uint8_t kEffectRetrigger = 27;     // R
constexpr uint8_t kEffectTremor = 29;        // T
constexpr uint8_t kEffectExtraFine = 33;     // X

// In linear mode the highest note with the highest finetune still has period 7680 - 64 x 118 - 63
// = 65, so GetNotePeriod stays positive.
constexpr int32_t kMaxNote = 118;
// Stored periods saturate here, so endless slides never overflow.
constexpr int64_t kPeriodLimit = int64_t{1} << 30;

// The Amiga periods with finetunes, indices -8..96 stored from 0.
constexpr int32_t kAmigaPeriods[105] = {
    907, 900, 894, 887, 881, 875, 868, 862, 856, 850, 844, 838, 832, 826, 820, 814, 808, 802, 796, 791, 785,
    779, 774, 768, 762, 757, 752, 746, 741, 736, 730, 725, 720, 715, 709, 704, 699, 694, 689, 684, 678, 675,
    670, 665, 660, 655, 651, 646, 640, 636, 632, 628, 623, 619, 614, 610, 604, 601, 597, 592, 588, 584, 580,
    575, 570, 567, 563, 559, 555, 551, 547, 543, 538, 535, 532, 528, 524, 520, 516, 513, 508, 505, 502, 498,
    494, 491, 487, 484, 480, 477, 474, 470, 467, 463, 460, 457, 453, 450, 447, 443, 440, 437, 434, 431, 428,
};

uint8_t High(uint8_t parameter) { return parameter >> 4; }
uint8_t Low(uint8_t parameter) { return parameter & 15; }

// Callers add in 64 bits and store through this, so the sum itself cannot overflow before it is
// cut to the limit.
int32_t SaturatePeriod(int64_t period) { return static_cast<int32_t>(std::clamp(period, -kPeriodLimit, kPeriodLimit)); }

uint8_t ClampVolume(int32_t volume) { return static_cast<uint8_t>(std::clamp(volume, 0, 64)); }

// x when only x is set, -y when only y is set; otherwise the amount stays.
void RememberSlide(int8_t& amount, uint8_t parameter) {
    // A parameter with both halves set, or with neither, matches no line here and repeats the
    // earlier amount: after 30, both 00 and 35 still slide by 3.
    if (High(parameter) && !Low(parameter)) amount = static_cast<int8_t>(High(parameter));
    if (!High(parameter) && Low(parameter)) amount = static_cast<int8_t>(-Low(parameter));
}

// Remembers a non-zero value; the effect then uses what is remembered.
uint8_t Remember(uint8_t& memory, uint8_t value) {
    if (value) memory = value;
    return memory;
}

// E4y and E7y: bit 2 keeps the position; XM's numbering of the other two
// bits maps onto sine, square, ramp down, ramp up.
uint8_t WaveformOf(uint8_t y) {
    // y = 1 gives 2 (ramp down), 2 gives 1 (square), 0 and 3 give sine. With bit 2 set, y = 5
    // gives 6; GetVibratoValue masks that bit off again.
    static constexpr uint8_t kWaveforms[4] = {0, 2, 1, 0};
    return static_cast<uint8_t>((y & 4) + kWaveforms[y & 3]);
}

// The envelope values are the neutral ones, since mixing applies them even when the instrument's
// envelope is off: 64 leaves the volume unscaled and 32 leaves the pan where it is.
void ResetNoteEnvelopes(ModuleChannel& channel) {
    channel.fade_out_volume = 65536;
    channel.flags &= ~kModuleKeyOff;
    ResetEnvelope(channel.volume_envelope, 64);
    ResetEnvelope(channel.panning_envelope, 32);
}

// Volume, pan, type, finetune and loop of the channel's sample.
void TakeSample(ModuleChannel& channel, const ModuleSample& sample) {
    channel.volume = sample.volume;
    channel.channel_pan = sample.panning;
    channel.sample_type = sample.type;
    channel.finetune = sample.finetune;
    // The bounds are in bytes, and the loader has already shortened loop_length. Without a loop
    // the old bounds stay in the channel; sample_type, copied above, is what chooses the loop kind
    // in mixing.
    if (sample.type & 3) {
        channel.loop_start = sample.loop_start;
        channel.loop_end = sample.loop_start + sample.loop_length;
    }
}

// Towards the target by 4 x speed; true once it is reached.
bool SlideToTarget(ModuleChannel& channel) {
    // Speed 16 moves 64 period units a call, one semitone in linear mode. A step that would reach
    // or pass the target lands exactly on it, so the period cannot swing around it; with speed 0
    // the period stays put.
    int64_t step = 4 * int64_t{channel.tone_portamento_speed};
    int64_t period = channel.period;
    if (period < channel.portamento_target) {
        period += step;
        if (period < channel.portamento_target) {
            channel.period = SaturatePeriod(period);
            return false;
        }
    } else if (period > channel.portamento_target) {
        period -= step;
        if (period > channel.portamento_target) {
            channel.period = SaturatePeriod(period);
            return false;
        }
    }
    channel.period = channel.portamento_target;
    return true;
}

// Changes 1 to 5 subtract 1, 2, 4, 8 or 16, and 9 to 13 add the same amounts; 0 and 8 change
// nothing. The scaled ones round down and are then clamped: 48 becomes 32 with change 6, and 72,
// so 64, with change 14.
uint8_t RetriggerVolume(uint8_t volume, uint8_t change) {
    int32_t v = volume;
    switch (change) {
        case 1: case 2: case 3: case 4: case 5: v -= 1 << (change - 1); break;
        case 6: v = v * 2 / 3; break;
        case 7: v /= 2; break;
        case 9: case 10: case 11: case 12: case 13: v += 1 << (change - 9); break;
        case 14: v = v * 3 / 2; break;
        case 15: v *= 2; break;
        default: break;
    }
    return ClampVolume(v);
}

// Alternates between sounding (state 0) and muted (state 1). The counter goes up before the test,
// so an on time of 3 mutes on the third call. Muting is a flag that mixing reads, which leaves
// channel.volume free for slides meanwhile.
void Tremor(ModuleChannel& channel) {
    ++channel.tremor_counter;
    if (channel.tremor_state == 0) {
        if (channel.tremor_counter >= channel.tremor_on_time) {
            channel.flags |= kModuleTremorMuted;
            channel.tremor_state = 1;
            channel.tremor_counter = 0;
        }
    } else if (channel.tremor_counter >= channel.tremor_off_time) {
        channel.flags &= ~kModuleTremorMuted;
        channel.tremor_state = 0;
        channel.tremor_counter = 0;
    }
}

}  // namespace

// Note 48 with finetune 0 has period 7680 - 3072 = 4608 in linear mode and (856 x 16 x 2) >> 4 =
// 1712 in Amiga mode, both 8363 Hz. Without a current module the linear formula is used.
int32_t Mixer::GetNotePeriod(int32_t note, int32_t finetune) const {
    note = std::clamp(note, 0, kMaxNote);
    finetune = std::clamp(finetune, -128, 127);
    if (!current_module || (current_module->module_flags & kModuleLinear)) {
        return 7680 - 64 * note - (finetune >> 1);
    }
    // The clamps above keep the index within 0 to 103, so index + 1 stays inside the table. The
    // shift rounds down, so a finetune of -8 takes entry -1 with fine = 8, halfway to entry 0.
    int32_t index = (note % 12) * 8 + (finetune >> 4) + 8;
    int32_t fine = finetune & 15;
    return ((kAmigaPeriods[index] * (16 - fine) + kAmigaPeriods[index + 1] * fine) * 2) >> (note / 12);
}

// One whole wave spans 256 positions, so the callers' 8-bit positions wrap without a break. Square
// and ramps stay within -256 to 256; the ramp down runs from 0 to -254, jumps to 256 at position
// 128 and falls to 2.
int32_t Mixer::GetVibratoValue(uint32_t position, uint32_t waveform) const {
    int32_t q = static_cast<int32_t>(position & 255);
    switch (waveform & 3) {
        case 0: return sine_table[q];
        case 1: return q < 128 ? 256 : -256;
        case 2: return q < 128 ? -2 * q : 512 - 2 * q;
        default: return q < 128 ? 2 * q : 2 * q - 512;
    }
}

// Computes the period afresh from the note, which discards what slides have done to it. `added` is
// in semitones, and the portamento target is left alone.
void Mixer::SetChannelNotePeriod(ModuleChannel& channel, int32_t added) {
    channel.period = GetNotePeriod(int32_t{channel.note} + channel.relative_note + added, channel.finetune);
}

// Restarts the channel's current note and sample for E9y and Rxy. The volume is kept, which lets
// Rxy change it cumulatively from one retrigger to the next.
uint32_t Mixer::TriggerNote(ModuleChannel& channel) {
    // An assignment, so key off, delay, surround, tremor mute and tone portamento all end here.
    channel.flags = kModulePlaying;
    channel.position = 0;
    channel.position_fraction = 0;
    ResetNoteEnvelopes(channel);
    channel.auto_vibrato_position = 0;
    channel.auto_vibrato_sweep_counter = 0;
    channel.tremor_state = 0;
    channel.tremor_counter = 0;
    SetChannelNotePeriod(channel, 0);
    return static_cast<uint32_t>(channel.period);
}

// Reads one packed row and runs its first-tick work. The position is advanced first, then last
// row's effects are cleared, then the channels get their cells in ascending order, and tempo
// changes come after the last cell because Fxx merely records them.
void Mixer::ReadModuleRow() {
    AdvanceModuleRow();
    MusicModule& module = *current_module;
    // Both last for one row: a slide of the global volume needs a new Hxy, and the next row may
    // take its own E6y.
    module.global_slide_on = 0;
    module.module_flags &= ~kModuleLoopTaken;
    for (uint32_t i = 0; i < module.channel_count; ++i) {
        ModuleChannel& channel = module.channels[i];
        if (channel.effect == 0) SetChannelNotePeriod(channel, 0);  // the arpeggio ends
        channel.effect = kNoEffect;
        channel.parameter = 0;
        channel.volume_column = 0;
    }
    const uint8_t* at = module.read_pointer;
    uint32_t channel = 0;
    uint32_t next_unread = 0;  // channels before it have had their cell
    for (;;) {
        uint8_t byte = *at++;
        // A row ends with 0, so a wholly empty row is this single byte. Channel 0 needs no number
        // byte, being the first one expected, so 0 cannot be mistaken for it.
        if (byte == 0) break;
        if (byte < kCellMask) {
            channel = byte;
            continue;
        }
        // Skipped channels get their empty cell before the one just found, which keeps channel
        // order for effects that write to the module, where the later channel wins.
        for (; next_unread < channel; ++next_unread) ReadCell(next_unread, 0, at);
        uint8_t mask = byte & kCellAll;
        ReadCell(channel, mask, at);
        next_unread = channel + 1;
        // ReadCell has its own copy of the pointer, so the fields it read, one byte per mask bit,
        // are stepped over here.
        at += std::popcount(mask);
        // The loader writes no closing 0 after a cell in the last channel; reading on would take
        // the next row's first byte.
        if (channel + 1 >= module.channel_count) break;
        ++channel;
    }
    // The re-packed rows leave empty cells out, but they are cells all the
    // same: they continue no vibrato, tremolo or tone portamento.
    for (; next_unread < module.channel_count; ++next_unread) ReadCell(next_unread, 0, at);
    module.read_pointer = at;
    // After the cells, because E60 stores module.row as the row being played.
    module.row += 1;
    ApplyPendingTempo();
}

// Applies one cell; an empty one has mask 0 and reads no field bytes. The numbered steps depend on
// their order: the sample's finetune and relative note must be in place before the period is
// computed, and the sample's volume and pan before the volume column and effect override them.
void Mixer::ReadCell(uint32_t index, uint8_t mask, const uint8_t* fields) {
    MusicModule& module = *current_module;
    if (index >= module.channel_count) return;
    ModuleChannel& channel = module.channels[index];
    uint8_t values[5] = {};
    for (int field = 0; field < 5; ++field) {
        if (mask & (1 << field)) values[field] = *fields++;
    }
    bool has_note = (mask & kCellNote) != 0;
    bool has_instrument = (mask & kCellInstrument) != 0;
    // The file counts notes from 1, the engine from 0. Without a note this wraps to 255, so each
    // use below is guarded by has_note.
    uint8_t note = static_cast<uint8_t>(values[0] - 1);
    // The loader drops instrument number 0, so the subtraction cannot go below the first entry.
    // The result is null for an instrument that was loaded without samples.
    const ModuleInstrument* instrument = has_instrument ? module.instruments[values[1] - 1].get() : nullptr;
    uint8_t volume_column = (mask & kCellVolume) ? values[2] : 0;
    uint8_t effect = (mask & kCellEffect) ? values[3] : kNoEffect;

    // 1. Vibrato and tremolo offsets last only while the cell continues them.
    if (!(volume_column >= 0xB0 && volume_column <= 0xBF) && effect != 4 && effect != 6) channel.vibrato_offset = 0;
    if (effect != 7) channel.tremolo_offset = 0;
    // 2. Tone portamento on this row.
    bool tone = effect == 3 || volume_column >= 0xF0;
    // Besides steering this cell, the flag tells mixing whether glissando may round the period.
    channel.flags = tone ? channel.flags | kModuleTonePortamento : channel.flags & ~kModuleTonePortamento;
    // 3. An instrument alone re-takes the current sample's settings.
    if (!has_note && has_instrument && (channel.flags & kModulePlaying) && channel.sample) {
        // The sample position is not touched, so the sound runs on while volume, pan and envelopes
        // start again and an earlier key off is undone.
        ResetNoteEnvelopes(channel);
        TakeSample(channel, *channel.sample);
    }
    // 4. The note restarts the channel; a bare key off only releases it.
    if (has_note) {
        if (note == kKeyOffNote) {
            // With an instrument the sample starts over, already released, so the volume envelope
            // does not stop at its sustain point.
            if (has_instrument && !tone) {
                channel.position = 0;
                channel.position_fraction = 0;
                channel.flags = kModulePlaying | kModuleKeyOff;
            } else {
                channel.flags |= kModuleKeyOff;
            }
        } else {
            // Under tone portamento the sample plays on from where it is, so the pitch glides
            // without a new attack.
            if (!tone) {
                channel.position = 0;
                channel.position_fraction = 0;
                channel.flags = kModulePlaying;
            }
            // Stored under tone portamento too, since arpeggio and retrigger compute their periods
            // from it.
            channel.note = note;
            if (has_instrument && instrument != channel.instrument) {
                if (!(module.vibrato_waveform & 4)) channel.vibrato_position = 0;
                if (!(module.tremolo_waveform & 4)) channel.tremolo_position = 0;
            }
        }
    }
    // 5. An instrument with a note: a new note state and the mapped sample.
    if (has_instrument && has_note && note != kKeyOffNote) {
        ResetNoteEnvelopes(channel);
        channel.auto_vibrato_position = 0;
        channel.auto_vibrato_sweep_counter = 0;
        channel.tremor_state = 0;
        channel.tremor_counter = 0;
        channel.instrument = instrument;
        if (module.vibrato_waveform & 4) channel.vibrato_position = 0;
        if (module.tremolo_waveform & 4) channel.tremolo_position = 0;
        const ModuleSample* sample = nullptr;
        if (instrument) {
            // The instrument's map picks a sample by note, so one instrument can use different
            // samples across the keyboard. A number past the kept samples counts as no sample.
            uint8_t number = instrument->sample_map[note];
            if (number < instrument->sample_count) sample = instrument->samples[number].get();
        }
        channel.sample = sample;
        if (!sample) {
            // Nothing to play: clearing the flags stops the old sound and keeps the channel out of
            // mixing.
            channel.flags = 0;
        } else {
            TakeSample(channel, *sample);
            channel.relative_note = sample->relative_note;
            channel.auto_vibrato_type = instrument->vibrato_type;
            channel.auto_vibrato_depth = instrument->vibrato_depth;
            channel.auto_vibrato_rate = instrument->vibrato_rate;
            channel.auto_vibrato_sweep = instrument->vibrato_sweep;
        }
    }
    // 6. The note's period; under tone portamento only the target moves.
    if (has_note && note != kKeyOffNote) {
        int32_t period = GetNotePeriod(int32_t{note} + channel.relative_note, channel.finetune);
        // Set for ordinary notes as well, so a later 3xx without a note finds the period already
        // at its target and does not slide to an old one.
        channel.portamento_target = period;
        if (!tone) channel.period = period;
    }
    // 7. The volume column, then the effect.
    channel.volume_column = volume_column;
    // Before the effect, so Cxx on the same cell wins over a volume given in the column.
    ApplyVolumeColumnRow(channel);
    if (mask & (kCellEffect | kCellParameter)) {
        // A parameter without an effect number is effect 0, the arpeggio; the loader has already
        // dropped the pair 0 and 0.
        channel.effect = (mask & kCellEffect) ? effect : 0;
        channel.parameter = values[4];
        ApplyRowEffect(index, mask);
    }
}

void Mixer::ApplyVolumeColumnRow(ModuleChannel& channel) {
    uint8_t v = channel.volume_column;
    uint8_t x = Low(v);
    // The values are offset by 16: 0x10 is volume 0 and 0x50 is 64. 0x51 to 0x5F match nothing
    // here or below.
    if (v >= 0x10 && v <= 0x50) {
        channel.volume = static_cast<uint8_t>(v - 16);
        return;
    }
    switch (High(v)) {
        // Both directions share one signed amount, applied on the later ticks. There is no memory:
        // x = 0 sets the slide to 0.
        case 6: channel.volume_column_slide = static_cast<int8_t>(-x); break;
        case 7: channel.volume_column_slide = static_cast<int8_t>(x); break;
        case 8: channel.volume = ClampVolume(channel.volume - x); break;
        case 9: channel.volume = ClampVolume(channel.volume + x); break;
        case 0xA: Remember(channel.vibrato_speed, x); break;
        case 0xB: Remember(channel.vibrato_depth, x); break;
        // Stretches 0 to 15 over the full range: 15 x 17 = 255.
        case 0xC: channel.channel_pan = static_cast<uint16_t>(x * 17); break;
        // Shares the speed memory of 3xx in coarser steps; F1 equals 310. F0 keeps the speed last
        // given.
        case 0xF: if (x) channel.tone_portamento_speed = static_cast<uint8_t>(x * 16); break;
        default: break;
    }
}

// The first-tick half of the effects. One that is finished here sets kNoEffect so that
// ApplyChannelTickEffect passes over it; the others store their parameters and leave the number
// standing for the later ticks.
void Mixer::ApplyRowEffect(uint32_t index, uint8_t mask) {
    MusicModule& module = *current_module;
    ModuleChannel& channel = module.channels[index];
    uint8_t xx = channel.parameter;
    switch (channel.effect) {
        case 0x1: Remember(channel.portamento_up, xx); break;
        case 0x2: Remember(channel.portamento_down, xx); break;
        case 0x3: Remember(channel.tone_portamento_speed, xx); break;
        case 0x4:
            Remember(channel.vibrato_speed, High(xx));
            Remember(channel.vibrato_depth, Low(xx));
            break;
        case 0x5: case 0x6: case 0xA: RememberSlide(channel.volume_slide, xx); break;
        case 0x7:
            Remember(channel.tremolo_speed, High(xx));
            Remember(channel.tremolo_depth, Low(xx));
            break;
        case 0x8:
            channel.channel_pan = xx;
            channel.effect = kNoEffect;
            break;
        case 0x9:
            if (channel.sample) {
                // Compared in bytes, as the length is, whereas the position counts samples: for a
                // 16-bit sample 910 skips 8 x 256 = 2048 samples, which are 4096 bytes. An offset
                // past the end stops the channel.
                if (uint32_t{xx} * 256 > channel.sample->length) channel.flags = 0;
                uint32_t offset = (channel.sample->type & 16) ? xx / 2 : xx;
                channel.position = offset * 256;
                channel.position_fraction = 0;
            }
            channel.effect = kNoEffect;
            break;
        case 0xB:
            // Recorded, not carried out, so the remaining channels of the row are still read. If
            // several give the command, the last one counts.
            module.pending_jump = xx;
            channel.effect = kNoEffect;
            break;
        case 0xC:
            channel.volume = std::min<uint8_t>(xx, 64);
            channel.effect = kNoEffect;
            break;
        case 0xD:
            // The parameter is read as two decimal digits: D12 means row 12, not 18.
            module.pending_break = 10u * High(xx) + Low(xx);
            channel.effect = kNoEffect;
            break;
        case 0xE: ApplyExtendedRowEffect(index, mask); break;
        case 0xF:
            // 0 to 31 set the speed, 32 and up the BPM. Each has its own pending bit, so one row
            // can change both from different channels.
            if (xx < 32) {
                module.pending_speed = xx;
                module.pending_tempo |= kPendingSpeed;
            } else {
                module.pending_bpm = xx;
                module.pending_tempo |= kPendingBpm;
            }
            break;
        case kEffectGlobalVolume:
            module.global_volume.store(std::min<uint8_t>(xx, 64), std::memory_order_relaxed);
            channel.effect = kNoEffect;
            break;
        case kEffectGlobalSlide:
            module.global_slide_on = 1;
            // H00 stops the slide, unlike a volume slide's 00, which repeats the last amount.
            if (!High(xx) && !Low(xx)) module.global_slide = 0;
            RememberSlide(module.global_slide, xx);
            break;
        case kEffectKeyOff:
            channel.flags |= kModuleKeyOff;
            channel.effect = kNoEffect;
            break;
        case kEffectEnvelope:
            // Runs after the note in the same cell has reset the envelopes, so the placement holds
            // from the note's first tick.
            if (channel.instrument) {
                PlaceEnvelope(channel.volume_envelope, channel.instrument->volume_envelope, xx);
                PlaceEnvelope(channel.panning_envelope, channel.instrument->panning_envelope, xx);
            }
            channel.effect = kNoEffect;
            break;
        case kEffectPanSlide: RememberSlide(channel.panning_slide, xx); break;
        case kEffectRetrigger:
            // R00 keeps both the interval and the volume change, while any other parameter
            // replaces both, even with a zero half. The counter starts again with each row that
            // gives the effect, so an interval longer than the row's later ticks does not fire.
            if (xx) {
                channel.retrigger_interval = High(xx);
                channel.retrigger_volume = Low(xx);
            }
            channel.retrigger_counter = 0;
            break;
        case kEffectTremor:
            Remember(channel.tremor_on_time, High(xx));
            Remember(channel.tremor_off_time, Low(xx));
            break;
        case kEffectExtraFine: {
            bool linear = (module.module_flags & kModuleLinear) != 0;
            // The upper half selects the direction and y is used without the factor 4 of the other
            // portamentos, so a step is a quarter of theirs.
            if (High(xx) == 1) {
                int32_t period = SaturatePeriod(int64_t{channel.period} - Remember(channel.extra_fine_up, Low(xx)));
                channel.period = std::min(period, linear ? 7743 : 29024);
            } else if (High(xx) == 2) {
                int32_t period = SaturatePeriod(int64_t{channel.period} + Remember(channel.extra_fine_down, Low(xx)));
                channel.period = std::max(period, linear ? 64 : 28);
            } else if (xx == 0xFA) {
                // Stays set across rows until the channel's flags are assigned anew, as by a note
                // that restarts it.
                channel.flags |= kModuleSurround;
            }
            channel.effect = kNoEffect;
            break;
        }
        default: break;
    }
}

// Most of these act once, on the row's first tick. E9y, ECy and EDy with y above 0 clear `done`,
// which keeps the effect alive for ApplyCountdown.
void Mixer::ApplyExtendedRowEffect(uint32_t index, uint8_t mask) {
    MusicModule& module = *current_module;
    ModuleChannel& channel = module.channels[index];
    uint8_t y = Low(channel.parameter);
    bool done = true;
    switch (High(channel.parameter)) {
        case 0x1: {
            int32_t period = SaturatePeriod(int64_t{channel.period} - 4 * Remember(channel.fine_portamento_up, y));
            channel.period = std::min(period, 7744);
            break;
        }
        case 0x2: {
            int32_t period = SaturatePeriod(int64_t{channel.period} + 4 * Remember(channel.fine_portamento_down, y));
            channel.period = std::max(period, 65);
            break;
        }
        case 0x3:
            module.module_flags = y == 1 ? module.module_flags | kModuleGlissando : module.module_flags & ~kModuleGlissando;
            break;
        // Held by the module, so it changes the vibrato of every channel; E7y does the same for
        // tremolo.
        case 0x4: module.vibrato_waveform = WaveformOf(y); break;
        case 0x5:
            channel.finetune = static_cast<int8_t>(y);
            SetChannelNotePeriod(channel, 0);
            // The target moves with the period, or the next tone portamento would slide back to
            // the old tuning.
            channel.portamento_target = channel.period;
            break;
        case 0x6: LoopPattern(y); break;
        case 0x7: module.tremolo_waveform = WaveformOf(y); break;
        case 0x9:
            if (y == 0) {
                TriggerNote(channel);
            } else {
                // ApplyCountdown runs on each later tick and acts when it finds 0. For y = 3 the
                // countdown goes 2, 1, 0, and the third later tick retriggers.
                channel.countdown = static_cast<uint8_t>(y - 1);
                done = false;
            }
            break;
        case 0xA: channel.volume = ClampVolume(channel.volume + Remember(channel.fine_volume_up, y)); break;
        case 0xB: channel.volume = ClampVolume(channel.volume - Remember(channel.fine_volume_down, y)); break;
        case 0xC:
            if (y == 0) {
                channel.volume = 0;
            } else {
                channel.countdown = static_cast<uint8_t>(y - 1);
                done = false;
            }
            break;
        case 0xD:
            // The note has already been set up by ReadCell. The flag holds it back from mixing and
            // envelope steps until tick y, when it starts from its beginning. Without a note there
            // is nothing to delay.
            if (!(mask & kCellNote)) break;
            if (y == 0) {
                channel.flags &= ~kModuleDelayed;
            } else {
                channel.flags |= kModuleDelayed;
                channel.countdown = static_cast<uint8_t>(y - 1);
                done = false;
            }
            break;
        // EE2 at speed 6 adds 12 ticks. This is the speed before any Fxx of the same row, which is
        // still pending.
        case 0xE: module.row_tick_counter += uint32_t{y} * module.speed; break;
        default: break;  // E0y, E8y, EFy
    }
    if (done) channel.effect = kNoEffect;
}

// E60 marks the row holding it as the loop row. E6y goes back to it when the
// row ends, y times, so the body plays y + 1 times; then the loop disarms.
// The loop is the module's, not a channel's: modules give the command on
// several channels of one row, and only the row's first E6y counts. A second
// one would take the loop the first has just armed and used for a loop at
// its end, and disarm it; or, on the pass where the first disarms it, arm it
// anew.
void Mixer::LoopPattern(uint8_t repeats) {
    MusicModule& module = *current_module;
    // Handled before the one-per-row test, so marking the loop row does not use up the row's E6y.
    if (repeats == 0) {
        module.pattern_loop_row = static_cast<uint8_t>(module.row);
        return;
    }
    if (module.module_flags & kModuleLoopTaken) return;
    module.module_flags |= kModuleLoopTaken;
    // Loads the count on the first pass alone. For E62 it is set to 2 and drops to 1, the second
    // pass drops it to 0, and the third finds 0 and disarms, so the body has played three times.
    if (!(module.module_flags & kModuleLoopArmed)) {
        module.module_flags |= kModuleLoopArmed;
        module.pattern_loop_count = repeats;
    }
    if (module.pattern_loop_count > 0) {
        --module.pattern_loop_count;
        module.module_flags |= kModuleLoopBack;
    } else {
        module.module_flags &= ~(kModuleLoopArmed | kModuleLoopBack);
    }
}

void Mixer::ApplyTickEffects() {
    MusicModule& module = *current_module;
    // Done once per tick for the whole module, however many channels gave Hxy; they share the
    // amount, so the row's last one decides.
    if (module.global_slide_on) {
        int32_t volume = static_cast<int32_t>(module.global_volume.load(std::memory_order_relaxed)) + module.global_slide;
        module.global_volume.store(static_cast<uint32_t>(std::clamp(volume, 0, 64)), std::memory_order_relaxed);
    }
    // A channel's column and effect both act on the same tick, so a column slide and an Axy slide
    // add up.
    for (uint32_t i = 0; i < module.channel_count; ++i) {
        ApplyVolumeColumnTick(module.channels[i]);
        ApplyChannelTickEffect(module.channels[i]);
    }
}

// Position moves before the value is taken. Speed 8 advances 32 a call, a full wave in 8 calls;
// depth 8 at a peak of 256 gives an offset of 64, one linear semitone. The offset is kept apart
// from channel.period, so the pitch returns when vibrato ends.
void Mixer::Vibrato(ModuleChannel& channel) {
    channel.vibrato_position = static_cast<uint8_t>(channel.vibrato_position + 4 * channel.vibrato_speed);
    int32_t value = GetVibratoValue(channel.vibrato_position, current_module->vibrato_waveform);
    channel.vibrato_offset = static_cast<int16_t>((value * channel.vibrato_depth) >> 5);
}

void Mixer::ApplyVolumeColumnTick(ModuleChannel& channel) {
    uint8_t x = Low(channel.volume_column);
    switch (High(channel.volume_column)) {
        case 6: case 7: channel.volume = ClampVolume(channel.volume + channel.volume_column_slide); break;
        case 0xB: Vibrato(channel); break;
        case 0xD: channel.channel_pan = static_cast<uint16_t>(std::max(channel.channel_pan - x, 0)); break;
        case 0xE: channel.channel_pan = static_cast<uint16_t>(std::min(channel.channel_pan + x, 255)); break;
        // The result is not needed: at the target further calls change nothing, and the column is
        // replaced on the next row.
        case 0xF: SlideToTarget(channel); break;
        default: break;
    }
}

void Mixer::ApplyChannelTickEffect(ModuleChannel& channel) {
    bool linear = (current_module->module_flags & kModuleLinear) != 0;
    uint8_t xx = channel.parameter;
    switch (channel.effect) {
        case 0x0: {
            // The counter carries across rows: 1 adds x, 2 adds y, 0 plays the note.
            channel.arpeggio_counter = static_cast<uint8_t>((channel.arpeggio_counter + 1) % 3);
            // For 047 the period drops by 4 x 64 = 256 and 7 x 64 = 448 units in linear mode, away
            // from the clamps on the note.
            int32_t added = channel.arpeggio_counter == 1 ? High(xx) : channel.arpeggio_counter == 2 ? Low(xx) : 0;
            SetChannelNotePeriod(channel, added);
            break;
        }
        case 0x1: {
            // A smaller period is a higher pitch. The amount is in units of 4, so 110 moves 64
            // units, a linear semitone, per tick.
            int32_t period = SaturatePeriod(int64_t{channel.period} - 4 * channel.portamento_up);
            channel.period = std::min(period, linear ? 7743 : 29024);
            break;
        }
        case 0x2: {
            int32_t period = SaturatePeriod(int64_t{channel.period} + 4 * channel.portamento_down);
            channel.period = std::max(period, linear ? 64 : 28);
            break;
        }
        case 0x3:
            // Once the target is reached the effect is over for this row, and later ticks skip the
            // channel's effect.
            if (SlideToTarget(channel)) channel.effect = kNoEffect;
            break;
        case 0x4: Vibrato(channel); break;
        case 0x5:
            // The result is ignored here because the volume slide has to go on after the target is
            // reached.
            SlideToTarget(channel);
            channel.volume = ClampVolume(channel.volume + channel.volume_slide);
            break;
        case 0x6:
            channel.volume = ClampVolume(channel.volume + channel.volume_slide);
            Vibrato(channel);
            break;
        case 0x7: {
            channel.tremolo_position = static_cast<uint8_t>(channel.tremolo_position + 4 * channel.tremolo_speed);
            int32_t value = GetVibratoValue(channel.tremolo_position, current_module->tremolo_waveform);
            // Depth 8 at a peak of 256 swings the volume by 32. Mixing adds the offset and clamps
            // the sum, so channel.volume itself does not drift.
            channel.tremolo_offset = static_cast<int16_t>((value * channel.tremolo_depth) >> 6);
            break;
        }
        case 0xA: channel.volume = ClampVolume(channel.volume + channel.volume_slide); break;
        case 0xE: ApplyCountdown(channel); break;
        case kEffectPanSlide:
            channel.channel_pan = static_cast<uint16_t>(std::clamp(channel.channel_pan + channel.panning_slide, 0, 255));
            break;
        case kEffectRetrigger:
            ++channel.retrigger_counter;
            // An interval of 0 counts as 1, which retriggers on each later tick. TriggerNote
            // leaves the volume alone, so the change below starts from the volume the last
            // retrigger left.
            if (channel.retrigger_counter >= std::max<uint8_t>(channel.retrigger_interval, 1)) {
                TriggerNote(channel);
                channel.volume = RetriggerVolume(channel.volume, channel.retrigger_volume);
                channel.retrigger_counter = 0;
            }
            break;
        case kEffectTremor: Tremor(channel); break;
        default: break;
    }
}

// E9y, ECy and EDy count down y - 1 later ticks, then act once.
void Mixer::ApplyCountdown(ModuleChannel& channel) {
    uint8_t sub = High(channel.parameter);
    if (sub != 0x9 && sub != 0xC && sub != 0xD) return;
    if (channel.countdown > 0) {
        --channel.countdown;
        return;
    }
    if (sub == 0x9) TriggerNote(channel);
    if (sub == 0xC) channel.volume = 0;
    // From here on mixing and UpdateModuleChannels include the channel; its position and envelopes
    // have not moved since the row began.
    if (sub == 0xD) channel.flags &= ~kModuleDelayed;
    // Ends the effect, or with the countdown at 0 the action would repeat on each remaining tick
    // of the row.
    channel.effect = kNoEffect;
}
