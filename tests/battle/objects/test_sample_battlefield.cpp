// The benchmarks' battlefield reads the sample levels' objects files as the
// level start does: whole, their trigger zones, objectives and infantry too.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/support/sample_battlefield.h"

namespace {

std::vector<std::string> LevelNames() {
    std::ifstream list("data/levelslist.txt");
    std::vector<std::string> names;
    std::string name;
    while (list >> name) names.push_back(name);
    return names;
}

TEST(SampleBattlefield, ReadsEverySampleLevelWhole) {
    battle_support::SampleBattlefield battlefield(1, true);
    ASSERT_TRUE(battlefield.ok) << battlefield.error;
    const std::vector<std::string> names = LevelNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        {
            ObjectWorld world(&battlefield.terrain);
            TheObjectWorld = &world;
            EXPECT_EQ(world.Load(("data/" + name + ".dat").c_str(), nullptr), 1) << name << ": " << world.lastLoad.stop;
            TheObjectWorld = nullptr;
        }
        // The vehicles' emitters outlive their world on the effect list, as in a battle.
        RemoveAllActiveEffects();
    }
}

}  // namespace
