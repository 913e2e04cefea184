#include "engine/sound/Mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

// Accumulator arithmetic wraps in 32 bits, as a plain machine add does.
inline void AddProduct(int32_t& entry, int32_t value, int32_t volume) {
    entry = static_cast<int32_t>(static_cast<uint32_t>(entry) +
                                 static_cast<uint32_t>(value) * static_cast<uint32_t>(volume));
}
inline void SubtractProduct(int32_t& entry, int32_t value, int32_t volume) {
    entry = static_cast<int32_t>(static_cast<uint32_t>(entry) -
                                 static_cast<uint32_t>(value) * static_cast<uint32_t>(volume));
}

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A sample of the data, or 0 at and beyond the sample's length: the last
// frame's interpolation partner is 0 and nothing past the data is read.
template <bool Sixteen>
inline int32_t SampleAt(const uint8_t* data, uint32_t length, uint64_t index) {
    if (index >= length) return 0;
    if constexpr (Sixteen) {
        size_t at = static_cast<size_t>(index) * 2;
        return static_cast<int16_t>(static_cast<uint16_t>(data[at] | data[at + 1] << 8));
    } else {
        return static_cast<int8_t>(data[index]);
    }
}

// Linear interpolation between the sample at the position and the next,
// scaled to 16 bits and multiplied by 4.
template <bool Sixteen>
inline int32_t InterpolatedValue(const MixParameters& p, uint32_t position, uint32_t fraction) {
    int32_t current = SampleAt<Sixteen>(p.data, p.length, position);
    int32_t next = SampleAt<Sixteen>(p.data, p.length, uint64_t{position} + 1);
    int32_t f = static_cast<int32_t>(fraction);
    if constexpr (Sixteen) {
        current >>= 2;
        next >>= 2;
        return (current * 65536 + (next - current) * f) >> 12;
    } else {
        return (current * 65536 + (next - current) * f) >> 6;
    }
}

struct Cursor {
    uint32_t position;
    uint32_t fraction;  // 0..65535
    uint32_t step;
    uint32_t step_fraction;  // 0..65535

    void Forward() {
        fraction += step_fraction;
        uint32_t carry = fraction >> 16;
        fraction &= 0xFFFF;
        position += step + carry;
    }
    void Back() {
        uint32_t borrow = fraction < step_fraction ? 1 : 0;
        fraction = (fraction - step_fraction) & 0xFFFF;
        position -= step + borrow;
    }
};

// The ping-pong turns before a frame. Afterwards the frame mixes at the
// cursor and moves in the direction of the backwards flag. A loop longer
// than one advance needs at most one turn; a position that no turn brings
// back inside the loop ends the channel instead of turning for ever.
bool PingPongBounds(const MixParameters& p, Cursor& cursor, uint32_t& flags) {
    for (int turns = 0;; ++turns) {
        bool backwards = (flags & kChannelBackwards) != 0;
        bool inside = backwards ? static_cast<int32_t>(cursor.position) > static_cast<int32_t>(p.loop_start)
                                : cursor.position < p.loop_end;
        if (inside) return true;
        if (turns == 2) return false;
        if (backwards) {
            flags &= ~kChannelBackwards;
            cursor.Forward();
        } else {
            flags |= kChannelBackwards;
            cursor.Back();
        }
    }
}

template <MixLayout Layout>
inline int32_t* Accumulate(int32_t* entry, int32_t value, int32_t left, int32_t right) {
    if constexpr (Layout == MixLayout::Mono) {
        AddProduct(entry[0], value, left);
        return entry + 1;
    } else if constexpr (Layout == MixLayout::Panned) {
        AddProduct(entry[0], value, left);
        AddProduct(entry[1], value, right);
        return entry + 2;
    } else {
        // The right side in opposite phase.
        AddProduct(entry[0], value, left);
        SubtractProduct(entry[1], value, left);
        return entry + 2;
    }
}

inline uint64_t Fixed(uint32_t position, uint32_t fraction) { return uint64_t{position} << 16 | (fraction & 0xFFFF); }

// Nothing is heard with both side volumes at 0, so the run only advances:
// a one-shot sample at or past its end ends, a loop wraps back inside.
template <MixLoopKind Kind>
void SkipSilently(MixParameters& p) {
    uint64_t end = Fixed(p.position, p.position_fraction) + uint64_t{p.frame_count} * Fixed(p.step, p.step_fraction);
    uint64_t position = end >> 16;
    if constexpr (Kind == MixLoopKind::Once) {
        if (position >= p.length) p.flags &= ~kChannelPlaying;
    } else {
        // The loop is longer than one advance (see LoopKindForRun), so never 0.
        if (position >= p.loop_end) position -= ((position - p.loop_end) / p.loop_length + 1) * p.loop_length;
    }
    p.position = static_cast<uint32_t>(position);
    p.position_fraction = static_cast<uint32_t>(end & 0xFFFF);
}

// True when no frame of the run can reach the end of a one-shot sample or
// the end of a loop, and every interpolation partner lies in the data: the
// run then needs no bound test.
template <MixLoopKind Kind>
bool StaysInside(const MixParameters& p) {
    if (p.frame_count == 0) return false;
    uint64_t last = (Fixed(p.position, p.position_fraction) +
                     uint64_t{p.frame_count - 1} * Fixed(p.step, p.step_fraction)) >> 16;
    if (last + 1 >= p.length) return false;
    return Kind == MixLoopKind::Once || last < p.loop_end;
}

// The frames from the cursor on, at most `left`, for which the rules of a
// frame do nothing: no end, wrap or turn is due, and the position and its
// interpolation partner both lie in the data. Positions are compared as the
// rules compare them (signed where they are signed), so a sample or a loop
// outside the signed range gets no frames here and keeps to the full rules.
template <MixLoopKind Kind>
uint32_t FramesInside(const MixParameters& q, const Cursor& cursor, bool backwards, uint32_t left) {
    constexpr uint32_t kSignedMax = 0x7FFFFFFF;
    const uint64_t at = Fixed(cursor.position, cursor.fraction);
    const uint64_t advance = Fixed(cursor.step, cursor.step_fraction);
    if (q.length == 0) return 0;
    uint64_t frames;
    if (!backwards) {
        // The first position that needs the rules.
        uint32_t limit = q.length - 1;
        if constexpr (Kind == MixLoopKind::Once) {
            if (q.length > kSignedMax) return 0;
        } else {
            limit = std::min(limit, q.loop_end);
        }
        if (cursor.position >= limit) return 0;
        if (advance == 0) return left;
        frames = ((uint64_t{limit} << 16) - 1 - at) / advance + 1;
    } else {
        // Mixed while above the loop start; every partner lies below the first.
        if (q.loop_start > kSignedMax || cursor.position > kSignedMax) return 0;
        if (cursor.position <= q.loop_start || uint64_t{cursor.position} + 1 >= q.length) return 0;
        if (advance == 0) return left;
        frames = (at - (uint64_t{q.loop_start + 1} << 16)) / advance + 1;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(frames, left));
}

// Frames mixed in one block of the runs without bound tests.
constexpr uint32_t kMixBlock = 64;

// The interpolated values of `count` (at most kMixBlock) frames from `at`
// on, forwards or backwards; the cursor after them is returned. The 16.16
// cursor is one 48-bit number, here in 64 bits: adding and subtracting the
// advance there wraps as the 32-bit position does. Every index lies inside
// the data, so the whole part of `at` is the index.
//
// The loads come first, which only scalar code can do: both samples of a
// frame in one, the first in the low half (the data is little-endian). Then
// the arithmetic of the whole block, which the compiler vectorises; the
// fraction of frame k is the first one's plus or minus k step fractions, in
// 16 bits.
template <bool Sixteen, bool Backwards>
inline uint64_t InterpolateFrames(const uint8_t* data, uint64_t at, uint64_t advance, uint32_t count,
                                  int32_t* values) {
    uint32_t pairs[kMixBlock];
    const uint32_t first_fraction = static_cast<uint32_t>(at & 0xFFFF);
    const uint32_t step_fraction = static_cast<uint32_t>(advance & 0xFFFF);
#pragma GCC unroll 4
    for (uint32_t k = 0; k < count; ++k) {
        const size_t index = static_cast<size_t>(at >> 16);
        if constexpr (Sixteen) {
            uint32_t pair;
            std::memcpy(&pair, data + index * 2, sizeof(pair));
            if constexpr (std::endian::native == std::endian::big) pair = __builtin_bswap32(pair);
            pairs[k] = pair;
        } else {
            uint16_t pair;
            std::memcpy(&pair, data + index, sizeof(pair));
            if constexpr (std::endian::native == std::endian::big) pair = __builtin_bswap16(pair);
            pairs[k] = pair;
        }
        at = Backwards ? at - advance : at + advance;
    }
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t moved = k * step_fraction;
        const uint32_t fraction = Backwards ? first_fraction - moved : first_fraction + moved;
        const int32_t f = static_cast<int32_t>(fraction & 0xFFFF);
        if constexpr (Sixteen) {
            // Each sample shifted right by 2 as it is taken out of the pair.
            const int32_t current = static_cast<int32_t>(pairs[k] << 16) >> 18;
            const int32_t next = static_cast<int32_t>(pairs[k]) >> 18;
            values[k] = (current * 65536 + (next - current) * f) >> 12;
        } else {
            const int32_t current = static_cast<int32_t>(pairs[k] << 24) >> 24;
            const int32_t next = static_cast<int32_t>(pairs[k] << 16) >> 24;
            values[k] = (current * 65536 + (next - current) * f) >> 6;
        }
    }
    return at;
}

// Adds `count` values into the accumulator; a loop the compiler vectorises.
template <MixLayout Layout>
inline int32_t* AccumulateFrames(int32_t* entry, const int32_t* values, uint32_t count, int32_t left,
                                 int32_t right) {
    for (uint32_t k = 0; k < count; ++k) {
        if constexpr (Layout == MixLayout::Mono) {
            AddProduct(entry[k], values[k], left);
        } else if constexpr (Layout == MixLayout::Panned) {
            AddProduct(entry[2 * k], values[k], left);
            AddProduct(entry[2 * k + 1], values[k], right);
        } else {
            AddProduct(entry[2 * k], values[k], left);
            SubtractProduct(entry[2 * k + 1], values[k], left);
        }
    }
    return entry + (Layout == MixLayout::Mono ? count : 2 * count);
}

// `frames` frames from the cursor with no rules to apply (FramesInside),
// forwards or backwards: the same values and sums as the frame by frame
// rules, worked out a block of frames at a time so that the sums are
// vector work.
template <bool Sixteen, MixLayout Layout, bool Backwards>
int32_t* MixInside(const MixParameters& q, Cursor& cursor, uint32_t frames, int32_t* entry) {
    int32_t values[kMixBlock];
    uint64_t at = Fixed(cursor.position, cursor.fraction);
    const uint64_t advance = Fixed(cursor.step, cursor.step_fraction);
    while (frames > 0) {
        const uint32_t count = std::min(frames, kMixBlock);
        at = InterpolateFrames<Sixteen, Backwards>(q.data, at, advance, count, values);
        entry = AccumulateFrames<Layout>(entry, values, count, q.left_volume, q.right_volume);
        frames -= count;
    }
    cursor.position = static_cast<uint32_t>(at >> 16);
    cursor.fraction = static_cast<uint32_t>(at & 0xFFFF);
    return entry;
}

// The whole run where StaysInside holds.
template <bool Sixteen, MixLayout Layout>
void RunInside(MixParameters& p) {
    Cursor cursor{p.position, p.position_fraction & 0xFFFF, p.step, p.step_fraction & 0xFFFF};
    const MixParameters q = p;
    MixInside<Sixteen, Layout, false>(q, cursor, q.frame_count, q.accumulator);
    p.position = cursor.position;
    p.position_fraction = cursor.fraction;
}

// One mixing run: the bound test before each frame, the interpolated value
// into the accumulator, then the 16.16 advance. The panned one-shot and
// forward loops first take the two speed means: the silent skip, and the
// precheck that drops the bound tests from a run that cannot reach a bound.
// Every run then mixes the stretches between bounds without the tests, and
// only the frames at a bound one by one with them.
template <bool Sixteen, MixLoopKind Kind, MixLayout Layout>
void RunMixLoop(MixParameters& p) {
    if constexpr (Kind != MixLoopKind::PingPong && Layout == MixLayout::Panned) {
        if (p.left_volume == 0 && p.right_volume == 0) {
            SkipSilently<Kind>(p);
            return;
        }
        if (StaysInside<Kind>(p)) {
            RunInside<Sixteen, Layout>(p);
            return;
        }
    }
    // A local copy, which the accumulator stores cannot alias.
    const MixParameters q = p;
    Cursor cursor{q.position, q.position_fraction & 0xFFFF, q.step, q.step_fraction & 0xFFFF};
    uint32_t flags = q.flags;
    int32_t* entry = q.accumulator;
    for (uint32_t frame = 0; frame < q.frame_count;) {
        const bool backwards = Kind == MixLoopKind::PingPong && (flags & kChannelBackwards);
        const uint32_t inside = FramesInside<Kind>(q, cursor, backwards, q.frame_count - frame);
        if (inside > 0) {
            entry = backwards ? MixInside<Sixteen, Layout, true>(q, cursor, inside, entry)
                              : MixInside<Sixteen, Layout, false>(q, cursor, inside, entry);
            frame += inside;
            continue;
        }
        if constexpr (Kind == MixLoopKind::Once) {
            if (static_cast<int32_t>(cursor.position) >= static_cast<int32_t>(q.length)) {
                flags &= ~kChannelPlaying;
                break;
            }
        } else if constexpr (Kind == MixLoopKind::Forward) {
            if (cursor.position >= q.loop_end) cursor.position -= q.loop_length;
        } else {
            if (!PingPongBounds(q, cursor, flags)) {
                flags &= ~kChannelPlaying;
                break;
            }
        }
        int32_t value = InterpolatedValue<Sixteen>(q, cursor.position, cursor.fraction);
        entry = Accumulate<Layout>(entry, value, q.left_volume, q.right_volume);
        if (Kind == MixLoopKind::PingPong && (flags & kChannelBackwards)) {
            cursor.Back();
        } else {
            cursor.Forward();
        }
        ++frame;
    }
    p.position = cursor.position;
    p.position_fraction = cursor.fraction;
    p.flags = flags;
}

}  // namespace

Mixer::Mixer(uint32_t output_flags, uint32_t mix_rate, uint32_t channel_count, void* output, uint32_t half_bytes)
    : output_flags(output_flags),
      channel_count(channel_count),
      channels(new MixChannel[channel_count]),
      output(output),
      half_bytes(half_bytes),
      mix_rate(mix_rate),
      zero_block(new uint8_t[kZeroBlockBytes]()) {
    samples_per_half = (output_flags & kMixerOutput16Bit) ? half_bytes / 2 : half_bytes;
    frames_per_half = (output_flags & kMixerOutputStereo) ? samples_per_half / 2 : samples_per_half;
    accumulator.reset(new int32_t[samples_per_half]());
    for (int k = 0; k < 256; ++k) {
        double angle = double(k) * (2.0 * std::numbers::pi) / 256.0;
        sine_table[k] = static_cast<int16_t>(std::trunc(std::sin(angle) * 256.0));
    }
}

Mixer::~Mixer() = default;

void Mixer::SetOutputBuffer(void* new_output) { output = new_output; }

void Mixer::SetEffectsVolume(uint32_t volume) {
    uint8_t master = volume > 127 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(volume, 64));
    effect_master_volume.store(master, std::memory_order_relaxed);
}

int32_t Mixer::StartChannel(const SampleHeader* header, const uint8_t* data, uint16_t pan, int16_t volume) {
    if (!header) return -1;
    for (uint32_t i = 0; i < channel_count; ++i) {
        MixChannel& channel = channels[i];
        if (channel.flags.load(std::memory_order_acquire) & kChannelPlaying) continue;
        channel.sample_flags = header->flags;
        channel.data = data;
        channel.rate = header->rate;
        channel.length = header->length;
        channel.loop_start = header->loop_start;
        channel.loop_end = header->loop_start + header->loop_length;
        channel.volume.store(volume, std::memory_order_relaxed);
        channel.pan = pan;
        channel.position = 0;
        channel.position_fraction = 0;
        double ratio = double(header->rate) / double(mix_rate);
        channel.step = static_cast<uint32_t>(ratio);
        channel.step_fraction = static_cast<uint32_t>((ratio - std::floor(ratio)) * 65536.0);
        // Last: from here on the audio thread may mix the channel.
        uint32_t flags = pan == kPanSurround ? kChannelPlaying | kChannelSurround : kChannelPlaying;
        channel.flags.store(flags, std::memory_order_release);
        return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Mixer::PlaySample(const SoundBank* bank, int32_t sample, uint16_t pan, int16_t volume) {
    if (!bank) return -1;
    SampleHeader header;
    const uint8_t* data;
    if (!bank->FindSample(sample, &header, &data)) return -1;
    return StartChannel(&header, data, pan, volume);
}

void Mixer::StopChannel(uint32_t channel) {
    if (channel < channel_count) channels[channel].flags.store(0, std::memory_order_release);
}

void Mixer::SetChannelVolume(uint32_t channel, int32_t volume) {
    if (channel < channel_count) channels[channel].volume.store(volume, std::memory_order_relaxed);
}

void Mixer::Mix() {
    ClearMixBuffer(accumulator.get(), samples_per_half);
    for (uint32_t slot = 0; slot < kModuleSlots; ++slot) {
        if (module_slots[slot]) MixModuleSlot(slot);
    }
    for (uint32_t i = 0; i < channel_count; ++i) {
        if (channels[i].flags.load(std::memory_order_relaxed) != 0) MixEffectChannel(channels[i]);
    }
    if (output_flags & kMixerOutput16Bit) {
        WriteMix16(static_cast<int16_t*>(output), accumulator.get(), samples_per_half);
    } else {
        WriteMix8(static_cast<uint8_t*>(output), accumulator.get(), samples_per_half);
    }
}

void Mixer::MixEffectChannel(MixChannel& channel) {
    uint32_t flags = channel.flags.load(std::memory_order_acquire);
    if (!(flags & kChannelPlaying) || (flags & kChannelNotMixed)) return;
    MixParameters& p = parameters;
    p.position = channel.position;
    p.position_fraction = channel.position_fraction;
    p.step = channel.step;
    p.step_fraction = channel.step_fraction;
    p.accumulator = accumulator.get();
    p.frame_count = frames_per_half;
    p.data = channel.data;
    p.flags = flags;

    bool stereo = (output_flags & kMixerOutputStereo) != 0;
    bool surround = (output_flags & kMixerOutputForceSurround) || (flags & kChannelSurround);
    int64_t pan = stereo && !surround ? channel.pan : 128;
    int64_t volume = int64_t{effect_master_volume.load(std::memory_order_relaxed)} *
                     channel.volume.load(std::memory_order_relaxed);
    p.left_volume = ClampToInt32(((256 - pan) * volume) >> 14);
    p.right_volume = ClampToInt32((pan * volume) >> 14);

    bool sixteen = (channel.sample_flags & kSample16Bit) != 0;
    uint32_t shift = sixteen ? 1 : 0;
    p.length = channel.length >> shift;
    p.loop_start = channel.loop_start >> shift;
    p.loop_length = (channel.loop_end - channel.loop_start) >> shift;
    p.loop_end = channel.loop_end >> shift;

    MixLayout layout = !stereo ? MixLayout::Mono : surround ? MixLayout::Surround : MixLayout::Panned;
    (this->*SelectMixLoop(sixteen, LoopKindForRun(channel.sample_flags), layout))();

    if (mix_hook_) mix_hook_(mix_hook_context_, static_cast<uint32_t>(&channel - channels.get()));
    channel.position = p.position;
    channel.position_fraction = p.position_fraction;
    // Last, so that a start never sees a free channel that is still being written.
    channel.flags.store(p.flags & 0xFF, std::memory_order_release);
}

MixLoopKind Mixer::LoopKindForRun(uint32_t sample_flags) const {
    uint32_t mode = sample_flags & kSampleLoopMask;
    if (mode == 0) return MixLoopKind::Once;
    uint64_t largest_advance = uint64_t{parameters.step} + ((parameters.step_fraction & 0xFFFF) != 0 ? 1 : 0);
    if (parameters.loop_length <= largest_advance) return MixLoopKind::Once;
    return (mode & kSampleLoopForward) ? MixLoopKind::Forward : MixLoopKind::PingPong;
}

Mixer::MixLoop Mixer::SelectMixLoop(bool sixteen_bit, MixLoopKind kind, MixLayout layout) {
    // [width][layout][kind]
    static constexpr MixLoop kLoops[2][3][3] = {
        {{&Mixer::MixLoop8MonoOnce, &Mixer::MixLoop8MonoLoop, &Mixer::MixLoop8MonoPingPong},
         {&Mixer::MixLoop8PanOnce, &Mixer::MixLoop8PanLoop, &Mixer::MixLoop8PanPingPong},
         {&Mixer::MixLoop8SurroundOnce, &Mixer::MixLoop8SurroundLoop, &Mixer::MixLoop8SurroundPingPong}},
        {{&Mixer::MixLoop16MonoOnce, &Mixer::MixLoop16MonoLoop, &Mixer::MixLoop16MonoPingPong},
         {&Mixer::MixLoop16PanOnce, &Mixer::MixLoop16PanLoop, &Mixer::MixLoop16PanPingPong},
         {&Mixer::MixLoop16SurroundOnce, &Mixer::MixLoop16SurroundLoop, &Mixer::MixLoop16SurroundPingPong}},
    };
    return kLoops[sixteen_bit ? 1 : 0][static_cast<int>(layout)][static_cast<int>(kind)];
}

void Mixer::SetMixHookForTesting(MixHook hook, void* context) {
    mix_hook_ = hook;
    mix_hook_context_ = context;
}

void Mixer::MixLoop8PanOnce() { RunMixLoop<false, MixLoopKind::Once, MixLayout::Panned>(parameters); }
void Mixer::MixLoop8PanLoop() { RunMixLoop<false, MixLoopKind::Forward, MixLayout::Panned>(parameters); }
void Mixer::MixLoop8PanPingPong() { RunMixLoop<false, MixLoopKind::PingPong, MixLayout::Panned>(parameters); }
void Mixer::MixLoop16PanOnce() { RunMixLoop<true, MixLoopKind::Once, MixLayout::Panned>(parameters); }
void Mixer::MixLoop16PanLoop() { RunMixLoop<true, MixLoopKind::Forward, MixLayout::Panned>(parameters); }
void Mixer::MixLoop16PanPingPong() { RunMixLoop<true, MixLoopKind::PingPong, MixLayout::Panned>(parameters); }
void Mixer::MixLoop8MonoOnce() { RunMixLoop<false, MixLoopKind::Once, MixLayout::Mono>(parameters); }
void Mixer::MixLoop8MonoLoop() { RunMixLoop<false, MixLoopKind::Forward, MixLayout::Mono>(parameters); }
void Mixer::MixLoop8MonoPingPong() { RunMixLoop<false, MixLoopKind::PingPong, MixLayout::Mono>(parameters); }
void Mixer::MixLoop16MonoOnce() { RunMixLoop<true, MixLoopKind::Once, MixLayout::Mono>(parameters); }
void Mixer::MixLoop16MonoLoop() { RunMixLoop<true, MixLoopKind::Forward, MixLayout::Mono>(parameters); }
void Mixer::MixLoop16MonoPingPong() { RunMixLoop<true, MixLoopKind::PingPong, MixLayout::Mono>(parameters); }
void Mixer::MixLoop8SurroundOnce() { RunMixLoop<false, MixLoopKind::Once, MixLayout::Surround>(parameters); }
void Mixer::MixLoop8SurroundLoop() { RunMixLoop<false, MixLoopKind::Forward, MixLayout::Surround>(parameters); }
void Mixer::MixLoop8SurroundPingPong() { RunMixLoop<false, MixLoopKind::PingPong, MixLayout::Surround>(parameters); }
void Mixer::MixLoop16SurroundOnce() { RunMixLoop<true, MixLoopKind::Once, MixLayout::Surround>(parameters); }
void Mixer::MixLoop16SurroundLoop() { RunMixLoop<true, MixLoopKind::Forward, MixLayout::Surround>(parameters); }
void Mixer::MixLoop16SurroundPingPong() { RunMixLoop<true, MixLoopKind::PingPong, MixLayout::Surround>(parameters); }

void ClearMixBuffer(int32_t* buffer, uint32_t count) { std::fill(buffer, buffer + count, 0); }

void WriteMix16(int16_t* out, const int32_t* accumulator, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = static_cast<int16_t>(std::clamp(accumulator[i] >> 10, -32768, 32767));
    }
}

void WriteMix8(uint8_t* out, const int32_t* accumulator, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        int32_t value = accumulator[i] >> 10;
        if (value < -32768) {
            out[i] = 0;
        } else if (value > 32767) {
            out[i] = 255;
        } else {
            out[i] = static_cast<uint8_t>((value >> 8) + 128);
        }
    }
}
