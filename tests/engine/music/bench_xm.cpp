// XM rendering speed: the comparison module, 60 s of 44100 Hz 16-bit stereo,
// with our player and with libxmp (linear interpolation). Each reports the
// counter audio_seconds_per_second; afterwards the line
// xm_speed_ratio=<ours/libxmp> goes to standard error.
#include <benchmark/benchmark.h>

#include <xmp.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "XmWriter.h"
#include "engine/sound/Mixer.h"
#include "xm_comparison_module.h"

namespace {

// Times two players rendering the same module to 44100 Hz stereo and prints how their speeds
// compare. Each render function does a complete run, from creating the player through loading to
// cleanup, and BM_Render times it and stores the rate in a global. After the benchmarks have
// finished, main divides the two globals.
constexpr double kAudioSeconds = 60.0;
constexpr size_t kFrames = static_cast<size_t>(kAudioSeconds * 44100);

double ours_rate = 0;
double libxmp_rate = 0;

// Built at first use and then kept, so both players load identical bytes.
const std::vector<uint8_t>& ModuleBytes() {
    static const std::vector<uint8_t> bytes = WriteXm(ComparisonModule()).bytes;
    return bytes;
}

void RenderOursOnce() {
    constexpr uint32_t kHalfBytes = 11024;
    static std::vector<int16_t> half(kHalfBytes / 2);
    Mixer mixer(kMixerOutput16Bit | kMixerOutputStereo, 44100, 64, half.data(), kHalfBytes);
    MusicModule module;
    mixer.LoadModuleFromMemory(ModuleBytes().data(), ModuleBytes().size(), &module);
    mixer.StartModule(&module);
    // A half of 11024 bytes holds 2756 frames of 4 bytes, so 961 Mix calls cover the 2,646,000
    // frames. Each call overwrites the same buffer.
    for (size_t frames = 0; frames < kFrames; frames += mixer.frames_per_half) {
        mixer.Mix();
        benchmark::DoNotOptimize(half.data());
    }
    // The mixer was given a pointer to the local module, so playback stops before the module is
    // freed.
    mixer.StopModule(0);
    mixer.FreeModule(&module);
}

void RenderLibxmpOnce() {
    xmp_context context = xmp_create_context();
    xmp_load_module_from_memory(context, ModuleBytes().data(), static_cast<long>(ModuleBytes().size()));
    xmp_start_player(context, 44100, 0);
    // libxmp accepts these settings once the player has been started, so they come after
    // xmp_start_player.
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(context, XMP_PLAYER_MIX, 100);
    xmp_set_player(context, XMP_PLAYER_DSP, 0);
    xmp_set_player(context, XMP_PLAYER_MODE, XMP_MODE_FT2);
    for (size_t frames = 0; frames < kFrames;) {
        if (xmp_play_frame(context) != 0) break;
        xmp_frame_info info;
        xmp_get_frame_info(context, &info);
        benchmark::DoNotOptimize(info.buffer);
        // A libxmp frame is one tick whose length depends on the tempo, so the loop counts bytes,
        // at 4 per stereo sample pair.
        frames += static_cast<size_t>(info.buffer_size) / 4;
    }
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
}

template <void (*Render)()>
void BM_Render(benchmark::State& state, double* rate) {
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Render();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["audio_seconds_per_second"] =
        benchmark::Counter(kAudioSeconds, benchmark::Counter::kIsIterationInvariantRate);
    *rate = kAudioSeconds * double(state.iterations()) / seconds;
}

void BM_OurPlayer(benchmark::State& state) { BM_Render<RenderOursOnce>(state, &ours_rate); }
void BM_Libxmp(benchmark::State& state) { BM_Render<RenderLibxmpOnce>(state, &libxmp_rate); }
BENCHMARK(BM_OurPlayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxmp)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter leaves out one benchmark, its rate stays 0 and no ratio is printed, which also
    // avoids a division by zero. A value above 1 means our player is faster.
    if (ours_rate > 0 && libxmp_rate > 0) std::fprintf(stderr, "xm_speed_ratio=%.3f\n", ours_rate / libxmp_rate);
    return 0;
}
