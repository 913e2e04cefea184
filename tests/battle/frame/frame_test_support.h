// The frame tests' tools: a sink that records what the frame sends out
// (sounds, music, texts, messages, aircraft, cursor, restarts), objectives
// answered from a table, and a fixture with a player's vehicle of a fixture
// type on a clean battle state.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/frame/MissionLogic.h"
#include "battle/mission/level/LevelStart.h"
#include "battle/mission/play/PlayerControls.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/vehicles/vehicle_fixtures.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/DisplayDevice.h"

namespace frame_test {

struct SoundCall {
    int32_t sample;
    bool placed;  // PlaySampleAt
    Vector3 at;
};

struct AircraftCall {
    float x, z, heading;
    int32_t number;
};

// Every text the frame drew, with its kind and place.
struct TextCall {
    std::string kind;  // "print", "text", "box", "record"
    float x, y;
    std::string text;  // the record's number for "record"
};

class RecordingSink : public FrameSink {
public:
    int32_t PlaySample(int32_t sample) override {
        sounds.push_back({sample, false, {}});
        return nextChannel++;
    }
    int32_t PlaySampleAt(int32_t sample, const Vector3& at) override {
        sounds.push_back({sample, true, at});
        return nextChannel++;
    }
    void StopSample(int32_t channel) override { stopped.push_back(channel); }
    void SetMusicPosition(uint32_t order) override { music.push_back(order); }
    void PrintScreenText(float x, float y, const char* text) override { texts.push_back({"print", x, y, text}); }
    void DrawText(const char* text, float x, float y) override { texts.push_back({"text", x, y, text}); }
    void DrawTextBox(const char* text, float x, float y, float, float) override {
        texts.push_back({"box", x, y, text});
    }
    void DrawTextRecord(uint32_t record) override { texts.push_back({"record", 0, 0, std::to_string(record)}); }
    void QueueTextRecord(uint32_t record) override { queued.push_back(record); }
    VehicleEntry* AddAircraft(float x, float z, float heading, int32_t number) override {
        aircraft.push_back({x, z, heading, number});
        return nullptr;
    }
    void CentreCursor() override { ++cursorCentred; }
    void PlaceCursor(int32_t x, int32_t y) override { cursorPlaced.push_back({x, y}); }
    void RestartLevel() override { ++restarts; }

    std::vector<int32_t> Samples() const {
        std::vector<int32_t> samples;
        for (const SoundCall& call : sounds) samples.push_back(call.sample);
        return samples;
    }
    // The texts drawn that contain the words.
    bool Drew(const std::string& words) const {
        for (const TextCall& call : texts) {
            if (call.text.find(words) != std::string::npos) return true;
        }
        return false;
    }
    const TextCall* Find(const std::string& words) const {
        for (const TextCall& call : texts) {
            if (call.text.find(words) != std::string::npos) return &call;
        }
        return nullptr;
    }
    void ClearFrame() {
        sounds.clear();
        stopped.clear();
        music.clear();
        texts.clear();
        queued.clear();
        aircraft.clear();
    }

    std::vector<SoundCall> sounds;
    std::vector<int32_t> stopped;
    std::vector<uint32_t> music;
    std::vector<TextCall> texts;
    std::vector<uint32_t> queued;
    std::vector<AircraftCall> aircraft;
    int cursorCentred = 0;
    std::vector<std::pair<int32_t, int32_t>> cursorPlaced;
    int restarts = 0;
    int32_t nextChannel = 7;
};

// The sink in place of the battle's for the scope.
class SinkScope {
public:
    explicit SinkScope(FrameSink& sink) : saved_(TheFrameSink) { TheFrameSink = &sink; }
    ~SinkScope() { TheFrameSink = saved_; }
    SinkScope(const SinkScope&) = delete;
    SinkScope& operator=(const SinkScope&) = delete;

private:
    FrameSink* saved_;
};

// Objectives from tables: the open count and kind of each group, the
// failed flag, and a marked objective per group.
class TableObjectives : public ObjectiveQueries {
public:
    uint32_t CountOpen(int32_t group) const override {
        const auto it = open.find(group);
        return it == open.end() ? 0 : it->second;
    }
    int32_t GetGroupKind(int32_t group) const override {
        const auto it = kinds.find(group);
        return it == kinds.end() ? 0 : it->second;
    }
    uint32_t IsFailed(int32_t) const override { return failed; }
    bool FindNearestOpen(int32_t group, const Vector3&, ObjectiveMark* out) const override {
        const auto it = marks.find(group);
        if (it == marks.end()) return false;
        *out = it->second;
        return true;
    }

    // The mission state's groups as the level start counts them.
    void StartGroups(MissionState& state) const {
        CountObjectiveGroups(
            state, [this](int32_t group) { return CountOpen(group); },
            [this](int32_t group) { return GetGroupKind(group); });
    }

    std::map<int32_t, uint32_t> open;
    std::map<int32_t, int32_t> kinds;
    uint32_t failed = 0;
    std::map<int32_t, ObjectiveMark> marks;
};

// Vehicle types of the fixtures: an armed tracked tank with a machine gun,
// an unarmed tracked type with a turret, and an armed wheeled car.
constexpr uint32_t kTank = 0;
constexpr uint32_t kTurretOnly = 1;
constexpr uint32_t kWheeled = 2;
constexpr float kShellChangeTime = 2.5f;

// A clean battle state, the fixture types and a recording sink in place.
class PlayerFrameTest : public vehicle_fixtures::BattleVehicleTest {
protected:
    void SetUp() override {
        vehicle_fixtures::BattleVehicleTest::SetUp();
        ResetBattleState();
        // As a level without "Time" starts.
        TheMissionState.timeLimit = -1;
        scope_ = std::make_unique<SinkScope>(sink_);
        // A tank with turret, gun and machine gun.
        InstallModels(kTank, Own(vehicle_fixtures::NamedNodes({"torreta", "canyonbase", "canyon", "machinegunsoporte",
                                                                "machinegunbase", "machinegun"})));
        InstallModels(kTurretOnly, Own(vehicle_fixtures::NamedNodes({"torreta"})));
        InstallModels(kWheeled, Own(vehicle_fixtures::NamedNodes({"torreta", "canyonbase", "canyon"})));
        for (uint32_t type : {kTank, kTurretOnly, kWheeled}) {
            PhysicsSet& physics = GetVehicleType(type).physics;
            physics.Vehiculo = type == kWheeled ? VehicleClassWheeled : VehicleClassTracked;
            physics.TiempoRecargaCambio = kShellChangeTime;
            physics.Canyon_minelevation = -0.1f;
            physics.Canyon_maxelevation = 0.3f;
            physics.Canyon_maxrotation = 3.1415927f;
        }
        GetVehicleType(kAircraftType).physics.Vehiculo = VehicleClassAircraft;
    }
    void TearDown() override {
        PlayerVehicleEntry = nullptr;
        entries_.clear();
        delete TheObjectWorld;
        TheObjectWorld = nullptr;
        scope_.reset();
        ResetBattleState();
        vehicle_fixtures::BattleVehicleTest::TearDown();
    }

    // A vehicle of the type in an entry of the test's own; with `player` the
    // player's entry.
    Vehicle* AddVehicle(uint32_t type, bool player = true) {
        auto entry = std::make_unique<VehicleEntry>();
        entry->vehicle = new Vehicle(type, 0, 1000.0f, 0.0f, 2000.0f, 0.0f);
        if (player) PlayerVehicleEntry = entry.get();
        entries_.push_back(std::move(entry));
        return entries_.back()->vehicle;
    }
    Vehicle* Player() { return PlayerVehicleEntry ? PlayerVehicleEntry->vehicle : nullptr; }

    // One frame of the controls (with the player's vehicle) at dt ms on a
    // 640 x 480 display.
    void Controls(const FrameInput& input, int32_t dt = 20) {
        ASSERT_NE(Player(), nullptr);
        RunPlayerControls(TheMissionState, *Player(), input, dt, 640, 480);
    }

    RecordingSink sink_;
    std::unique_ptr<SinkScope> scope_;
    std::vector<std::unique_ptr<VehicleEntry>> entries_;
};

// An input with the pointer at the centre of a 640 x 480 display and the
// keys held.
inline FrameInput CentredInput(std::initializer_list<uint32_t> keys = {}) {
    FrameInput input;
    input.cursor.x = 320;
    input.cursor.y = 240;
    for (uint32_t key : keys) input.SetKey(key, true);
    return input;
}

}  // namespace frame_test
