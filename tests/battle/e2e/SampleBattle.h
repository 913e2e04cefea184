// A mission of the sample campaign run in-process, the way the battle
// program starts and updates it, without a display: the definitions, the
// physics sets, the level list and the hand-over file, the level file, the
// terrain's core from its height map, the type models (without their
// textures), the object world, the level start and the navigation grid;
// then frames of every update with no drawing. Used by the data check, the
// benchmark tool and the long run's in-process counterpart. The current
// folder must be a game folder the run may write "leveldata.txt" into (a
// LinkedGameFolder).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Vehicle;

namespace sample_battle {

// What a started mission holds, for the checks.
struct MissionCounts {
    uint32_t vehicles = 0;
    uint32_t mapObjects = 0;
    uint32_t zones = 0;
    uint32_t objectives = 0;
    uint32_t soldiers = 0;
    uint32_t effects = 0;
    uint32_t messages = 0;
};

// The words of "./data/levelslist.txt" (the first "./data/levels.txt" of them).
std::vector<std::string> LevelNames();

// Once per process: the effect definitions and the physics sets; then the
// models of every vehicle and map-object type without their textures (for
// runs that never draw).
void LoadDefinitions();
void LoadTypeModels();

// Writes the hand-over file for the mission and starts it as the battle
// program does. With `levelModels` the level's models are loaded (again)
// by the battle's own loader, which also asks for every texture, the sky
// and the sea of the level, instead of LoadTypeModels. False with the
// reason in *error.
bool StartMission(uint32_t mission, std::string* error, bool levelModels = false);

// One frame of dt ms: the player's drive bytes as given, the delayed
// damage, the last mission's raid, the object world, the effects, the
// infantry, the mission logic and the mission clock.
struct DriveKeys {
    bool forward = false, back = false, left = false, right = false;
    bool fire = false;  // the cannon, whenever it is loaded
    // With aim, the turret and the gun travel to these, rad from the hull's
    // heading and the level.
    bool aim = false;
    float aimYaw = 0.0f, aimPitch = 0.0f;
};
void RunSimulationFrame(int32_t dt, const DriveKeys& keys = {});

Vehicle* Player();
MissionCounts Counts();
// The mission text records the mission logic queued since the start, in
// order (success texts 35 + group, failure texts 67 + group).
const std::vector<uint32_t>& QueuedTextRecords();

// Frees the level: the object world, the effects, the terrain and the texts.
void EndMission();
// Frees the models of the types, the sky and the sea.
void FreeModels();

}  // namespace sample_battle
