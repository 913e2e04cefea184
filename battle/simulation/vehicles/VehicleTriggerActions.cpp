// Stand-in until the vehicle's aiming and trigger actions land: the orders
// a fired trigger zone gives, with the message posted directly at the head
// of the controller's list (the AI controller's Post will do it).
#include "battle/simulation/ai/AIState.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/vehicles/Vehicle.h"

void Vehicle::HandleTriggerAction(int32_t action, const VehicleEntry* from) {
    const Vehicle* intruder = from ? from->vehicle : nullptr;
    if (intruder && intruder->state == kVehicleWreckState) return;
    dormant = 0;
    if (action == 0) {
        if (ai.state == AIStateArtilleria && startTimer == 0.0f && intruder) target = const_cast<Vehicle*>(intruder);
        return;
    }
    if (action != 1 || !intruder) return;
    for (const AIMessage* m = ai.messages; m; m = m->next)
        if (m->kind == AIMessageVoyATrigger) return;
    AIMessage* message = new AIMessage{};
    message->kind = AIMessageVoyATrigger;
    message->x = intruder->x;
    message->z = intruder->z;
    message->next = ai.messages;
    ai.messages = message;
}
