// The per-tick life of an XM channel after its row or tick effects
// (auto-vibrato, envelopes, fade-out), and its mixing: period to frequency
// and step, pan and volume, through the Mixer's mixing loops.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/sound/Mixer.h"
#include "engine/music/XmEnvelope.h"

namespace {

// L[i] = trunc(8363 x 2^((4608 - i) / 768)): one octave of the linear table.
const std::array<uint32_t, 768>& LinearFrequencies() {
    // Built on the first call and kept. The table holds the octave of the highest pitches, entry 0
    // being 8363 x 64 = 535232, so FrequencyOf reaches the lower octaves by shifting right.
    static const std::array<uint32_t, 768> table = [] {
        std::array<uint32_t, 768> values{};
        for (int i = 0; i < 768; ++i) {
            values[i] = static_cast<uint32_t>(std::trunc(8363.0 * std::pow(2.0, (4608.0 - i) / 768.0)));
        }
        return values;
    }();
    return table;
}

// The period must be positive, which the caller's clamp ensures: 0 would divide by zero in the
// Amiga branch. Linear 4608 takes entry 0 shifted by 6, 535232 >> 6 = 8363; Amiga 1712 gives
// 14317456 / 1712 = 8363 as well.
uint64_t FrequencyOf(int32_t period, bool linear) {
    if (linear) return LinearFrequencies()[period % 768] >> (period / 768);
    return 14317456u / static_cast<uint32_t>(period);
}

// Freezes the envelope on a point by moving tick and index back by one. The next StepEnvelope adds
// the one again, finds the tick not below next_tick and arrives at the same point, so a sustain
// point is tested anew on each tick and lets go once key off is set. For point 0 the index wraps
// to 255 and back.
void HoldAt(EnvelopeState& state, const Envelope& envelope, uint8_t index) {
    state.value = static_cast<uint8_t>(envelope.points[index].value);
    state.value16 = int32_t{state.value} * 65536;
    state.slope = 0;
    state.tick = static_cast<uint16_t>(state.tick - 1);
    state.index = static_cast<uint8_t>(index - 1);
}

// The slope from point `from` to point `to`; 0 when `to` is not later.
int32_t SlopeBetween(const EnvelopePoint& from, const EnvelopePoint& to) {
    if (to.tick <= from.tick) return 0;
    // 16 fractional bits per tick, truncated towards zero: from value 0 at tick 0 to 64 at tick 16
    // is 64 x 65536 / 16 = 262144, a rise of 4 per tick.
    return (int32_t{to.value} - int32_t{from.value}) * 65536 / (int32_t{to.tick} - int32_t{from.tick});
}

}  // namespace

void ResetEnvelope(EnvelopeState& state, uint8_t value) {
    state.index = 255;
    state.tick = 65535;
    state.next_tick = 0;
    state.value = value;
    state.value16 = int32_t{value} * 65536;
    state.slope = 0;
}

// The counter and index wrap on a note's first tick by design (65535 + 1,
// 255 + 1), which lands on point 0.
void StepEnvelope(EnvelopeState& state, const Envelope& envelope, bool key_off) {
    state.tick = static_cast<uint16_t>(state.tick + 1);
    if (state.tick < state.next_tick) {
        state.value16 = std::clamp(state.value16 + state.slope, 0, 64 * 65536);
        state.value = static_cast<uint8_t>(state.value16 >> 16);
        return;
    }
    state.index = static_cast<uint8_t>(state.index + 1);
    // Tested before the loop, so a sustain point that is also the loop end holds until key off and
    // loops only after that.
    if ((envelope.type & kEnvelopeSustain) && state.index == envelope.sustain && !key_off) {
        HoldAt(state, envelope, state.index);
        return;
    }
    // The tick goes back together with the index, since next_tick is compared on the envelope's
    // own time. A loop from tick 10 to tick 40 thus repeats every 30 ticks, and the end point
    // gives way to the start point's value.
    if ((envelope.type & kEnvelopeLoop) && state.index == envelope.loop_end) {
        state.index = envelope.loop_start;
        state.tick = envelope.points[state.index].tick;
    }
    // The last point has no next one to slope to. The count must be at least 1 here; the loader
    // clears kEnvelopeOn for an empty envelope, and the caller steps only envelopes with that bit.
    if (uint32_t{state.index} + 1 >= envelope.count) {
        HoldAt(state, envelope, static_cast<uint8_t>(std::min<uint32_t>(state.index, envelope.count - 1)));
        return;
    }
    const EnvelopePoint& here = envelope.points[state.index];
    const EnvelopePoint& next = envelope.points[state.index + 1];
    state.next_tick = next.tick;
    state.value = static_cast<uint8_t>(here.value);
    // Starting again from the point's exact value drops the rounding that the truncated slope
    // built up over the previous segment.
    state.value16 = int32_t{here.value} * 65536;
    state.slope = SlopeBetween(here, next);
}

void PlaceEnvelope(EnvelopeState& state, const Envelope& envelope, uint32_t tick) {
    if (envelope.count == 0) return;
    // Counts the points at or before `tick`, which relies on the points being in ascending tick
    // order.
    uint32_t above = 0;
    while (above < envelope.count && envelope.points[above].tick <= tick) ++above;
    state.tick = static_cast<uint16_t>(tick);
    state.slope = 0;
    if (above == envelope.count) {
        // The next tick steps onto the last point, where the envelope holds.
        uint32_t last = envelope.count - 1u;
        // With a single point `last` is 0 and the index wraps to 255, which the next step turns
        // back into 0.
        state.index = static_cast<uint8_t>(last - 1);
        state.next_tick = envelope.points[last].tick;
        state.value = static_cast<uint8_t>(envelope.points[last].value);
        state.value16 = int32_t{state.value} * 65536;
        return;
    }
    if (above == 0) {
        // Before the first point: its value until its tick comes.
        state.index = 255;
        state.next_tick = envelope.points[0].tick;
        state.value = static_cast<uint8_t>(envelope.points[0].value);
        state.value16 = int32_t{state.value} * 65536;
        return;
    }
    const EnvelopePoint& before = envelope.points[above - 1];
    const EnvelopePoint& after = envelope.points[above];
    state.index = static_cast<uint8_t>(above - 1);
    state.next_tick = after.tick;
    state.slope = SlopeBetween(before, after);
    // The value that stepping tick by tick would have reached. From 64 at tick 10 to 0 at tick 20
    // the slope is -419430; at tick 15 that leaves 4194304 - 2097150 = 2097154, whose upper part
    // is 32.
    int64_t value16 = int64_t{before.value} * 65536 + int64_t{state.slope} * (int64_t{tick} - before.tick);
    state.value16 = static_cast<int32_t>(std::clamp<int64_t>(value16, 0, 64 * 65536));
    state.value = static_cast<uint8_t>(state.value16 >> 16);
}

void Mixer::UpdateModuleChannels() {
    MusicModule& module = *current_module;
    for (uint32_t i = 0; i < module.channel_count; ++i) {
        ModuleChannel& channel = module.channels[i];
        if (!channel.instrument) {
            channel.flags = 0;
            continue;
        }
        // A delayed note's envelopes, vibrato and fade-out stand still, so they begin with the
        // note when the delay ends.
        if (!(channel.flags & kModulePlaying) || (channel.flags & kModuleDelayed)) continue;
        const ModuleInstrument& instrument = *channel.instrument;

        // The waveform peaks at 256, so the shift by 8 makes the depth itself the largest offset
        // in period units: depth 15 gives 15.
        int32_t offset = (GetVibratoValue(channel.auto_vibrato_position, channel.auto_vibrato_type) *
                          channel.auto_vibrato_depth) >> 8;
        // Fades the vibrato in over the first ticks of a note: with a sweep of 16, counter 4 gives
        // a quarter of the offset. A sweep of 0 skips the block and with it the division.
        if (channel.auto_vibrato_sweep_counter < channel.auto_vibrato_sweep) {
            offset = offset * channel.auto_vibrato_sweep_counter / channel.auto_vibrato_sweep;
            ++channel.auto_vibrato_sweep_counter;
        }
        channel.auto_vibrato_offset = static_cast<int16_t>(offset);
        channel.auto_vibrato_position = static_cast<uint8_t>(channel.auto_vibrato_position + channel.auto_vibrato_rate);

        bool key_off = (channel.flags & kModuleKeyOff) != 0;
        bool volume_envelope = (instrument.volume_envelope.type & kEnvelopeOn) != 0;
        if (volume_envelope) StepEnvelope(channel.volume_envelope, instrument.volume_envelope, key_off);
        if (instrument.panning_envelope.type & kEnvelopeOn) {
            StepEnvelope(channel.panning_envelope, instrument.panning_envelope, key_off);
        }
        // Fade-out starts at 65536 and loses twice the instrument's rate per tick, so a rate of
        // 512 reaches silence after 64 ticks. Without a volume envelope, key off silences the
        // channel at once.
        if (key_off) {
            channel.fade_out_volume =
                volume_envelope ? std::max(channel.fade_out_volume - 2 * int32_t{instrument.fade_out}, 0) : 0;
        }
    }
}

void Mixer::MixModuleChannels(int32_t* accumulator_piece, uint32_t samples) {
    MusicModule& module = *current_module;
    uint32_t frames = (output_flags & kMixerOutputStereo) ? samples / 2 : samples;
    for (uint32_t i = 0; i < module.channel_count; ++i) {
        ModuleChannel& channel = module.channels[i];
        if (!(channel.flags & kModulePlaying) || (channel.flags & kModuleDelayed)) continue;
        if (!channel.instrument || !channel.sample) continue;
        MixModuleChannel(channel, accumulator_piece, frames);
    }
}

void Mixer::MixModuleChannel(ModuleChannel& channel, int32_t* accumulator_piece, uint32_t frames) {
    const MusicModule& module = *current_module;
    bool linear = (module.module_flags & kModuleLinear) != 0;

    int64_t period = channel.period;
    if ((module.module_flags & kModuleGlissando) && (channel.flags & kModuleTonePortamento)) {
        // Rounds to the nearest multiple of 64, a semitone of the linear table: 4650 becomes 4672.
        // Only the local copy is rounded; channel.period keeps the smooth slide, or small steps
        // would be lost.
        period = (period + 32) & ~int64_t{63};
    }
    period += channel.auto_vibrato_offset + channel.vibrato_offset;
    period = linear ? std::clamp<int64_t>(period, 64, 7743) : std::clamp<int64_t>(period, 28, 29024);
    uint64_t frequency = FrequencyOf(static_cast<int32_t>(period), linear);
    channel.frequency = static_cast<uint32_t>(frequency);
    // For 8363 Hz at a mix rate of 44100 this is 776: a whole step of 0 and a fraction of 776 x 16
    // = 12416 out of 65536.
    uint64_t scaled = (frequency << 12) / mix_rate;  // 12 fractional bits
    channel.step = static_cast<uint32_t>(scaled >> 12);
    channel.step_fraction = static_cast<uint32_t>((scaled & 4095) * 16);

    bool stereo = (output_flags & kMixerOutputStereo) != 0;
    bool surround = (channel.flags & kModuleSurround) || (output_flags & kMixerOutputForceSurround);
    int32_t pan = 128;
    if (stereo && !surround) {
        int32_t c = channel.channel_pan;
        int32_t e = channel.panning_envelope.value;
        // The envelope moves the pan by at most its distance to the nearer edge, and 32 leaves it
        // alone. With pan 64, envelope 48 gives 64 + (64 x 16 >> 5) = 96, and envelope 0 gives 0.
        pan = c + (((128 - std::abs(c - 128)) * (e - 32)) >> 5);
        if (pan > 256 || pan < 0) pan = pan < 0 ? 0 : 256;
    }
    channel.pan = static_cast<uint32_t>(pan);

    int32_t volume = std::clamp(int32_t{channel.volume} + channel.tremolo_offset, 0, 64);
    if (channel.flags & kModuleTremorMuted) volume = 0;
    // With fade-out at 65536 and the three volumes at 64, gain is 4194304. That makes 32 per side
    // at pan 128 and 64 on one side at either edge, the limit tested below.
    int64_t gain = ((((int64_t{channel.fade_out_volume} * volume) >> 6) * channel.volume_envelope.value) >> 6) *
                   module.global_volume.load(std::memory_order_relaxed);
    int64_t left = ((gain >> 6) * (256 - pan)) >> 18;
    int64_t right = ((gain >> 6) * pan) >> 18;
    if (left > 64 || right > 64) return;  // neither mixed nor advanced

    const ModuleSample& sample = *channel.sample;
    bool sixteen = (sample.type & 16) != 0;
    uint32_t shift = sixteen ? 1 : 0;
    MixParameters& p = parameters;
    // Lengths and loop bounds are kept in bytes but the position counts samples, so 16-bit values
    // are halved.
    p.length = sample.length >> shift;
    p.loop_start = channel.loop_start >> shift;
    p.loop_end = channel.loop_end >> shift;
    p.loop_length = sample.loop_length >> shift;
    p.position = channel.position;
    p.position_fraction = channel.position_fraction;
    p.step = channel.step;
    p.step_fraction = channel.step_fraction;
    p.left_volume = static_cast<int32_t>(left);
    p.right_volume = static_cast<int32_t>(right);
    p.data = sample.data.get();
    p.frame_count = frames;
    p.accumulator = accumulator_piece;
    p.flags = channel.flags;
    MixLayout layout = !stereo ? MixLayout::Mono : surround ? MixLayout::Surround : MixLayout::Panned;
    (this->*SelectMixLoop(sixteen, LoopKindForRun(channel.sample_type), layout))();
    // Position and flags come back from the shared parameters before the next channel overwrites
    // them, so the next piece goes on where this one ended.
    channel.position = p.position;
    channel.position_fraction = p.position_fraction;
    channel.flags = p.flags;
}
