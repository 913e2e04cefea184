// The model reader and the ray walk on a writer-made model of about 4,000
// triangles in several nodes with non-trivial matrices; no device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Model3dbShapes.h"
#include "Model3dbWriter.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/models/Model.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// Times loading a generated model file and casting a fixed set of rays at the loaded model. The
// description and the file are made once, on first use, and shared by both benchmarks. Each
// benchmark makes the matrix stack before it touches a model and frees it on the way out, and main
// deletes the file after the last run.
constexpr uint32_t kTriangles = 4000;
constexpr uint32_t kNodes = 12;
constexpr size_t kRays = 256;

const Model3dbDescription& BenchDescription() {
    static const Model3dbDescription description = MakeMultiNodeModel(kTriangles, kNodes, 3);
    return description;
}

// Writes the file on the first call only; later calls return the same path. An empty path records
// that writing failed, and the callers test for it.
std::string BenchFile() {
    static const std::string path = [] {
        std::string name = "/tmp/bench_models_" + std::to_string(getpid()) + ".3db";
        if (!WriteModel3dbFile(name, BenchDescription())) name.clear();
        return name;
    }();
    return path;
}

uint32_t TriangleCount(const Model& model) {
    uint32_t count = 0;
    for (ModelNode* node : model.nodes)
        for (FaceGroup* group = node->GetMeshNode()->groups; group; group = group->next) count += group->triangle_count;
    return count;
}

void BM_ModelLoad(benchmark::State& state) {
    const std::string path = BenchFile();
    if (path.empty()) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    CreateMatrixStack();
    uint32_t triangles = 0;
    for (auto _ : state) {
        // Made and destroyed inside the timed loop, so the figure includes freeing the model as
        // well as reading it.
        Model model;
        if (!model.Load(path.c_str())) {
            state.SkipWithError("the model did not load");
            break;
        }
        triangles = TriangleCount(model);
        benchmark::DoNotOptimize(model.root);
    }
    state.counters["triangles"] = triangles;
    FreeMatrixStack();
}
BENCHMARK(BM_ModelLoad);

struct Ray {
    Vector3 origin, direction;
};

// Even rays aim from far away at the centre of a triangle, so they hit; odd
// rays pass far beside the model.
std::vector<Ray> BenchRays(Model& model) {
    std::vector<Ray> rays;
    Matrix4 identity;
    SetIdentityMatrix(identity);
    // i can run past kRays, because a node without face groups is skipped without adding a ray.
    for (size_t i = 0; rays.size() < kRays; ++i) {
        if (i % 2) {
            rays.push_back({{5000.0f, 5000.0f + static_cast<float>(i), -5000.0f}, {0.0f, 0.0f, 1.0f}});
            continue;
        }
        // i / 2 numbers the even rays and picks both node and triangle, wrapping round: with 12
        // nodes, i = 26 gives 13 % 12, node 1.
        const auto index = static_cast<int32_t>(i / 2 % model.NodeCount());
        MeshNode* node = model.nodes[static_cast<size_t>(index)]->GetMeshNode();
        if (!node->groups) continue;
        const size_t triangle = (i / 2) % node->groups->triangle_count;
        Vector3 centre{0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; ++k) {
            // Two lookups: the triangle's index names a corner, and the corner names the position.
            const Vector3& p = node->positions[node->corners[node->groups->indices[triangle * 3 + k]].position];
            centre = {centre.x + p.x / 3.0f, centre.y + p.y / 3.0f, centre.z + p.z / 3.0f};
        }
        // Start again from identity, or the transform of the previous node would be carried into
        // this one.
        SetWorldMatrix(identity);
        model.ApplyNodeMeshTransform(index);
        Matrix4 world;
        GetWorldMatrix(world);
        Vector3 target;
        TransformPointByMatrix(target, world, centre.x, centre.y, centre.z);
        // About 1712 units from the target. The direction is then scaled to length 1.
        const Vector3 origin{target.x + 1000.0f, target.y + 700.0f, target.z - 1200.0f};
        Vector3 d{target.x - origin.x, target.y - origin.y, target.z - origin.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        rays.push_back({origin, {d.x / length, d.y / length, d.z / length}});
    }
    // Undo the last node's transform before the rays are cast.
    SetWorldMatrix(identity);
    return rays;
}

void BM_ModelRayTest(benchmark::State& state) {
    CreateMatrixStack();
    Model model;
    const std::string path = BenchFile();
    if (path.empty() || !model.Load(path.c_str())) {
        state.SkipWithError("the model did not load");
        FreeMatrixStack();
        return;
    }
    const std::vector<Ray> rays = BenchRays(model);
    size_t hits = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the hits of one pass over the rays and not a
        // running total.
        hits = 0;
        for (const Ray& ray : rays) {
            float distance;
            if (model.RayTest(ray.origin, ray.direction, distance)) ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    // This kind of counter is multiplied by the iterations and divided by the time, so 256 rays
    // per pass become rays per second.
    state.counters["rays_per_second"] =
        benchmark::Counter(static_cast<double>(rays.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hits"] = static_cast<double>(hits);
    FreeMatrixStack();
}
BENCHMARK(BM_ModelRayTest);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The file is removed only here, because both benchmarks and their repeated runs read it.
    if (!BenchFile().empty()) std::remove(BenchFile().c_str());
    return 0;
}
