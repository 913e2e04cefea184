// The infantry tests' battle: the shot tests' clean state (flat terrain at
// height 80, an empty object world, the fixture tank and buildings, the
// effect definitions and the sound bank), both soldier lists empty, the
// system generator seeded with 1, the frame time at 20 ms, a fixed view
// looking north (-z), and the soldiers' sounds recorded through their seam.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/infantry/SoldierAnimation.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "battle/shots/shots_fixtures.h"

namespace infantry_fixtures {

using shots_fixtures::kFlatHeight;

struct PlayedSample {
    int32_t sample;
    Vector3 at;
};

inline std::vector<PlayedSample>& PlayedSamples() {
    static std::vector<PlayedSample> played;
    return played;
}

inline int32_t RecordSample(int32_t sample, const Vector3& at) {
    PlayedSamples().push_back({sample, at});
    return -1;
}

class InfantryTest : public shots_fixtures::ShotsTest {
protected:
    void SetUp() override {
        ShotsTest::SetUp();
        ResetInfantry();
        TheInfantry.playSample = RecordSample;
        PlayedSamples().clear();
        SimulationSwitch = 1;
        crt::srand(1);
        TheDisplay.frame_time = 20;
        // The camera looks along -z: view x is world x, view z is -world z.
        Matrix4 view;
        SetIdentityMatrix(view);
        view.m[10] = -1.0f;
        SetViewMatrix(view);
    }

    void TearDown() override {
        for (auto& v : vehicles_) {
            if (v->passengers) {
                v->passengers->DeleteAll();
                delete v->passengers;
                v->passengers = nullptr;
            }
        }
        for (VehicleEntry* e = world_ ? world_->vehicleEntries.head : nullptr; e; e = e->next) {
            if (e->vehicle && e->vehicle->passengers) {
                e->vehicle->passengers->DeleteAll();
                delete e->vehicle->passengers;
                e->vehicle->passengers = nullptr;
            }
        }
        ResetInfantry();
        PlayedSamples().clear();
        Matrix4 identity;
        SetIdentityMatrix(identity);
        SetViewMatrix(identity);
        ShotsTest::TearDown();
    }

    // A level soldier standing at the ground point, linked at the head,
    // looking 1000 north (his target, which sets his sprite's view).
    static Soldier* AddSoldier(float x, float z) {
        Soldier* s = SpawnSoldier(TheLevelSoldiers, {x, kFlatHeight, z}, 1, {}, nullptr);
        s->target = {x, 0.0f, z - 1000.0f};
        return s;
    }
    // A path of ground points, owned by the soldier.
    static void GivePath(Soldier& s, const std::vector<Vector2>& points, int32_t loops) {
        delete s.path;
        s.path = new Route();
        for (const Vector2& p : points) s.path->Append(p.x, p.y);
        s.loops = loops;
    }

    // The player's tank at the ground point: an entry of the world.
    VehicleEntry* AddPlayer(float x, float z, float heading = 0.0f) {
        VehicleEntry* entry = AddTank(x, z, heading);
        PlayerVehicleEntry = entry;
        return entry;
    }
    // Moves an entry's vehicle on the ground and refreshes its boxes.
    static void MoveVehicle(VehicleEntry& entry, float x, float z) {
        entry.vehicle->x = x;
        entry.vehicle->z = z;
        entry.vehicle->y = kFlatHeight;
        entry.UpdateBoxes();
    }

    static void SoldierFrames(int n) {
        for (int i = 0; i < n; ++i) UpdateSoldiers();
    }

    // The shots in flight of the kind on the active effect list.
    static std::vector<const ShotRecord*> Shots(uint32_t kind) {
        std::vector<const ShotRecord*> found;
        for (uint32_t i = 0; i < TheActiveEffects.count; ++i) {
            const ShotRecord* shot = TheActiveEffects.slots[i]->shot;
            if (shot && shot->kind == kind) found.push_back(shot);
        }
        return found;
    }
};

}  // namespace infantry_fixtures
