// The mixing loops, bit for bit, against runs worked out by hand from the
// per-frame rules: the bound test before each frame, 16.16 interpolation
// (8-bit >> 6; 16-bit values >> 2, then >> 12), the three layouts and the
// write-back of position, fraction and flags.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/sound/Mixer.h"

namespace {

struct LoopRun {
    std::string name;
    bool sixteen;
    MixLoopKind kind;
    MixLayout layout;
    std::vector<int> samples;
    uint32_t position, fraction, step, step_fraction;
    uint32_t loop_start, loop_length;  // samples
    int32_t left, right;
    uint32_t frames;
    uint32_t flags;
    std::vector<int32_t> accumulator;  // expected
    uint32_t end_position, end_fraction, end_flags;
};

std::vector<uint8_t> Bytes(const LoopRun& run) {
    std::vector<uint8_t> bytes;
    for (int value : run.samples) {
        uint16_t bits = static_cast<uint16_t>(value);
        bytes.push_back(static_cast<uint8_t>(bits & 0xFF));
        if (run.sixteen) bytes.push_back(static_cast<uint8_t>(bits >> 8));
    }
    return bytes;
}

const std::vector<LoopRun>& Runs() {
    using K = MixLoopKind;
    using L = MixLayout;
    static const std::vector<LoopRun> runs = {
        // Half steps: 64 -> 0 -> -64 -> -32, then the end inside the run; the
        // partner of the last sample is 0 and flag 16 survives the end.
        {"OnceEndsInsideRunMono8", false, K::Once, L::Mono, {64, -64}, 0, 0, 0, 0x8000, 0, 0, 1, 0, 6, 1 | 16,
         {65536, 0, -65536, -32768, 0, 0}, 2, 0, 16},
        // Step 2 over a loop 2..5 of length 3: 0, 2, 4, then 6 -> 3 and 5 -> 2.
        {"ForwardWrapPanned8", false, K::Forward, L::Panned, {1, 2, 3, 4, 5, 6}, 0, 0, 2, 0, 2, 3, 1, 2, 5, 1,
         {1024, 2048, 3072, 6144, 5120, 10240, 4096, 8192, 3072, 6144}, 4, 0, 1},
        // Loop 1..4: 2, 3, turn at 4 back to 3, 3, 2, turn at 1 forward to 2, 2, 3, turn, 3, 2.
        {"PingPongTurnsSurround8", false, K::PingPong, L::Surround, {10, 20, 30, 40, 50, 60}, 2, 0, 1, 0, 1, 3, 1,
         0, 8, 1,
         {30720, -30720, 40960, -40960, 40960, -40960, 30720, -30720, 30720, -30720, 40960, -40960, 40960, -40960,
          30720, -30720},
         1, 0, 1 | 4},
        // Backwards with half steps over a loop from 0: the borrow takes the
        // position to -1, which turns it forwards with a carry.
        {"PingPongBorrowPanned16", true, K::PingPong, L::Panned, {4000, 8000, 12000, 16000}, 2, 0x8000, 1, 0x8000, 0,
         3, 2, 1, 4, 1 | 4, {112000, 56000, 64000, 32000, 64000, 32000, 112000, 56000}, 4, 0, 1},
        // Full scale both ways: the left side and the opposite-phase right side.
        {"OnceSurround16FullScale", true, K::Once, L::Surround, {-32768, 32767}, 0, 0, 1, 0, 0, 0, 64, 0, 3, 1 | 16,
         {-8388608, 8388608, 8387584, -8387584, 0, 0}, 2, 0, 16},
        // A carry out of the fraction while wrapping: 3.75, 5.25 -> 2.25, 3.75.
        {"ForwardCarryMono16", true, K::Forward, L::Mono, {400, 800, 1200, 1600}, 3, 0xC000, 1, 0x8000, 1, 3, 1, 0, 3,
         1, {1600, 5200, 1600}, 5, 0x4000, 1},
        // A volume far outside 0..64 is a plain multiplier that wraps.
        {"HugeVolumeWraps8", false, K::Once, L::Mono, {1}, 0, 0, 1, 0, 0, 0, 0x7FFFFFFF, 0, 1, 1, {-1024}, 1, 0, 1},
    };
    return runs;
}

void CheckRun(const LoopRun& run) {
    Mixer mixer(kMixerOutput16Bit | kMixerOutputStereo, 22050, 1, nullptr, 16);
    std::vector<uint8_t> data = Bytes(run);
    std::vector<int32_t> accumulator(run.accumulator.size() + 4, 0);
    MixParameters& p = mixer.parameters;
    p.length = static_cast<uint32_t>(run.samples.size());
    p.position = run.position;
    p.position_fraction = run.fraction;
    p.step = run.step;
    p.step_fraction = run.step_fraction;
    p.loop_start = run.loop_start;
    p.loop_length = run.loop_length;
    p.loop_end = run.loop_start + run.loop_length;
    p.left_volume = run.left;
    p.right_volume = run.right;
    p.data = data.data();
    p.frame_count = run.frames;
    p.accumulator = accumulator.data();
    p.flags = run.flags;

    (mixer.*Mixer::SelectMixLoop(run.sixteen, run.kind, run.layout))();

    std::vector<int32_t> mixed(accumulator.begin(), accumulator.begin() + run.accumulator.size());
    EXPECT_EQ(mixed, run.accumulator);
    for (size_t i = run.accumulator.size(); i < accumulator.size(); ++i) EXPECT_EQ(accumulator[i], 0) << i;
    EXPECT_EQ(p.position, run.end_position);
    EXPECT_EQ(p.position_fraction, run.end_fraction);
    EXPECT_EQ(p.flags, run.end_flags);
}

}  // namespace

TEST(MixLoops, MatchHandWorkedRuns) {
    for (const LoopRun& run : Runs()) {
        SCOPED_TRACE(run.name);
        CheckRun(run);
    }
}

// The panned one-shot and forward loops skip their bound tests when a run
// cannot reach a bound, and only advance when both side volumes are 0.
// Both must leave what is heard unchanged: the left side of a panned run
// equals a surround run (which keeps every bound test) with the same left
// volume, and a silent run ends where an audible one would.
TEST(MixLoops, ThePannedSpeedMeansMatchTheBoundedRuns) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 3000; ++i) {
        uint16_t bits = static_cast<uint16_t>((i * 733) % 20000 - 10000);
        data.push_back(static_cast<uint8_t>(bits & 0xFF));
        data.push_back(static_cast<uint8_t>(bits >> 8));
    }
    struct Case {
        bool sixteen;
        MixLoopKind kind;
        uint32_t position, fraction, step, step_fraction, frames;
    };
    const Case cases[] = {
        {false, MixLoopKind::Once, 0, 0, 0, 12416, 700},        // stays inside
        {false, MixLoopKind::Once, 2500, 100, 1, 30000, 700},   // reaches the end
        {true, MixLoopKind::Once, 2990, 0, 0, 40000, 50},       // the last partner is past the data
        {true, MixLoopKind::Forward, 100, 5, 0, 50000, 700},    // no wrap in this run
        {true, MixLoopKind::Forward, 1500, 5, 2, 1000, 700},    // wraps
        {false, MixLoopKind::Forward, 1999, 65535, 0, 1, 3},    // at the loop end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sixteen << " " << static_cast<int>(c.kind) << " " << c.position);
        Mixer mixer(kMixerOutput16Bit | kMixerOutputStereo, 44100, 1, nullptr, 4 * 1000);
        auto run = [&](MixLayout layout, int32_t left, int32_t right, std::vector<int32_t>& accumulator) {
            MixParameters& p = mixer.parameters;
            p = MixParameters{};
            p.length = c.sixteen ? 3000 : 6000;
            p.loop_start = 500;
            p.loop_length = 1500;
            p.loop_end = 2000;
            p.position = c.position;
            p.position_fraction = c.fraction;
            p.step = c.step;
            p.step_fraction = c.step_fraction;
            p.left_volume = left;
            p.right_volume = right;
            p.data = data.data();
            p.frame_count = c.frames;
            p.flags = kChannelPlaying;
            accumulator.assign(2 * c.frames, 0);
            p.accumulator = accumulator.data();
            (mixer.*Mixer::SelectMixLoop(c.sixteen, c.kind, layout))();
            return std::tuple{p.position, p.position_fraction, p.flags};
        };
        std::vector<int32_t> panned, surround, silent;
        auto heard = run(MixLayout::Panned, 37, 11, panned);
        EXPECT_EQ(heard, run(MixLayout::Surround, 37, 0, surround));
        for (uint32_t i = 0; i < c.frames; ++i) {
            ASSERT_EQ(panned[2 * i], surround[2 * i]) << "frame " << i;
            ASSERT_EQ(panned[2 * i + 1], surround[2 * i] / 37 * 11) << "frame " << i;
        }
        auto skipped = run(MixLayout::Panned, 0, 0, silent);
        if (std::get<2>(heard) & kChannelPlaying) {
            EXPECT_EQ(skipped, heard);
        } else {
            EXPECT_EQ(std::get<2>(skipped), std::get<2>(heard));  // ended; where it stopped does not matter
        }
        EXPECT_EQ(silent, std::vector<int32_t>(2 * c.frames, 0));
    }
}
