// A troop transport's passengers: on their seats, and stepping out two by
// two along the seat lines while the transport deploys them.
#include "battle/simulation/ai/AIState.h"
#include "battle/simulation/infantry/SoldierAnimation.h"
#include "battle/simulation/infantry/SoldierDrawing.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleBindings.h"
#include "battle/simulation/vehicles/VehicleMotion.h"

using vehicle_motion::DetailedBinding;

namespace {

constexpr float kDeploySeconds = 5.0f;
constexpr float kLegsPerSecond = 1.2f;
constexpr float kPassengerHeight = 135.0f;
constexpr int32_t kSeatsPerSide = 3;

Vector3 NodePosition(const Vehicle& transport, int32_t node) {
    Matrix4 placed;
    transport.GetRestNodeMatrix(node, placed);
    return {placed.m[12], placed.m[13], placed.m[14]};
}

Vector3 Along(const Vector3& from, const Vector3& to, float q) {
    return {from.x + q * (to.x - from.x), from.y + q * (to.y - from.y), from.z + q * (to.z - from.z)};
}

}  // namespace

void Soldier::PlaceAsPassenger(const Vehicle& transport) {
    float p = 0.0f;
    if (transport.ai.state == AIStateDeployTropas && transport.ai.timer > 0.0f) {
        p = (kDeploySeconds - transport.ai.timer) * kLegsPerSecond;
        animation = kAnimDieAway;  // stepping out
        StepAnimation();
    } else {
        frame = 0;
    }
    // A passenger record holds its number in its state.
    const int32_t number = state;
    const float q = p - static_cast<float>(number / 2) - 1.0f;
    const int32_t* seats = DetailedBinding(transport).seats + (number % 2 == 0 ? 0 : kSeatsPerSide);
    for (int32_t i = 0; i < kSeatsPerSide; ++i)
        if (seats[i] < 0) return;  // a transport without seats places nobody
    const Vector3 n0 = NodePosition(transport, seats[0]);
    const Vector3 n1 = NodePosition(transport, seats[1]);
    const Vector3 n2 = NodePosition(transport, seats[2]);
    if (q <= 0.0f) {
        // From N1 back past N0, one leg per pair still waiting.
        position = Along(n1, n0, -q);
    } else {
        position = Along(n1, n2, q);
        if (position.y < n2.y) position.y = n2.y;
    }
}

void SoldierList::PlacePassengers(const Vehicle& transport) {
    for (Soldier* soldier = head; soldier; soldier = soldier->next) soldier->PlaceAsPassenger(transport);
}

void SoldierList::DrawPassengers(Vehicle&) {
    for (Soldier* soldier = head; soldier; soldier = soldier->next)
        QueueSoldierBillboard(*soldier, soldier->width, kPassengerHeight, SoldierSheet::Soldier);
}
