// Emitters of 400 particles, with and without secondaries, and debris of 100
// pieces, updated at 20 ms frames; the billboards they queue are dropped
// after each frame. Figures only, never a pass mark.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/DebrisObject.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/support/definitions_text.h"
#include "engine/display/DisplayDevice.h"
#include "engine/models/DrawQueue.h"
#include "engine/models/model_fixtures.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/crt.h"

namespace {

// Frees what the queue holds. Entries are counted from 1, so the walk runs up to and including
// count. Without this the billboards would pile up from frame to frame, as nothing here draws
// them.
void EmptyDrawQueue() {
    for (uint32_t i = 1; i <= TheDrawQueue.count; ++i) {
        delete TheDrawQueue.entries[i].item;
        TheDrawQueue.entries[i] = {0.0f, nullptr};
    }
    TheDrawQueue.count = 0;
}

void SetScene() {
    Matrix4 identity;
    SetIdentityMatrix(identity);
    SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
    SetPerspective(1.5707963f, 1.0f, 100000.0f);
    SetWorldMatrix(identity);
    SetViewMatrix(identity);
    TheDisplay.frame_time = 20;
    // The same seed at the start of each run gives the runs the same random sequence, so their
    // figures can be compared.
    crt::srand(1234);
}

void LoadSystems(const std::string& source) {
    // Definitions from an earlier run go first, so that the list's head is the system parsed here.
    FreeEffectDefinitions();
    ConfigClass root;
    battle_support::ParseDefinitions(source, root);
    BuildParticleSystems(TheEffectDefinitions.particleSystems, root);
}

// Smoke that lives long enough to keep the pool full, spread in front of the
// camera; with secondaries each of the first ten particles trails one.
void BM_EmitterUpdate(benchmark::State& state) {
    SetScene();
    const bool secondaries = state.range(0) != 0;
    LoadSystems(std::string("clase Humo{Max_particles=400;Density=2000;Total_Time=0;Life_Initial=60000;"
                            "Life_variation=1000;Energy=30;Energy_lost=0.1;Gravity=5;Radio=400;Expansive=1;"
                            "Rotation_velocity=20;Rotation_increm=40;BillboardType=2;") +
                (secondaries ? "clase estela{Max_particles=40;Density=40;Total_Time=0;Life_Initial=1000;"
                               "Energy=10;Radio=0;}"
                             : "") +
                "}");
    // Made with new because the effect list takes it over: RemoveAllActiveEffects deletes it at
    // the end.
    auto* emitter = new ParticleEmitter();
    emitter->InitFromDef(TheEffectDefinitions.particleSystems.head, "");
    emitter->Start({0.0f, 0.0f, 2000.0f}, {0.0f, 0.0f, 1.0f});
    AddActiveEffect(emitter);
    // Fills the pool before the timing starts. A full pool is the only way out of this loop, so
    // Max_particles must not drop below 400 in the text above.
    while (emitter->liveCount < 400) {
        UpdateActiveEffects(0);
        EmptyDrawQueue();
    }
    int64_t particles = 0;
    for (auto _ : state) {
        UpdateActiveEffects(0);
        EmptyDrawQueue();
        // Counts the particles of the whole list, so the secondaries' particles are in the figure
        // too. The cast holds because only emitters are ever listed here.
        for (uint32_t i = 0; i < TheActiveEffects.count; ++i) {
            particles += static_cast<ParticleEmitter*>(TheActiveEffects.slots[i])->liveCount;
        }
    }
    state.counters["particles_per_second"] = benchmark::Counter(static_cast<double>(particles),
                                                                benchmark::Counter::kIsRate);
    // Effects before definitions: no emitter is left when the system it was set up from is freed.
    RemoveAllActiveEffects();
    FreeEffectDefinitions();
}
BENCHMARK(BM_EmitterUpdate)->Arg(0)->Arg(1)->ArgName("secondaries");

// A destroyed building of 100 pieces that never ends.
void BM_DebrisUpdate(benchmark::State& state) {
    SetScene();
    Model3dbDescription description;
    description.materials.emplace_back();
    description.root = MakeBoxNode("root", {-1, -1, -1}, {1, 1, 1});
    Model3dbNode cacho = MakeBoxNode("cacho", {-1, -1, -1}, {1, 1, 1});
    for (int i = 0; i < kMaxDebrisPieces; ++i) {
        Model3dbNode piece = MakeBoxNode("pieza" + std::to_string(i), {-10, -10, -10}, {10, 10, 10});
        // Ten columns of pieces, 30 apart: piece 57 stands at x = 210, y = 150. The boxes are 20
        // wide, which leaves 10 between neighbours.
        piece.local = Translation(static_cast<float>(i % 10) * 30.0f, static_cast<float>(i / 10) * 30.0f, 0.0f);
        cacho.children.push_back(std::move(piece));
    }
    description.root.children.push_back(std::move(cacho));
    std::unique_ptr<Model> model = ReadModelDescription(description);
    DebrisObject debris;
    // Set before Build, which works out the speeds from the physics. A time of 0 never runs out,
    // so Update keeps working for as many iterations as the benchmark asks.
    debris.physics.tempsTotal = 0.0f;
    debris.physics.gravetat = 0.0f;
    // The placement puts the grid at x and y from -150 to 120, in front of the camera. The blast's
    // centre is 3000 away in depth, beyond the default reach of 1000, so the pieces get no speed
    // and, without gravity, stay in view.
    debris.Build(model.get(), model->FindNode("cacho"), {0.0f, 1.0f, 0.0f}, 1000.0f, {150.0f, 0.0f, 0.0f},
                 Translation(-150.0f, -150.0f, 3000.0f));
    int64_t pieces = 0;
    for (auto _ : state) {
        debris.Update();
        EmptyDrawQueue();
        pieces += debris.pieceCount;
    }
    state.counters["pieces_per_second"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DebrisUpdate);

}  // namespace

BENCHMARK_MAIN();
