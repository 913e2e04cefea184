// A tank driven by the steering alone, with the real obstacle probe, around
// a wall that stands between it and its point, from four headings.
#include <gtest/gtest.h>

#include <cmath>

#include "ai_fixtures.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "engine/display/DisplayDevice.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr ObjectId kWall = MakeObjectId(MapObjectClassWall, 4);

class AISteeringScenario : public ai_fixtures::AIWorldTest {};

TEST_F(AISteeringScenario, AroundAWall) {
    InstallTank();
    // A wall 800 wide and 40 thick across the way, at z = 0.
    InstallObjectModel(kWall, {-400, 0, -20}, {400, 150, 20});
    // A wall that the vehicles steer around.
    DamageBlock wallDamage{};
    wallDamage.veoObjeto = 5;
    wallDamage.sampleExplosion = -1;
    TheEffectDefinitions.objects[ObjectTypeIndex(kWall)].damage = &wallDamage;
    world_->AddMapObject(kWall, 0.0f, motion_fixtures::kFlatHeight, 0.0f, 0.0f, 0.0f);
    TheDisplay.frame_time = 20;
    for (float heading : {0.0f, 0.5f * kPi, kPi, 1.5f * kPi}) {
        SCOPED_TRACE(::testing::Message() << "heading " << heading);
        Vehicle& v = MakeVehicle(0, 0.0f, -1200.0f, heading);
        MakePlayer(v);
        bool reached = false;
        float closest = 1e9f;
        int frame = 0;
        for (; frame < 3000 && !reached; ++frame) {
            Commands(v, 0, 0, 0, 0);
            reached = v.DriveTo(0.0f, 1200.0f, -1.0f);
            if (!reached) Frame(v);
            // The hull never reaches into the wall: its centre stays a half
            // length off the wall's line while it is beside the wall.
            if (std::fabs(v.x) < 400.0f) closest = std::min(closest, std::fabs(v.z));
        }
        EXPECT_TRUE(reached) << "at " << v.x << "," << v.z << " after " << frame << " frames";
        EXPECT_GT(closest, 20.0f);
    }
    TheEffectDefinitions.objects[ObjectTypeIndex(kWall)].damage = nullptr;
}

}  // namespace
