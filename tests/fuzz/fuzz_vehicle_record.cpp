// The vehicle code's readers. The first byte picks what the rest is:
//   0: a vehicle record, read through the objects file cursor against a
//      catalogue of a few generated types on flat ground;
//   1: a ".3db" model, given to the three binders and to a vehicle's boxes;
//   2: a physics definitions file and a profile file (split at the first
//      zero byte), loaded as the game loads them.
// A record either fails or builds a vehicle whose length matches its own
// counts and whose numbers are finite; bindings stay inside their model; no
// set gives a figure that is not finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/support/fixture_terrain.h"
#include "battle/support/type_builders.h"
#include "engine/models/Model.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/terrain/TerrainCore.h"

namespace {

// The first byte, modulo 3, sends the rest of the input to FuzzRecord, FuzzModel or FuzzPhysics,
// which share one fixture of generated vehicle types on flat ground. The vehicle catalogue is
// global and outlives an input, so a path either undoes its changes or, as FuzzRecord does with
// the physics sets, resets what it depends on before starting. The results go through Check, which
// ends the process at the first broken rule.
constexpr uint32_t kFixtureTypes[] = {0, 3, 8, 31, 34};

// Unlike assert, this still works in a build with NDEBUG, and the abort makes the fuzzer keep the
// input.
void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_vehicle_record: %s\n", what);
    std::abort();
}

struct Fixture {
    RandomGenerator random{1};
    TerrainCore terrain;
    battle_support::FixtureTypes types;
    std::string folder;

    Fixture() {
        TheRandomGenerator = &random;
        battle_support::BuildFlatCore(terrain, 3);
        BattleTerrain = &terrain;
        // Bound as the level loader binds them.
        for (uint32_t type : kFixtureTypes) Check(types.InstallGeneratedVehicle(type), "a fixture type's models");
        char pattern[] = "/tmp/korvale-fuzz-vehicles-XXXXXX";
        // mkdtemp writes the final name into the array, so pattern can't be a constant string. If
        // it fails, folder stays empty and FuzzPhysics does nothing.
        if (mkdtemp(pattern)) folder = pattern;
    }

    // The files go first because rmdir only takes an empty folder. Removing a file that was never
    // written merely fails. After an abort this doesn't run and the folder stays behind.
    ~Fixture() {
        if (folder.empty()) return;
        std::remove((folder + "/fisica.kfg").c_str());
        std::remove((folder + "/fisica2.kfg").c_str());
        rmdir(folder.c_str());
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Little-endian: 2C 01 00 00 gives 300. A word that would pass the end reads as 0, so a cut-off
// count adds no items.
uint32_t WordAt(const uint8_t* data, size_t size, size_t offset) {
    if (offset + 4 > size) return 0;
    return uint32_t{data[offset]} | uint32_t{data[offset + 1]} << 8 | uint32_t{data[offset + 2]} << 16 |
           uint32_t{data[offset + 3]} << 24;
}

// The record's length from its own flags and counts, walked apart from the
// reader; 0 when a count cannot fit.
uint64_t RecordLength(const uint8_t* data, size_t size) {
    // The flags are the last word of the fixed part, which makes 112 bytes the shortest record.
    const uint32_t flags = WordAt(data, size, 108);
    uint64_t position = 112;
    // A list is a 4-byte count and then its items: three items of 8 bytes move the position by 4 +
    // 24 = 28. In 64 bits even the largest count times 16 doesn't overflow.
    auto counted = [&](uint64_t itemSize) {
        // A huge count can carry the position far beyond the data; held at size, the next count
        // reads as 0.
        const uint64_t count = WordAt(data, size, static_cast<size_t>(std::min<uint64_t>(position, size)));
        position += 4 + count * itemSize;
    };
    // With every list empty this block adds 288 bytes: 264 of fixed fields and six counts of 4.
    if (flags & VehicleRecordLongState) {
        position += 180;
        counted(8);      // patrol route
        position += 4;   // current waypoint
        counted(8);      // path
        position += 72;  // to the controller record
        position += 8;   // its word and state
        counted(16);     // messages
        for (int family = 0; family < 3; ++family) counted(4);
    }
    if (flags & VehicleRecordAISearch) position += kVehicleAISearchGroupSize;
    if (flags & VehicleRecordAISkills) position += kVehicleAISkillsGroupSize;
    if (flags & VehicleRecordAISight) position += kVehicleAISightGroupSize;
    return position;
}

bool Finite(std::initializer_list<float> values) {
    for (float value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

// Serves both vehicles read from a record and the one FuzzModel constructs, so it may only ask
// what holds for both.
void CheckVehicleNumbers(const Vehicle& v) {
    Check(v.type < kVehicleTypeCount, "type in range");
    Check(Finite({v.x, v.y, v.z, v.heading, v.speed, v.hullTurn, v.gunElevation, v.turretAngle, v.frictionForce,
                  v.dragCoefficient, v.slopeFactor, v.topSpeed, v.cruiseSpeed, v.health, v.homeX, v.homeZ,
                  v.lastKnownX, v.aimMemory[0], v.hullBox.centre.x, v.hullBox.half_size[2], v.turretBox.centre.y,
                  v.turretGunBox.half_size[0]}),
          "finite numbers");
    for (float m : v.orientation.m) Check(std::isfinite(m), "finite orientation");
    // The range is half open: a full turn must have been wrapped to 0.
    Check(v.heading >= 0.0f && v.heading < 6.2831855f, "heading in range");
    Check(v.ai.state >= 0 && v.ai.state < kAIStateCount, "controller state");
    Check(IsAIState(v.initialState), "initial state");
    for (const AIMessage* m = v.ai.messages; m; m = m->next) Check(Finite({m->delay, m->x, m->z}), "finite message");
    // The walk starts at the node after the head, and a null route is skipped.
    for (const Route* r : {v.path, v.patrolRoute})
        for (const Route* w = r ? r->next : nullptr; w; w = w->next) Check(Finite({w->x, w->z}), "finite waypoint");
    const VehicleNodeBinding& nodes = GetVehicleType(v.type).nodes;
    // There may be fewer emitters than dust nodes, but the dust states below must match the count
    // exactly.
    Check(v.leftDustEmitters.size() <= nodes.leftDust.count, "one slot per dust node");
    Check(v.leftDustState.size() == nodes.leftDust.count, "one dust state per dust node");
}

void FuzzRecord(const uint8_t* data, size_t size) {
    // FuzzPhysics loads sets into this same catalogue. Without the reset a record's outcome would
    // depend on earlier inputs; the reset also wipes the aircraft class of type 34, so that is set
    // again.
    for (VehicleType& type : TheVehicleCatalogue.types) type.physics = PhysicsSet{};
    GetVehicleType(34).physics.Vehiculo = VehicleClassAircraft;
    ObjectsFileCursor cursor(data, size);
    std::unique_ptr<Vehicle> vehicle(ReadVehicleRecord(cursor));
    if (vehicle) {
        // Compares only what was consumed, so bytes left over after the record are allowed.
        Check(cursor.Position() == RecordLength(data, size), "the record's length matches its counts");
        CheckVehicleNumbers(*vehicle);
    } else {
        Check(cursor.Failed() && !cursor.Reason().empty(), "a failure has its reason");
        // Holds only if no link was left from the previous input, hence the ClearIdLinks at the
        // end of each run.
        Check(VehicleIdLinks.IsEmpty(), "a failed record registers no link");
    }
}

template <class Family>
void CheckFamily(const Family& family, const std::vector<int32_t>& indices, uint32_t limit) {
    Check(family.count == indices.size(), "count matches its array");
    Check(family.count <= limit, "count within the model");
    // Unlike the single indices in CheckBinding, an entry in a list may not be -1.
    for (int32_t index : indices) Check(index >= 0 && static_cast<uint32_t>(index) < limit, "index in range");
}

void CheckBinding(const VehicleNodeBinding& b, const Model& model) {
    const uint32_t nodes = model.NodeCount(), materials = model.MaterialCount();
    // The limit is cast to signed because -1 is allowed here; compared as unsigned it would become
    // 4294967295 and fail.
    for (int32_t index : {b.base, b.turret, b.gunBase, b.gun, b.mgMount, b.mgBase, b.machineGun, b.centre,
                          b.steeringWheel, b.door, b.cameraFixed, b.cameraPower})
        Check(index >= -1 && index < static_cast<int32_t>(nodes), "node index in range");
    for (int32_t index : {b.hundreds, b.tens, b.units})
        Check(index >= -1 && index < static_cast<int32_t>(materials), "material index in range");
    // Wheels, dust and exhausts are checked against the node count, tracks against the material
    // count.
    CheckFamily(b.leftWheels, b.leftWheels.nodes, nodes);
    CheckFamily(b.rightWheels, b.rightWheels.nodes, nodes);
    CheckFamily(b.leftDust, b.leftDust.nodes, nodes);
    CheckFamily(b.exhausts, b.exhausts.nodes, nodes);
    CheckFamily(b.leftTrack, b.leftTrack.materials, materials);
    CheckFamily(b.rightTrack, b.rightTrack.materials, materials);
    for (const WheelFamily* wheels : {&b.leftWheels, &b.rightWheels}) {
        Check(wheels->spinFactors.size() == wheels->count, "a factor per wheel");
        for (float factor : wheels->spinFactors) Check(std::isfinite(factor) && factor >= 0.0f, "finite spin");
    }
}

// The model is local while the catalogue and TheTypeModels are global, so whatever is bound to it
// here must be unbound before the return. A model that can't be read returns before the first
// binding.
void FuzzModel(const uint8_t* data, size_t size) {
    Model model;
    if (!model.ReadBytes(data, size)) return;
    constexpr uint32_t kType = 1;  // not one of the fixture's types
    BindVehicleModelNodes(&model, kType);
    BindLowDetailModelNodes(&model, kType);
    BindWreckModelNodes(&model, kType);
    BindObjectSmokeNodes(&model, 0);
    CheckBinding(GetVehicleType(kType).nodes, model);
    CheckBinding(TheVehicleCatalogue.lowDetailNodes[kType], model);
    Check(TheVehicleCatalogue.objectSmoke[0].smokeCount <= model.NodeCount(), "smoke nodes within the model");
    TheTypeModels.vehicles[kType] = {&model, &model, &model, -1, -1};
    {
        // The inner block destroys the vehicle while its type still has its models.
        Vehicle vehicle(kType, 0, 10, 0, 10, 0);
        CheckVehicleNumbers(vehicle);
        Vector3 position, direction;
        vehicle.GetCannonPose(position, direction);
    }
    TheTypeModels.vehicles[kType] = TypeModelSet{};
    BindVehicleModelNodes(nullptr, kType);
    BindLowDetailModelNodes(nullptr, kType);
    FreeObjectSmokeNodes(0);
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose stands first so that it runs after a short write too. Its result counts because
    // buffered bytes may fail only when they are flushed.
    return std::fclose(file) == 0 && written;
}

void FuzzPhysics(const uint8_t* data, size_t size) {
    const std::string& folder = TheFixture().folder;
    if (folder.empty()) return;
    // The zero byte itself goes to neither file: of "ab", zero, "cd", the first gets 2 bytes and
    // the second the 2 from offset 3. Without a zero the first file takes everything and the
    // second is written empty, which also replaces the one from the last input.
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t kfgSize = zero ? static_cast<size_t>(zero - data) : size;
    const std::string kfg = folder + "/fisica.kfg", ini = folder + "/fisica2.kfg";
    if (!WriteFile(kfg, data, kfgSize)) return;
    const size_t iniStart = zero ? kfgSize + 1 : size;
    if (!WriteFile(ini, data + iniStart, size - iniStart)) return;
    LoadVehiclePhysicsFrom(kfg.c_str(), ini.c_str());
    Vehicle vehicle(0, 0, 0, 0, 0, 0);
    // One vehicle is passed through every type number, so sets of types outside the fixture are
    // tried as well.
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) {
        vehicle.type = t;
        vehicle.ResetStats();
        Check(Finite({vehicle.frictionForce, vehicle.dragCoefficient, vehicle.slopeFactor, vehicle.topSpeed,
                      vehicle.cruiseSpeed}),
              "finite figures from any set");
    }
    // Back to the type it was built with before the destructor runs.
    vehicle.type = 0;
    TheVehicleCatalogue.physicsRoot.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Must come before the switch: FuzzRecord and FuzzModel use the globals it sets without asking
    // for the fixture themselves.
    TheFixture();
    if (size == 0) return 0;
    switch (data[0] % 3) {
    case 0: FuzzRecord(data + 1, size - 1); break;
    case 1: FuzzModel(data + 1, size - 1); break;
    default: FuzzPhysics(data + 1, size - 1); break;
    }
    ClearIdLinks();
    // The vehicles' emitters, handed back when they went.
    RemoveAllActiveEffects();
    return 0;
}
