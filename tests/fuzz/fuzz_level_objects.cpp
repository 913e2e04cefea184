// The level objects file. Each input is loaded through the stream entry as
// the objects file and as the second file of a world on a small terrain
// with box models for every object type (some with remains, trees with
// collision models) and a few vehicle types; then a fixed handful of rays,
// sweeps, contacts, a probe and a blast run over what was loaded, and the
// world is cleared. Nothing may crash, leak or trip a sanitizer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Model3dbShapes.h"
#include "battle/mission/level/MissionEvents.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/IdLink.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/objects/ContactRecord.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/support/fixture_terrain.h"
#include "battle/support/type_builders.h"
#include "engine/display/DisplayDevice.h"
#include "engine/models/Model.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/terrain/TerrainGrid.h"

namespace {

// One fixture, built at the first input and kept for the later ones, holds the terrain, the models
// and the type data. Each input gets an ObjectWorld of its own, which TheObjectWorld points to
// from before the load until after the deletion. RunQueries works on whatever the load left, down
// to an empty world, and ignores the answers. The links, delayed damage and effects live outside
// the world, so they are cleared separately at the end.
constexpr uint32_t kVehicleTypes[] = {0, 3, 8, 34};

struct Fixture {
    RandomGenerator random{1};
    TerrainGrid terrain{nullptr, 0};
    battle_support::FixtureTypes types;

    // Globals are pointed at members of this object, so it must stay where it is; the static in
    // TheFixture sees to that.
    Fixture() {
        InstallMissionEvents();
        TheRandomGenerator = &random;
        TheDisplay.frame_time = 20;
        // The object tests' ground: at 400 on 4 x 4 tiles.
        battle_support::BuildFlatCore(terrain, 50, 4);
        BattleTerrain = &terrain;
        for (uint32_t type = 0; type < kMapObjectTypeCount; ++type) BindObjectType(type);
        for (uint32_t type : kVehicleTypes) {
            // A failure here is the fixture's and not the input's, so the run ends before an input
            // is tried.
            if (!types.InstallGeneratedVehicle(type)) std::abort();
        }
        GetVehicleType(34).physics.Vehiculo = VehicleClassAircraft;
    }

    // Aborts on null, so callers can use the result unchecked.
    Model* Own(const Model3dbDescription& description) {
        Model* model = types.Own(description);
        if (!model) std::abort();
        return model;
    }

    // The origin is at the centre of the base: Box(40, 120) is 80 wide and deep and reaches from y
    // 0 to 120.
    Model* Box(float half, float height, const char* name = "root") {
        return Own(battle_support::BoxDescription({-half, 0, -half}, {half, height, half}, name));
    }

    // Remainders of the type number choose the shape and data, which mixes the cases without a
    // table. Type 9 has half = 40 + 2 * 30 = 100, a detailed box 300 high, a low one of 200,
    // remains without "fijo", and no damage block because 9 % 5 is 4.
    void BindObjectType(uint32_t type) {
        const float half = 40.0f + float(type % 7) * 30.0f;
        TypeModelSet& set = TheTypeModels.objects[type];
        set.detailed = Box(half, 3.0f * half);
        // Even types use one model for both levels of detail, so the two pointers may be equal.
        set.lowDetail = type % 2 ? Box(half, 2.0f * half) : set.detailed;
        if (type % 3 == 0) {
            Model3dbDescription d;
            d.materials.push_back(MakePlainMaterial("plain"));
            d.root = MakeBoxNode("root", {-half, 0, -half}, {half, 10, half});
            if (type % 6 == 0) d.root.children.push_back(MakeBoxNode("fijo", {-half, 0, -half}, {0, half, 0}));
            Model3dbNode cacho = MakeBoxNode("cacho", {0, 0, 0}, {10, 10, 10});
            // "piece" must be attached before the next line, which puts a copy of cacho into the
            // root.
            cacho.children.push_back(MakeBoxNode("piece", {0, 0, 0}, {5, 5, 5}));
            d.root.children.push_back(cacho);
            battle_support::FixtureTypes::InstallObjectTypeModels(type, set.detailed, set.lowDetail, Own(d));
        }
        // The plant arrays count from the start of class 4, hence the subtraction. Odd types get
        // no collision model, and only multiples of four get one for the camera too.
        if (type >= kMapObjectClassBase[4] && type < kMapObjectClassBase[5] && type % 2 == 0) {
            TheTypeModels.plantCollision[type - kMapObjectClassBase[4]] = Box(10.0f, 3.0f * half);
            if (type % 4 == 0) TheTypeModels.plantCameraCollision[type - kMapObjectClassBase[4]] = Box(half, 3.0f * half);
        }
        if (type % 5 != 4) {
            DamageBlock& damage = types.DefineObjectType(type);
            damage.vida = type % 11 == 0 ? -1.0f : 100.0f;
            damage.veoObjeto = int32_t(type % 4);
        }
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// The stream reads straight from the vector's memory, so the vector must neither grow nor go away
// before fclose. The result may be null, which is why the caller tests it before closing.
FILE* OpenBytes(std::vector<uint8_t>& copy) {
    // fmemopen wants a non-empty buffer; the extra byte is not part of the file.
    const size_t size = copy.size();
    copy.push_back(0);
    return fmemopen(copy.data(), size, "rb");
}

void RunQueries(ObjectWorld& world) {
    Vector3 hit{};
    ModelNode* node = nullptr;
    const Vector3 origins[] = {{-1900, 450, -1900}, {0, 600, 0}, {1500, 420, -300}};
    const Vector3 deltas[] = {{3800, 0, 3800}, {0, -400, 0}, {-3000, 10, 600}};
    for (size_t i = 0; i < 3; ++i) {
        world.RayTestMapObjects(origins[i], deltas[i], &hit, &node);
        world.RayTestVehicles(origins[i], deltas[i], &hit, &node, nullptr);
    }
    // Null when no vehicle was loaded; the calls below are made all the same.
    Vehicle* first = world.vehicleEntries.head ? world.vehicleEntries.head->vehicle : nullptr;
    world.SweepAhead(-1800, 0, 1, 0, 200, 1500, first);
    world.SweepAhead(0, 0, 0, 1, 300, 3000, nullptr);
    OrientedBox box{};
    // With the ground at 400, a half size of 150 makes the box reach from 300 to 600, through the
    // surface.
    box.centre = {0, 450, 0};
    box.half_size[0] = box.half_size[1] = box.half_size[2] = 150;
    box.axis[0] = {1, 0, 0};
    box.axis[1] = {0, 1, 0};
    box.axis[2] = {0, 0, 1};
    for (float x : {-1500.0f, 0.0f, 1500.0f}) {
        box.centre.x = x;
        // The contact record belongs to the caller; deleting the null of a miss does nothing.
        delete world.FindContact(box, first);
    }
    world.ProbeSegment(first, 1.0f, {0, 500, 0}, {800, 100, 800});
    world.ApplyBlast({0, 420, 0}, 1000.0f * 1000.0f, 50.0f, 1.0f, 0);
    world.ApplyBlast({-1500, 420, 900}, 400.0f * 400.0f, 80.0f, 0.5f, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TheFixture();
    auto* world = new ObjectWorld(&TheFixture().terrain);
    TheObjectWorld = world;
    // Two copies, because OpenBytes appends to its vector and both streams are open at once.
    std::vector<uint8_t> first(data, data + size), second(data, data + size);
    FILE* objects = OpenBytes(first);
    FILE* other = OpenBytes(second);
    world->LoadStreams(objects, "fuzz.dat", other, "fuzz2.dat");
    if (objects) std::fclose(objects);
    if (other) std::fclose(other);
    RunQueries(*world);
    // Clearing comes first, while TheObjectWorld still points at a live world.
    world->Clear();
    delete world;
    TheObjectWorld = nullptr;
    ResetObjectWorldState();
    ClearIdLinks();
    ClearDelayedDamage();
    RemoveAllActiveEffects();
    return 0;
}
