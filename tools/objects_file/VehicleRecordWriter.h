// Writes the vehicle record of the level objects file from a description:
// the fixed part, then the long state block (with its routes, the AI
// controller's record and its messages, and the emitter references) and the
// three AI setting groups, each when the description has it. The flag word
// follows the blocks present unless the description gives its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ObjectsFileBytes.h"

struct WaypointDescription {
    float x = 0.0f;
    float z = 0.0f;
};

struct MessageDescription {
    float delay = 0.0f;
    int32_t kind = 0;
    float x = 0.0f;
    float z = 0.0f;
};

// The long state block, item by item in file order.
struct LongStateDescription {
    float mgElevation = 0.0f, mgRotation = 0.0f;
    uint32_t state = 0;
    uint32_t reserved = 0;
    float speed = 0.0f, lateralSpeed = 0.0f, hullTurn = 0.0f;
    float spareHeight = 0.0f, aircraftTurn = 0.0f, gunRecoil = 0.0f, mgRecoil = 0.0f, coaxialRecoil = 0.0f;
    std::array<float, 5> zooms{};
    uint32_t cameraMode = 0;
    uint32_t commands = 0;  // bit 0 forward, 1 back, 2 left, 3 right
    // pitch, pitchVelocity, roll, rollVelocity, rockTimer, repulsionSpeed,
    // drivePower, turnValue, frontWheelSpin, instantTurn
    std::array<float, 10> drive{};
    // frictionForce, dragCoefficient, slopeFactor, topSpeed, cruiseSpeed
    std::array<float, 5> figures{};
    // bit 0 answersHelpCalls, 1 callsForHelp, 2 spare, 3 roamsFree,
    // 4 sweepsTurret, 5 fleesOnSight, 6 wantsRepair, 7 passesPlayer
    uint32_t aiFlags = 0x8B;
    int32_t initialState = 0;
    std::array<int32_t, 4> spareInts{11000, 8000, 5000, 2500};
    int32_t leashRadius = 8000;
    std::array<float, 2> spareFactors{0.02f, 0.06f};
    int32_t linkedVehicle = -1;
    int32_t partner = -1;
    std::vector<WaypointDescription> patrolRoute;
    int32_t currentWaypoint = -1;
    std::vector<WaypointDescription> path;
    uint8_t sweepStep = 0;
    float sweepTimer = 0.0f;
    uint8_t glanceStep = 0;
    float glanceBase = 0.0f;
    float homeX = 0.0f, homeZ = 0.0f, homeHeading = 0.0f;
    float gunTimer = 0.0f;
    float spareTimer = 0.0f, mgTimer = 0.0f;
    // busy, turretRestored, mustCloseIn, engaged, skirmishing
    std::array<uint8_t, 5> aiBytes{0, 1, 0, 0, 0};
    uint8_t avoidMode = 0;
    int32_t initialStateCopy = 0;
    float lastKnownX = 0.0f, lastKnownZ = 0.0f;
    std::array<float, 2> aimError{};
    float engaged = 0.0f;
    std::array<float, 2> aimMemory{};
    // The controller record.
    uint32_t controllerWord = 0;
    int32_t controllerState = 0;
    std::vector<MessageDescription> messages;
    // The emitter references of the left dust, the right dust and the
    // exhausts.
    std::vector<uint32_t> leftDust, rightDust, exhausts;
};

struct AISearchDescription {
    int32_t searchMode = 2, chaseMode = 2;
    uint8_t sightingMode = 3;
    int32_t transportTotal = 50, transportLoad = 20;
    float loadingTime = 20.0f;
    float spare = 20.0f;
    int32_t waypointPause = 0, homePause = 0, patrolMode = 0;
};

struct AISkillsDescription {
    int32_t usesPathfinding = 0, startDelay = 0, dormant = 0;
    int32_t reactionSkill = 1, fireRateSkill = 1, aimSkill = 1;
};

struct VehicleRecordDescription {
    uint32_t type = 0;
    int32_t placementId = 0;
    float heading = 0.0f;
    std::array<uint32_t, 3> hullNumber{0, 0, 1};
    std::array<float, 16> orientation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float gunElevation = 0.0f, turretAngle = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::optional<uint32_t> flags;  // else from the blocks present
    std::optional<LongStateDescription> longState;
    std::optional<AISearchDescription> aiSearch;
    std::optional<AISkillsDescription> aiSkills;
    std::optional<int32_t> sightClass;
};

// Field names: "type", "placementId", "heading", "hullNumber[i]",
// "orientation[i]", "gunElevation", "turretAngle", "x", "y", "z", "flags";
// the long block's "long.<item>" ("long.patrolRoute.count",
// "long.patrolRoute[i].x", "long.controller.count", "long.message[i].kind",
// "long.leftDust.count", ...); the groups' "ai1.<field>", "ai2.<field>",
// "ai3.sightClass".
ObjectsFileBytes WriteVehicleRecord(const VehicleRecordDescription& description);
