#include "battle/mission/level/LevelStart.h"

#include "battle/mission/editor/MissionEditor.h"
#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/level/LevelSetup.h"
#include "battle/mission/level/MissionEvents.h"
#include "battle/mission/objectives/Objectives.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Random.h"
#include "engine/sound/SoundOutput.h"
#include "platform/profile.h"

namespace {

constexpr const char* kWeatherTextureFolder = "Textures/";

void ResetMissionProgress(MissionState& state) {
    state.cameraMode = state.savedCameraMode;
    state.shakeAPosition = state.shakeATarget = 0.0f;
    state.shakeBPosition = state.shakeBTarget = 0.0f;
    state.failureQueued = 0;
    // The campaign's last mission sends its first raid after 30 s.
    state.raidTimer = state.lastMission ? 30.0f : 0.0f;
    state.endCountdown = 10000;
    state.machineGunReturnMode = state.savedReturnMode;
    state.endReached = 0;
    state.paused = 0;
    state.pauseLock = 0;
    state.aimYaw = state.aimPitch = 0.0f;
    state.viewHeading = 0.0f;
}

// The weather emitters, drawn around the camera.
void StartWeather() {
    if (!TheLevel.weatherOn) return;
    for (const std::string& name : TheLevel.weather) {
        auto* emitter = new ParticleEmitter(nullptr, nullptr);
        if (InitEmitterByName(TheEffectDefinitions.particleSystems, emitter, name.c_str(), kWeatherTextureFolder) != 1) {
            delete emitter;
            continue;
        }
        emitter->cameraRelative = 1;
        emitter->Start(Vector3{0.0f, 1000.0f, 0.0f}, Vector3{0.0f, -1.0f, 0.0f});
        AddActiveEffect(emitter);
    }
}

// The player's vehicle takes the level's supplies.
void GivePlayerSupplies(Vehicle& vehicle) {
    const PlayerSupplies& supplies = ThePlayerSupplies;
    vehicle.health = supplies.health;
    vehicle.roundsAP = supplies.ap;
    vehicle.roundsHE = supplies.he;
    vehicle.roundsPH = supplies.ph;
    vehicle.roundsHVAP = supplies.hvap;
    vehicle.airStrikes = supplies.airStrikes;
    vehicle.fuel = supplies.fuel;
}

void StartMusic() {
    const uint16_t r = TheRandomGenerator ? TheRandomGenerator->Next() : 0;
    StopMusic();
    PlayMusic(kBattleMusic);
    SetMusicPosition(kMusicStartOrders[r % 7], 0);
}

}  // namespace

void CountObjectiveGroups(MissionState& state, const std::function<uint32_t(int32_t)>& count_open,
                          const std::function<int32_t(int32_t)>& group_kind) {
    int32_t count = 0;
    while (count < static_cast<int32_t>(kMaxObjectiveGroups) && count_open(count) > 0) ++count;
    state.groupCount = count;
    state.currentGroup = 0;
    state.groupsCompleted = 0;
    state.groupDoneMask = 0;
    for (int32_t group = 0; group < static_cast<int32_t>(kMaxObjectiveGroups); ++group) {
        state.groupKinds[group] = group < count || group == 0 ? group_kind(group) : 0;
    }
    state.currentGroupKind = state.groupKinds[0];
    // A level whose first group only has to be defended lasts until its time
    // is up.
    if (count == 0 && state.groupKinds[0] == 2) state.groupCount = 1;
}

bool StartLevel() {
    // From here on the battlefield's events reach the objectives, the zones
    // and the editor.
    InstallMissionEvents();
    for (int32_t channel = 0; channel < static_cast<int32_t>(kEffectChannels); ++channel) StopSample(channel);
    MissionState& state = TheMissionState;
    ResetMissionProgress(state);
    // The editor's selections name records that the reload frees.
    ClearEditorSelections();
    if (TheObjectWorld) TheObjectWorld->Clear();
    RemoveAllActiveEffects();
    StartWeather();
    state.score = state.missionNumber == kTrainingMission ? 0 : state.scoreAtStart;
    state.timeLimit =
        static_cast<int32_t>(GetPrivateProfileIntA(kLevelSection, "Time", -1, TheLevel.levelPath.c_str()));
    state.timePool = 1000;
    const bool whole =
        TheObjectWorld && TheObjectWorld->Load(TheLevel.objectsPath.c_str(), TheLevel.baseObjectsPath.c_str()) == 1;
    // Nothing of a file whose reading broke off is played, not even what
    // came before the break: without its objectives such a level would be
    // won in its first frame, and a count too large may have taken the next
    // block's bytes for a record.
    if (TheObjectWorld && !whole) TheObjectWorld->Clear();
    ClearBazookaMen();
    CountObjectiveGroups(
        state, [](int32_t group) { return TheObjectives.CountOpen(group); },
        [](int32_t group) { return TheObjectives.GetGroupKind(group); });
    PlayerVehicleEntry = TheObjectWorld ? TheObjectWorld->FindVehicleEntry(0) : nullptr;
    if (PlayerVehicleEntry && PlayerVehicleEntry->vehicle) GivePlayerSupplies(*PlayerVehicleEntry->vehicle);
    ClearDelayedDamage();
    if (TheObjectWorld) TheObjectWorld->ResetVehicleAI();
    RestartSoldierPaths();
    StartMusic();
    return whole && PlayerVehicleEntry && PlayerVehicleEntry->vehicle;
}

bool StartLevelAgain() {
    const bool started = StartLevel();
    // The pointer, wherever the failure screen or the menu let it roam, goes
    // back to the middle, or the next frame would take its distance from
    // there for aim.
    TheFrameSink->CentreCursor();
    return started;
}

void RestartLevelOrEnd() {
    if (StartLevelAgain()) return;
    MissionState& state = TheMissionState;
    state.levelRefused = 1;
    state.quit = 1;
}
