// The level source's infantry: placed soldiers become the objects file's
// infantry records as the game reads them, a transport's keys fill its
// route, states and troop figures, and bad classes stop the build naming
// the file, the class and the key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "LevelObjectsSource.h"
#include "SoldierRecordWriter.h"
#include "battle/simulation/ai/AIState.h"
#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/infantry/Soldier.h"
#include "engine/terrain/TerrainCore.h"

namespace {

// Level sources are written to a temporary file, parsed with ReadLevelSource and checked as an
// ObjectsFileDescription. The infantry test goes further: it packs the parsed soldiers into an
// infantry block and loads that through SoldierList, so parser, writer and reader have to agree.
// The last test feeds one faulty class at a time and checks how the error text begins. Write puts
// this player class before the text of every case, so the player's vehicle is entry 0 and a test's
// own vehicles start at entry 1.
const char* const kPlayer = "clase jugador{Vehiculo=Sherman;X=5900;Z=2500;Id=0;}\n";

class TroopSource : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Within one process the name repeats, which works because TearDown removes the folder
        // after each test.
        folder_ = std::filesystem::temp_directory_path() / ("troop_source_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& text) const {
        const std::string path = (folder_ / "nivel.kfg").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path goes to the reader. It also truncates, so a second Write in one
        // test replaces the first text.
        std::ofstream(path) << kPlayer << text;
        return path;
    }

    ObjectsFileDescription Read(const std::string& text, const level_objects::LevelGround& ground = {}) const {
        ObjectsFileDescription d;
        std::string error;
        // ASSERT_TRUE can't be used in a function that returns a value, so a failed read is
        // recorded here and the test goes on. Callers therefore assert the sizes they need before
        // indexing.
        EXPECT_TRUE(level_objects::ReadLevelSource(Write(text), ground, &d, &error)) << error;
        return d;
    }

    std::filesystem::path folder_;
};

// The soldiers' records read back by the game's own infantry reader.
TEST_F(TroopSource, SoldiersBecomeTheInfantryRecordsTheGameReads) {
    // The look vector is an offset 450 long, not a unit vector. Rumbo=1.5708 is a quarter turn
    // rounded in the fifth decimal, which puts z off by about 450 * 0.0000037 = 0.0017, inside the
    // 0.01 allowed below.
    const ObjectsFileDescription d = Read(
        "clase patrulla_1{Soldado=patrulla;X=100;Z=-200;Ruta=[300,-200,300,-600];Rumbo=1.5708;}\n"
        "clase ronda_1{Soldado=ronda;X=-50;Z=70;Ruta=[0,0,10,20,30,40];Ancho=150;Alto=160;}\n"
        "clase centinela_1{Soldado=centinela;X=7;Z=8;}\n");
    ASSERT_TRUE(d.extension.has_value());
    const std::vector<SoldierDescription>& soldiers = d.extension->infantry.soldiers;
    ASSERT_EQ(soldiers.size(), 3u);
    EXPECT_FALSE(d.extension->infantry.oldForm);
    // He looks the way a vehicle of that heading drives: west.
    EXPECT_NEAR(soldiers[0].lookVector[0], -450.0f, 0.01f);
    EXPECT_NEAR(soldiers[0].lookVector[2], 0.0f, 0.01f);

    const ObjectsFileBytes block = WriteInfantryBlock(d.extension->infantry);
    ObjectsFileCursor cursor(block.bytes.data(), block.bytes.size());
    SoldierList list;
    ASSERT_TRUE(list.Load(cursor));
    // Routes of two, three and no points make the records differ in length. Nothing may be left
    // over, or writer and reader disagree on some record's size.
    EXPECT_EQ(cursor.Remaining(), 0u);
    ASSERT_EQ(list.count, 3u);
    // The list holds the file's reverse order.
    const Soldier& sentry = *list.head;
    const Soldier& round = *sentry.next;
    const Soldier& patrol = *round.next;

    EXPECT_EQ(patrol.state, 11);
    EXPECT_EQ(patrol.loops, 0);
    EXPECT_EQ(patrol.position.x, 100.0f);
    EXPECT_EQ(patrol.position.z, -200.0f);
    // With a route the first target is the first waypoint, here (300, -200), and not the soldier's
    // own place. The sentry has no route, so its target below is where it stands.
    EXPECT_EQ(patrol.target.x, 300.0f);
    EXPECT_EQ(patrol.target.z, -200.0f);
    // The patrol's class gives no Ancho, so this is the default width; the round's 150 comes from
    // its key.
    EXPECT_EQ(patrol.width, 142.0f);
    ASSERT_NE(patrol.path, nullptr);
    EXPECT_EQ(patrol.path->Count(), 2u);
    // The node that path points to is a head and not a waypoint: Count() gives 2, and the second
    // point is two steps on from it. A sentry has such a head too, with a count of 0.
    EXPECT_EQ(patrol.path->next->next->z, -600.0f);

    EXPECT_EQ(round.loops, 1);
    EXPECT_EQ(round.path->Count(), 3u);
    EXPECT_EQ(round.width, 150.0f);
    EXPECT_EQ(round.height, 160.0f);

    EXPECT_EQ(sentry.state, 0);
    EXPECT_EQ(sentry.path->Count(), 0u);
    EXPECT_EQ(sentry.target.x, 7.0f);
    EXPECT_EQ(sentry.target.z, 8.0f);
    // The soldiers are freed here, so the references taken from the list above must not be used
    // afterwards.
    list.DeleteAll();
}

TEST_F(TroopSource, ATransportsKeysGiveItsRouteStatesAndTroops) {
    const ObjectsFileDescription d = Read(
        "clase camion{Vehiculo=OpelBlitz1;X=1000;Z=2000;Rumbo=3.1416;Id=5;"
        "Tropas=12;Carga=4;TiempoCarga=2.5;Recogida=[1100,2100];Destino=[3000,4000,5000,6000];}\n"
        "clase semioruga{Vehiculo=hanomagSdkfz251;X=-300;Z=400;Id=6;Tropas=3;Destino=[0,0];}\n"
        "clase coche{Vehiculo=KubelWagen1;X=0;Z=0;Id=7;}\n");
    // The player plus the three classes of this test.
    ASSERT_EQ(d.vehicles.size(), 4u);

    const VehicleRecordDescription& truck = d.vehicles[1].vehicle;
    ASSERT_TRUE(truck.longState && truck.aiSearch);
    const LongStateDescription& state = *truck.longState;
    // Where they board first, then where they may be set down.
    ASSERT_EQ(state.patrolRoute.size(), 3u);
    EXPECT_EQ(state.patrolRoute[0].x, 1100.0f);
    EXPECT_EQ(state.patrolRoute[0].z, 2100.0f);
    EXPECT_EQ(state.patrolRoute[2].x, 5000.0f);
    EXPECT_EQ(state.patrolRoute[2].z, 6000.0f);
    EXPECT_EQ(state.initialState, AIStateSoldtransport);
    EXPECT_EQ(state.controllerState, AIStateSoldtransport);
    EXPECT_EQ(state.initialStateCopy, AIStateSoldtransport);
    // It answers no call for help; the other flags stay as a vehicle's.
    EXPECT_EQ(state.aiFlags, 0x8Au);
    // Home is the place where the truck stands, not its boarding point at (1100, 2100).
    EXPECT_EQ(state.homeX, 1000.0f);
    EXPECT_EQ(state.homeZ, 2000.0f);
    EXPECT_EQ(truck.aiSearch->transportTotal, 12);
    EXPECT_EQ(truck.aiSearch->transportLoad, 4);
    EXPECT_EQ(truck.aiSearch->loadingTime, 2.5f);
    EXPECT_EQ(truck.aiSearch->searchMode, 0);
    EXPECT_EQ(truck.aiSearch->sightingMode, 1);
    EXPECT_FALSE(truck.aiSkills.has_value());

    // The defaults: a load of all three (fewer than the six seats), where it
    // stands as the boarding point.
    const VehicleRecordDescription& halfTrack = d.vehicles[2].vehicle;
    ASSERT_TRUE(halfTrack.longState && halfTrack.aiSearch);
    EXPECT_EQ(halfTrack.aiSearch->transportLoad, 3);
    EXPECT_EQ(halfTrack.aiSearch->loadingTime, 3.0f);
    // Destino=[0,0] is one real point at the origin and not a missing key, so the route is the
    // half-track's own place followed by that point.
    ASSERT_EQ(halfTrack.longState->patrolRoute.size(), 2u);
    EXPECT_EQ(halfTrack.longState->patrolRoute[0].x, -300.0f);
    EXPECT_EQ(halfTrack.longState->patrolRoute[0].z, 400.0f);

    // A vehicle without the keys keeps its short record.
    const VehicleRecordDescription& car = d.vehicles[3].vehicle;
    EXPECT_FALSE(car.longState.has_value());
    EXPECT_FALSE(car.aiSearch.has_value());
}

TEST_F(TroopSource, BadSoldiersAndTransportsNameTheFileClassAndKey) {
    TerrainCore terrain;
    // A real terrain is needed for the off-map cases, since a point such as x = 90000 can only be
    // refused against known bounds.
    ASSERT_TRUE(level_objects::BuildSampleTerrain(terrain));
    level_objects::LevelGround ground;
    ground.terrain = &terrain;
    ground.seaLevel = -1e9f;  // every point of the map stands above it

    // Both prefixes leave the class open. Each case adds its faulty keys and the closing brace, so
    // the position stays good and only the added keys can be at fault.
    const std::string soldier = "clase s{X=5900;Z=2000;";
    const std::string transport = "clase t{Vehiculo=OpelBlitz1;X=5900;Z=2000;";
    struct Case {
        const char* name;
        // Cases that need a bad or missing X write out the whole class instead of using a prefix.
        std::string text;
        const char* where;  // after "<file>: class "
    } const cases[] = {
        {"an unknown kind of soldier", soldier + "Soldado=cabo;}", "s: key Soldado"},
        {"a soldier and a map object", soldier + "Soldado=centinela;Objeto=church;}", "s: wants exactly one"},
        {"a patrol with no path", soldier + "Soldado=patrulla;}", "s: key Ruta"},
        {"a sentry with a path", soldier + "Soldado=centinela;Ruta=[0,0];}", "s: key Ruta"},
        {"a path of an odd count", soldier + "Soldado=ronda;Ruta=[0,0,1];}", "s: key Ruta"},
        {"a path that is not numbers", soldier + "Soldado=ronda;Ruta=[0,norte];}", "s: key Ruta"},
        {"a waypoint off the map", soldier + "Soldado=patrulla;Ruta=[5900,1000,90000,0];}", "s: key Ruta"},
        {"a soldier off the map", "clase s{Soldado=centinela;X=90000;Z=0;}", "s: key X"},
        {"a soldier with no place", "clase s{Soldado=centinela;Z=0;}", "s: key X"},
        {"a soldier with no size", soldier + "Soldado=centinela;Ancho=0;}", "s: key Ancho"},
        {"a soldier with an id", soldier + "Soldado=centinela;Id=4;}", "s: key Id"},
        {"no troops", transport + "Tropas=0;Destino=[0,0];}", "t: key Tropas"},
        {"troops that are not whole", transport + "Tropas=2.5;Destino=[0,0];}", "t: key Tropas"},
        {"troops with nowhere to go", transport + "Tropas=4;}", "t: key Destino"},
        {"a destination without troops", transport + "Destino=[0,0];}", "t: key Tropas"},
        {"a load above the troops", transport + "Tropas=4;Carga=5;Destino=[0,0];}", "t: key Carga"},
        {"an empty load", transport + "Tropas=4;Carga=0;Destino=[0,0];}", "t: key Carga"},
        {"no time to board", transport + "Tropas=4;TiempoCarga=0;Destino=[0,0];}", "t: key TiempoCarga"},
        {"two boarding points", transport + "Tropas=4;Recogida=[0,0,1,1];Destino=[0,0];}", "t: key Recogida"},
        {"a destination off the map", transport + "Tropas=4;Destino=[0,0,0,-90000];}", "t: key Destino"},
        {"troops in a staff car", "clase k{Vehiculo=KubelWagen1;X=5900;Z=2000;Tropas=4;Destino=[0,0];}", "k: key Tropas"},
        {"a transport key on a map object", "clase o{Objeto=church;X=5900;Z=2000;Tropas=4;}", "o: key Tropas"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(c.text + "\n");
        ObjectsFileDescription d;
        // A fresh string for each case, so the message of an earlier case can't satisfy a later
        // one.
        std::string error;
        EXPECT_FALSE(level_objects::ReadLevelSource(path, ground, &d, &error)) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; the wording after the key is left free.
        EXPECT_EQ(error.rfind(path + ": class " + c.where, 0), 0u) << c.name << ": " << error;
    }
}

}  // namespace
