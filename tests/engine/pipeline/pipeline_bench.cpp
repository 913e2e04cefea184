// The two costs the software terrain and model paths lean on, on the OpenGL
// platform (headless under SDL_VIDEODRIVER=offscreen): lit ProcessVertices
// over a 289-vertex tile, and 34-vertex strips drawn from a buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/pipeline/VertexBuffers.h"
#include "platform/window.h"
#include "support/HeadlessWindow.h"

namespace {

constexpr uint32_t kSide = 17;
constexpr uint32_t kTile = kSide * kSide;  // 289

// The steps are joined with ||, so they run in this order and the first failure skips the rest.
// The view, light and material calls below need the device that CreateDisplaySurfaces makes.
bool StartDisplay() {
    MainWindow = test_support::HeadlessTestWindow(640, 480);
    if (!MainWindow || !InitDisplayDevice(nullptr) || !SetExclusiveMode(MainWindow) ||
        !SetDisplayMode(640, 480, 32, 0) || !CreateDisplaySurfaces(1 | DisplayDepth24 | DisplayDirect3D, nullptr, nullptr)) {
        return false;
    }
    SetViewport(0, 0, 640, 480, 0.0f, 1.0f);
    SetPerspective(0.785398185f, 16.0f, 16000.0f);
    const Vector3 eye{0, 200, -200};
    const Vector3 target{0, 0, 400};
    const Vector3 up{0, 1, 0};
    SetLookAtView(&eye, &target, &up);
    D3DLIGHT7 sun{};
    sun.dltType = D3DLIGHT_DIRECTIONAL;
    sun.dcvDiffuse = {1, 1, 1, 1};
    sun.dcvAmbient = {0.2f, 0.2f, 0.2f, 1};
    sun.dvDirection = {0.6f, -0.7f, 0.6f};
    SetLight(0, sun);
    EnableLight(0, 1);
    D3DMATERIAL7 material{};
    material.diffuse = material.ambient = {1, 1, 1, 1};
    SetMaterial(material);
    // Both benchmarks run on the state set here, so a change to the light, material or view
    // changes what they measure.
    SetAmbientLight(0xFF404040u);
    SetCullMode(CullNone);
    return true;
}

// A terrain tile of 17 x 17 vertices, 50 units apart, with a gentle swell.
IDirect3DVertexBuffer7* TileBuffer() {
    IDirect3DVertexBuffer7* buffer = CreateVertexBuffer(kTile, VertexBufferUnlit | VertexBufferWriteOnly);
    auto* v = static_cast<UnlitVertex*>(LockVertexBuffer(buffer, VertexLockWriteOnly, nullptr));
    if (!v) return buffer;
    for (uint32_t j = 0; j < kSide; ++j) {
        for (uint32_t i = 0; i < kSide; ++i) {
            const float x = -400.0f + 50.0f * static_cast<float>(i);
            const float z = 50.0f * static_cast<float>(j);
            // Vertex i of row j sits at j * 17 + i. The tile runs from x -400 to 400 and z 0 to
            // 800; the last vertex, index 288, has texture coordinates 4, 4.
            v[j * kSide + i] = {x, 10.0f * std::sin(x * 0.01f), z, 0, 1, 0, 0.25f * i, 0.25f * j};
        }
    }
    UnlockVertexBuffer(buffer);
    return buffer;
}

// The buffers are made before the loop and released after it, so the timing covers the processing
// alone. Source and destination both hold 289 vertices, the count passed to each call.
void ProcessLitTile(benchmark::State& state) {
    IDirect3DVertexBuffer7* source = TileBuffer();
    IDirect3DVertexBuffer7* dest = CreateVertexBuffer(kTile, VertexBufferTL);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProcessVertexBuffer(dest, 0, kTile, source, 0, VertexProcessLight, 1));
    }
    // An iteration handles the whole tile, so iterations times 289 is the vertex total; kIsRate
    // divides it by the elapsed time.
    state.counters["vertices_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTile, benchmark::Counter::kIsRate);
    ReleaseVertexBuffer(&dest);
    ReleaseVertexBuffer(&source);
}
BENCHMARK(ProcessLitTile);

void DrawStripsFromBuffer(benchmark::State& state) {
    IDirect3DVertexBuffer7* buffer = TileBuffer();
    // One strip joins two neighbouring rows of vertices, so 17 rows give 16 strips. Strip 0 begins
    // 17, 0, 18, 1 and ends 33, 16: 34 indices, the count the draw call below passes as a number.
    // A change of kSide must change that 34 too.
    std::vector<uint16_t> strips[kSide - 1];
    for (uint32_t row = 0; row + 1 < kSide; ++row) {
        for (uint32_t i = 0; i < kSide; ++i) {
            strips[row].push_back(static_cast<uint16_t>((row + 1) * kSide + i));
            strips[row].push_back(static_cast<uint16_t>(row * kSide + i));
        }
    }
    uint32_t row = 0;
    for (auto _ : state) {
        std::vector<uint16_t>& strip = strips[row];
        benchmark::DoNotOptimize(DrawVertexBufferStrip(buffer, 0, kTile, strip.data(), 34));
        // Moves on to the next strip and wraps from 15 to 0, so successive draws use different
        // indices of the same buffer.
        row = (row + 1) % (kSide - 1);
    }
    state.counters["draws_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ReleaseVertexBuffer(&buffer);
}
BENCHMARK(DrawStripsFromBuffer);

}  // namespace

// The display has to be up before the benchmarks run, since they create buffers and draw at once,
// and it is shut down after the last of them has released its buffers.
int main(int argc, char** argv) {
    if (!StartDisplay()) {
        std::fprintf(stderr, "pipeline_bench: the display did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownDisplayDevice();
    return 0;
}
