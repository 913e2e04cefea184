// Route searches on the sample grid (128 x 256 cells of 250), built in
// memory from the terrain set's functions: 200 seeded pairs of dry points
// 2000 to 20000 apart, each searched five times. Prints name=value lines;
// figures only, never a pass mark. The nodes taken from the open list, per
// route and over all 200, show what the heap rebuilt every sixth step saves.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "ImageWriters.h"
#include "TerrainSet.h"
#include "battle/simulation/ai/NavGrid.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The vector is taken by value, so sorting leaves the caller's order alone. An even count gives
// the upper of the two middle values: for 200 entries, index 100, the 101st smallest. An empty
// vector gives T{}.
template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values[values.size() / 2];
}

}  // namespace

// The exit status is 1 only when the terrain or the road map can't be made. Routes that are not
// found are just counted, and the run still returns 0.
int main() {
    const std::vector<uint8_t> levels = terrain_set::Heights();
    const std::vector<uint8_t> pixels =
        terrain_set::ExpandHeightmap(levels, terrain_set::kColumns, terrain_set::kRows);
    TerrainDescriptor descriptor;
    descriptor.Filter[0] = 1.0f;
    TerrainCore terrain;
    if (!terrain.Build(pixels.data(), terrain_set::kColumns * terrain_set::kBlock,
                       terrain_set::kRows * terrain_set::kBlock, terrain_set::kColumns * terrain_set::kBlock,
                       descriptor)) {
        std::fprintf(stderr, "the sample terrain did not build\n");
        return 1;
    }
    // The process id in the name keeps runs at the same time from overwriting each other's road
    // map.
    const std::string roadMap =
        (std::filesystem::temp_directory_path() / ("nav_route_bench_" + std::to_string(getpid()) + ".gif")).string();
    if (!terrain_set::WriteRoadMapGif(roadMap, levels, terrain_set::kColumns, terrain_set::kRows)) {
        std::fprintf(stderr, "can't write %s\n", roadMap.c_str());
        return 1;
    }
    NavGrid grid;
    const Clock::time_point buildStart = Clock::now();
    // The road map must stay on disk until this call returns, and whatever the call does with it
    // counts in grid_build_ms.
    grid.Build(terrain_set::kScale, roadMap.c_str(), &terrain);
    const double buildMs = Micros(Clock::now() - buildStart) / 1000.0;
    std::filesystem::remove(roadMap);

    float minX, minZ, maxX, maxZ;
    TerrainCutBounds(terrain, &minX, &minZ, &maxX, &maxZ);
    std::mt19937 random(20261216);
    // The fixed seed repeats the same pairs from run to run, and the margin of 100 keeps them off
    // the edge of the terrain.
    std::uniform_real_distribution<float> xs(minX + 100, maxX - 100), zs(minZ + 100, maxZ - 100);
    auto dry = [&](float x, float z) {
        const uint8_t type = grid.TerrainTypeAt(grid.CellOfX(x), grid.CellOfZ(z));
        return type != 0 && type != 1;
    };
    std::vector<double> times;
    std::vector<uint32_t> popped;
    uint32_t peak = 0, failed = 0;
    // Counts accepted pairs only: a rejected one uses up four draws and leaves no figures.
    while (times.size() < 200) {
        const float sx = xs(random), sz = zs(random), gx = xs(random), gz = zs(random);
        const float d = std::hypot(gx - sx, gz - sz);
        if (d < 2000.0f || d > 20000.0f || !dry(sx, sz) || !dry(gx, gz)) continue;
        // The least of the five times stands for the pair, which drops delays from outside the
        // search. route_search_max_us is thus the slowest pair's best run.
        double best = 1e300;
        bool found = false;
        for (int run = 0; run < 5; ++run) {
            const Clock::time_point start = Clock::now();
            std::unique_ptr<Route> route = grid.FindRoute(sx, sz, gx, gz, 0, 1);
            // The clock is read while the route is still held, so freeing it is not timed.
            best = std::min(best, Micros(Clock::now() - start));
            found = route != nullptr;
        }
        // A failed search still adds its time and node count to the figures below. The counts read
        // here are those of the fifth run.
        failed += found ? 0 : 1;
        times.push_back(best);
        popped.push_back(grid.lastSearch.popped);
        peak = std::max(peak, grid.lastSearch.openPeak);
    }

    // The cubic case of the smoothing: a straight raw route of 256 cells.
    Route straight;
    for (int r = 0; r < 256; ++r) straight.Append(64.0f, float(r));
    const Clock::time_point smoothStart = Clock::now();
    grid.SmoothRoute(straight);
    const double smoothUs = Micros(Clock::now() - smoothStart);

    std::printf("route_search_median_us=%.1f\n", Median(times));
    std::printf("route_search_max_us=%.1f\n", *std::max_element(times.begin(), times.end()));
    std::printf("nodes_expanded_median=%u\n", Median(popped));
    std::printf("nodes_expanded_max=%u\n", *std::max_element(popped.begin(), popped.end()));
    uint64_t poppedTotal = 0;
    // Summed in 64 bits; the cast below matches %llu whatever type uint64_t is.
    for (uint32_t n : popped) poppedTotal += n;
    std::printf("nodes_expanded_total=%llu\n", static_cast<unsigned long long>(poppedTotal));
    std::printf("open_list_peak=%u\n", peak);
    std::printf("routes_not_found=%u\n", failed);
    std::printf("smooth_straight_256_us=%.1f\n", smoothUs);
    std::printf("grid_build_ms=%.2f\n", buildMs);
    grid.Free();
    return 0;
}
