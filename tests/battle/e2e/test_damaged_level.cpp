// KRMAP.vkx on a damaged level objects file: the sample campaign's mission 3
// ("The crossroads", whose file holds every block: map objects, sprites,
// vehicles with their AI, zones, objectives and soldiers), written by the
// objects file's writer from the level's own source and then broken in one
// way. A file whose reading stops is not played: the box names it, standard
// error says where the reading stopped, nothing is written and the run
// ends with -1, so that the launcher returns to the menus with the campaign
// where it was. A file that ends right after its vehicles is complete and
// is played (without objectives it is won at once).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BattleRun.h"
#include "ObjectsFileWriter.h"
#include "SampleLevelObjects.h"
#include "support/ProgramRun.h"

namespace {

using battle_run::RunBattle;
using test_support::LinkedGameFolder;
using test_support::ProgramRunResult;

constexpr const char* kHandOver = "3\r\n0\r\n0";
constexpr const char* kObjectsFile = "./data/nivel03.dat";

// Mission 3's objects file as the build writes it, with the name and offset
// of every field.
ObjectsFileBytes MissionThreeImage() {
    return WriteObjectsFile(sample_level_objects::Describe(KORVALE_SAMPLE_SOURCES, "nivel03"));
}

uint32_t WordAt(const ObjectsFileBytes& image, size_t offset) {
    const uint8_t* p = image.bytes.data() + offset;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The first field whose name begins with `prefix` and ends with `suffix`.
const ObjectsFileField& FieldNamed(const ObjectsFileBytes& image, const std::string& prefix,
                                   const std::string& suffix = "") {
    for (const ObjectsFileField& field : image.fields) {
        const std::string& name = field.name;
        if (name.rfind(prefix, 0) == 0 && name.size() >= prefix.size() + suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return field;
    }
    ADD_FAILURE() << "no field " << prefix << "..." << suffix;
    return image.fields.front();
}

// The middle of a record: halfway between its first field and the field
// after its last one.
size_t MiddleOf(const ObjectsFileBytes& image, const std::string& record) {
    size_t first = SIZE_MAX, end = 0;
    for (const ObjectsFileField& field : image.fields) {
        if (field.name.rfind(record + ".", 0) != 0) continue;
        first = std::min(first, field.offset);
        end = std::max(end, field.offset + field.size);
    }
    EXPECT_LT(first, end) << record;
    return (first + end) / 2;
}

using Damage = std::function<void(ObjectsFileBytes&)>;

Damage CountOneTooLarge(const std::string& count) {
    return [count](ObjectsFileBytes& image) {
        const size_t at = image.Offset(count);
        image.OverwriteU32(at, WordAt(image, at) + 1);
    };
}
Damage SetWord(const std::string& prefix, const std::string& suffix, uint32_t value) {
    return [=](ObjectsFileBytes& image) { image.OverwriteU32(FieldNamed(image, prefix, suffix).offset, value); };
}
Damage CutInside(const std::string& record) {
    return [record](ObjectsFileBytes& image) { image.bytes.resize(MiddleOf(image, record)); };
}
Damage CutAt(const std::string& field) {
    return [field](ObjectsFileBytes& image) { image.bytes.resize(image.Offset(field)); };
}
// A record that lost its last word, the file going on after it.
Damage RecordLosesItsLastWord(const std::string& record) {
    return [record](ObjectsFileBytes& image) {
        size_t end = 0;
        for (const ObjectsFileField& field : image.fields)
            if (field.name.rfind(record + ".", 0) == 0) end = std::max(end, field.offset + field.size);
        image.bytes.erase(image.bytes.begin() + static_cast<long>(end) - 4, image.bytes.begin() + static_cast<long>(end));
    };
}

struct DamageCase {
    const char* name;
    Damage damage;
    // Part of what standard error says of the stop; empty: any stop.
    std::string stop;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

constexpr uint32_t kNaN = 0x7FC00000u;

const DamageCase kCases[] = {
    {"MapObjectsCountOneTooLarge", CountOneTooLarge("mapObjects.count"), ""},
    {"SpritesCountOneTooLarge", CountOneTooLarge("sprites.count"), ""},
    {"VehiclesCountOneTooLarge", CountOneTooLarge("vehicles.count"), ""},
    {"VehiclesCountHuge", SetWord("vehicles.count", "", 0x10000000u),
     "at the vehicle entries' count: a count of 268435456 vehicle entries past the end of the file"},
    {"ZonesCountOneTooLarge", CountOneTooLarge("zones.count"), ""},
    {"ObjectivesCountOneTooLarge", CountOneTooLarge("objectives.count"), ""},
    {"ObjectivesCountHuge", SetWord("objectives.count", "", 0x10000000u), "the objectives"},
    {"InfantryCountOneTooLarge", CountOneTooLarge("infantry.count"), "the infantry"},
    {"AVehicleRecordCutShort", RecordLosesItsLastWord("vehicle[3]"), ""},
    {"AVehicleTypeOutOfRange", SetWord("vehicle[2].entryType", "", 250),
     "vehicle entry 2 of 10: vehicle entry type 250 out of range"},
    {"AnAIStateOutOfRange", SetWord("vehicle[", ".long.initialState", 99), ": initial state 99 out of range"},
    {"AVehiclePlacedAtNoNumber", SetWord("vehicle[1].x", "", kNaN), "at vehicle entry 1 of 10: x at offset"},
    {"ARouteCountChanged", SetWord("vehicle[", ".long.patrolRoute.count", 0x10000000u),
     ": route of 268435456 waypoints past the end of the file"},
    {"CutInsideTheMapObjects", CutInside("mapObject[17]"), "at the map objects' count"},
    {"CutInsideTheSprites", CutInside("sprite[3]"), ""},
    {"CutInsideTheVehicles", CutInside("vehicle[5]"), ""},
    {"CutInsideTheEditorWords", CutAt("editor.word[2]"), "the editor words"},
    {"CutInsideTheZones", CutInside("zone[0]"), "the trigger zones"},
    {"CutInsideTheObjectives", CutInside("objective[0]"), "the objectives"},
    {"CutInsideTheInfantry", CutInside("soldier[0]"), "the infantry"},
};

class DamagedLevel : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedLevel, IsRefusedWithMinusOneAndTheHandOverUnchanged) {
    const DamageCase& c = GetParam();
    ObjectsFileBytes image = MissionThreeImage();
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The table breaks the very file the build wrote.
    ASSERT_TRUE(folder.ReadFile("data/nivel03.dat") == sample_level_objects::Bytes(image));
    c.damage(image);
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    ASSERT_TRUE(folder.WriteFile("data/nivel03.dat", sample_level_objects::Bytes(image)));
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", kHandOver));
    // The script would quit through the battle's menu.
    const ProgramRunResult run = RunBattle(folder, "menu_quit.txt", "10");
    EXPECT_EQ(run.status, 255) << run.error_output;
    EXPECT_NE(run.error_output.find(std::string(kObjectsFile) + ": reading stopped at "), std::string::npos)
        << run.error_output;
    EXPECT_NE(run.error_output.find(c.stop), std::string::npos) << run.error_output;
    EXPECT_NE(run.error_output.find(std::string("Error: Can't load level ") + kObjectsFile), std::string::npos)
        << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), kHandOver);
    EXPECT_TRUE(run.frames.empty()) << "the loading screen's button was shown";
}

INSTANTIATE_TEST_SUITE_P(Ways, DamagedLevel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// The second objects file ("BaseObjects" of the level file) is read the same
// way: one that breaks off refuses the level, the box naming it.
TEST(DamagedLevelFiles, ASecondObjectsFileCutShortIsRefusedByItsName) {
    ObjectsFileDescription extra;
    MapObjectDescription wall;
    wall.objectId = 2u << 16 | 4;  // "wallstone 1"
    wall.x = 5000.0f;
    wall.z = 0.0f;
    extra.mapObjects = {wall, wall};
    std::vector<uint8_t> second = WriteSecondObjectsFile(extra).bytes;
    second.resize(second.size() - 10);
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    std::string level = folder.ReadFile("data/nivel03.txt").value_or("");
    const size_t section = level.find("[Terrain]");
    ASSERT_NE(section, std::string::npos);
    level.insert(level.find('\n', section) + 1, "BaseObjects=extra.dat\r\n");
    ASSERT_TRUE(folder.WriteFile("data/nivel03.txt", level));
    ASSERT_TRUE(folder.WriteFile("data/extra.dat", std::string(second.begin(), second.end())));
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", kHandOver));
    const ProgramRunResult run = RunBattle(folder, "menu_quit.txt", "10");
    EXPECT_EQ(run.status, 255) << run.error_output;
    EXPECT_NE(run.error_output.find("data/extra.dat: reading stopped at the map objects' count"), std::string::npos)
        << run.error_output;
    EXPECT_NE(run.error_output.find("Error: Can't load level data/extra.dat"), std::string::npos) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), kHandOver);
    EXPECT_TRUE(run.frames.empty());
}

// Cut right after its vehicles the file is complete: no zones, objectives
// or soldiers. It is played, and with no objective to do it is won in its
// first frame, as a level without objectives always is.
TEST(DamagedLevelFiles, AFileThatEndsAfterItsVehiclesIsPlayed) {
    ObjectsFileBytes image = MissionThreeImage();
    image.bytes.resize(image.Offset("editor.unused"));
    LinkedGameFolder folder;
    ASSERT_TRUE(folder.MakeRealFolder("data"));
    ASSERT_TRUE(folder.WriteFile("data/nivel03.dat", sample_level_objects::Bytes(image)));
    ASSERT_TRUE(folder.WriteFile("leveldata.txt", kHandOver));
    const ProgramRunResult run = RunBattle(folder, "click_only.txt", "10");
    EXPECT_EQ(run.exit_code, 1) << run.error_output;
    EXPECT_EQ(run.error_output.find("reading stopped"), std::string::npos) << run.error_output;
    EXPECT_EQ(run.error_output.find("Can't load level"), std::string::npos) << run.error_output;
    EXPECT_EQ(folder.ReadFile("leveldata.txt"), "4\r\n0\r\n3");
    EXPECT_EQ(run.frames.size(), 1u) << "the loading screen's button";
}

}  // namespace
