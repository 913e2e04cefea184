// The sample levels' mission rules in the game folder after the build: every
// level's mission texts, and its zones and objectives as its source has
// them; and the checks that stop the build on a bad source.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "FloatingTypes.h"
#include "LevelObjectsSource.h"
#include "battle/simulation/vehicles/VehicleTypeTable.h"
#include "engine/terrain/TerrainCore.h"
#include "mission_test_support.h"

namespace mission_tests {
namespace {

// The built game folder supplies what the tests inspect and the source tree supplies what they
// expect. Both macros have to expand to string literals, since the next line joins one to "/data"
// by plain literal concatenation.
const std::string kGame = KORVALE_GAME_DIR;
const std::string kSources = KORVALE_SOURCE_DIR "/data";

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value. A failed read
// therefore still returns the words gathered so far, and a caller looping over an empty list runs
// no checks of its own; the recorded failure is what fails the test.
std::vector<std::string> LevelWords() {
    std::vector<std::string> words;
    std::string error;
    EXPECT_TRUE(level_objects::ReadLevelList(kGame + "/data/levelslist.txt", &words, &error)) << error;
    return words;
}

// Reads the level's source as the expected side of the comparisons. A source without zones or
// objectives gets an empty extension, so callers may dereference it without a check and simply
// find empty lists.
ObjectsFileDescription SourceOf(const std::string& word) {
    ObjectsFileDescription d;
    std::string error;
    EXPECT_TRUE(level_objects::ReadLevelSource(kSources + "/levels/" + word + ".kfg", {}, &d, &error)) << error;
    if (!d.extension) d.extension = ObjectsFileExtension{};
    return d;
}

// A file that cannot be opened gives an empty vector and no failure here, because the iterator
// over a failed stream equals the end iterator at once. The caller has to notice the missing
// bytes.
std::vector<uint8_t> ReadGameFile(const std::string& relative) {
    std::ifstream file(kGame + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: a text
// starting at y 0.08 is clear of a strip that ends at 0.08.
bool Overlaps(const TextRecord& r, float x0, float y0, float x1, float y1) {
    return r.x < x1 && r.x + r.width > x0 && r.y < y1 && r.y + r.height > y0;
}

TEST(SampleMissionRules, EveryLevelHasItsTextsForEachGroup) {
    const std::vector<std::string> words = LevelWords();
    ASSERT_FALSE(words.empty());
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        const std::string path = kGame + "/data/" + word + "-mission.txt";
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        MissionTextSet set(path.c_str(), nullptr, nullptr);
        // A set, because several objectives may share one group and the texts belong to the group,
        // not to the single objective.
        std::set<int32_t> groups;
        const ObjectsFileDescription source = SourceOf(word);
        for (const ObjectiveDescription& o : source.extension->objectives.objectives) groups.insert(o.group);
        EXPECT_GE(groups.size(), 1u);
        // Three records serve the whole level and three more serve each group, the group number
        // being the offset from the first record of its kind. A level with groups 0 and 1 gives 3
        // + 2 * 3 = 9 records to check.
        std::vector<uint32_t> records = {kBriefingRecord, kMissionSuccessRecord, kMissionFailureRecord};
        for (int32_t g : groups) {
            for (uint32_t first : {kObjectiveTextFirst, kObjectiveSuccessFirst, kObjectiveFailureFirst})
                records.push_back(first + uint32_t(g));
        }
        for (uint32_t index : records) {
            const TextRecord& r = set.records[index];
            // This has to be an ASSERT, since strlen and the character loop below would read
            // through a null pointer. It ends the whole test, so the levels after a failing one
            // are not looked at in that run.
            ASSERT_NE(r.text, nullptr) << index;
            EXPECT_GT(std::strlen(r.text), 25u) << index;
            // Allows printable ASCII and the newline only. A tab or a carriage return fails, and
            // so does a byte of 128 or more, whether char is signed (it is then negative) or
            // unsigned.
            for (const char* c = r.text; *c; ++c) EXPECT_TRUE(*c == '\n' || (*c >= 32 && *c < 127)) << index;
            EXPECT_EQ(r.sound, -1) << index;
            EXPECT_GE(r.x, 0.0f) << index;
            EXPECT_GE(r.y, 0.0f) << index;
            EXPECT_GT(r.width, 0.0f) << index;
            EXPECT_GT(r.height, 0.0f) << index;
            // Together with the checks on x and y this keeps the rectangle inside the unit square,
            // where 1.0 is the full width or height. A record at x 0.7 with width 0.4 would end at
            // 1.1 and fail.
            EXPECT_LE(r.x + r.width, 1.0f) << index;
            EXPECT_LE(r.y + r.height, 1.0f) << index;
        }
        for (int32_t g : groups) {
            const TextRecord& objective = set.records[kObjectiveTextFirst + uint32_t(g)];
            // Clear of the compass, of the objective counter and of the score.
            EXPECT_FALSE(Overlaps(objective, 0.0f, 0.0f, 0.2f, 0.27f)) << g;
            // The two areas work together. Since the text lies inside the unit square, clearing
            // this full-width strip means starting at y 0.08 or lower down, and clearing the
            // corner above then needs x of at least 0.2 or y of at least 0.27. A text at (0.1,
            // 0.1) passes the strip and fails the corner.
            EXPECT_FALSE(Overlaps(objective, 0.0f, 0.0f, 1.0f, 0.08f)) << g;
            for (uint32_t first : {kObjectiveSuccessFirst, kObjectiveFailureFirst}) {
                const TextRecord& queued = set.records[first + uint32_t(g)];
                EXPECT_GE(queued.displayTime, 3000u) << first + g;
                EXPECT_LE(queued.displayTime, 5000u) << first + g;
            }
        }
    }
}

// The sample levels together cover every kind of rule.
TEST(SampleMissionRules, TheLevelsCoverEveryKindOfRule) {
    // These sets and flags gather over all the levels and are judged once after the loop, so no
    // single level has to show every kind.
    std::set<uint32_t> objectiveKinds, zoneKinds, actions;
    bool ambush = false, mixed = false, twoGroups = false;
    for (const std::string& word : LevelWords()) {
        const ObjectsFileDescription d = SourceOf(word);
        // An ordered map is needed here: begin() must be the lowest group number, which the Defend
        // check below takes as the level's first group.
        std::map<int32_t, std::set<uint32_t>> groups;
        for (const ObjectiveDescription& o : d.extension->objectives.objectives) {
            objectiveKinds.insert(o.kind);
            groups[o.group].insert(o.kind);
        }
        twoGroups |= groups.size() >= 2;
        for (const auto& [group, kinds] : groups) {
            mixed |= kinds.count(ObjectiveDefend) && kinds.size() > 1;
            // A group of Defend objectives alone is played only as a level's
            // first: a later one ends the count of groups, and neither it nor
            // any group after it is ever played.
            const bool defendOnly = kinds.size() == 1 && kinds.count(ObjectiveDefend);
            // Groups {0: Defend} and {1: another kind} pass, because the lone Defend comes first.
            // With the two swapped, group 1 is Defend alone and not the first, so the level fails.
            // A later group mixing Defend with another kind is allowed.
            EXPECT_FALSE(defendOnly && group != groups.begin()->first) << word << ": group " << group;
        }
        for (const TriggerZoneDescription& z : d.extension->zones) {
            // The kind is optional in the description but is dereferenced without a check, because
            // the reader refuses a zone that lacks the key; the missing key case further down
            // holds it to that.
            zoneKinds.insert(*z.kind);
            if (z.activations)
                for (const ActivationDescription& a : *z.activations) actions.insert(a.action);
            // Both parts must be in the same zone; a spawn object in one zone and spawn points in
            // another do not count as an ambush.
            ambush |= z.spawnObject.has_value() && z.spawnPoints.has_value();
        }
    }
    // The expected sizes match the ranges the reader accepts, which refuses objective kind 4, zone
    // kind 5 and action 2 in the cases below. A new kind needs its number raised here and a sample
    // level that uses it.
    EXPECT_EQ(objectiveKinds.size(), 4u);
    EXPECT_EQ(zoneKinds.size(), 5u);
    EXPECT_EQ(actions.size(), 2u);
    EXPECT_TRUE(ambush);
    EXPECT_TRUE(mixed);
    EXPECT_TRUE(twoGroups);
}

// The world on the sample terrain, as the battle builds it.
class SampleLevelWorld : public MissionTest {
protected:
    // The base fixture runs first, then its world is deleted and replaced by one standing on the
    // sample terrain. The terrain is built before the new world receives its address, and
    // BattleTerrain is pointed at the same object so that both agree.
    void SetUp() override {
        MissionTest::SetUp();
        delete TheObjectWorld;
        ASSERT_TRUE(level_objects::BuildSampleTerrain(sample_));
        BattleTerrain = &sample_;
        TheObjectWorld = new ObjectWorld(&sample_);
    }
    // The base fixture cleans up while BattleTerrain still points at the terrain. The pointer is
    // cleared afterwards because sample_ is a member and dies with the fixture, which would leave
    // the global dangling for the next test.
    void TearDown() override {
        MissionTest::TearDown();
        BattleTerrain = nullptr;
    }
    TerrainGrid sample_{nullptr, 0};
};

// Turns the link of a loaded objective back into the placement id its source named. The first link
// that is set decides, a vehicle being reached through its entry. An objective with no link gives
// kNoPlacementId, which shows up as a mismatch against the expected target.
PlacementId IdOf(const Objective& o) {
    if (o.targetEntry) return o.targetEntry->vehicle->placementId;
    if (o.targetObject) return o.targetObject->placementId;
    if (o.targetZone) return o.targetZone->placementId;
    return kNoPlacementId;
}

TEST_F(SampleLevelWorld, TheObjectsFileHoldsTheSourcesZonesAndObjectives) {
    for (const std::string& word : LevelWords()) {
        SCOPED_TRACE(word);
        const ObjectsFileDescription source = SourceOf(word);
        ASSERT_EQ(LoadBytes(World(), ReadGameFile("data/" + word + ".dat")), 1) << World().lastLoad.stop;
        // Zones, and objectives further down, are paired with the source by position, so the file
        // and the loader both have to keep the source's order. The size check comes first to keep
        // the indexing in range.
        const std::vector<TriggerZone*> zones = Elements(TheTriggerZones);
        ASSERT_EQ(zones.size(), source.extension->zones.size());
        for (size_t i = 0; i < zones.size(); ++i) {
            const TriggerZone& z = *zones[i];
            const TriggerZoneDescription& d = source.extension->zones[i];
            EXPECT_EQ(z.placementId, d.placementId);
            EXPECT_EQ(z.kind, *d.kind);
            const float rect[8] = {z.rect.centre.x, z.rect.centre.y, z.rect.u.x, z.rect.u.y,
                                   z.rect.v.x,      z.rect.v.y,      z.rect.half_u, z.rect.half_v};
            // Compared exactly, not within a tolerance: the rectangle must come through the file
            // unchanged. The order is centre, u axis, v axis, half sizes, two floats each.
            for (size_t k = 0; k < 8; ++k) EXPECT_EQ(rect[k], d.rect[k]) << i << " " << k;
            EXPECT_NEAR(z.rect.u.x * z.rect.u.x + z.rect.u.y * z.rect.u.y, 1.0f, 1e-6f);
            // The rectangle is flat, so its y is a map coordinate, while in the box y points up.
            // The box is centred on the ground under the rectangle's centre, and with a vertical
            // third axis and a half size of 1 it reaches from 1 below that ground height to 1
            // above it.
            EXPECT_FLOAT_EQ(z.box.centre.y, float(sample_.GetHeight(z.rect.centre.x, z.rect.centre.y, nullptr)));
            EXPECT_EQ(z.box.half_size[2], 1.0f);
            EXPECT_EQ(z.box.axis[2].y, 1.0f);
            const std::vector<ActivationNode*> nodes = Elements(z.activations);
            // A source without an activation list must load as an empty list, the same as one with
            // no entries.
            const size_t expected = d.activations ? d.activations->size() : 0;
            ASSERT_EQ(nodes.size(), expected);
            for (size_t j = 0; j < expected; ++j) {
                EXPECT_EQ(nodes[j]->action, (*d.activations)[j].action);
                // The file names the vehicle by id and the loader must have turned that into a
                // link, which the next line follows.
                ASSERT_NE(nodes[j]->entry, nullptr);
                EXPECT_EQ(nodes[j]->entry->vehicle->placementId, (*d.activations)[j].vehicle);
            }
            if (d.spawnObject) {
                ASSERT_NE(z.spawnObject, nullptr);
                EXPECT_EQ(z.spawnObject->placementId, *d.spawnObject);
                // The source keeps the two spawn points as four numbers in a row, so index 3 is
                // the second coordinate of the second point.
                EXPECT_EQ(z.spawnPoints[1].y, (*d.spawnPoints)[3]);
            } else {
                EXPECT_EQ(z.spawnObject, nullptr);
            }
        }
        const std::vector<Objective*> objectives = Elements(TheObjectives);
        const std::vector<ObjectiveDescription>& expected = source.extension->objectives.objectives;
        ASSERT_EQ(objectives.size(), expected.size());
        for (size_t i = 0; i < objectives.size(); ++i) {
            EXPECT_EQ(objectives[i]->group, expected[i].group) << i;
            EXPECT_EQ(objectives[i]->kind, int32_t(expected[i].kind)) << i;
            EXPECT_EQ(IdOf(*objectives[i]), expected[i].target) << i;
            EXPECT_EQ(objectives[i]->done, 0u);
            // An objective aimed at a vehicle or a map object has no zone to compare. Where there
            // is one, the loaded zone must carry the group of the objective that points at it.
            if (objectives[i]->targetZone) {
                EXPECT_EQ(objectives[i]->targetZone->group, expected[i].group);
            }
        }
        // The world and the id links are emptied before the next level is loaded, since the lists
        // compared above are global and placement ids may repeat from level to level.
        World().Clear();
        ClearIdLinks();
    }
}

// ---- The build's checks ----------------------------------------------------

const char* const kBase =
    "clase jugador{Vehiculo=Sherman;X=5900;Z=2500;Id=0;}\n"
    "clase aleman{Vehiculo=panzerVpanther;X=5900;Z=2500;Id=50;}\n"
    "clase casa{Objeto=church;X=5900;Z=2500;Id=100;}\n"
    "clase caja{Objeto=Item FUEL;X=5900;Z=2500;Id=110;}\n";
// Left open on purpose: each case appends its own key and the closing brace. The keys given here
// are all valid, so the appended one is the only reason for a refusal.
const char* const kZone = "clase zone_201{id=201;kind=0;centre=[0,0];u_axis=[1,0];half_sizes=[10,10];";

// One temporary folder plays the source tree, with levels and data, and also holds the game folder
// written to. The process id in its name keeps test processes running side by side apart.
class MissionRulesSource : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("mission_rules_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "levels");
        std::filesystem::create_directories(folder_ / "data");
        std::filesystem::create_directories(folder_ / "game");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Replaces the previous source, as every call writes the same file. The stream is a temporary
    // that closes at the end of its statement, so the text is on disk before the caller opens the
    // returned path.
    std::string Write(const std::string& text) const {
        const std::string path = (folder_ / "levels" / "nivel.kfg").string();
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path folder_;
};

// The objective stands before the zone it targets, so this also holds the reader to accepting a
// target that is declared later in the source.
TEST_F(MissionRulesSource, TheRulesAreWrittenAsTheirRecords) {
    ObjectsFileDescription d;
    std::string error;
    ASSERT_TRUE(level_objects::ReadLevelSource(
        Write(std::string(kBase) +
              "clase objective_1{group=1;kind=1;target=201;}\n"
              "clase zone_201{id=201;kind=4;centre=[100,-200];u_axis=[3,4];half_sizes=[40,30];"
              "activations=[1,50,0,0];spawn_points=[1,2,3,4];spawn_object=100;}\n"),
        {}, &d, &error))
        << error;
    ASSERT_EQ(d.extension->zones.size(), 1u);
    const TriggerZoneDescription& z = d.extension->zones[0];
    // The axis [3,4] has length 5 and is stored as the unit vector (0.6, 0.8). The source gives no
    // v axis; it is derived as (u.y, -u.x) = (0.8, -0.6), perpendicular to u.
    const std::array<float, 8> rect{100.0f, -200.0f, 0.6f, 0.8f, 0.8f, -0.6f, 40.0f, 30.0f};
    EXPECT_EQ(z.rect, rect);
    EXPECT_FALSE(z.box.has_value());  // made from the rectangle by the writer
    EXPECT_EQ(*z.kind, 4u);
    // The list holds pairs of action and vehicle id: [1,50,0,0] is action 1 on vehicle 50, then
    // action 0 on vehicle 0, the player's. This is why a list of odd length is refused.
    ASSERT_EQ(z.activations->size(), 2u);
    EXPECT_EQ((*z.activations)[0].vehicle, 50);
    EXPECT_EQ((*z.activations)[1].action, 0u);
    EXPECT_EQ(*z.spawnObject, 100);
    ASSERT_EQ(d.extension->objectives.objectives.size(), 1u);
    const ObjectiveDescription& o = d.extension->objectives.objectives[0];
    EXPECT_EQ(o.group, 1);
    EXPECT_EQ(o.kind, 1u);
    EXPECT_EQ(o.target, 201);
    EXPECT_EQ(o.done, 0u);
    EXPECT_EQ(o.reserved[2], -1);
    EXPECT_FALSE(d.extension->objectives.oldLayout);
}

TEST_F(MissionRulesSource, BadSourcesNameTheFileClassAndKey) {
    // The ids in the rules play against those of kBase: 0 and 50 are vehicles, 100 a building and
    // 110 a fuel item. So a zone with id 50 clashes, activating 100 fails because it is no
    // vehicle, spawning 50 fails because it is one, and target 999 matches nothing.
    struct Case {
        const char* name;
        std::string rules;
        const char* where;  // after "<file>: class "
    } const cases[] = {
        {"a parse error", "clase zone_1{id=1;kind=0\n", nullptr},
        {"an unknown class", "clase zona_1{id=1;}\n", "zona_1"},
        {"an unknown key", std::string(kZone) + "colour=3;}\n", "zone_201: key colour"},
        {"a missing key", "clase zone_2{id=2;centre=[0,0];u_axis=[1,0];half_sizes=[1,1];}\n", "zone_2: key kind"},
        {"a repeated key", std::string(kZone) + "kind=1;}\n", "zone_201: key kind"},
        {"a wrong count", "clase zone_2{id=2;kind=0;centre=[0,0,0];u_axis=[1,0];half_sizes=[1,1];}\n",
         "zone_2: key centre"},
        {"an odd activation list", std::string(kZone) + "activations=[1,50,0];}\n", "zone_201: key activations"},
        {"not a number", "clase zone_2{id=2;kind=0;centre=[0,0];u_axis=[1,0];half_sizes=[a,1];}\n",
         "zone_2: key half_sizes"},
        {"a zero axis", "clase zone_2{id=2;kind=0;centre=[0,0];u_axis=[0,0];half_sizes=[1,1];}\n",
         "zone_2: key u_axis"},
        {"a zone kind out of range", "clase zone_2{id=2;kind=5;centre=[0,0];u_axis=[1,0];half_sizes=[1,1];}\n",
         "zone_2: key kind"},
        {"an action out of range", std::string(kZone) + "activations=[2,50];}\n", "zone_201: key activations"},
        {"a group out of range", "clase objective_1{group=32;kind=0;target=50;}\n", "objective_1: key group"},
        {"an objective kind out of range", "clase objective_1{group=0;kind=4;target=50;}\n",
         "objective_1: key kind"},
        {"an id taken by a vehicle", "clase zone_2{id=50;kind=0;centre=[0,0];u_axis=[1,0];half_sizes=[1,1];}\n",
         "zone_2: key id"},
        {"an activation of a map object", std::string(kZone) + "activations=[1,100];}\n",
         "zone_201: key activations"},
        {"a spawn object that is a vehicle", std::string(kZone) + "spawn_object=50;}\n",
         "zone_201: key spawn_object"},
        {"a target nobody bears", "clase objective_1{group=0;kind=0;target=999;}\n", "objective_1: key target"},
        {"Go To a vehicle", "clase objective_1{group=0;kind=1;target=50;}\n", "objective_1: key target"},
        {"Get Supply from a building", "clase objective_1{group=0;kind=3;target=100;}\n", "objective_1: key target"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(std::string(kBase) + c.rules);
        ObjectsFileDescription d;
        std::string error;
        EXPECT_FALSE(level_objects::ReadLevelSource(path, {}, &d, &error)) << c.name;
        const std::string where = c.where ? path + ": class " + c.where : path + ":";
        // With a start position of 0, rfind tries only the beginning of the string, which makes
        // this a starts-with test. The wording after the class and key stays free.
        EXPECT_EQ(error.rfind(where, 0), 0u) << c.name << ": " << error;
        // A parse error comes before there is a class to name, so the message must continue with a
        // digit straight after the file name and colon.
        if (!c.where) {
            EXPECT_TRUE(error.size() > where.size() && std::isdigit(error[where.size()])) << error;
        }
    }
}

TEST_F(MissionRulesSource, ABadSourceWritesNothingForItsLevel) {
    std::ofstream(folder_ / "data" / "levelslist.txt") << "nivel\n";
    std::ofstream(folder_ / "data" / "nivel.txt") << "[Terrain]\nSeaLevel=-100000\n";
    Write(std::string(kBase) + "clase objective_1{group=0;kind=0;target=999;}\n");
    std::string error;
    // The bad source is tried first, while the game folder is still empty, so even a created
    // subfolder would be caught. The same level is then rewritten with a good source and must
    // succeed, which shows that the objective was the only obstacle.
    EXPECT_FALSE(level_objects::WriteSampleLevelObjects(folder_.string(), (folder_ / "game").string(), &error));
    EXPECT_NE(error.find("objective_1"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "game"));
    Write(kBase);
    ASSERT_TRUE(level_objects::WriteSampleLevelObjects(folder_.string(), (folder_ / "game").string(), &error))
        << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "game" / "data" / "nivel.dat"));
    // A finished level must leave no partial file beside the real one.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "game" / "data" / "nivel.dat.partial"));
}

// A level the game could not play, without the player's vehicle (a vehicle
// of id 0), is refused naming the file, and nothing is written for it.
TEST_F(MissionRulesSource, ASourceWithoutThePlayersVehicleIsRefused) {
    const std::string others = "clase aleman{Vehiculo=panzerVpanther;X=5900;Z=2500;Id=50;}\n"
                               "clase casa{Objeto=church;X=5900;Z=2500;Id=100;}\n";
    // The three ways to lack the player: no id 0 at all, a vehicle of the right type under id 1,
    // and id 0 borne by a building. The last shows that the id alone is not enough; its bearer
    // must be a vehicle.
    const std::string sources[] = {others, others + "clase jugador{Vehiculo=Sherman;X=5900;Z=2500;Id=1;}\n",
                                   "clase casa{Objeto=church;X=5900;Z=2500;Id=0;}\n"};
    std::ofstream(folder_ / "data" / "levelslist.txt") << "nivel\n";
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        const std::string path = Write(source);
        ObjectsFileDescription d;
        std::string error;
        EXPECT_FALSE(level_objects::ReadLevelSource(path, {}, &d, &error));
        // The whole message is compared here. It names no class or key, because the fault lies in
        // the file as a whole.
        EXPECT_EQ(error, path + ": no vehicle has Id=0, the player's vehicle");
        EXPECT_FALSE(level_objects::WriteSampleLevelObjects(folder_.string(), (folder_ / "game").string(), &error));
        EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
        EXPECT_TRUE(std::filesystem::is_empty(folder_ / "game"));
    }
}

// The barge is the one type of the catalogue that floats. It may be placed
// on the river, where the ground lies below the sea level; anything else
// placed there is refused, naming the class and the key.
TEST_F(MissionRulesSource, OnlyABargeMayStandOnTheWater) {
    TerrainCore terrain;
    ASSERT_TRUE(level_objects::BuildSampleTerrain(terrain));
    level_objects::LevelGround ground;
    ground.terrain = &terrain;
    // The sea level is set above the river bed, whose height at (-6500, 1200) is checked below to
    // be under 150. Without that check a change of the terrain could leave the spot dry and the
    // refusals would fail for an unclear reason.
    ground.seaLevel = 200.0f;
    std::string error;
    ASSERT_TRUE(level_objects::ReadFloatingTypes(kSources, &ground.floatingTypes, &error)) << error;
    ASSERT_EQ(ground.floatingTypes.size(), 1u);
    // The set holds row indices into the vehicle type table, not names, so the row is looked up to
    // see which type it is.
    EXPECT_STREQ(kVehicleTypeRows[*ground.floatingTypes.begin()].name, "barge");
    ASSERT_LT(terrain.GetHeight(-6500.0f, 1200.0f, nullptr), 150.0);

    // Every source needs a vehicle with id 0, so this tank on dry land goes in front of each one;
    // otherwise the missing player would be reported instead of the water.
    const std::string land = "clase jugador{Vehiculo=Sherman;X=-3000;Z=1000;Id=0;}\n";
    ObjectsFileDescription d;
    ASSERT_TRUE(level_objects::ReadLevelSource(
        Write(land + "clase barcaza{Vehiculo=barge;X=-6500;Z=1200;Id=70;}\n"
                     "clase en_tierra{Vehiculo=barge;X=-3500;Z=1000;}\n"),
        ground, &d, &error))
        << error;
    // The player and both barges are kept, in source order. The second barge stands on land, so
    // floating permits water without requiring it, and it has no Id, so that key may be left out.
    ASSERT_EQ(d.vehicles.size(), 3u);
    EXPECT_EQ(d.vehicles[1].vehicle.x, -6500.0f);

    struct Case {
        const char* name;
        std::string source;
        const char* where;
    } const cases[] = {
        {"a tank", "clase tanque{Vehiculo=Sherman;X=-6500;Z=1200;}\n", "tanque: key X"},
        {"a map object", "clase mina{Objeto=mina;X=-6500;Z=1200;}\n", "mina: key X"},
        {"a sprite", "clase hierba{Sprite=3;X=-6500;Z=1200;}\n", "hierba: key X"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(land + c.source);
        EXPECT_FALSE(level_objects::ReadLevelSource(path, ground, &d, &error)) << c.name;
        EXPECT_EQ(error.rfind(path + ": class " + c.where, 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find("below the sea level"), std::string::npos) << error;
    }
    // Without the physics sets nothing floats.
    std::set<uint32_t> none{1};
    ASSERT_TRUE(level_objects::ReadFloatingTypes(folder_.string(), &none, &error)) << error;
    EXPECT_TRUE(none.empty());
}

// A vehicle's AI keys: the route, the patrol mode and the initial state
// land in its long state block and first AI group, home where it stands; a
// route alone makes a patrol; a vehicle without the keys keeps the short
// record. Each bad key names the file, the class and the key.
TEST_F(MissionRulesSource, PatrolRoutesModesAndStatesAreReadAndChecked) {
    TerrainCore terrain;
    ASSERT_TRUE(level_objects::BuildSampleTerrain(terrain));
    // The sea level is left at its default here; a waypoint in the river must be refused under it
    // all the same.
    level_objects::LevelGround ground;
    ground.terrain = &terrain;
    const std::string player = "clase jugador{Vehiculo=Sherman;X=9000;Z=12500;Id=0;}\n";
    ObjectsFileDescription d;
    std::string error;
    ASSERT_TRUE(level_objects::ReadLevelSource(
        Write(player +
              "clase ida_y_vuelta{Vehiculo=panzerVpanther;X=9000;Z=8000;Rumbo=1.5;Id=10;"
              "Ruta=[8000,8000,10000,8100,10000,7000];Patrulla=1;Estado=9;}\n"
              "clase ronda{Vehiculo=panzerVpanther;X=9500;Z=8000;Ruta=[9500,7000];}\n"),
        ground, &d, &error))
        << error;
    ASSERT_EQ(d.vehicles.size(), 3u);
    EXPECT_FALSE(d.vehicles[0].vehicle.longState.has_value());
    EXPECT_FALSE(d.vehicles[0].vehicle.aiSearch.has_value());
    const VehicleRecordDescription& first = d.vehicles[1].vehicle;
    ASSERT_TRUE(first.longState && first.aiSearch);
    // Ruta lists x and z in turn, so its six numbers make three waypoints and the second is
    // (10000, 8100).
    ASSERT_EQ(first.longState->patrolRoute.size(), 3u);
    EXPECT_EQ(first.longState->patrolRoute[1].x, 10000.0f);
    EXPECT_EQ(first.longState->patrolRoute[1].z, 8100.0f);
    // The state is kept in two fields of the long state block, and the reader must fill both with
    // the value of Estado.
    EXPECT_EQ(first.longState->initialState, 9);
    EXPECT_EQ(first.longState->initialStateCopy, 9);
    EXPECT_EQ(first.aiSearch->patrolMode, 1);
    EXPECT_EQ(first.longState->homeX, 9000.0f);
    EXPECT_EQ(first.longState->homeZ, 8000.0f);
    EXPECT_EQ(first.longState->homeHeading, 1.5f);
    const VehicleRecordDescription& second = d.vehicles[2].vehicle;
    ASSERT_TRUE(second.longState && second.aiSearch);
    // Ruta alone sets state 1, the patrol, and mode 0. The same state written without a route is
    // refused in the cases below.
    EXPECT_EQ(second.longState->initialState, 1);
    EXPECT_EQ(second.aiSearch->patrolMode, 0);
    EXPECT_EQ(second.longState->patrolRoute.size(), 1u);

    // Key is the one the message must blame, which is not always the odd one: mode 2 is in range
    // but needs more than one waypoint, so the route is named. States 1 and 15 without a route are
    // blamed on Estado. Type has a default, so only the transport case gives its own.
    struct Case {
        const char* name;
        const char* keys;
        const char* key;
        const char* type = "panzerVpanther";
    } const cases[] = {
        {"an odd route", "Ruta=[1,2,3];", "Ruta"},
        {"a route word", "Ruta=[9000,a];", "Ruta"},
        {"a waypoint off the map", "Ruta=[9000,90000];", "Ruta"},
        {"a waypoint in the river", "Ruta=[-6500,1200];", "Ruta"},
        {"a mode without a route", "Patrulla=1;", "Patrulla"},
        {"a mode out of range", "Ruta=[9000,8000];Patrulla=4;", "Patrulla"},
        {"a mode of a fraction", "Ruta=[9000,8000];Patrulla=1.5;", "Patrulla"},
        {"random waypoints on one", "Ruta=[9000,8000];Patrulla=2;", "Ruta"},
        {"a state out of range", "Ruta=[9000,8000];Estado=24;", "Estado"},
        {"a negative state", "Estado=-1;", "Estado"},
        {"a patrol without a route", "Estado=1;", "Estado"},
        {"a Goto without a route", "Estado=15;", "Estado"},
        {"a route on a transport", "Tropas=4;Destino=[9000,7000];Ruta=[9000,8000];", "Ruta", "hanomagSdkfz251"},
        {"a state given twice", "Ruta=[9000,8000];Estado=1;Estado=1;", "Estado"},
    };
    // The tank stands where the accepted patrol stood above, so the place itself cannot cause the
    // refusal, only the keys under test.
    for (const Case& c : cases) {
        const std::string path =
            Write(player + "clase tanque{Vehiculo=" + c.type + ";X=9000;Z=8000;" + c.keys + "}\n");
        EXPECT_FALSE(level_objects::ReadLevelSource(path, ground, &d, &error)) << c.name;
        // The colon after the key is part of the comparison, so a longer key that merely begins
        // the same way would not pass.
        EXPECT_EQ(error.rfind(path + ": class tanque: key " + c.key + ":", 0), 0u) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace mission_tests
