// Queries per second on the default-size terrain of the sample set's heights:
// heights under seeded points, rays pitched down from above the ground, and
// short shots, each over a fixed set of cases.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "terrain_fixtures.h"

namespace {

constexpr size_t kCases = 4096;

const TerrainCore& Core() {
    // Built on the first call and kept for the whole run. The benchmarks call Core() before their
    // timed loops, so the build is not measured.
    static TerrainCore core = [] {
        TerrainCore built;
        terrain_fixtures::BuildFromLevels(built, terrain_set::Heights(), terrain_set::kColumns, terrain_set::kRows,
                                          terrain_fixtures::DefaultDescriptor());
        return built;
    }();
    return core;
}

struct Segment {
    Vector3 start, delta;
};

Vector3 PointAbove(std::mt19937& random, double lo, double hi) {
    const TerrainCore& core = Core();
    // The z bounds are stored north first and are swapped here, because the distribution needs its
    // low end first: the default terrain has bounds[2] = 32000 and bounds[5] = -32000.
    std::uniform_real_distribution<float> x(core.bounds[0], core.bounds[3]), z(core.bounds[5], core.bounds[2]);
    Vector3 p = {x(random), 0.0f, z(random)};
    // Needs lo <= hi. Equal ends are allowed, so 0, 0 puts the point on the ground itself.
    p.y = float(core.GetHeight(p.x, p.z, nullptr) + std::uniform_real_distribution<double>(lo, hi)(random));
    return p;
}

// Unit direction with the given heading and downward pitch, in degrees.
Vector3 Direction(double heading, double pitch) {
    // y takes -sin(p), so a positive pitch looks down: 30 degrees gives y = -0.5 and a horizontal
    // length of about 0.87.
    double h = heading * M_PI / 180.0, p = pitch * M_PI / 180.0;
    return {float(std::cos(p) * std::cos(h)), float(-std::sin(p)), float(std::cos(p) * std::sin(h))};
}

std::vector<Segment> MakeSegments(uint32_t seed, double lo, double hi, double minLength, double maxLength,
                                  double minPitch, double maxPitch) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> heading(0.0, 360.0), pitch(minPitch, maxPitch), length(minLength, maxLength);
    std::vector<Segment> cases(kCases);
    for (Segment& c : cases) {
        c.start = PointAbove(random, lo, hi);
        Vector3 d = Direction(heading(random), pitch(random));
        d.Scale(float(length(random)));
        c.delta = d;
    }
    return cases;
}

void BM_TerrainGetHeight(benchmark::State& state) {
    std::mt19937 random(301);
    std::vector<Vector3> points(kCases);
    for (Vector3& p : points) p = PointAbove(random, 0.0, 0.0);
    const TerrainCore& core = Core();
    size_t k = 0;
    for (auto _ : state) {
        PlaneEquation plane;
        const Vector3& p = points[k++ % kCases];
        // DoNotOptimize keeps the compiler from dropping a query whose result nothing else reads.
        benchmark::DoNotOptimize(core.GetHeight(p.x, p.z, &plane));
    }
    state.counters["heights_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TerrainGetHeight);

void RunSegments(benchmark::State& state, const std::vector<Segment>& cases, int32_t factor, const char* counter) {
    const TerrainCore& core = Core();
    size_t k = 0, hits = 0;
    for (auto _ : state) {
        // The index wraps at kCases, so cases must hold at least that many entries, as
        // MakeSegments provides.
        const Segment& c = cases[k++ % kCases];
        float x, y, z;
        hits += size_t(core.IntersectSegment(c.delta, c.start, &x, &y, &z, nullptr, factor));
    }
    state.counters[counter] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hit_share"] = state.iterations() ? double(hits) / double(state.iterations()) : 0.0;
}

void BM_TerrainRay(benchmark::State& state) {
    // Static, because the library can call this function several times while it settles on an
    // iteration count. Both length limits are 1, so delta is a unit direction, passed with factor
    // 0.
    static const std::vector<Segment> cases = MakeSegments(302, 50.0, 2000.0, 1.0, 1.0, 1.0, 60.0);
    RunSegments(state, cases, 0, "rays_per_second");
}
BENCHMARK(BM_TerrainRay);

void BM_TerrainShot(benchmark::State& state) {
    // Here delta carries the shot's own length, 10 to 300 units, and goes with factor 1.
    static const std::vector<Segment> cases = MakeSegments(303, 0.0, 20.0, 10.0, 300.0, 0.0, 30.0);
    RunSegments(state, cases, 1, "shots_per_second");
}
BENCHMARK(BM_TerrainShot);

}  // namespace

BENCHMARK_MAIN();
