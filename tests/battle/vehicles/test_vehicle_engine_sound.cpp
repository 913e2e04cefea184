// The engine's loop on the manual sound device with the sample battle bank:
// which loop plays and how loud, its stop after standing with the stop sound
// and the restart delay, distance from the player, aircraft and wrecks.
#include <gtest/gtest.h>

#include "motion_fixtures.h"

namespace {

using motion_fixtures::kTankType;
using motion_fixtures::MotionTest;

constexpr uint32_t kJeepType = 8;   // "US Jeep": the heavier wheels' loop
constexpr uint32_t kTruckType = 7;  // "US Truck"

// The three types are installed and given their class before the manual device starts. The tests
// set speed and turnValue directly and mostly call UpdateEngineSound alone, so one call stands for
// one frame of 20 ms.
class VehicleEngineSound : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        for (uint32_t type : {kTankType, kJeepType, kTruckType}) InstallTank(type);
        Physics(kJeepType).Vehiculo = VehicleClassWheeled;
        Physics(kTruckType).Vehiculo = VehicleClassWheeled;
        audio_.Start();
    }
    void TearDown() override {
        // Vehicles hold channels of the device, so they are destroyed while it is still running.
        vehicles_.clear();
        audio_.Stop();
        MotionTest::TearDown();
    }

    motion_fixtures::BattleAudio audio_;
};

TEST_F(VehicleEngineSound, EachKindOfVehiclePlaysItsLoop) {
    struct Case {
        const char* name;
        uint32_t type;
        bool player;
        // The sample depends on the type and its class, with type 8 apart from the other wheeled
        // one. The volume depends on who drives: 64 for the player's vehicle and 32 for another.
        int32_t sample;
        int32_t volume;
    } cases[] = {
        {"tracked, the player's", kTankType, true, 62, 64},
        {"tracked, another", kTankType, false, 62, 32},
        {"type 8", kJeepType, false, 63, 32},
        {"wheeled", kTruckType, true, 61, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vehicle& v = MakeVehicle(c.type);
        // A vehicle that is not the player's still needs a player within hearing, or no loop would
        // start. This one stands at x 3000.
        Vehicle& player = c.player ? v : MakeVehicle(kTankType, 3000.0f, 0.0f);
        MakePlayer(player);
        v.speed = 0.2f;
        v.UpdateEngineSound();
        ASSERT_NE(v.engineSoundChannel, -1);
        EXPECT_EQ(audio_.SampleOn(v.engineSoundChannel), c.sample);
        EXPECT_EQ(audio_.VolumeOf(v.engineSoundChannel), c.volume);
        // Playing, it follows the vehicle and never starts a second loop.
        const int32_t channel = v.engineSoundChannel;
        v.UpdateEngineSound();
        EXPECT_EQ(v.engineSoundChannel, channel);
        EXPECT_EQ(audio_.ChannelsOf(c.sample).size(), 1u);
        // The vehicles live until TearDown, so the loop is stopped by hand. Otherwise the second
        // case, which also plays sample 62, would find two channels instead of one.
        StopSample(channel);
    }
}

TEST_F(VehicleEngineSound, StandingStopsTheLoopWithItsSoundThenWaits) {
    struct Case {
        uint32_t type;
        int32_t loopSample, stopSample;
    } cases[] = {{kTankType, 62, 15}, {kTruckType, 61, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Vehicle& v = MakeVehicle(c.type);
        MakePlayer(v);
        v.speed = 0.2f;
        v.UpdateEngineSound();
        const int32_t loop = v.engineSoundChannel;
        ASSERT_NE(loop, -1);
        v.speed = 0.0f;
        int frames = 0;
        // The bound of 400 frames ends the test if the loop never stops.
        while (v.engineSoundChannel != -1 && frames < 400) {
            v.UpdateEngineSound();
            ++frames;
        }
        // After 4 s standing at 20 ms a frame.
        EXPECT_GE(frames, 200);
        // 4 s / 0.02 s is 200 frames; the two extra leave room for rounding in the summed time.
        EXPECT_LE(frames, 202);
        EXPECT_TRUE(audio_.ChannelsOf(c.loopSample).empty()) << "the loop stopped";
        EXPECT_EQ(audio_.ChannelsOf(c.stopSample).size(), 1u);
        EXPECT_EQ(v.engineRestartDelay, 1.0f);
        // Moving again starts no loop for a second.
        v.speed = 0.2f;
        // 49 frames are 0.98 s, just short of the delay of 1 s. The loop must then start within
        // the next three calls.
        for (int i = 0; i < 49; ++i) {
            v.UpdateEngineSound();
            EXPECT_EQ(v.engineSoundChannel, -1) << i;
        }
        for (int i = 0; i < 3 && v.engineSoundChannel == -1; ++i) v.UpdateEngineSound();
        EXPECT_NE(v.engineSoundChannel, -1);
        StopSample(v.engineSoundChannel);
        // The stop sound is still playing. It is cut so that the next case begins with a silent
        // device.
        for (int32_t ch : audio_.ChannelsOf(c.stopSample)) StopSample(ch);
    }
}

TEST_F(VehicleEngineSound, TurningOnTheSpotRunsATrackedEngineOnly) {
    Vehicle& tank = MakeVehicle();
    MakePlayer(tank);
    tank.turnValue = 0.3f;
    tank.UpdateEngineSound();
    EXPECT_NE(tank.engineSoundChannel, -1);
    Vehicle& truck = MakeVehicle(kTruckType);
    // The same turn that started the tank's engine. A wheeled vehicle needs speed, so nothing
    // plays.
    truck.turnValue = 0.3f;
    truck.UpdateEngineSound();
    EXPECT_EQ(truck.engineSoundChannel, -1);
}

TEST_F(VehicleEngineSound, FarFromThePlayerOrWithoutOneTheLoopStops) {
    Vehicle& player = MakeVehicle(kTankType, 6600.0f, 0.0f);
    Vehicle& v = MakeVehicle();
    v.speed = 0.2f;
    v.UpdateEngineSound();
    EXPECT_EQ(v.engineSoundChannel, -1) << "no player's vehicle";
    MakePlayer(player);
    player.x = 6000.0f;
    v.UpdateEngineSound();
    ASSERT_NE(v.engineSoundChannel, -1);
    // The loop is heard with the player at x 6000 and gone at 6501.
    player.x = 6501.0f;
    v.UpdateEngineSound();
    EXPECT_EQ(v.engineSoundChannel, -1);
    EXPECT_TRUE(audio_.ChannelsOf(62).empty());
    player.x = 6000.0f;
    // Coming back into range starts the loop on the very next call. The delay of one second
    // belongs to stopping after standing, not to leaving hearing range.
    v.UpdateEngineSound();
    ASSERT_NE(v.engineSoundChannel, -1);
    PlayerVehicleEntry = nullptr;
    v.UpdateEngineSound();
    EXPECT_EQ(v.engineSoundChannel, -1);
}

TEST_F(VehicleEngineSound, AnAircraftNeverLoops) {
    Physics(kAirStrikeVehicleType).Vehiculo = VehicleClassAircraft;
    InstallTank(kAirStrikeVehicleType);
    auto& plane = *vehicles_.emplace_back(std::make_unique<Vehicle>(kAirStrikeVehicleType, 0, 0.0f, 500.0f, 0.0f, 0.0f));
    MakePlayer(plane);
    // The player's own vehicle and moving, which would start a loop for a ground vehicle; the
    // aircraft class alone prevents it.
    plane.speed = 1.0f;
    for (int i = 0; i < 10; ++i) plane.UpdateEngineSound();
    EXPECT_EQ(plane.engineSoundChannel, -1);
}

TEST_F(VehicleEngineSound, AWreckThatKeepsItsTurnNeverRestartsItsLoop) {
    Vehicle& player = MakeVehicle(kTankType, 1000.0f, 0.0f);
    MakePlayer(player);
    Vehicle& v = MakeVehicle();
    v.speed = 0.2f;
    v.UpdateEngineSound();
    const int32_t loop = v.engineSoundChannel;
    ASSERT_NE(loop, -1);
    // Destroyed while turning: speed 0, the turn kept.
    v.state = kVehicleWreckState;
    v.speed = 0.0f;
    // A turn is enough to run a tracked engine, so without a check of the wreck state this value
    // would keep the loop alive.
    v.turnValue = 0.4f;
    // One update is enough: a wreck does not wait out the 4 s of standing.
    v.Update();
    EXPECT_EQ(v.engineSoundChannel, -1);
    EXPECT_EQ(audio_.SampleOn(loop), -1);
    EXPECT_TRUE(audio_.ChannelsOf(15).empty()) << "a wreck's loop stops without the stop sound";
    // 300 frames are 6 s, longer than the 4 s of standing and the 1 s delay together, so a late
    // restart would show.
    for (int i = 0; i < 300; ++i) v.Update();
    EXPECT_EQ(v.engineSoundChannel, -1);
    EXPECT_TRUE(audio_.ChannelsOf(62).empty());
}

}  // namespace
