// The troop transport: loading soldiers at its first waypoint, carrying them
// to another, opening its door and setting them down as infantry.
#include "battle/simulation/ai/AIBehaviours.h"
#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/infantry/Soldier.h"
#include "battle/simulation/vehicles/NodePoses.h"
#include "battle/simulation/vehicles/VehicleMotion.h"

namespace {

// The door's full opening, compared exactly as it is stored.
constexpr float kDoorOpen = 2.6179938f;
// The soldiers leave this long after the door has opened.
constexpr float kDeployDelay = 5.0f;
// A passenger walks nowhere until the infantry takes it over.
constexpr int32_t kPassengerWalk = -1;

// A transport whose load or total is not above 0 carries no one: its load
// timer would divide by zero and its total would never count as reached.
bool CarriesNoOne(const Vehicle& v) { return v.transportLoad <= 0 || v.transportTotal <= 0; }

bool CarriedItsTotal(const Vehicle& v) { return CarriesNoOne(v) || v.passengersLoaded >= v.transportTotal; }

Route* FirstWaypoint(const Vehicle& v) { return v.patrolRoute ? v.patrolRoute->next : nullptr; }

void BoardPassenger(Vehicle& v) {
    if (!v.passengers) v.passengers = new SoldierList;
    const Vector3 origin{0.0f, 0.0f, 0.0f};
    Soldier* record = SpawnSoldier(*v.passengers, origin, kPassengerWalk, origin, nullptr);
    record->state = TheAIGlobals.passengerCounter++;
}

// Every record, from the head, becomes a soldier of the level's infantry
// standing on the ground where the record stands.
void SetDownPassengers(Vehicle& v) {
    if (v.passengers) {
        while (Soldier* record = v.passengers->head) {
            Vector3 at = record->position;
            at.y = BattleTerrainHeight(at.x, at.z);
            SpawnSoldier(TheLevelSoldiers, at, kPassengerWalk, Vector3{}, nullptr);
            delete v.passengers->Remove(record);
        }
    }
    v.passengersAboard = 0;
    v.FreePassengers();
}

}  // namespace

void Vehicle::FreePassengers() {
    if (!passengers) return;
    passengers->DeleteAll();
    delete passengers;
    passengers = nullptr;
}

void Vehicle::PoseDoor() {
    PosePitchNode(detailedModel, vehicle_motion::DetailedBinding(*this).door, doorAngle);
    PosePitchNode(lowDetailModel, vehicle_motion::LowDetailBinding(*this).door, doorAngle);
}

namespace ai_behaviour {

void LoadTroops(Vehicle& v) {
    if (CarriesNoOne(v)) {
        v.ai.SetState(AIStateParado);
        return;
    }
    if (v.ai.timer >= 0.0f) return;
    ++v.passengersAboard;
    ++v.passengersLoaded;
    if (v.passengersAboard == v.transportLoad || v.passengersLoaded >= v.transportTotal)
        v.ai.SetState(AIStateSoldtransport);
    v.ai.timer = v.loadingTime / static_cast<float>(v.transportLoad);
    BoardPassenger(v);
}

void DeployTroops(Vehicle& v) {
    const float dt = FrameSeconds();
    if (v.passengersAboard > 0) {
        if (v.doorAngle != kDoorOpen) {
            v.doorAngle += dt;
            if (v.doorAngle >= kDoorOpen) {
                v.doorAngle = kDoorOpen;
                v.ai.timer = kDeployDelay;
            }
            v.PoseDoor();
        } else if (v.ai.timer < 0.0f) {
            SetDownPassengers(v);
        }
        return;
    }
    v.doorAngle -= dt;
    if (v.doorAngle <= 0.0f) v.doorAngle = 0.0f;
    v.PoseDoor();
    if (v.doorAngle <= 0.0f) v.ai.SetState(AIStateSoldtransport);
}

void CarryTroops(Vehicle& v) {
    if (!v.currentWaypoint) {
        v.currentWaypoint = FirstWaypoint(v);
        if (!v.currentWaypoint) {
            v.ai.SetState(AIStateParado);
            return;
        }
    }
    Route* first = FirstWaypoint(v);
    if (!v.DriveTo(v.currentWaypoint->x, v.currentWaypoint->z, -1.0f)) {
        WaypointDetour(v);
        return;
    }
    if (v.currentWaypoint != first) {
        v.currentWaypoint = first;
        v.ai.SetState(AIStateDeployTropas);
        return;
    }
    // A route of one waypoint loads and unloads where it stands: the last
    // load is set down before the transport stops.
    const uint32_t count = v.patrolRoute->Count();
    if (count == 1 && v.passengersAboard > 0) {
        v.ai.SetState(AIStateDeployTropas);
        return;
    }
    if (CarriedItsTotal(v)) {
        v.ai.SetState(AIStateParado);
        return;
    }
    if (count > 1) v.currentWaypoint = v.patrolRoute->Advance(NextRandom() % (count - 1) + 2);
    v.ai.SetState(AIStateRecogeTropas);
}

}  // namespace ai_behaviour
