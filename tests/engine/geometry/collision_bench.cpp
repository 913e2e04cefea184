// Calls per second of the three collision tests that run every frame, each
// over a fixed, seeded set of cases with about half hits and half misses.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "engine/geometry/Collision.h"
#include "geometry_samples.h"

namespace {

// Each benchmark builds its table of cases before the timed loop starts, so drawing random shapes
// is not part of the measured time. The loop then takes one case per iteration, wraps round at the
// end of the table, adds up the 0 or 1 that the test returns, and passes the totals to CountRate.
// Each Make function owns a SampleSource with its own seed, so changing one table leaves the other
// two as they were. The ranges passed to the sampler decide the share of hits.
constexpr std::size_t kCases = 4096;

struct BoxPair {
    OrientedBox a, b;
};
struct Ray {
    Vector3 origin, direction;
    OrientedBox box;
};
struct TrianglePair {
    Vector3 v[6];
};

std::vector<BoxPair> MakeBoxPairs() {
    SampleSource random(201);
    std::vector<BoxPair> cases(kCases);
    for (BoxPair& c : cases) {
        // An extent of 0 puts this centre at the origin, yet it still uses up three draws. The
        // offset between the boxes comes wholly from b, within 3 units along each coordinate.
        c.a = random.Box(0, 0.3, 2);
        c.b = random.Box(3, 0.3, 2);
    }
    return cases;
}

std::vector<Ray> MakeRays() {
    SampleSource random(202);
    std::vector<Ray> cases(kCases);
    for (Ray& c : cases) {
        c.box = random.Box(0, 0.3, 2);
        c.origin = random.Point(20);
        const Vector3 target = random.Point(1.8);
        // The direction is left unnormalised: it spans the whole way to the target, so t = 1 is
        // the target itself.
        c.direction = {target.x - c.origin.x, target.y - c.origin.y, target.z - c.origin.z};
    }
    return cases;
}

std::vector<TrianglePair> MakeTriangles() {
    SampleSource random(203);
    std::vector<TrianglePair> cases(kCases);
    for (TrianglePair& c : cases) {
        // pqr lies around abc's centroid, so that about half the pairs touch.
        for (int k = 3; k < 6; ++k) c.v[k] = random.Point(1);
        // v[3] to v[5] are drawn first because this centroid needs them. They are passed as abc,
        // and v[0] to v[2] as pqr.
        const Vector3 centre = {(c.v[3].x + c.v[4].x + c.v[5].x) / 3, (c.v[3].y + c.v[4].y + c.v[5].y) / 3,
                                (c.v[3].z + c.v[4].z + c.v[5].z) / 3};
        for (int k = 0; k < 3; ++k) {
            const Vector3 p = random.Point(0.7);
            c.v[k] = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
        }
    }
    return cases;
}

void CountRate(benchmark::State& state, std::size_t hits, std::size_t calls) {
    state.counters["calls_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The guard keeps a run without calls from dividing 0 by 0.
    state.counters["hit_share"] = calls ? double(hits) / double(calls) : 0.0;
}

void BM_OrientedBoxesOverlap(benchmark::State& state) {
    const std::vector<BoxPair> cases = MakeBoxPairs();
    std::size_t i = 0, hits = 0, calls = 0;
    for (auto _ : state) {
        const BoxPair& c = cases[i];
        i = (i + 1) % kCases;
        uint32_t result = OrientedBoxesOverlap(&c.a, &c.b);
        hits += result;  // uses the result, so the call stays
        ++calls;
    }
    CountRate(state, hits, calls);
}
BENCHMARK(BM_OrientedBoxesOverlap);

void BM_RayHitsOrientedBox(benchmark::State& state) {
    const std::vector<Ray> cases = MakeRays();
    std::size_t i = 0, hits = 0, calls = 0;
    for (auto _ : state) {
        const Ray& c = cases[i];
        i = (i + 1) % kCases;
        float t = 0;
        uint32_t result = RayHitsOrientedBox(c.origin.x, c.origin.y, c.origin.z, c.direction.x, c.direction.y,
                                             c.direction.z, &c.box, &t);
        hits += result;  // uses the result, so the call stays
        ++calls;
    }
    CountRate(state, hits, calls);
}
BENCHMARK(BM_RayHitsOrientedBox);

void BM_TestTriangleContact(benchmark::State& state) {
    const std::vector<TrianglePair> cases = MakeTriangles();
    std::size_t i = 0, hits = 0, calls = 0;
    for (auto _ : state) {
        const TrianglePair& c = cases[i];
        i = (i + 1) % kCases;
        Vector3 contact;
        uint32_t result = TestTriangleContact(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], &contact);
        hits += result;  // uses the result, so the call stays
        ++calls;
    }
    CountRate(state, hits, calls);
}
BENCHMARK(BM_TestTriangleContact);

}  // namespace

BENCHMARK_MAIN();
