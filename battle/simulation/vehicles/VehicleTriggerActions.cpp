// The orders that a fired trigger zone gives the vehicles listed in it.
#include "battle/simulation/ai/AIState.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/vehicles/Vehicle.h"

namespace {

constexpr int32_t kTakeAsTarget = 0;
constexpr int32_t kGoToTrigger = 1;

}  // namespace

void Vehicle::HandleTriggerAction(int32_t action, const VehicleEntry* from) {
    Vehicle* intruder = from ? from->vehicle : nullptr;
    // A zone set off by a wreck (its entry burns on where it died) orders
    // nothing.
    if (intruder && intruder->state == kVehicleWreckState) return;
    dormant = 0;
    // Without the vehicle that set the zone off there is nothing to aim at or
    // drive to: only the wake-up above stands.
    if (!intruder) return;
    if (action == kTakeAsTarget) {
        if (ai.state == AIStateArtilleria && startTimer == 0.0f) target = intruder;
        return;
    }
    if (action != kGoToTrigger || ai.HasMessage(AIMessageVoyATrigger)) return;
    AIMessage* message = new AIMessage{};
    message->kind = AIMessageVoyATrigger;
    message->delay = 0.0f;
    message->x = intruder->x;
    message->z = intruder->z;
    message->sender = intruder;
    ai.Post(message);
}
