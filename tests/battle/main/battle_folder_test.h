// In-process battle tests in a scratch game folder of their own: the test
// changes into a fresh folder, writes the files a case needs, and starts
// from the battle's process-start state; whatever the code under test
// created is freed again.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "battle/mission/hud/WeaponPanel.h"
#include "battle/mission/level/LevelModels.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/mission/screens/LoadingScreens.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "engine/terrain/TerrainGrid.h"
#include "platform/scratch_folder.h"

class BattleFolderTest : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        FreeBattleObjects();
        ResetBattleState();
        MakeFolder("data");
    }
    void TearDown() override {
        FreeBattleObjects();
        ResetBattleState();
        ScratchFolder::TearDown();
    }

    static void FreeBattleObjects() {
        delete TheMissionTexts;
        TheMissionTexts = nullptr;
        delete TheObjectWorld;
        TheObjectWorld = nullptr;
        PlayerVehicleEntry = nullptr;
        FreeLevelModels();
        DeleteLevelModels();
        RemoveAllActiveEffects();
        BattleTerrain = nullptr;
        delete TheLevel.terrainGrid;
        TheLevel.terrainGrid = nullptr;
        LoadingScreenObserver = nullptr;
    }

    // "./data/levels.txt" with the count and "./data/levelslist.txt" with
    // the names, one per line.
    static void WriteCampaign(const std::string& count, std::initializer_list<const char*> names) {
        WriteFile("data/levels.txt", count + "\n");
        std::string list;
        for (const char* name : names) list += std::string(name) + "\n";
        WriteFile("data/levelslist.txt", list);
    }
    // A level file: section "Terrain" with the given lines.
    static void WriteLevel(const std::string& name, const std::string& lines) {
        WriteFile("data/" + name + ".txt", "[Terrain]\n" + lines);
    }
};
