/*
 * Starts, steps and ends one mission inside the calling process by driving the battle's own global
 * state, with a sink that drops sound and text in place of the real one. LoadDefinitions comes
 * first, then the type models, unless StartMission is asked to load the level's own. StartMission
 * then builds the terrain, the object world and the navigation grid, RunSimulationFrame advances
 * them, and EndMission takes them down. File names are relative, so the current folder decides
 * which game data is read.
 */
#include "SampleBattle.h"

#include <cstdio>
#include <memory>

#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/frame/MissionLogic.h"
#include "battle/mission/level/LevelModels.h"
#include "battle/mission/level/LevelSetup.h"
#include "battle/mission/level/LevelStart.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/main/FrameLoop.h"
#include "battle/mission/frame/LastMissionRaid.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/mission/objectives/Objectives.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/ai/NavGrid.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/PhysicsSet.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/support/sample_models.h"
#include "engine/display/DisplayDevice.h"
#include "engine/images/Image.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/terrain/TerrainGrid.h"
#include "platform/crt.h"

namespace sample_battle {
namespace {

// Seeded once per process and not again by StartMission, so a later mission's draws can depend on
// what ran before it.
RandomGenerator TheRandom{kRandomStartSeed};

// Sounds, music and texts go nowhere; aircraft and restarts go to the world.
class QuietSink final : public FrameSink {
public:
    int32_t PlaySample(int32_t) override { return -1; }
    int32_t PlaySampleAt(int32_t, const Vector3&) override { return -1; }
    void StopSample(int32_t) override {}
    void SetMusicPosition(uint32_t) override {}
    void PrintScreenText(float, float, const char*) override {}
    void DrawText(const char*, float, float) override {}
    void DrawTextBox(const char*, float, float, float, float) override {}
    void DrawTextRecord(uint32_t) override {}
    // The one text call that is kept, so that a test can see which success or failure records the
    // mission logic asked for.
    void QueueTextRecord(uint32_t record) override { queued.push_back(record); }
    VehicleEntry* AddAircraft(float x, float z, float heading, int32_t number) override {
        return BattleFrameSink().AddAircraft(x, z, heading, number);
    }
    void CentreCursor() override {}
    void PlaceCursor(int32_t, int32_t) override {}
    void RestartLevel() override { StartLevelAgain(); }
    std::vector<uint32_t> queued;
};

// Outlives each mission: EndMission leaves the queued records alone, so they can be read until the
// next successful setup clears them.
QuietSink TheQuietSink;

// The level's terrain core from its height map, as the terrain grid builds
// it, without the buffers and textures that need a display.
bool BuildTerrainCore(std::string* error) {
    LevelGlobals& level = TheLevel;
    std::unique_ptr<Image> heightmap(Image::FromFile(level.heightMap.c_str()));
    uint32_t width = 0, height = 0;
    if (heightmap) heightmap->GetSize(&width, &height);
    if (!heightmap || !heightmap->GetPixels()) {
        *error = "can't read the height map " + level.heightMap;
        return false;
    }
    // The grid is stored in the level before it is built, so after a failed build the next
    // EndMission still frees it.
    delete level.terrainGrid;
    level.terrainGrid = new TerrainGrid(nullptr, 0);
    if (!level.terrainGrid->Build(heightmap->GetPixels(), width, height, width, level.terrain)) {
        *error = "can't build the terrain of " + level.heightMap;
        return false;
    }
    level.terrainGrid->SetLodThreshold(level.terrainDetail);
    BattleTerrain = level.terrainGrid;
    return true;
}

}  // namespace

std::vector<std::string> LevelNames() {
    std::vector<std::string> names;
    unsigned count = 0;
    if (FILE* file = crt::fopen("data/levels.txt", "rt")) {
        // Without a readable count the list stays empty, whatever the second file holds.
        if (std::fscanf(file, "%u", &count) != 1) count = 0;
        std::fclose(file);
    }
    if (FILE* file = crt::fopen("data/levelslist.txt", "rt")) {
        char word[256];
        while (names.size() < count && std::fscanf(file, "%255s", word) == 1) names.push_back(word);
        std::fclose(file);
    }
    return names;
}

void LoadDefinitions() {
    TheRandomGenerator = &TheRandom;
    // Stands until the first RunSimulationFrame puts its own dt here.
    TheDisplay.frame_time = 50;
    LoadEffectDefinitions("Textures/");
    LoadVehiclePhysics();
}

void LoadTypeModels() {
    // Unlike the level loader, this leaves the buildings' smoke nodes unbound,
    // as these runs always have.
    battle_support::LoadSampleObjectModels(false);
    battle_support::LoadSampleVehicleModels();
}

bool StartMission(uint32_t mission, std::string* error, bool levelModels) {
    // Lets starts follow one another without leaking the last level. It also means that a failed
    // start leaves no object world, which Counts and RunSimulationFrame allow for.
    EndMission();
    // Mission, score and outcome, one to a line: mission 3 gives "3", "0", "0".
    const std::string handOver = std::to_string(mission) + "\n0\n0";
    if (!crt::write_file_atomically("leveldata.txt", handOver)) {
        *error = "can't write leveldata.txt";
        return false;
    }
    ResetMissionState();
    ResetLevelGlobals();
    // The returned text is the reason for a failure; empty means the setup was read. The terrain
    // step below depends on it for the height map's name.
    const std::string setup = ReadLevelSetup();
    if (!setup.empty()) {
        *error = setup;
        return false;
    }
    if (!BuildTerrainCore(error)) return false;
    if (levelModels) {
        FreeLevelModels();
        DeleteLevelModels();
        LoadLevelModels();
    }
    // Set before StartLevel, so that whatever the level start sends to the sink is already
    // silenced.
    TheFrameSink = &TheQuietSink;
    TheQuietSink.queued.clear();
    // Takes the grid that BuildTerrainCore has just made, and so can't be moved above it.
    TheObjectWorld = new ObjectWorld(TheLevel.terrainGrid);
    StartLevel();
    TheNavGrid.Build(TheLevel.terrain.Scale, TheLevel.road.c_str(), TheLevel.terrainGrid);
    return true;
}

Vehicle* Player() { return PlayerVehicleEntry ? PlayerVehicleEntry->vehicle : nullptr; }

// While paused, the keys and the delayed damage are skipped, but the other updates are still
// called; the effects and the mission logic are handed the pause to deal with themselves.
void RunSimulationFrame(int32_t dt, const DriveKeys& keys) {
    TheDisplay.frame_time = static_cast<uint32_t>(dt);
    MissionState& state = TheMissionState;
    if (Vehicle* player = Player(); player && !state.paused) {
        // The drive bytes go in before the three updates below, so a key acts in the same frame.
        // They are rewritten each unpaused frame, so a key left out counts as released.
        player->forward = keys.forward ? 1 : 0;
        player->back = keys.back ? 1 : 0;
        player->left = keys.left ? 1 : 0;
        player->right = keys.right ? 1 : 0;
        player->UpdateDrivePower();
        player->UpdateInstantTurn();
        player->UpdateHullTurn();
        if (keys.aim) {
            player->RotateTurretToward(keys.aimYaw, 0);
            player->ElevateGunToward(keys.aimPitch, 0);
        }
        if (keys.fire) player->FireCannon();
    }
    if (!state.paused) UpdateDelayedDamage();
    SpawnLastMissionRaid();
    UpdateSoldiers();
    UpdateBazookaMen();
    UpdateActiveEffects(state.paused);
    PlayerView view;
    // Looked up afresh, since the damage, raid, infantry and effect updates ran after the first
    // lookup. With no player the view keeps its defaults.
    if (Vehicle* player = Player()) {
        view.exists = true;
        view.wreck = player->state == kVehicleWreckState;
        view.fuel = player->fuel;
    }
    RunMissionLogic(state, LevelObjectives(), view, dt, TheQuietSink);
    // Runs after the mission logic, so the logic judges vehicles and objects before this frame's
    // world update.
    if (TheObjectWorld) TheObjectWorld->Update();
    RunMissionClock(state, dt);
}

const std::vector<uint32_t>& QueuedTextRecords() { return TheQuietSink.queued; }

// A snapshot of this moment, not totals since the start. Without an object world or mission texts,
// their counts stay 0.
MissionCounts Counts() {
    MissionCounts c;
    if (TheObjectWorld) {
        c.vehicles = TheObjectWorld->vehicleEntries.count;
        c.mapObjects = TheObjectWorld->mapObjects.count;
    }
    c.zones = TheTriggerZones.count;
    c.objectives = TheObjectives.count;
    c.soldiers = TheLevelSoldiers.count + TheBazookaMen.count;
    c.effects = TheActiveEffects.count;
    c.messages = TheMissionTexts ? TheMissionTexts->queue.Count() : 0;
    return c;
}

// Can be called with nothing running, as StartMission does, because each pointer deleted here is
// set to null.
void EndMission() {
    TheFrameSink = &BattleFrameSink();
    if (TheObjectWorld) TheObjectWorld->Clear();
    delete TheObjectWorld;
    TheObjectWorld = nullptr;
    // The entry belongs to the world just deleted; with this null, Player() returns null instead
    // of reading it.
    PlayerVehicleEntry = nullptr;
    RemoveAllActiveEffects();
    TheNavGrid.Free();
    delete TheMissionTexts;
    TheMissionTexts = nullptr;
    // Only a second pointer to the level's grid, so it is cleared, not deleted, before the grid
    // goes.
    BattleTerrain = nullptr;
    delete TheLevel.terrainGrid;
    TheLevel.terrainGrid = nullptr;
}

// Call it after EndMission, as the test fixture does: it doesn't end a running mission itself.
void FreeModels() {
    FreeLevelModels();
    DeleteLevelModels();
}

}  // namespace sample_battle
