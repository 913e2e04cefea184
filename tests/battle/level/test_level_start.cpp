// Starting and restarting the level: the mission's progress, the weather,
// the objective groups and the player's supplies.
#include <functional>
#include <map>
#include <ostream>

#include "ObjectsFileWriter.h"
#include "battle/main/battle_folder_test.h"
#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/level/LevelSetup.h"
#include "battle/mission/level/LevelStart.h"
#include "battle/mission/main/FrameLoop.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/ParticleEmitter.h"

namespace {

// Checks what StartLevel resets, keeps and loads, at a first start and at restarts, and how
// CountObjectiveGroups finds the groups to play. ReadLevelSetup has to run first: it fills
// TheLevel and TheMissionState, from which StartLevel sets up the attempt, reads the objects file
// and starts the weather. StartLevel returns false when the objects file breaks off. All of this
// goes through globals, so the weather test clears them before each of its starts. The group cases
// work on a local MissionState and need no files.
class LevelStart : public BattleFolderTest {
protected:
    void SetUp() override {
        BattleFolderTest::SetUp();
        WriteCampaign("2", {"uno", "dos"});
        WriteLevel("uno", "Time=90\nWeather=lluvia\nWeather2=nieve\n");
        WriteLevel("dos", "");
    }
};

TEST_F(LevelStart, StartsTheMissionOver) {
    WriteFile("leveldata.txt", "1\r\n250");
    ASSERT_EQ(ReadLevelSetup(), "");
    MissionState& s = TheMissionState;
    // The saved modes differ from the current ones, so the checks show which way the copy goes: 3
    // replaces 5 and 2 replaces 6.
    s.savedCameraMode = 3;
    s.cameraMode = 5;
    s.savedReturnMode = 2;
    s.machineGunReturnMode = 6;
    // From here on the fields get values a fresh start must replace; a field still at zero would
    // prove nothing.
    s.shakeAPosition = s.shakeATarget = s.shakeBPosition = s.shakeBTarget = 4.0f;
    s.failureQueued = s.endReached = s.paused = s.pauseLock = 1;
    s.raidTimer = 7.0f;
    s.endCountdown = 5;
    s.aimYaw = s.aimPitch = s.viewHeading = 1.0f;
    s.score = 999;
    s.timePool = 3;
    s.outcome = OutcomeFailed;
    StartLevel();
    EXPECT_EQ(s.cameraMode, 3);
    EXPECT_EQ(s.machineGunReturnMode, 2);
    EXPECT_EQ(s.shakeAPosition, 0.0f);
    EXPECT_EQ(s.shakeATarget, 0.0f);
    EXPECT_EQ(s.shakeBPosition, 0.0f);
    EXPECT_EQ(s.shakeBTarget, 0.0f);
    EXPECT_EQ(s.failureQueued, 0);
    EXPECT_EQ(s.endReached, 0);
    EXPECT_EQ(s.paused, 0);
    EXPECT_EQ(s.pauseLock, 0);
    EXPECT_EQ(s.raidTimer, 0.0f);
    EXPECT_EQ(s.endCountdown, 10000);
    EXPECT_EQ(s.aimYaw, 0.0f);
    EXPECT_EQ(s.aimPitch, 0.0f);
    EXPECT_EQ(s.viewHeading, 0.0f);
    // Back to the 250 of the hand-over file: points won in the broken-off attempt are lost.
    EXPECT_EQ(s.score, 250u);
    EXPECT_EQ(s.timeLimit, 90);
    EXPECT_EQ(s.timePool, 1000);
    // A failed attempt stays on record across a restart.
    EXPECT_EQ(s.outcome, OutcomeFailed);
    // No objectives, no player's vehicle yet.
    EXPECT_EQ(s.groupCount, 0);
    EXPECT_EQ(PlayerVehicleEntry, nullptr);
}

TEST_F(LevelStart, TheLastMissionWaitsThirtySecondsForItsRaid) {
    WriteFile("leveldata.txt", "2\r\n10");
    ASSERT_EQ(ReadLevelSetup(), "");
    ASSERT_EQ(TheMissionState.lastMission, 1);
    StartLevel();
    EXPECT_EQ(TheMissionState.raidTimer, 30.0f);
    // Level "dos" has no Time key, and -1 is the limit that results.
    EXPECT_EQ(TheMissionState.timeLimit, -1);
}

TEST_F(LevelStart, TheTrainingMissionKeepsNoScore) {
    // The names between "dos" and "nueve" only fill places in the list, so that "nueve" is mission
    // 9; they have no level files.
    WriteCampaign("9", {"uno", "dos", "a", "b", "c", "d", "e", "f", "nueve"});
    WriteLevel("nueve", "");
    WriteFile("leveldata.txt", "9\r\n4000");
    ASSERT_EQ(ReadLevelSetup(), "");
    StartLevel();
    EXPECT_EQ(TheMissionState.score, 0u);
    // The score brought in is still remembered here, although the running score starts at 0.
    EXPECT_EQ(TheMissionState.scoreAtStart, 4000u);
}

TEST_F(LevelStart, RestartsInARowLeaveNothingBehind) {
    ASSERT_EQ(ReadLevelSetup(), "");
    TheObjectWorld = new ObjectWorld(nullptr);
    for (int i = 0; i < 3; ++i) StartLevel();
    // No particle definitions are loaded in this test, so the two weather names start no emitter
    // and the count has to stay at zero.
    EXPECT_EQ(TheActiveEffects.count, 0u);
    EXPECT_EQ(TheMissionState.timeLimit, 90);
}

// "Atmospheric" of "./conf.ini" starts the level's weather: each of its
// names that has a definition (here "lluvia", not "nieve") becomes an
// emitter around the camera; 0 starts none.
TEST_F(LevelStart, TheWeatherStartsUnlessAtmosphericIsOff) {
    WriteFile("gfx.kfg", "clase lluvia{Max_particles=10;Density=10;Total_Time=0;Life_Initial=600;}\n");
    // Loaded once for all the cases, since the definitions outlast the clearing at the top of the
    // loop; they are freed by hand at the end.
    ASSERT_EQ(LoadParticleSystems(TheEffectDefinitions.particleSystems, "gfx.kfg"), 0);
    struct Case {
        const char* atmospheric;
        // A setting of 2 counts as on, just like 1; 0 turns the weather off.
        uint32_t emitters;
    } cases[] = {{"1", 1}, {"0", 0}, {"2", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atmospheric);
        // Clears away the case before, so that the emitters counted below come from this start
        // alone.
        FreeBattleObjects();
        ResetBattleState();
        WriteFile("conf.ini", std::string("[KQ]\nAtmospheric=") + c.atmospheric + "\n");
        ASSERT_EQ(ReadLevelSetup(), "");
        StartLevel();
        ASSERT_EQ(TheActiveEffects.count, c.emitters);
        if (c.emitters) {
            EXPECT_EQ(static_cast<ParticleEmitter*>(TheActiveEffects.slots[0])->cameraRelative, 1);
        }
    }
    FreeEffectDefinitions();
}

// A level objects file of two vehicles, the player's (id 0) first; when
// damaged, the second's type lies outside the table, which stops the reading
// there.
std::string TwoVehicles(bool damaged) {
    ObjectsFileDescription d;
    for (int32_t id : {0, 1}) {
        VehicleEntryDescription entry;
        entry.vehicle.type = 0;
        entry.vehicle.placementId = id;
        // Sets the two vehicles 1000 units apart along x.
        entry.vehicle.x = 1000.0f * static_cast<float>(id);
        d.vehicles.push_back(entry);
    }
    // Only the second entry is spoilt, so the reader has already taken in the player's vehicle
    // when it stops.
    if (damaged) d.vehicles[1].entryType = 250;
    const std::vector<uint8_t> bytes = WriteObjectsFile(d).bytes;
    // Built from the byte range because the file is binary: a zero byte would end a C string
    // early.
    return std::string(bytes.begin(), bytes.end());
}

// A start whose objects file breaks off keeps nothing of it; a restart of
// the running battle (Space after a failure and Ctrl+R through the frame's
// restart, or the menu's) that finds the file changed so ends the frame
// loop, and the run writes nothing and ends with -1.
TEST_F(LevelStart, ALevelWhoseFileBreaksOffIsNotPlayedAtTheStartOrAtARestart) {
    WriteFile("leveldata.txt", "1\r\n250\r\n1");
    ASSERT_EQ(ReadLevelSetup(), "");
    TheObjectWorld = new ObjectWorld(nullptr);
    // The refusals write to the error stream; it is captured up to the end of the test, where the
    // message is looked for.
    testing::internal::CaptureStderr();
    WriteFile("data/uno.dat", TwoVehicles(true));
    EXPECT_FALSE(StartLevel());
    EXPECT_EQ(TheObjectWorld->vehicleEntries.count, 0u) << "the player's vehicle, read before the break";
    EXPECT_EQ(PlayerVehicleEntry, nullptr);

    // Both ways into a restart are kept as functions, so the same steps run for each of them.
    const std::pair<const char*, std::function<void()>> restarts[] = {
        {"the frame's restart", [] { TheFrameSink->RestartLevel(); }},
        {"the menu's restart", [] { ApplyMenuChoice(MenuRestart); }},
    };
    for (const auto& [name, restart] : restarts) {
        SCOPED_TRACE(name);
        MissionState& state = TheMissionState;
        // A refused restart leaves both flags at 1, so they are cleared before the second way is
        // tried.
        state.quit = state.levelRefused = 0;
        WriteFile("data/uno.dat", TwoVehicles(false));
        ASSERT_TRUE(StartLevel());
        ASSERT_EQ(TheObjectWorld->vehicleEntries.count, 2u);
        // The whole file restarts and plays on.
        restart();
        EXPECT_EQ(state.quit, 0);
        EXPECT_EQ(state.levelRefused, 0);
        EXPECT_NE(PlayerVehicleEntry, nullptr);
        // Changes the file under the running battle, so the next restart meets the damage although
        // the start went well.
        WriteFile("data/uno.dat", TwoVehicles(true));
        restart();
        EXPECT_EQ(state.quit, 1);
        EXPECT_EQ(state.levelRefused, 1);
        EXPECT_EQ(TheObjectWorld->vehicleEntries.count, 0u);
        EXPECT_EQ(PlayerVehicleEntry, nullptr);
        // Even with an outcome set, a refused level must report -1 and leave the hand-over file as
        // it was, including its score.
        state.outcome = OutcomeFailed;
        EXPECT_EQ(WriteOutcome(), -1);
        EXPECT_EQ(ReadFile("leveldata.txt"), "1\r\n250\r\n1");
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Can't load level ./data/uno.dat"), std::string::npos) << messages;
}

// Stand-in objective queries: open objectives and kinds by group.
struct GroupsCase {
    // Also used as the name of the generated test, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    // Open objectives by group number; a group that is not in the map has none.
    std::map<int32_t, uint32_t> open;
    std::map<int32_t, int32_t> kinds;
    // The group count and the kind of group 0 expected after counting.
    int32_t count;
    int32_t kind0;
};
// A case prints as its name: the test's listing then holds no addresses.
void PrintTo(const GroupsCase& c, std::ostream* os) { *os << c.name; }

class ObjectiveGroups : public ::testing::TestWithParam<GroupsCase> {};

TEST_P(ObjectiveGroups, CountTheLeadingGroupsWithOpenObjectives) {
    const GroupsCase& c = GetParam();
    MissionState state;
    // The three fields start at other values than zero, to show that counting resets them.
    state.currentGroup = 5;
    state.groupsCompleted = 2;
    state.groupDoneMask = 7;
    // Counts how often the kind of a group is asked for; group 0 must be asked exactly once.
    std::map<int32_t, int> asked;
    CountObjectiveGroups(
        state,
        [&](int32_t group) {
            auto found = c.open.find(group);
            return found == c.open.end() ? 0u : found->second;
        },
        [&](int32_t group) {
            ++asked[group];
            auto found = c.kinds.find(group);
            return found == c.kinds.end() ? 0 : found->second;
        });
    // Counting stops at the first gap: with groups 0, 1, 2 and 4 open the count is 3. Group 0 also
    // counts when it has a kind but nothing open, as in DefendOnlyGroupZero.
    EXPECT_EQ(state.groupCount, c.count);
    EXPECT_EQ(state.currentGroup, 0);
    EXPECT_EQ(state.groupsCompleted, 0);
    EXPECT_EQ(state.groupDoneMask, 0u);
    EXPECT_EQ(state.currentGroupKind, c.kind0);
    EXPECT_EQ(state.groupKinds[0], c.kind0);
    EXPECT_EQ(asked[0], 1);
    for (int32_t g = 1; g < 32; ++g) {
        const auto found = c.kinds.find(g);
        // Past the count the kind stays 0 even if the query would give one, as for group 4 behind
        // the gap.
        const int32_t expected = g < state.groupCount && found != c.kinds.end() ? found->second : 0;
        EXPECT_EQ(state.groupKinds[g], expected) << g;
    }
}

// Opens groups 0 to n - 1 with one objective each, leaving no gap between them.
std::map<int32_t, uint32_t> LeadingGroups(int32_t n) {
    std::map<int32_t, uint32_t> open;
    for (int32_t g = 0; g < n; ++g) open[g] = 1;
    return open;
}

// In the last case 40 groups are open in a row but the count stops at 32. The kind of group 31 is
// still stored; that of group 32 has no place.
const GroupsCase kGroupCases[] = {
    {"NoObjectives", {}, {}, 0, 0},
    {"AllInGroupTwo", {{2, 3}}, {}, 0, 0},
    {"DefendOnlyGroupZero", {}, {{0, 2}}, 1, 2},
    {"ThreeLeadingGroups", {{0, 1}, {1, 2}, {2, 1}, {4, 1}}, {{0, 1}, {1, 0}, {2, 1}, {4, 1}}, 3, 1},
    {"FortyLeadingGroups", LeadingGroups(40), {{31, 1}, {32, 1}}, 32, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ObjectiveGroups, ::testing::ValuesIn(kGroupCases),
                         [](const ::testing::TestParamInfo<GroupsCase>& info) { return info.param.name; });

}  // namespace
