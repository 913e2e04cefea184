// The infantry block of the level objects file: any bytes read as the block,
// then the soldiers read run through 20 frames on flat ground with one
// vehicle (the player's) near them. Nothing may crash, hang, leak or trip a
// sanitizer.
#include <cstdint>
#include <memory>

#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/support/fixture_terrain.h"
#include "engine/display/DisplayDevice.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/terrain/TerrainGrid.h"
#include "platform/crt.h"

namespace {

int32_t Silent(int32_t, const Vector3&) { return -1; }

struct Fixture {
    RandomGenerator random{1};
    TerrainGrid terrain{nullptr, 0};
    std::unique_ptr<ObjectWorld> world;

    Fixture() {
        TheRandomGenerator = &random;
        TheDisplay.frame_time = 20;
        battle_support::BuildFlatCore(terrain, 10, 4);
        BattleTerrain = &terrain;
        world = std::make_unique<ObjectWorld>(nullptr);
        TheObjectWorld = world.get();
        PlayerVehicleEntry = world->AddVehicle(1, 0, 0, 0.0f, 80.0f, -300.0f, 0.0f);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& fixture = TheFixture();
    fixture.random = RandomGenerator{1};
    crt::srand(1);
    TheInfantry.playSample = Silent;
    ObjectsFileCursor file(data, size);
    TheLevelSoldiers.Load(file);
    RestartSoldierPaths();
    for (int frame = 0; frame < 20; ++frame) UpdateSoldiers();
    ResetInfantry();
    RemoveAllActiveEffects();
    return 0;
}
