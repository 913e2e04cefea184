// The soldiers' sprite animations: frames per second and the first and last
// frame of the sheet, by animation id.
#pragma once

#include <cstdint>

struct SoldierAnimationEntry {
    int32_t fps;  // 0: the animation never advances
    int32_t first;
    int32_t last;
};

constexpr int32_t kSoldierAnimationCount = 34;

constexpr bool IsSoldierAnimation(int32_t id) { return id >= 0 && id < kSoldierAnimationCount; }
const SoldierAnimationEntry& SoldierAnimationOf(int32_t id);

// The animations that the behaviour picks.
enum SoldierAnimationId : int32_t {
    kAnimStandToward = 0,
    kAnimStandAway = 1,
    kAnimStandSide = 2,
    kAnimWalkToward = 3,
    kAnimWalkAway = 4,
    kAnimWalkSide = 5,
    kAnimDieToward = 6,
    kAnimDieAway = 7,  // also a passenger stepping out
    kAnimDieSide = 8,
    kAnimDead = 11,
    kAnimReadyGrenade = 19,
    kAnimThrowGrenade = 20,
    kAnimBazookaRun = 30,
    kAnimBazookaAim = 31,
    kAnimBazookaDie = 32,
    kAnimBazookaDead = 33,
};

// The sheets' frame counts.
constexpr int32_t kSoldierSheetFrames = 142;
constexpr int32_t kBazookaSheetFrames = 14;
