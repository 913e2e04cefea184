// The per-frame vehicle update, headless and without a display, on the
// sample terrain core and the sample catalogue (physics files and models)
// read from the game folder, at 20 ms frames: one vehicle of a type driving
// in circles, and one frame of every vehicle entry of the sample level with
// the most vehicles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/support/sample_battlefield.h"

namespace {

using SampleBattle = battle_support::SampleBattlefield;

SampleBattle& Battle() {
    static SampleBattle battle(4242, false);
    if (!battle.ok) std::fprintf(stderr, "%s\n", battle.error.c_str());
    return battle;
}

int32_t FindType(const char* name) {
    for (uint32_t type = 0; type < kVehicleTypeCount; ++type)
        if (std::string(VehicleTypeName(type)) == name) return static_cast<int32_t>(type);
    return -1;
}

void RunControllers(Vehicle& v) {
    v.forward = v.right = 1;
    v.UpdateDrivePower();
    v.UpdateInstantTurn();
    v.UpdateHullTurn();
}

void BM_VehicleUpdate(benchmark::State& state, const char* typeName) {
    SampleBattle& battle = Battle();
    const int32_t type = FindType(typeName);
    if (!battle.ok || type < 0) {
        state.SkipWithError("the sample battle did not load");
        return;
    }
    ObjectWorld world(&battle.terrain);
    TheObjectWorld = &world;
    // Flown from high above, so that the aircraft stays in the air.
    Vehicle v(static_cast<uint32_t>(type), 0, 0.0f, 2000.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        RunControllers(v);
        benchmark::DoNotOptimize(v.Update());
    }
    state.counters["vehicles_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    TheObjectWorld = nullptr;
    RemoveAllActiveEffects();
}

// The level list's levels, each objects file through the object world; the
// one with the most vehicle entries is kept. Without one, a vehicle of each
// type stands on the terrain, 600 apart.
std::unique_ptr<ObjectWorld> LoadLargestLevel(SampleBattle& battle) {
    std::vector<std::string> names;
    if (FILE* list = std::fopen("data/levelslist.txt", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, list)) {
            std::string name(line);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
            if (!name.empty()) names.push_back(name);
        }
        std::fclose(list);
    }
    std::unique_ptr<ObjectWorld> best;
    for (const std::string& name : names) {
        auto world = std::make_unique<ObjectWorld>(&battle.terrain);
        TheObjectWorld = world.get();
        world->Load(("./data/" + name + ".dat").c_str(), "");
        if (world->vehicleEntries.count > 0 && (!best || world->vehicleEntries.count > best->vehicleEntries.count)) {
            best = std::move(world);
        }
    }
    if (best) return best;
    std::fprintf(stderr, "No sample level has vehicles yet: one vehicle of each of the %u types stands on the "
                         "sample terrain, 600 apart.\n", kVehicleTypeCount);
    best = std::make_unique<ObjectWorld>(&battle.terrain);
    for (uint32_t type = 0; type < kVehicleTypeCount; ++type) {
        const float x = (static_cast<float>(type % 9) - 4.0f) * 600.0f;
        const float z = (static_cast<float>(type / 9) - 2.0f) * 600.0f;
        best->AddVehicle(type, type, 0, x, 2000.0f, z, 0.0f);
    }
    return best;
}

void BM_SampleLevelFrame(benchmark::State& state, bool driving) {
    SampleBattle& battle = Battle();
    if (!battle.ok) {
        state.SkipWithError("the sample battle did not load");
        return;
    }
    std::unique_ptr<ObjectWorld> world = LoadLargestLevel(battle);
    TheObjectWorld = world.get();
    PlayerVehicleEntry = driving ? nullptr : world->FindVehicleEntry(0);
    if (!driving && !PlayerVehicleEntry) PlayerVehicleEntry = world->vehicleEntries.head;
    const double vehicles = world->vehicleEntries.count;
    for (auto _ : state) {
        if (driving) {
            for (VehicleEntry* entry = world->vehicleEntries.head; entry; entry = entry->next) {
                if (entry->vehicle) RunControllers(*entry->vehicle);
            }
        }
        world->vehicleEntries.Update();
    }
    state.counters["vehicles"] = vehicles;
    state.counters["vehicles_per_second"] =
        benchmark::Counter(vehicles * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    PlayerVehicleEntry = nullptr;
    TheObjectWorld = nullptr;
    world.reset();
    RemoveAllActiveEffects();
}

BENCHMARK_CAPTURE(BM_VehicleUpdate, Sherman, "Sherman");
BENCHMARK_CAPTURE(BM_VehicleUpdate, US Jeep, "US Jeep");
BENCHMARK_CAPTURE(BM_VehicleUpdate, german88mm, "german88mm");
BENCHMARK_CAPTURE(BM_VehicleUpdate, thunderbolt, "thunderbolt");
BENCHMARK_CAPTURE(BM_SampleLevelFrame, standing, false);
BENCHMARK_CAPTURE(BM_SampleLevelFrame, driving, true);

}  // namespace

BENCHMARK_MAIN();
