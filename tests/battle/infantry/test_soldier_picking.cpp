// The mission editor's picking: the nearer soldier on the ray, nothing at
// or beyond 1.001 of it, and the white wire box.
#include "infantry_fixtures.h"

using namespace infantry_fixtures;

namespace {

using SoldierPickingTest = InfantryTest;

TEST_F(SoldierPickingTest, TheNearerSoldierOnTheRay) {
    Soldier* near = AddSoldier(0.0f, -300.0f);
    Soldier* far = AddSoldier(0.0f, -600.0f);
    (void)far;
    const Vector3 origin{0.0f, kFlatHeight + 50.0f, 0.0f};
    float t = -1.0f;
    EXPECT_EQ(PickSoldierByRay(TheLevelSoldiers, origin, {0.0f, 0.0f, -1000.0f}, &t), near);
    EXPECT_GT(t, 0.25f);
    EXPECT_LT(t, 0.3f);
    // Reaching only to just short of the near one's box.
    EXPECT_EQ(PickSoldierByRay(TheLevelSoldiers, origin, {0.0f, 0.0f, -250.0f}, &t), nullptr);
    EXPECT_EQ(PickSoldierByRay(TheLevelSoldiers, origin, {0.0f, 0.0f, 1000.0f}, &t), nullptr);
}

}  // namespace
