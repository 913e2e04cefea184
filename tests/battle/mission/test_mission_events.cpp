// The mission's own handlers of the battlefield's events, installed as the
// level start installs them: a level read from its objects file, whose
// objectives and zones the handlers read, then the battlefield's own doings
// (a building destroyed by damage, the player's vehicle driving on frame
// by frame) reaching the objectives and the zones through them alone.
#include "mission_test_support.h"

#include "battle/simulation/ai/AIController.h"

namespace mission_tests {
namespace {

const ObjectId kBuilding = TypeId(1, 0);
constexpr PlacementId kHouseId = 100;
constexpr PlacementId kGermanId = 7;
constexpr PlacementId kZoneId = 5;

VehicleEntryDescription VehicleRecord(const char* type, PlacementId id, float x, float z) {
    VehicleEntryDescription d;
    d.vehicle.type = VehicleType(type);
    d.vehicle.placementId = id;
    d.vehicle.x = x;
    d.vehicle.y = kGround;
    d.vehicle.z = z;
    return d;
}

class MissionEventsTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        for (const char* type : {"Sherman", "panzerVpanther"}) {
            InstallVehicleType(VehicleType(type));
            DefineVehicle(VehicleType(type));
        }
        Install(kBuilding, Box({-100, 0, -100}, {100, 300, 100}));
        DamageBlock& house = Define(kBuilding);
        house.vida = 500.0f;
        house.puntuacion = 0;
        house.sampleExplosion = -1;
        house.radioExpansiva = 0.0f;
    }

    // The level: the player's tank at the west edge, a German tank far to
    // the north-east that sleeps until the zone wakes it, a house, a zone
    // of the player's east of the tank telling the German to drive to it,
    // and the objectives given.
    void LoadLevel(const std::vector<ObjectiveDescription>& objectives) {
        ObjectsFileDescription d;
        d.mapObjects.push_back({kBuilding, kHouseId, -1000.0f, kOnTheTerrain, 1000.0f, 0.0f, 0});
        d.vehicles.push_back(VehicleRecord("Sherman", 0, -1500.0f, 0.0f));
        VehicleEntryDescription german = VehicleRecord("panzerVpanther", kGermanId, 1500.0f, -1500.0f);
        german.vehicle.aiSkills = AISkillsDescription{};
        german.vehicle.aiSkills->dormant = 1;
        d.vehicles.push_back(german);
        d.extension = ObjectsFileExtension{};
        TriggerZoneDescription zone = ZoneAt(kZoneId, 0.0f, 0.0f, 200.0f, 200.0f, TriggerPlayer);
        zone.activations = std::vector<ActivationDescription>{{1, kGermanId, 0}};
        d.extension->zones.push_back(zone);
        d.extension->objectives.objectives = objectives;
        ASSERT_GE(LoadBytes(World(), WriteObjectsFile(d).bytes), 0);
        ASSERT_EQ(TheObjectives.count, objectives.size());
        ASSERT_EQ(TheTriggerZones.count, 1u);
        // As the level start finds it.
        PlayerVehicleEntry = World().FindVehicleEntry(0);
        ASSERT_NE(PlayerVehicleEntry, nullptr);
        TheObjectWorldState.playerEntry = PlayerVehicleEntry;
    }

    static ObjectiveDescription Aimed(uint32_t kind, int32_t target) {
        ObjectiveDescription o;
        o.group = 0;
        o.kind = kind;
        o.target = target;
        return o;
    }
};

// The house of a Destroy objective broken by damage as a shell breaks it:
// the objective is done and scores its 1000 once, by the map object's own
// destruction alone.
TEST_F(MissionEventsTest, ABuildingDestroyedByDamageCompletesItsDestroyObjective) {
    LoadLevel({Aimed(ObjectiveDestroy, kHouseId)});
    Objective* objective = TheObjectives.head;
    MapObject* house = World().FindMapObject(kHouseId);
    ASSERT_NE(house, nullptr);
    ASSERT_EQ(objective->targetObject, house);
    const Vector3 hit{house->position.x, house->position.y + 100.0f, house->position.z - 100.0f};
    house->TakeDamage(200.0f, hit, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, 0);
    ASSERT_FALSE(house->IsDestroyed());
    EXPECT_EQ(objective->done, 0u);
    EXPECT_EQ(TheMissionState.score, 0u);
    house->TakeDamage(400.0f, hit, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, 0);
    ASSERT_TRUE(house->IsDestroyed());
    EXPECT_EQ(objective->done, 1u);
    EXPECT_EQ(TheObjectives.CountOpen(0), 0);
    EXPECT_EQ(TheMissionState.score, 1000u);
    house->TakeDamage(400.0f, hit, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, 0);
    EXPECT_EQ(TheMissionState.score, 1000u);
}

// The player's tank moved east frame by frame as its drive moves it: while
// it stands outside the zone nothing happens; the first frame it stands
// inside, the world's update sets the zone off, which wakes the German
// tank and sends it to where the player's tank stands, and the Go To
// objective on the zone is done.
TEST_F(MissionEventsTest, ThePlayersVehicleEnteringAZoneSetsItOff) {
    LoadLevel({Aimed(ObjectiveGoTo, kZoneId)});
    Objective* objective = TheObjectives.head;
    ASSERT_EQ(objective->targetZone, TheTriggerZones.head);
    VehicleEntry* player = PlayerVehicleEntry;
    VehicleEntry* german = World().FindVehicleEntry(kGermanId);
    ASSERT_NE(german, nullptr);
    ASSERT_EQ(german->vehicle->dormant, 1);
    // 200 short of the zone's west side, 50 a frame: the edge itself is
    // still outside, the fifth frame is inside.
    player->vehicle->x = -400.0f;
    int inside = 0;
    for (int frame = 1; frame <= 8 && !inside; ++frame) {
        player->vehicle->x += 50.0f;
        World().Update();
        const bool fired = german->vehicle->dormant == 0;
        if (player->vehicle->x <= -200.0f) {
            ASSERT_FALSE(fired) << "set off from outside at x " << player->vehicle->x;
            ASSERT_EQ(objective->done, 0u);
        } else if (fired) {
            inside = frame;
        }
    }
    ASSERT_EQ(inside, 5) << "the zone was never set off";
    EXPECT_EQ(objective->done, 1u);
    // The order, handled by the German's controller within a frame or two:
    // it drives to where the player's tank stood.
    const float x = player->vehicle->x, z = player->vehicle->z;
    const Vehicle& g = *german->vehicle;
    for (int frame = 0; frame < 3 && !(g.lastKnownX == x && g.lastKnownZ == z); ++frame) World().Update();
    EXPECT_FLOAT_EQ(g.lastKnownX, x);
    EXPECT_FLOAT_EQ(g.lastKnownZ, z);
    EXPECT_FLOAT_EQ(german->vehicle->goalX, x);
    EXPECT_FLOAT_EQ(german->vehicle->goalZ, z);
}

}  // namespace
}  // namespace mission_tests
