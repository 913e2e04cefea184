// Decoding the same writer-made files from memory with our readers and with
// ImageMagick's MagickCore; after the runs, one line per file and one per
// format with the ratio of the decode times, ours over ImageMagick's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/images/Image.h"
#include "image_test_support.h"
#include "magick_decode.h"

namespace {

using image_tests::Bytes;

// One encoded file, kept in memory and decoded by both sides. The bytes are not const because
// fmemopen takes a plain pointer.
struct Sample {
    std::string format;  // the ratio's group
    const char* magick;
    Bytes file;
};

std::map<std::string, Sample>& Samples() {
    // Built on the first call and kept until exit, so encoding stays outside the timed loops and
    // both decoders see the same bytes.
    static std::map<std::string, Sample> samples = [] {
        std::map<std::string, Sample> made;
        // Noise fills the LZW table over and over.
        made["gif_noise"] = {"gif", "GIF",
                             image_writers::WriteGif(image_tests::IndexedNoise(1024, 1024, 8, 1), {})};
        made["pcx_one_plane"] = {"pcx", "PCX",
                                 image_writers::WritePcx(image_tests::IndexedNoise(1024, 1024, 8, 2, true))};
        made["pcx_three_planes"] = {"pcx", "PCX", image_writers::WritePcx(image_tests::RgbStripes(1024, 1024, 24))};
        made["tga_raw"] = {"tga", "TGA", image_writers::WriteTga(image_tests::RgbNoise(1024, 1024, 32, 3))};
        made["tga_rle"] = {"tga", "TGA",
                           image_writers::WriteTga(image_tests::RgbStripes(1024, 1024, 24), {true, false, ""})};
        return made;
    }();
    return samples;
}

void Ours(benchmark::State& state, const std::string& name) {
    // The name must be a key of the map, as operator[] would otherwise add an empty sample; main
    // registers only names taken from it.
    Sample& sample = Samples()[name];
    for (auto _ : state) {
        // Reopened for each iteration so that reading starts at byte 0. Opening, closing and the
        // destruction of the Image count towards the time, as the setup and cleanup inside
        // MagickDecode do on the other side.
        FILE* file = fmemopen(sample.file.data(), sample.file.size(), "rb");
        Image image;
        if (!image.Read(file)) state.SkipWithError("our reader refused the file");
        benchmark::DoNotOptimize(image.GetPixels());
        fclose(file);
    }
}

void Theirs(benchmark::State& state, const std::string& name) {
    Sample& sample = Samples()[name];
    for (auto _ : state) {
        if (!MagickDecode(sample.magick, sample.file.data(), sample.file.size())) {
            state.SkipWithError("ImageMagick refused the file");
        }
    }
}

// Keeps each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // A later run of the same name replaces the earlier time.
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    StartMagick(argv[0]);
    for (const auto& [name, sample] : Samples()) {
        // The two prefixes form the keys looked up after the runs, and both sides use the same
        // unit so that it cancels in the ratio.
        benchmark::RegisterBenchmark(("ours/" + name).c_str(), Ours, name)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("imagemagick/" + name).c_str(), Theirs, name)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, std::pair<double, double>> totals;
    for (const auto& [name, sample] : Samples()) {
        const auto ours = reporter.times.find("ours/" + name);
        const auto theirs = reporter.times.find("imagemagick/" + name);
        // A benchmark filter on the command line can leave out either side, and then there is no
        // ratio to print.
        if (ours == reporter.times.end() || theirs == reporter.times.end()) continue;
        printf("decode time ratio ours/ImageMagick %s: %.3f\n", name.c_str(), ours->second / theirs->second);
        // The format's ratio divides summed times, so slow files weigh more: 1 and 9 ms against 2
        // and 6 ms give 10 / 8 = 1.25, not the mean of 0.5 and 1.5.
        totals[sample.format].first += ours->second;
        totals[sample.format].second += theirs->second;
    }
    for (const auto& [format, total] : totals) {
        printf("decode time ratio ours/ImageMagick %s: %.3f\n", format.c_str(), total.first / total.second);
    }
    benchmark::Shutdown();
    StopMagick();
    return 0;
}
