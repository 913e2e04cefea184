// The object world's queries on a large level over the whole sample terrain:
// thousands of map objects of every type with the sample set's models,
// hundreds of sprites and some twenty vehicles, written through the
// objects-file writer from a fixed seed. Shot-length rays, hull-wide sweeps
// from the vehicles, hull boxes at random headings, camera probes around
// the vehicles, and the load itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "LevelObjectsSource.h"
#include "ObjectModels.h"
#include "ObjectsFileWriter.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/objects/ContactRecord.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/support/type_builders.h"
#include "engine/display/DisplayDevice.h"
#include "engine/models/Model.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/terrain/TerrainPolygon.h"

namespace {

// One large level is built on first use and shared by the query benchmarks, which time rays,
// sweeps, boxes and probes against it. The level describes its contents from fixed seeds, writes
// them to objects-file bytes in memory and loads its world from those bytes; the load benchmark
// repeats that last step on short-lived worlds. The world, the terrain and the random generator
// are also reached through globals, so they are set before loading, and main takes them down again
// in a fixed order. These four vehicle types are the ones given models and the ones placed, so
// both loops must use this same list.
constexpr uint32_t kVehicleTypes[] = {0, 3, 8, 6};

// The order of the members matters: the world is given a pointer to the terrain and uses models
// owned by types, so it is declared after both and destroyed before them.
struct LargeLevel {
    RandomGenerator random{7};
    TerrainGrid terrain{nullptr, 0};
    battle_support::FixtureTypes types;
    std::vector<uint8_t> file;
    std::unique_ptr<ObjectWorld> world;
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;

    LargeLevel() {
        // The global generator gets a fixed seed of its own, apart from the one in Describe, so
        // whatever draws from it during the load repeats from run to run.
        TheRandomGenerator = &random;
        TheDisplay.frame_time = 20;
        level_objects::BuildSampleTerrain(terrain);
        BattleTerrain = &terrain;
        // Describe spreads the objects between these bounds, so they must be known before it runs.
        TerrainCutBounds(terrain, &minX, &minZ, &maxX, &maxZ);
        // Models and definitions have to be bound before the load, because objects take their
        // boxes and health from their type.
        BindModels();
        file = WriteObjectsFile(Describe()).bytes;
        world = std::make_unique<ObjectWorld>(&terrain);
        TheObjectWorld = world.get();
        Load(*world);
    }

    // Every map-object type with the sample set's models and a blocking
    // definition; the vehicle types with theirs.
    void BindModels() {
        for (uint32_t type = 0; type < kMapObjectTypeCount; ++type) {
            TypeModelSet& set = TheTypeModels.objects[type];
            set.detailed = types.Own(object_models::MakeDetailedModel(type));
            const auto low = object_models::MakeLowDetailModel(type);
            // A type without a low-detail model shares the detailed one, so the slot is filled
            // either way.
            set.lowDetail = low ? types.Own(*low) : set.detailed;
            // The plant tables count from the first type of class 4, so type 113 goes to slot 0.
            // This relies on only plants having a trunk or crown model, since a smaller type would
            // wrap round in the unsigned subtraction.
            if (const auto trunk = object_models::MakeCollisionModel(type))
                TheTypeModels.plantCollision[type - kMapObjectClassBase[4]] = types.Own(*trunk);
            if (const auto crown = object_models::MakeCameraCollisionModel(type))
                TheTypeModels.plantCameraCollision[type - kMapObjectClassBase[4]] = types.Own(*crown);
            types.DefineObjectType(type);
        }
        for (uint32_t type : kVehicleTypes) types.InstallGeneratedVehicle(type);
    }

    ObjectsFileDescription Describe() const {
        // The number of types in each class, 1 to 6. Drawing the index modulo this size keeps
        // every id valid: class 4 gets 0 to 54.
        static const uint32_t kClassSizes[] = {28, 39, 46, 55, 7, 9};
        std::mt19937 rng(20);
        // Objects keep 500 units away from the edges, while the rays and boxes of the benchmarks
        // are drawn over the full bounds.
        std::uniform_real_distribution<float> x(minX + 500, maxX - 500), z(minZ + 500, maxZ - 500), turn(0, 2 * kPi);
        ObjectsFileDescription d;
        for (int i = 0; i < 4000; ++i) {
            const uint32_t cls = 1 + rng() % 6;
            MapObjectDescription o;
            // The class goes in the high 16 bits and the index in the low ones: class 4, index 54
            // gives 0x00040036.
            o.objectId = cls << 16 | rng() % kClassSizes[cls - 1];
            o.x = x(rng);
            o.z = z(rng);
            o.heading = turn(rng);
            d.mapObjects.push_back(o);
        }
        for (int i = 0; i < 400; ++i) {
            SpriteDescription s;
            s.cell = rng() % 32;
            s.x = x(rng);
            s.z = z(rng);
            s.y = kOnTheTerrain;
            d.sprites.push_back(s);
        }
        for (int i = 0; i < 20; ++i) {
            VehicleEntryDescription e;
            // Twenty vehicles over four types give five of each, with placement ids 0 to 19 and no
            // duplicates.
            e.vehicle.type = kVehicleTypes[i % 4];
            e.vehicle.placementId = i;
            e.vehicle.x = x(rng);
            e.vehicle.z = z(rng);
            e.vehicle.y = float(terrain.GetHeight(e.vehicle.x, e.vehicle.z, nullptr));
            e.vehicle.heading = turn(rng);
            d.vehicles.push_back(e);
        }
        return d;
    }

    // fmemopen takes a writable buffer, so each load works on a copy, which must live until the
    // stream is closed. The load benchmark's time includes making this copy.
    void Load(ObjectWorld& target) {
        std::vector<uint8_t> copy = file;
        FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
        target.LoadStreams(stream, "large.dat", nullptr, nullptr);
        if (stream) std::fclose(stream);
    }

    std::vector<VehicleEntry*> Entries() const {
        std::vector<VehicleEntry*> out;
        for (VehicleEntry* e = world->vehicleEntries.head; e; e = e->next) out.push_back(e);
        return out;
    }
};

LargeLevel& Level() {
    // Built on the first call. Each benchmark calls this before its timed loop, so the building is
    // not measured.
    static LargeLevel level;
    return level;
}

void BM_ObjectWorldRays(benchmark::State& state) {
    LargeLevel& level = Level();
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> x(level.minX, level.maxX), z(level.minZ, level.maxZ), length(50, 300),
        turn(0, 2 * kPi);
    for (auto _ : state) {
        // The random draws are inside the timed loop and are part of the measured cost.
        const float heading = turn(rng), reach = length(rng);
        const Vector3 origin{x(rng), 0.0f, z(rng)};
        const Vector3 start{origin.x, float(level.terrain.GetHeight(origin.x, origin.z, nullptr)) + 100.0f, origin.z};
        const Vector3 delta{std::sin(heading) * reach, -10.0f, std::cos(heading) * reach};
        Vector3 hit;
        ModelNode* node;
        // Each iteration casts the same ray twice, at map objects and at vehicles, and counts as
        // one ray in the rate below.
        benchmark::DoNotOptimize(level.world->RayTestMapObjects(start, delta, &hit, &node));
        benchmark::DoNotOptimize(level.world->RayTestVehicles(start, delta, &hit, &node, nullptr));
    }
    state.counters["rays_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ObjectWorldSweeps(benchmark::State& state) {
    LargeLevel& level = Level();
    const auto entries = level.Entries();
    // The vehicles are entered in the cells once, ahead of the loop, which is enough because
    // nothing moves during it.
    level.world->FillVehicleCells();
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> turn(0, 2 * kPi);
    size_t i = 0;
    for (auto _ : state) {
        const Vehicle* v = entries[i++ % entries.size()]->vehicle;
        const float heading = turn(rng);
        benchmark::DoNotOptimize(
            level.world->SweepAhead(v->x, v->z, std::sin(heading), std::cos(heading), 300.0f, 1500.0f, v));
    }
    state.counters["sweeps_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ObjectWorldBoxes(benchmark::State& state) {
    LargeLevel& level = Level();
    const auto entries = level.Entries();
    level.world->FillVehicleCells();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(level.minX, level.maxX), z(level.minZ, level.maxZ), turn(0, 2 * kPi);
    size_t i = 0;
    for (auto _ : state) {
        Vehicle* v = entries[i++ % entries.size()]->vehicle;
        // Every box takes its size from the first vehicle's hull, whichever vehicle is passed to
        // the query. Only the centre and the two level axes are replaced.
        OrientedBox box = entries[0]->hullWorldBox;
        const float heading = turn(rng);
        box.centre = {x(rng), 0.0f, z(rng)};
        // Raised by half its height, so the box stands on the ground under its centre.
        box.centre.y = float(level.terrain.GetHeight(box.centre.x, box.centre.z, nullptr)) + box.half_size[1];
        // The two axes stay of unit length and at right angles: a heading of a quarter turn gives
        // (0, 0, -1) and (1, 0, 0).
        box.axis[0] = {std::cos(heading), 0.0f, -std::sin(heading)};
        box.axis[2] = {std::sin(heading), 0.0f, std::cos(heading)};
        // The caller owns the contact record. No contact gives null, which delete accepts.
        delete level.world->FindContact(box, v);
    }
    state.counters["boxes_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ObjectWorldProbes(benchmark::State& state) {
    LargeLevel& level = Level();
    const auto entries = level.Entries();
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> turn(0, 2 * kPi);
    size_t i = 0;
    for (auto _ : state) {
        const Vehicle* v = entries[i++ % entries.size()]->vehicle;
        const float heading = turn(rng);
        // 600 out and 250 up makes a probe 650 long, starting 200 above the vehicle's position.
        const Vector3 offset{std::sin(heading) * 600.0f, 250.0f, std::cos(heading) * 600.0f};
        benchmark::DoNotOptimize(level.world->ProbeSegment(v, 1.0f, {v->x, v->y + 200.0f, v->z}, offset));
    }
    state.counters["probes_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ObjectWorldLoad(benchmark::State& state) {
    LargeLevel& level = Level();
    for (auto _ : state) {
        ObjectWorld world(&level.terrain);
        TheObjectWorld = &world;
        level.Load(world);
        world.Clear();
        ClearIdLinks();
        // The vehicles' emitters belong to the effect list.
        RemoveAllActiveEffects();
    }
    // The global still points at the last temporary world, which is gone by now, so the shared one
    // is put back.
    TheObjectWorld = level.world.get();
}

BENCHMARK(BM_ObjectWorldRays);
BENCHMARK(BM_ObjectWorldSweeps);
BENCHMARK(BM_ObjectWorldBoxes);
BENCHMARK(BM_ObjectWorldProbes);
// Kept last in the order of registration: its clean-up empties the id links and the effect list,
// which are not tied to one world.
BENCHMARK(BM_ObjectWorldLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Everything the level made goes before the program's globals do.
    Level().world.reset();
    TheObjectWorld = nullptr;
    ClearIdLinks();
    RemoveAllActiveEffects();
    return 0;
}
