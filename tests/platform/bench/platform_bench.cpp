// Costs of the file-name resolver and of reading settings, which the game
// pays on every open and, for the text index, every frame.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/profile.h"

namespace {

constexpr int kFilesInFolder = 2000;

// A scratch folder, entered while the benchmarks run: a folder of 2000 files
// and a 40-line settings file, a few seconds old.
class BenchFolder {
public:
    BenchFolder() {
        char pattern[] = "/tmp/korvale-bench-XXXXXX";
        if (!mkdtemp(pattern)) abort();
        root_ = pattern;
        std::filesystem::create_directories(root_ / "data" / "Levels");
        for (int i = 0; i < kFilesInFolder; ++i) {
            char name[32];
            snprintf(name, sizeof name, "level%04d.txt", i);
            Write(root_ / "data" / "Levels" / name, "x");
        }
        std::string settings = "[KQ]\r\n";
        for (int i = 1; i < 40; ++i) settings += "Key" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
        Write(root_ / "conf.ini", settings);
        if (chdir(root_.c_str()) != 0) abort();
        // Shipped data lies unchanged long before a level loads it; the
        // resolver keeps a folder's listing only once the folder has been
        // left alone for a moment.
        sleep(3);
    }
    ~BenchFolder() {
        if (chdir("/") == 0) std::filesystem::remove_all(root_);
    }

private:
    static void Write(const std::filesystem::path& path, const std::string& bytes) {
        FILE* file = fopen(path.c_str(), "wb");
        if (!file) abort();
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    std::filesystem::path root_;
};

void ResolveExact(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ResolvePath("data/Levels/level1234.txt", ResolvePurpose::Read));
}

void ResolveMiscased(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ResolvePath("DATA/levels/LEVEL1234.TXT", ResolvePurpose::Read));
}

void ProfileReadInt(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GetPrivateProfileIntA("KQ", "Key39", 0, "./conf.ini"));
}

}  // namespace

int main(int argc, char** argv) {
    BenchFolder folder;
    benchmark::RegisterBenchmark("resolve_exact", ResolveExact);
    benchmark::RegisterBenchmark("resolve_miscased", ResolveMiscased);
    benchmark::RegisterBenchmark("profile_read_int", ProfileReadInt);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
