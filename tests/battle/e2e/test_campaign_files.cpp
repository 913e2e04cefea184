// Our data is complete: every mission of the level list, loaded in-process
// through the battle program's own readers (the level list, the hand-over
// file, the level file and its filter, the mission texts, the terrain, the
// level's models with their textures, the objects file, the level start and
// the navigation grid), asks only for files that the game folder holds, and
// every name that the definitions and the level files refer to is defined.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "SampleBattle.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "engine/images/TextureCache.h"
#include "platform/crt.h"
#include "support/ProgramRun.h"

namespace {

std::set<std::string> MissingFiles;

bool Exists(const char* name) {
    struct stat st;
    return crt::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// Without a display no texture is made, so a particle emitter whose texture
// file is there goes on to look for numbered frames of it ("HUMO.TGA" then
// "HUMO.TGA0000.TGA"), which it never does when the first one loads.
bool IsFrameProbeOfAFileThatExists(const std::string& name) {
    const std::string suffix = "0000.TGA";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    return Exists(name.substr(0, name.size() - suffix.size()).c_str());
}

void RecordMissingFile(const char* name) {
    if (!IsFrameProbeOfAFileThatExists(name)) MissingFiles.insert(name);
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "\n  " + name;
    return text;
}

class CampaignFiles : public ::testing::Test {
protected:
    void SetUp() override {
        start_ = getcwd(nullptr, 0);
        ASSERT_TRUE(folder_.Ok());
        // The settings as the front end leaves them: the battle reads them.
        ASSERT_TRUE(folder_.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n"));
        ASSERT_EQ(chdir(folder_.Game().c_str()), 0);
        MissingFiles.clear();
        crt::SetMissingFileHookForTesting(RecordMissingFile);
    }
    void TearDown() override {
        crt::SetMissingFileHookForTesting(nullptr);
        sample_battle::EndMission();
        sample_battle::FreeModels();
        FreeTextureCache();
        FreeEffectDefinitions();
        EXPECT_EQ(chdir(start_), 0);
        free(start_);
    }
    test_support::LinkedGameFolder folder_;
    char* start_ = nullptr;
};

TEST_F(CampaignFiles, EveryMissionAsksOnlyForFilesTheGameFolderHoldsAndNamesOnlyDefinedThings) {
    sample_battle::LoadDefinitions();
    EXPECT_TRUE(MissingFiles.empty()) << "the definitions ask for" << Joined(MissingFiles);
    EXPECT_TRUE(TheEffectDefinitions.unboundKeys.empty())
        << "no effect definition for the type \"" << TheEffectDefinitions.unboundKeys.front() << "\"";

    const std::vector<std::string> names = sample_battle::LevelNames();
    ASSERT_GE(names.size(), 5u);
    for (uint32_t mission = 1; mission <= names.size(); ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission) + ", " + names[mission - 1]);
        MissingFiles.clear();
        FreeTextureCache();
        std::string error;
        ASSERT_TRUE(sample_battle::StartMission(mission, &error, true)) << error;
        EXPECT_EQ(TheLevel.levelPath, "./data/" + names[mission - 1] + ".txt") << "the level file is missing";
        EXPECT_TRUE(Exists(TheLevel.missionTextPath.c_str())) << TheLevel.missionTextPath;
        EXPECT_TRUE(Exists(TheLevel.objectsPath.c_str())) << TheLevel.objectsPath;
        const sample_battle::MissionCounts counts = sample_battle::Counts();
        EXPECT_GT(counts.vehicles, 1u);
        EXPECT_GT(counts.objectives, 0u);
        EXPECT_NE(sample_battle::Player(), nullptr);
        // Without a display the texture cache asks for each colour image but
        // not for the alpha images: both are looked for here.
        for (TextureEntry* entry = TextureCacheHead; entry; entry = entry->next) {
            if (entry->name && !Exists(entry->name)) RecordMissingFile(entry->name);
            if (entry->alpha_name && !Exists(entry->alpha_name)) RecordMissingFile(entry->alpha_name);
        }
        EXPECT_TRUE(MissingFiles.empty()) << "asked for and missing:" << Joined(MissingFiles);
        // A weather name without a definition silently gives no weather.
        for (const std::string& weather : TheLevel.weather) {
            if (weather == "nada") continue;
            ParticleEmitter emitter(nullptr, nullptr);
            EXPECT_EQ(InitEmitterByName(TheEffectDefinitions.particleSystems, &emitter, weather.c_str(), "Textures/"), 1)
                << "no particle system \"" << weather << "\"";
        }
        const std::set<std::string> ambients = {"nada", "grillos", "lluvia", "viento", "pajaros", "gaviotas"};
        EXPECT_TRUE(ambients.count(TheLevel.ambientSound)) << TheLevel.ambientSound;
    }
}

}  // namespace

namespace {

// The check sees what the readers ask for: a file taken out of the folder is
// named.
TEST_F(CampaignFiles, AFileTakenOutOfTheFolderIsNamed) {
    ASSERT_TRUE(folder_.MakeRealFolder("TerrainData"));
    ASSERT_TRUE(folder_.Remove("TerrainData/filter01.txt"));
    sample_battle::LoadDefinitions();
    std::string error;
    ASSERT_TRUE(sample_battle::StartMission(1, &error)) << error;
    EXPECT_EQ(MissingFiles, (std::set<std::string>{"TerrainData/filter01.txt"}));
}

}  // namespace
