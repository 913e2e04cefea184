// Mixing speed: halves of 44100 Hz 16-bit stereo with 8 or 32 looping
// channels (8- and 16-bit, forward and ping-pong, several pans and one in
// surround), so that the number of channels stays constant.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SoundBankWriter.h"
#include "engine/sound/Mixer.h"

namespace {

// Measures Mixer::Mix alone: the bank, the mixer and the started channels are set up before the
// timed loop, which then mixes into the same buffer again and again. The samples all loop, so no
// channel drops out however many iterations run.
constexpr uint32_t kMixRate = 44100;
constexpr uint32_t kHalfBytes = 11024;

SoundBankSample LoopingTone(size_t frames, double hz, bool sixteen, uint32_t loop_mode) {
    std::vector<int16_t> values(frames);
    // Here hz is radians per frame, not cycles per second: 0.05 gives a period of about 126
    // frames.
    for (size_t i = 0; i < frames; ++i) values[i] = static_cast<int16_t>(16000.0 * std::sin(hz * double(i)));
    SoundBankSample sample;
    if (sixteen) {
        sample = Sample16(values, 22050);
    } else {
        std::vector<int8_t> bytes;
        for (int16_t v : values) bytes.push_back(static_cast<int8_t>(v >> 8));
        sample = Sample8(bytes, 22050);
    }
    sample.flags |= loop_mode;
    // Loop bounds are in bytes, and clearing the low bit keeps a 16-bit loop on whole samples.
    // 6000 16-bit frames are 12000 bytes, looped from 3000 for 6000.
    sample.loop_start = static_cast<uint32_t>(sample.data.size() / 4) & ~1u;
    sample.loop_length = static_cast<uint32_t>(sample.data.size() / 2) & ~1u;
    return sample;
}

void BM_MixHalf(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    std::unique_ptr<SoundBank> bank = SoundBank::FromBytes(WriteSoundBank({
        LoopingTone(6000, 0.05, false, kSampleLoopForward),
        LoopingTone(6000, 0.07, true, kSampleLoopForward),
        LoopingTone(6000, 0.03, false, kSampleLoopPingPong),
        LoopingTone(6000, 0.09, true, kSampleLoopPingPong),
    }).bytes);
    std::vector<int16_t> out(kHalfBytes / 2);
    Mixer mixer(kMixerOutput16Bit | kMixerOutputStereo, kMixRate, 64, out.data(), kHalfBytes);
    const uint16_t pans[] = {0, 64, 128, 192, 256, 100, 30};
    for (int i = 0; i < channels; ++i) {
        uint16_t pan = i == 0 ? kPanSurround : pans[i % 7];
        mixer.PlaySample(bank.get(), i % 4, pan, 48);
    }
    for (auto _ : state) {
        mixer.Mix();
        benchmark::DoNotOptimize(out.data());
    }
    const double frames = mixer.frames_per_half;
    // The library multiplies the value by the iterations and divides by the time. A half is 2756
    // frames, or 62.5 ms of sound, so a mix taking 62.5 µs has a realtime factor of 1000.
    state.counters["channel_frames_per_second"] =
        benchmark::Counter(frames * channels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["realtime_factor"] =
        benchmark::Counter(frames / kMixRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixHalf)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
