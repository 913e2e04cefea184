// The battlefield reports to whoever listens: a recorder installed in place
// of the mission hears each event once, at its place in the sequence that
// causes it, with the state the simulation had then. Without a listener the
// objects file's zone and objective blocks cannot be read. And no file of
// the simulation includes one of the mission's.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ObjectsFileWriter.h"
#include "battle/simulation/common/BattleEvents.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/MapObject.h"
#include "combat_fixtures.h"

namespace {

using Lines = std::vector<std::string>;
using motion_fixtures::kTankType;

constexpr uint32_t kGermanType = 2;  // "panzerVpanther"

// Each event as a line: what happened, to which named record, and what the
// simulation showed of it at that moment.
class Recorder final : public BattleEvents {
public:
    Lines heard;
    bool readsBlocks = true;

    void Name(const void* record, const std::string& name) { names_[record] = name; }

    bool ReadTriggerZones(ObjectsFileCursor& file, ObjectsFileSource&) override {
        const uint32_t count = file.ReadU32();
        heard.push_back("zones read: " + std::to_string(count));
        return readsBlocks && !file.Failed();
    }
    bool ReadObjectives(ObjectsFileCursor& file, ObjectsFileSource&) override {
        const uint32_t marker = file.ReadU32();
        const uint32_t count = file.ReadU32();
        heard.push_back("objectives read: " + std::to_string(count) + (marker == 0xFFFFFFFFu ? " after the marker" : ""));
        return !file.Failed();
    }
    void OnWorldCleared() override { heard.push_back("world cleared"); }
    void OnIdsNormalised() override { heard.push_back("ids normalised"); }
    void OnVehicleUpdated(const Vector3& p, VehicleEntry* entry) override {
        heard.push_back("updated " + NameOf(entry) + At(p.x, p.y, p.z, entry ? entry->vehicle : nullptr));
    }
    void OnZoneReached(int32_t group, float x, float y, float z, const Vehicle* vehicle) override {
        heard.push_back("zone reached in group " + std::to_string(group) + " by " + NameOf(vehicle) +
                        At(x, y, z, vehicle));
    }
    void OnDefendZoneEntered(int32_t group, float x, float y, float z) override {
        heard.push_back("defended zone entered in group " + std::to_string(group) + At(x, y, z, watched_));
    }
    void OnVehicleDestroyed(const VehicleEntry* entry) override {
        const Vehicle* v = entry ? entry->vehicle : nullptr;
        heard.push_back("destroyed " + NameOf(entry) + ": " + (v && v->state == kVehicleWreckState ? "a wreck" : "running") +
                        (v && v->attachedEffects ? ", smoking" : ", no smoke") + ", score " +
                        std::to_string(TheMissionState.score));
    }
    void RemoveObjectiveTarget(const VehicleEntry* entry) override {
        const Vehicle* v = entry ? entry->vehicle : nullptr;
        heard.push_back("no longer a target " + NameOf(entry) + ": " + (v && v->attachedEffects ? "smoking" : "no smoke") +
                        ", score " + std::to_string(TheMissionState.score));
    }
    void OnMapObjectDestroyed(const MapObject* object) override {
        heard.push_back("destroyed " + NameOf(object) + (object && object->IsDestroyed() ? " (already flagged)" : ""));
    }
    void OnSupplyTaken(const MapObject* object) override { heard.push_back("supply taken " + NameOf(object)); }
    void OnRemoved(const VehicleEntry* entry) override {
        heard.push_back("removed " + NameOf(entry) + (entry && entry->vehicle ? " with its vehicle" : " without a vehicle"));
    }
    void OnRemoved(const MapObject* object) override { heard.push_back("removed " + NameOf(object)); }
    void OnRemoved(const Soldier* soldier) override { heard.push_back("removed " + NameOf(soldier)); }

    // The vehicle whose position a defended zone's report should carry.
    void Watch(const Vehicle* vehicle) { watched_ = vehicle; }

private:
    std::string NameOf(const void* record) const {
        const auto found = names_.find(record);
        return found == names_.end() ? "an unknown record" : found->second;
    }
    // " at its place" when the point is the vehicle's own, else the point.
    static std::string At(float x, float y, float z, const Vehicle* v) {
        if (v && x == v->x && y == v->y && z == v->z) return " at its place";
        std::ostringstream out;
        out << " at (" << x << ", " << y << ", " << z << ")";
        return out.str();
    }

    std::map<const void*, std::string> names_;
    const Vehicle* watched_ = nullptr;
};

class BattleEventsTest : public combat_fixtures::CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        previous_ = InstallBattleEvents(&recorder_);
    }
    void TearDown() override {
        CombatTest::TearDown();
        InstallBattleEvents(previous_);
    }

    Recorder recorder_;

private:
    BattleEvents* previous_ = nullptr;
};

// The destruction tells the objectives once the vehicle is a wreck, while
// its damage smoke still rides on it and before its points; the target goes
// after the points. A wreck is destroyed once.
TEST_F(BattleEventsTest, AVehicleDestroyedIsReportedInsideItsDestruction) {
    VehicleEntry* entry = nullptr;
    Vehicle& v = AddCombatTank(0.0f, 0.0f, &entry);
    recorder_.Name(entry, "the tank");
    v.TakeDamage(combat_fixtures::kLife * 0.75f, 0.0f);
    ASSERT_NE(v.attachedEffects, nullptr) << "the damage smoke";
    ASSERT_TRUE(recorder_.heard.empty());
    v.TakeDamage(2000.0f, 0.0f);
    v.TakeDamage(2000.0f, 0.0f);
    EXPECT_EQ(recorder_.heard, (Lines{"destroyed the tank: a wreck, smoking, score 0",
                                      "no longer a target the tank: no smoke, score 150"}));
}

// One frame of a vehicle entry: the vehicle's update ends with the hook of
// its side (with the current group and where it stands), then the zones
// test the entry, unless the simulation is switched off.
TEST_F(BattleEventsTest, AnEntrysFrameReportsItsSideAndItsPlace) {
    InstallCombatTank(kGermanType);
    Physics(kAirStrikeVehicleType).Vehiculo = VehicleClassAircraft;
    InstallCombatTank(kAirStrikeVehicleType);
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t simulation;
        Lines heard;
    } cases[] = {
        {"Allied", kTankType, 1,
         {"zone reached in group 3 by its vehicle at its place", "updated the entry at its place"}},
        {"German", kGermanType, 1, {"defended zone entered in group 3 at its place", "updated the entry at its place"}},
        {"the aircraft, of neither side", kAirStrikeVehicleType, 1, {"updated the entry at its place"}},
        {"Allied with the simulation off", kTankType, 0, {"zone reached in group 3 by its vehicle at its place"}},
    };
    TheMissionState.currentGroup = 3;
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleEntry* entry = nullptr;
        Vehicle& v = AddCombatTank(x += 700.0f, 500.0f, &entry, c.type);
        recorder_.Name(entry, "the entry");
        recorder_.Name(&v, "its vehicle");
        recorder_.Watch(&v);
        recorder_.heard.clear();
        SimulationSwitch = c.simulation;
        entry->Update();
        SimulationSwitch = 1;
        EXPECT_EQ(recorder_.heard, c.heard);
    }
}

// A map object's destruction is told before it is flagged, and once.
TEST_F(BattleEventsTest, AMapObjectDestroyedIsReportedOnceBeforeItIsFlagged) {
    MapObject* house = world_->AddMapObject(MakeObjectId(MapObjectClassBuilding, shots_fixtures::kPlainBuilding), 0.0f,
                                            motion_fixtures::kFlatHeight, -800.0f, 0.0f, 0.0f);
    ASSERT_NE(house, nullptr);
    recorder_.Name(house, "the house");
    const Vector3 point{0.0f, 100.0f, -700.0f};
    house->Destroy(point, Vector3{0.0f, 0.0f, -1.0f}, 0.0f);
    house->Destroy(point, Vector3{0.0f, 0.0f, -1.0f}, 0.0f);
    EXPECT_TRUE(house->IsDestroyed());
    EXPECT_EQ(recorder_.heard, (Lines{"destroyed the house"}));
}

// Records that leave the world are told, an entry while it still holds its
// vehicle; the world's clearing is told with its vehicles gone and before
// the level's soldiers go; a world that goes tells its clearing last.
TEST_F(BattleEventsTest, RecordsLeavingTheWorldAndItsClearingAreReportedInOrder) {
    struct Case {
        const char* name;
        bool clear;  // else the world is deleted
        Lines heard;
    } cases[] = {
        {"cleared", true,
         {"removed the house", "removed the tank with its vehicle", "world cleared", "removed the soldier"}},
        {"deleted", false, {"removed the tank with its vehicle", "removed the house", "world cleared"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!world_) {
            world_ = std::make_unique<ObjectWorld>(nullptr);
            TheObjectWorld = world_.get();
        }
        VehicleEntry* entry = nullptr;
        AddCombatTank(0.0f, 0.0f, &entry);
        MapObject* house = world_->AddMapObject(MakeObjectId(MapObjectClassBuilding, shots_fixtures::kPlainBuilding),
                                                0.0f, motion_fixtures::kFlatHeight, -800.0f, 0.0f, 0.0f);
        Soldier* soldier = c.clear ? SpawnSoldier(TheLevelSoldiers, Vector3{500.0f, 0.0f, 0.0f}, 1, Vector3{}, nullptr)
                                   : nullptr;
        recorder_.Name(entry, "the tank");
        recorder_.Name(house, "the house");
        recorder_.Name(soldier, "the soldier");
        recorder_.heard.clear();
        if (c.clear) {
            world_->Clear();
        } else {
            world_.reset();
            TheObjectWorld = nullptr;
        }
        EXPECT_EQ(recorder_.heard, c.heard);
    }
}

int32_t LoadBytes(ObjectWorld& world, std::vector<uint8_t> bytes) {
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    const int32_t result = world.LoadStreams(file, "test.dat", nullptr, nullptr);
    std::fclose(file);
    return result;
}

// The objects file's zone and objective blocks are the listener's to read,
// in the file's order before the infantry; the placement ids are
// normalised after the load. A block the listener refuses, or no listener,
// stops the load there: the infantry after it is not read.
TEST_F(BattleEventsTest, TheListenerReadsTheZoneAndObjectiveBlocks) {
    ObjectsFileDescription d;
    d.extension = ObjectsFileExtension{};
    d.extension->infantry.soldiers.resize(2);
    const std::vector<uint8_t> bytes = WriteObjectsFile(d).bytes;
    struct Case {
        const char* name;
        bool listening, readsBlocks;
        int32_t result;
        uint32_t soldiers;
        Lines heard;
    } cases[] = {
        {"a listener", true, true, 1, 2, {"zones read: 0", "objectives read: 0 after the marker", "ids normalised"}},
        {"a listener refusing the zones", true, false, -1, 0, {"zones read: 0", "ids normalised"}},
        {"no listener", false, true, -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder_.readsBlocks = c.readsBlocks;
        recorder_.heard.clear();
        BattleEvents* mine = InstallBattleEvents(c.listening ? &recorder_ : nullptr);
        EXPECT_EQ(LoadBytes(*world_, bytes), c.result);
        InstallBattleEvents(mine);
        EXPECT_EQ(TheLevelSoldiers.count, c.soldiers);
        if (c.result < 0) {
            EXPECT_NE(world_->lastLoad.stop.find("the trigger zones"), std::string::npos);
        }
        EXPECT_EQ(recorder_.heard, c.heard);
        TheLevelSoldiers.DeleteAll();
    }
}

// The simulation stands below the mission: none of its files includes one
// of the mission's.
TEST(BattleLayers, NoSimulationFileIncludesTheMission) {
    namespace fs = std::filesystem;
    const fs::path simulation = fs::path(KORVALE_SOURCE_DIR) / "battle" / "simulation";
    ASSERT_TRUE(fs::is_directory(simulation)) << simulation;
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(simulation)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            EXPECT_EQ(line.find("#include \"battle/mission/"), std::string::npos)
                << entry.path().string() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 100u) << "the simulation's sources were not found";
}

}  // namespace
