// Shots in flight over the sample level: N shells, each resolved every 20 ms
// frame against the sea, the soldiers, the map objects, the vehicles and the
// terrain. A shell that ends is replaced at once, and what the impacts
// spawned is removed after the frame, so that N are in flight in every
// frame. Figures only, never a pass mark.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ShotImpacts.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/support/sample_battlefield.h"
#include "engine/models/Model.h"
#include "engine/shell/Random.h"
#include "platform/crt.h"

namespace {

// The sample level, loaded once: the benchmarks' battlefield with the map
// objects' models, the sea and the level's objects.
struct SampleBattle : battle_support::SampleBattlefield {
    std::unique_ptr<ObjectWorld> world;
    std::unique_ptr<Model> sea;

    SampleBattle() : SampleBattlefield(2024, true) {
        if (!ok) return;
        sea = std::make_unique<Model>("environment/mar.3db");
        TheTypeModels.sea = sea.get();
        TheLevel.seaLevel = 200;
        ClearActiveEffects();
        world = std::make_unique<ObjectWorld>(nullptr);
        TheObjectWorld = world.get();
        ok = world->Load("data/nivel01.dat", nullptr) == 1;
    }
};

SampleBattle& Battle() {
    static SampleBattle battle;
    return battle;
}

float Uniform(RandomGenerator& random, float low, float high) {
    return low + (high - low) * static_cast<float>(random.Next()) / 65535.0f;
}

// Adds 500 buildings and 50 vehicles from a fixed seed, once.
void MakeDense(SampleBattle& battle) {
    static bool done = false;
    if (done) return;
    done = true;
    RandomGenerator seeded(77);
    for (int i = 0; i < 500; ++i) {
        const float x = Uniform(seeded, battle.minX, battle.maxX);
        const float z = Uniform(seeded, battle.minZ, battle.maxZ);
        const uint32_t index = seeded.Next() % kMapObjectClassSize[MapObjectClassBuilding];
        battle.world->AddMapObject(MakeObjectId(MapObjectClassBuilding, index), x, BattleTerrainHeight(x, z), z,
                                   Uniform(seeded, -1, 1), Uniform(seeded, -1, 1));
    }
    for (int i = 0; i < 50; ++i) {
        const float x = Uniform(seeded, battle.minX, battle.maxX);
        const float z = Uniform(seeded, battle.minZ, battle.maxZ);
        battle.world->AddVehicle(1000 + i, seeded.Next() % 8, 0, x, 0.0f, z, Uniform(seeded, 0, 6.28f));
    }
}

// A shell from a seeded point 100 to 300 above the ground, in a seeded
// direction a little below the horizon, at the tanks' muzzle speed.
void Launch(SampleBattle& battle, RandomGenerator& seeded) {
    const float x = Uniform(seeded, battle.minX, battle.maxX);
    const float z = Uniform(seeded, battle.minZ, battle.maxZ);
    const Vector3 from{x, BattleTerrainHeight(x, z) + Uniform(seeded, 100.0f, 300.0f), z};
    const float angle = Uniform(seeded, 0.0f, 6.2831853f);
    const float dip = Uniform(seeded, 0.0f, 0.2f);
    const Vector3 direction{std::sin(angle), -dip, std::cos(angle)};
    auto* shot = new ShotRecord;
    shot->kind = ProjectileAP;
    shot->origin = from;
    shot->position = from;
    SpawnEffect(kEffectShellAP, 1, from, direction, nullptr, shot, GetVehicleType(0).physics.VelDisparoAP);
}

uint32_t ShotsInFlight() {
    uint32_t n = 0;
    for (uint32_t i = 0; i < TheActiveEffects.count; ++i)
        if (TheActiveEffects.slots[i]->shot) ++n;
    return n;
}

// What the impacts spawned leaves after the frame.
void RemoveSpawned() {
    for (uint32_t i = 0; i < TheActiveEffects.count;) {
        if (!TheActiveEffects.slots[i]->shot) RemoveActiveEffect(i);
        else ++i;
    }
}

void RunShots(benchmark::State& state, bool dense) {
    SampleBattle& battle = Battle();
    if (!battle.ok) {
        state.SkipWithError("the sample level did not load");
        return;
    }
    if (dense) MakeDense(battle);
    RemoveAllActiveEffects();
    ClearDelayedDamage();
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    RandomGenerator seeded(5);
    crt::srand(5);
    for (uint32_t i = 0; i < n; ++i) Launch(battle, seeded);
    for (auto _ : state) {
        UpdateActiveEffects(0);
        UpdateDelayedDamage();
        state.PauseTiming();
        RemoveSpawned();
        for (uint32_t i = ShotsInFlight(); i < n; ++i) Launch(battle, seeded);
        state.ResumeTiming();
    }
    state.counters["shots_per_second"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["map_objects"] =
        static_cast<double>(battle.world->mapObjects.count + battle.world->alternateMapObjects.count);
    state.counters["vehicles"] = static_cast<double>(battle.world->vehicleEntries.count);
    state.counters["soldiers"] = static_cast<double>(TheLevelSoldiers.count + TheBazookaMen.count);
    RemoveAllActiveEffects();
    ClearDelayedDamage();
}

void BM_ShotsInFlightSample(benchmark::State& state) { RunShots(state, false); }
void BM_ShotsInFlightDense(benchmark::State& state) { RunShots(state, true); }

}  // namespace

BENCHMARK(BM_ShotsInFlightSample)->Name("BM_ShotsInFlight/sample")->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_ShotsInFlightDense)->Name("BM_ShotsInFlight/dense")->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK_MAIN();
