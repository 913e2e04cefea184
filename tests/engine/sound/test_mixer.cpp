// The Mixer over whole halves: side volumes and output conversion, channel
// starts and ends, loops, surround, and the bounds that keep every run
// finite and inside its sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/sound/Mixer.h"

namespace {

// Drives Mixer directly, without a device or an audio thread: a test builds a sample in memory,
// starts it on a channel, mixes halves and compares the output, the accumulator or the channel's
// fields with worked numbers. Mixers are built with a null output buffer and are given a real one
// before they mix. Channel state lives in the mixer, so successive mixes carry on where the last
// half ended. The output flags decide how a half is read: Mix16 suits mixers with
// kMixerOutput16Bit, Mix8 the others.
constexpr uint32_t kStereo16 = kMixerOutput16Bit | kMixerOutputStereo;

// A sample's header with its data, the data in a block of exactly its size
// so that AddressSanitizer sees any read past it.
struct TestSample {
    SampleHeader header;
    std::unique_ptr<uint8_t[]> data;
};

// Writes the values as little-endian samples of one or two bytes. Loop bounds go into the header
// in bytes, not samples, so a 16-bit loop over samples 100 to 200 is given as start 200 and length
// 200.
TestSample MakeSample(const std::vector<int>& values, bool sixteen, uint32_t rate, uint32_t flags = 0,
                      uint32_t loop_start = 0, uint32_t loop_length = 0, uint32_t odd_tail = 0) {
    TestSample sample;
    size_t width = sixteen ? 2 : 1;
    size_t bytes = values.size() * width + odd_tail;
    sample.data.reset(new uint8_t[bytes]);
    // The loop below writes whole samples only, so an odd tail keeps this nonzero filler.
    std::memset(sample.data.get(), 0x55, bytes);
    for (size_t i = 0; i < values.size(); ++i) {
        uint16_t bits = static_cast<uint16_t>(values[i]);
        sample.data[i * width] = static_cast<uint8_t>(bits & 0xFF);
        if (sixteen) sample.data[i * width + 1] = static_cast<uint8_t>(bits >> 8);
    }
    // The length counts the tail too: 11 16-bit values and one odd byte give 23.
    sample.header.length = static_cast<uint32_t>(bytes);
    sample.header.rate = rate;
    sample.header.flags = flags | (sixteen ? kSample16Bit : 0);
    sample.header.loop_start = loop_start;
    sample.header.loop_length = loop_length;
    return sample;
}

// Passes pointers into the sample, so the caller keeps it alive until its last mix.
int32_t Start(Mixer& mixer, const TestSample& sample, uint16_t pan, int16_t volume) {
    return mixer.StartChannel(&sample.header, sample.data.get(), pan, volume);
}

// The mixer is handed a bare pointer, and the memory leaves with the returned vector. That is why
// a new buffer is set before the mix on every call.
std::vector<int16_t> Mix16(Mixer& mixer) {
    std::vector<int16_t> out(mixer.samples_per_half);
    mixer.SetOutputBuffer(out.data());
    mixer.Mix();
    return out;
}

// One value is one byte here, and silence is 128 rather than 0.
std::vector<uint8_t> Mix8(Mixer& mixer) {
    std::vector<uint8_t> out(mixer.samples_per_half);
    mixer.SetOutputBuffer(out.data());
    mixer.Mix();
    return out;
}

}  // namespace

TEST(Mixer, ConstructionFillsEveryField) {
    struct Format {
        uint32_t flags, half, samples, frames;
    };
    // The half is given in bytes; dividing by the width gives the values, and by the sides the
    // frames: 11024 / 2 = 5512, then 5512 / 2 = 2756.
    for (Format f : {Format{kStereo16, 11024, 5512, 2756}, Format{kMixerOutput16Bit, 5512, 2756, 2756},
                     Format{kMixerOutputStereo, 2756, 2756, 1378}, Format{0, 1376, 1376, 1376}}) {
        Mixer mixer(f.flags, 22050, 64, nullptr, f.half);
        EXPECT_EQ(mixer.samples_per_half, f.samples);
        EXPECT_EQ(mixer.frames_per_half, f.frames);
        EXPECT_EQ(mixer.channel_count, 64u);
        EXPECT_EQ(mixer.effect_master_volume.load(), 64);
        for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(mixer.channels[i].flags.load(), 0u);
        for (MusicModule* slot : mixer.module_slots) EXPECT_EQ(slot, nullptr);
        for (uint32_t i = 0; i < Mixer::kZeroBlockBytes; ++i) EXPECT_EQ(mixer.zero_block[i], 0);
    }
    Mixer mixer(kStereo16, 44100, 64, nullptr, 16);
    EXPECT_EQ(mixer.sine_table[0], 0);
    EXPECT_EQ(mixer.sine_table[1], 6);  // sin(2 pi / 256) * 256 = 6.28
    // The table holds 256 steps to a full turn, scaled by 256, so entry 32 is 45 degrees: 256 *
    // 0.7071 = 181.02. Rounding down instead of towards zero would make entry 160 -182.
    EXPECT_EQ(mixer.sine_table[32], 181);
    EXPECT_EQ(mixer.sine_table[64], 256);
    EXPECT_EQ(mixer.sine_table[128], 0);
    EXPECT_EQ(mixer.sine_table[160], -181);  // truncated towards zero
    EXPECT_EQ(mixer.sine_table[192], -256);
}

// One frame of one channel: the side volumes of the pan law, the accumulator
// entry and both output conversions.
TEST(Mixer, WorkedValuesOfOneFrame) {
    struct Case {
        uint32_t flags;
        bool sixteen;
        int value;
        uint16_t pan;
        int16_t volume;
        // An 8-bit value enters as value * 1024 * side volume, a 16-bit one as (value >> 2) * 16 *
        // side volume. The left side volume is volume * (256 - pan) / 256, so pan 64 at volume 64
        // gives 48 on the left and 16 on the right.
        int32_t left_entry;
        // 16-bit output is the entry >> 10, so 127 * 1024 * 64 becomes 8128. 8-bit output drops 8
        // more bits and adds 128: 8128 >> 8 = 31, which gives 159.
        int left_out, right_out;
    };
    const Case cases[] = {
        {kStereo16, false, 127, 0, 64, 127 * 1024 * 64, 8128, 0},
        {kMixerOutputStereo, false, 127, 0, 64, 127 * 1024 * 64, 159, 128},
        {kStereo16, true, 32767, 0, 64, (32767 >> 2) * 16 * 64, 8191, 0},
        {kStereo16, false, 127, 256, 64, 0, 0, 8128},
        {kStereo16, false, 127, 64, 64, 127 * 1024 * 48, 6096, 2032},
        {kStereo16, false, 127, 128, 64, 127 * 1024 * 32, 4064, 4064},
        {kStereo16, false, 127, 0, -64, -127 * 1024 * 64, -8128, 0},  // a plain multiplier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " pan " << c.pan << " volume " << c.volume);
        // Four output values are two stereo frames, so the four-value sample does not run out
        // within the half.
        Mixer mixer(c.flags, 22050, 64, nullptr, 4 * ((c.flags & kMixerOutput16Bit) ? 2 : 1));
        TestSample sample = MakeSample({c.value, c.value, c.value, c.value}, c.sixteen, 22050);
        ASSERT_EQ(Start(mixer, sample, c.pan, c.volume), 0);
        int left, right;
        if (c.flags & kMixerOutput16Bit) {
            std::vector<int16_t> out = Mix16(mixer);
            left = out[0], right = out[1];
        } else {
            std::vector<uint8_t> out = Mix8(mixer);
            left = out[0], right = out[1];
        }
        EXPECT_EQ(mixer.accumulator[0], c.left_entry);
        EXPECT_EQ(left, c.left_out);
        EXPECT_EQ(right, c.right_out);
    }
}

TEST(Mixer, OutputSaturatesWithManyLoudChannels) {
    TestSample loud = MakeSample(std::vector<int>(8, 32767), true, 22050);
    TestSample low = MakeSample(std::vector<int>(8, -32768), true, 22050);
    for (uint32_t flags : {kStereo16, kMixerOutputStereo}) {
        Mixer mixer(flags, 22050, 64, nullptr, (flags & kMixerOutput16Bit) ? 16 : 8);
        // The 32 pairs take all 64 channels. The left sums to 32 * 8191 * 1024, which still fits
        // the 32-bit accumulator but is 262112 after >> 10, far above 32767; the right comes to
        // -262144.
        for (int i = 0; i < 32; ++i) {
            ASSERT_GE(Start(mixer, loud, 0, 64), 0);    // all left
            ASSERT_GE(Start(mixer, low, 256, 64), 0);   // all right
        }
        if (flags & kMixerOutput16Bit) {
            std::vector<int16_t> out = Mix16(mixer);
            for (size_t i = 0; i < out.size(); i += 2) {
                EXPECT_EQ(out[i], 32767);
                EXPECT_EQ(out[i + 1], -32768);
            }
        } else {
            std::vector<uint8_t> out = Mix8(mixer);
            for (size_t i = 0; i < out.size(); i += 2) {
                EXPECT_EQ(out[i], 255);
                EXPECT_EQ(out[i + 1], 0);
            }
        }
    }
}

TEST(Mixer, OneShotEndsInTheSecondHalfAndFreesItsChannel) {
    Mixer mixer(0, 22050, 64, nullptr, 600);  // 8-bit mono: 600 frames a half
    TestSample sample = MakeSample(std::vector<int>(1000, 100), false, 22050);
    ASSERT_EQ(Start(mixer, sample, 128, 64), 0);

    std::vector<uint8_t> first = Mix8(mixer);
    // 3200 >> 8 is 12, and the centre of 128 makes it 140.
    EXPECT_EQ(first, std::vector<uint8_t>(600, 140));  // 100 * 1024 * 32 >> 10 = 3200
    EXPECT_EQ(mixer.channels[0].flags.load(), kChannelPlaying);
    EXPECT_EQ(mixer.channels[0].position, 600u);

    std::vector<uint8_t> second = Mix8(mixer);
    std::vector<uint8_t> expected(600, 128);
    // The first half used 600 of the 1000 samples, so 400 frames remain and the last 200 are
    // silence.
    std::fill(expected.begin(), expected.begin() + 400, 140);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(mixer.channels[0].flags.load(), 0u);
    EXPECT_EQ(mixer.channels[0].position, 1000u);
    // Getting channel 0 again shows that the ended sample gave it back.
    EXPECT_EQ(Start(mixer, sample, 128, 64), 0);
}

// Positions show in the output: sample i is i * 64, which comes out as 8 * i.
TEST(Mixer, ForwardLoopPlaysThroughOnceThenTheLoopOverAndOver) {
    std::vector<int> ramp(300);
    // At centre the side volume is 32: (i * 64 >> 2) * 16 * 32 is i * 8192, and >> 10 leaves 8 *
    // i.
    for (int i = 0; i < 300; ++i) ramp[i] = i * 64;
    TestSample sample = MakeSample(ramp, true, 22050, kSampleLoopForward, 200, 200);  // bytes: 100..200
    Mixer mixer(kMixerOutput16Bit, 22050, 64, nullptr, 1000);
    ASSERT_EQ(Start(mixer, sample, 128, 64), 0);
    std::vector<int16_t> out = Mix16(mixer);
    std::vector<int16_t> more = Mix16(mixer);
    out.insert(out.end(), more.begin(), more.end());
    for (int k = 0; k < 1000; ++k) {
        // Samples 200 to 299 lie behind the loop and are never heard: frame 199 plays sample 199
        // and frame 200 goes back to 100. Frame 500, the first of the second half, is a loop start
        // as well, so one wrap falls on the border between halves.
        int position = k < 200 ? k : 100 + (k - 200) % 100;
        ASSERT_EQ(out[k], 8 * position) << "frame " << k;
    }
    EXPECT_EQ(mixer.channels[0].flags.load(), kChannelPlaying);
}

TEST(Mixer, SurroundHasOppositeSidesOnStereoAndIsCentredOnMono) {
    TestSample sample = MakeSample({127, 127, 127, 127}, false, 22050);
    Mixer stereo(kStereo16, 22050, 64, nullptr, 16);
    ASSERT_EQ(Start(stereo, sample, kPanSurround, 64), 0);
    EXPECT_EQ(stereo.channels[0].flags.load(), kChannelPlaying | kChannelSurround);
    // Surround plays both sides at half the volume, 127 * 32 = 4064, with the right side negated.
    std::vector<int16_t> out = Mix16(stereo);
    EXPECT_EQ(out, (std::vector<int16_t>{4064, -4064, 4064, -4064, 4064, -4064, 4064, -4064}));

    Mixer mono_surround(kMixerOutput16Bit, 22050, 64, nullptr, 8);
    Mixer mono_centre(kMixerOutput16Bit, 22050, 64, nullptr, 8);
    ASSERT_EQ(Start(mono_surround, sample, kPanSurround, 64), 0);
    ASSERT_EQ(Start(mono_centre, sample, 128, 64), 0);
    EXPECT_EQ(Mix16(mono_surround), Mix16(mono_centre));
    // This mixes a further half, of which only the size matters: 8 bytes of 16-bit mono are 4
    // values.
    EXPECT_EQ(Mix16(mono_centre).size(), 4u);
}

TEST(Mixer, ForcedSurroundMixesEveryChannelInSurround) {
    TestSample sample = MakeSample({127, 127}, false, 22050);
    Mixer mixer(kStereo16 | kMixerOutputForceSurround, 22050, 64, nullptr, 8);
    // Pan 0 would normally give 8128 on the left and 0 on the right; the output flag overrides it.
    ASSERT_EQ(Start(mixer, sample, 0, 64), 0);
    EXPECT_EQ(Mix16(mixer), (std::vector<int16_t>{4064, -4064, 4064, -4064}));
}

TEST(Mixer, ChannelReusedAfterASurroundSamplePlaysWithItsOwnPan) {
    Mixer mixer(kStereo16, 22050, 64, nullptr, 16);
    TestSample short_sample = MakeSample({127, 127}, false, 22050);
    ASSERT_EQ(Start(mixer, short_sample, kPanSurround, 64), 0);
    // The half has four frames and the sample two, so the channel ends within it.
    Mix16(mixer);
    EXPECT_EQ(mixer.channels[0].flags.load(), kChannelSurround);  // ended; the other bits stay
    TestSample sample = MakeSample({127, 127, 127, 127}, false, 22050);
    ASSERT_EQ(Start(mixer, sample, 0, 64), 0);
    // Starting must replace the old flags, not add to them. A leftover surround bit would turn the
    // output below into 4064 and -4064.
    EXPECT_EQ(mixer.channels[0].flags.load(), kChannelPlaying);
    EXPECT_EQ(Mix16(mixer), (std::vector<int16_t>{8128, 0, 8128, 0, 8128, 0, 8128, 0}));
}

TEST(Mixer, StepAndFractionFromTheRates) {
    struct Case {
        uint32_t rate, mix_rate, step, fraction;
    };
    // The step is rate / mix_rate in 16.16, with the fraction cut off, not rounded: 8000 * 65536 /
    // 44100 = 11888.6 gives 11888, and the 3900 left over from 48000 gives 5795.7, kept as 5795.
    for (Case c : {Case{11025, 22050, 0, 32768}, Case{22050, 22050, 1, 0}, Case{44100, 22050, 2, 0},
                   Case{22050, 44100, 0, 32768}, Case{8000, 44100, 0, 11888}, Case{48000, 44100, 1, 5795}}) {
        Mixer mixer(kStereo16, c.mix_rate, 64, nullptr, 16);
        TestSample sample = MakeSample({1}, false, c.rate);
        ASSERT_EQ(Start(mixer, sample, 128, 64), 0);
        EXPECT_EQ(mixer.channels[0].step, c.step) << c.rate << " on " << c.mix_rate;
        EXPECT_EQ(mixer.channels[0].step_fraction, c.fraction) << c.rate << " on " << c.mix_rate;
    }
}

TEST(Mixer, EffectsVolumeTurnsLargeValuesOff) {
    struct Case {
        uint32_t given;
        uint8_t master;
    };
    Mixer mixer(kStereo16, 22050, 64, nullptr, 16);
    // Values up to 64 are kept, 100 and 127 are held at 64, and from 128 on the effects go silent.
    // The cases 127 and 128 sit on either side of that edge.
    for (Case c : {Case{200, 0}, Case{100, 64}, Case{127, 64}, Case{128, 0}, Case{64, 64}, Case{30, 30},
                   Case{0, 0}}) {
        mixer.SetEffectsVolume(c.given);
        EXPECT_EQ(mixer.effect_master_volume.load(), c.master) << c.given;
    }
}

TEST(Mixer, StartRefusesNullAndOutOfRangeChannelsAreIgnored) {
    Mixer mixer(kStereo16, 22050, 64, nullptr, 16);
    EXPECT_EQ(mixer.StartChannel(nullptr, nullptr, 128, 64), -1);
    EXPECT_EQ(mixer.PlaySample(nullptr, 0, 128, 64), -1);
    TestSample sample = MakeSample({1, 2, 3}, false, 22050);
    ASSERT_EQ(Start(mixer, sample, 128, 40), 0);
    // Channels run from 0 to 63, so 64 is the first number outside.
    mixer.StopChannel(64);
    mixer.SetChannelVolume(64, 7);
    // This is the -1 of a refused start seen as unsigned, so passing such a result on changes no
    // channel.
    mixer.SetChannelVolume(0xFFFFFFFFu, 7);
    EXPECT_EQ(mixer.channels[0].flags.load(), kChannelPlaying);
    EXPECT_EQ(mixer.channels[0].volume.load(), 40);
    mixer.SetChannelVolume(0, 1000);  // unclamped
    EXPECT_EQ(mixer.channels[0].volume.load(), 1000);
    mixer.StopChannel(0);
    EXPECT_EQ(mixer.channels[0].flags.load(), 0u);
}

// A loop no longer than one advance cannot hold the position: it plays as
// a one-shot and ends. A loop one sample longer keeps playing inside itself.
TEST(Mixer, DegenerateLoopsEndInsteadOfHanging) {
    struct Case {
        const char* name;
        uint32_t flags, loop_start, loop_length, rate;  // on a 22050 Hz mix
        // The ping-pong loop of 2 ends at step 1.5 although 2 is more than 1.5: the fraction
        // counts as a whole further sample, making the advance 2. At step 1 the same loop plays
        // on.
        bool ends;
    };
    const Case cases[] = {
        {"forward of length 0", kSampleLoopForward, 10, 0, 22050, true},
        {"forward of 1 at step 2", kSampleLoopForward, 10, 1, 44100, true},
        {"ping-pong of 1 at step 1", kSampleLoopPingPong, 10, 1, 22050, true},
        {"ping-pong of 2 at step 1.5", kSampleLoopPingPong, 10, 2, 33075, true},
        {"ping-pong of length 0", kSampleLoopPingPong, 49, 0, 22050, true},
        {"ping-pong of 2 at step 1", kSampleLoopPingPong, 10, 2, 22050, false},
        {"forward of 3 at step 2", kSampleLoopForward, 10, 3, 44100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> values(50);
        for (int i = 0; i < 50; ++i) values[i] = i;
        TestSample sample = MakeSample(values, false, c.rate, c.flags, c.loop_start, c.loop_length);
        Mixer mixer(kMixerOutput16Bit, 22050, 64, nullptr, 64);  // 32 frames a half
        ASSERT_EQ(Start(mixer, sample, 128, 64), 0);
        // Six halves are 192 frames, enough for a 50-sample one-shot to end and for a short loop
        // to turn many times.
        for (int half = 0; half < 6; ++half) {
            Mix16(mixer);
            if (!c.ends) {
                uint32_t position = mixer.channels[0].position;
                // The position is stored after the last advance and may lie up to one step outside
                // the loop, hence the slack of 2. Even the first half is long enough to reach the
                // loop at 10. Adding 2 on the left avoids an unsigned subtraction.
                EXPECT_GE(position + 2, c.loop_start);
                EXPECT_LE(position, c.loop_start + c.loop_length + 2);
            }
        }
        EXPECT_EQ((mixer.channels[0].flags & kChannelPlaying) == 0, c.ends);
    }
}

// Samples in blocks of exactly their size, with fractional steps, so that
// the interpolation partner of the last frame would lie outside the block.
TEST(Mixer, NeverReadsPastTheSample) {
    struct Case {
        const char* name;
        bool sixteen;
        // In the looping cases start plus length is exactly the data size, 16 or 22 bytes, so the
        // loop's last sample is also the last in the block. The rates give steps of 0.7 and 1.4.
        uint32_t flags, loop_start, loop_length, odd_tail, rate;
    };
    const Case cases[] = {
        {"8-bit one-shot", false, 0, 0, 0, 0, 15435},
        {"16-bit one-shot with an odd byte", true, 0, 0, 0, 1, 15435},
        {"8-bit loop to the end", false, kSampleLoopForward, 5, 11, 0, 30870},
        {"16-bit ping-pong to the end", true, kSampleLoopPingPong, 4, 18, 0, 30870},
        {"8-bit ping-pong to the end", false, kSampleLoopPingPong, 3, 13, 0, 15435},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> values(c.sixteen ? 11 : 16, c.sixteen ? -20000 : -100);
        TestSample sample = MakeSample(values, c.sixteen, c.rate, c.flags, c.loop_start, c.loop_length, c.odd_tail);
        // 64 bytes are 16 frames of 16-bit stereo but 64 frames of 8-bit mono, so the sample's end
        // falls at different places in a half.
        for (uint32_t flags : {kStereo16, 0u}) {
            Mixer mixer(flags, 22050, 64, nullptr, 64);
            ASSERT_EQ(Start(mixer, sample, 128, 64), 0);
            std::vector<uint8_t> out(64);
            mixer.SetOutputBuffer(out.data());
            // The output is not compared: a read outside the block shows up only as an
            // AddressSanitizer report.
            for (int half = 0; half < 8; ++half) mixer.Mix();
        }
    }
    // The partner of the last frame is 0: a lone sample at half steps.
    Mixer mixer(kMixerOutput16Bit, 22050, 64, nullptr, 8);
    TestSample lone = MakeSample({100}, false, 11025);
    ASSERT_EQ(Start(mixer, lone, 128, 64), 0);
    Mix16(mixer);
    EXPECT_EQ(mixer.accumulator[0], 100 * 1024 * 32);
    // Frame 1 stands halfway between 100 and the partner 0, hence 50. Frame 2 would be at position
    // 1, the sample's length, so the channel has ended and adds nothing.
    EXPECT_EQ(mixer.accumulator[1], 50 * 1024 * 32);
    EXPECT_EQ(mixer.accumulator[2], 0);
    EXPECT_EQ(mixer.channels[0].flags.load(), 0u);
}
