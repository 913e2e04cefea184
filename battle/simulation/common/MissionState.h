// The battle program's mission record: where the campaign stands, how the
// mission goes, the pause and menu flags, the camera mode and the player's
// aim. Both halves of the battle read and write it (the score on a kill, the
// paused flag, the camera mode, the aircraft counter).
#pragma once

#include <cstdint>

// The views: 1, 2, 3, 5 and 6 of the player's vehicle, 4 its machine gun,
// 0 the mission editor's free camera.
enum CameraMode : int32_t {
    CameraEditor = 0,
    CameraVehicle1 = 1,
    CameraVehicle2 = 2,
    CameraVehicle3 = 3,
    CameraMachineGun = 4,
    CameraVehicle5 = 5,
    CameraVehicle6 = 6,
};

// What "./leveldata.txt" reports of the last battle.
enum Outcome : int32_t {
    OutcomeLeft = 0,        // left through the in-game menu
    OutcomeFailed = 1,      // a mission attempt failed
    OutcomeCampaignDone = 2,
    OutcomeAccomplished = 3,
};

constexpr uint32_t kMaxObjectiveGroups = 32;

struct MissionState {
    int32_t missionNumber = 0;   // 1-based index into the level list
    int32_t missionAtStart = 0;  // as read, before any fall-back to level 1
    uint32_t levelCount = 0;
    int32_t lastMission = 0;     // the mission number equals the level count
    uint32_t score = 0;
    uint32_t scoreAtStart = 0;
    int32_t outcome = OutcomeLeft;
    int32_t accomplished = 0;
    int32_t quit = 0;
    // A restart found the level's objects file no longer readable whole: the
    // run ends as a start that cannot load the level does, writing nothing.
    int32_t levelRefused = 0;
    int32_t menuOpen = 0;
    int32_t menuCooldown = 0;  // ms; the mouse buttons read as released while above 0
    int32_t paused = 0;
    int32_t pauseLock = 0;
    int32_t endCountdown = 0;  // ms
    int32_t endReached = 0;
    int32_t failureQueued = 0;
    int32_t failed = 0;
    int32_t timeLimit = 0;  // s, -1 for none
    int32_t timePool = 0;   // ms not yet taken from the time limit
    int32_t currentGroup = 0;
    int32_t groupCount = 0;
    int32_t groupsCompleted = 0;
    uint32_t groupDoneMask = 0;
    int32_t groupKinds[kMaxObjectiveGroups] = {};
    int32_t currentGroupKind = 0;
    float raidTimer = 0.0f;  // s
    int32_t aircraftCounter = 0;
    uint32_t developerFlags = 0;  // bit 0: invulnerable
    int32_t cameraMode = CameraVehicle1;
    int32_t savedCameraMode = CameraVehicle1;
    int32_t machineGunReturnMode = 0;
    int32_t savedReturnMode = 0;
    float aimYaw = 0.0f;    // rad
    float aimPitch = 0.0f;  // rad
    // The aim kept over a pause with the modes: the paused view orbits by
    // turning the aim, which resuming gives back.
    float savedAimYaw = 0.0f;
    float savedAimPitch = 0.0f;
    float viewHeading = 0.0f;
    float shakeAPosition = 0.0f;
    float shakeATarget = 0.0f;
    float shakeBPosition = 0.0f;
    float shakeBTarget = 0.0f;
    int32_t turretMoved = 0;
    float wheelSoundCooldown = 0.0f;  // s
};

extern MissionState TheMissionState;

// Back to the process-start values: all zero but both camera modes, 1.
void ResetMissionState();
