// The vehicle alerts: how the vehicles of one side warn and help one another
// by walks over the object world's vehicle entries (the noise of a shot, a
// call for help, a call for an ambulance, an ambulance's search for a
// patient), and the same walk that resets every vehicle's AI before play.
// Every walk takes the entries in list order, so the first qualifying entry
// is always the same one for the same level.
#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/ai/Route.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"

namespace {

// How far a shot is heard, how far a help call reaches from the caller's
// target, and how far an ambulance and its patient may be apart.
constexpr float kHearingReach = 12000.0f;
constexpr float kHelpCallReach = 20000.0f;
constexpr float kAmbulanceReach = 30000.0f;
// The patient search: the score to beat at the start, the score of an entry
// that cannot be a patient, and the most health a patient may have.
constexpr float kNoPatientYet = 100000.0f;
constexpr float kNotAPatient = 1000.0f;
constexpr float kPatientHealthLimit = 70.0f;
// The side word of the Allied types.
constexpr int32_t kAlliedSide = 0;

int32_t SideOf(const Vehicle& vehicle) { return GetVehicleType(vehicle.type).side; }

Vehicle* PlayerVehicle() { return PlayerVehicleEntry ? PlayerVehicleEntry->vehicle : nullptr; }

bool IsWreck(const Vehicle& vehicle) { return vehicle.state == kVehicleWreckState; }

// A message that carries a point and a sender, posted at the receiver's own
// reaction delay: no random factor, so the same shot is answered at the same
// moment in every run.
void PostPointMessage(Vehicle& receiver, int32_t kind, float x, float z, Vehicle* sender) {
    auto* message = new AIMessage;
    message->kind = kind;
    message->delay = receiver.ai.ReactionDelay();
    message->x = x;
    message->y = 0.0f;
    message->z = z;
    message->sender = sender;
    receiver.ai.Post(message);
}

}  // namespace

// ---------------------------------------------------------------- the noise of a shot

void ObjectWorld::NoiseAlert(float x, float y, float z, Vehicle* shooter) {
    for (VehicleEntry* entry = vehicleEntries.head; entry; entry = entry->next)
        entry->HearShot(x, y, z, shooter);
}

// The height of the shot plays no part: hearing is measured on the ground.
void VehicleEntry::HearShot(float x, float /*y*/, float z, Vehicle* shooter) {
    // A shot without a shooter has no side to take: nobody answers it.
    if (!vehicle || !shooter) return;
    Vehicle& v = *vehicle;
    if (Distance2D(v.x, v.z, x, z) > kHearingReach) return;
    Vehicle* player = PlayerVehicle();
    const int32_t side = SideOf(v);
    if (player && shooter == player && SideOf(*player) != kAlliedSide) {
        // The player in a German vehicle: the Allies take him for one of
        // theirs, anyone else hears him, and he is found out even when the
        // hearer goes on to post nothing.
        if (side == kAlliedSide) return;
        player->revealed = 1;
    } else if (side == SideOf(*shooter)) {
        return;
    }
    if (v.engaged || v.skirmishing || &v == player) return;
    if (v.ai.HasMessage(AIMessageOigoDisparo)) return;
    PostPointMessage(v, AIMessageOigoDisparo, x, z, shooter);
}

// ---------------------------------------------------------------- the call for help

void Vehicle::CallForHelp() {
    if (!TheObjectWorld) return;
    for (VehicleEntry* entry = TheObjectWorld->vehicleEntries.head; entry; entry = entry->next)
        entry->AnswerHelpCall(*this);
}

// An ally already on its way is posted again: the message's handler keeps it
// from planning the same trip twice.
void VehicleEntry::AnswerHelpCall(Vehicle& caller) {
    if (!vehicle) return;
    Vehicle& v = *vehicle;
    if (&v == PlayerVehicle() || &v == &caller) return;
    if (v.engaged || v.skirmishing || IsWreck(v)) return;
    if (SideOf(v) != SideOf(caller)) return;
    if (!v.answersHelpCalls || !caller.target) return;
    const Vehicle& goal = *caller.target;
    if (Distance2D(v.x, v.z, goal.x, goal.z) > kHelpCallReach) return;
    PostPointMessage(v, AIMessageDoyAyuda, goal.x, goal.z, &caller);
}

// ---------------------------------------------------------------- ambulances

bool Vehicle::CallAmbulance() {
    if (!TheObjectWorld) return false;
    for (VehicleEntry* entry = TheObjectWorld->vehicleEntries.head; entry; entry = entry->next)
        if (entry->OfferAmbulance(*this)) return true;
    return false;
}

bool VehicleEntry::OfferAmbulance(Vehicle& patient) {
    if (!vehicle || !PlayerVehicleEntry) return false;
    Vehicle& v = *vehicle;
    if (&v == PlayerVehicle() || IsWreck(v) || &v == &patient) return false;
    if (SideOf(v) != SideOf(patient)) return false;
    // An ambulance on its way home is still free to be called.
    const bool free = v.ai.state == AIStateAmbulancia ||
                      (v.ai.state == AIStateVuelveAinicio && v.initialState == AIStateAmbulancia);
    if (!free || Distance2D(v.x, v.z, patient.x, patient.z) > kAmbulanceReach) return false;
    v.ai.SetState(AIStateAmbulanciaGoto);
    v.partner = &patient;
    return true;
}

float VehicleEntry::PatientHealth(const Vehicle& ambulance) const {
    if (!vehicle || !PlayerVehicleEntry) return kNotAPatient;
    const Vehicle& v = *vehicle;
    if (&v == PlayerVehicle() || IsWreck(v) || &v == &ambulance) return kNotAPatient;
    if (SideOf(v) != SideOf(ambulance) || v.skirmishing || v.busy) return kNotAPatient;
    if (Distance2D(v.x, v.z, ambulance.x, ambulance.z) > kAmbulanceReach) return kNotAPatient;
    return v.health;
}

// Only a strictly lower score replaces the candidate, so of equal healths
// the entry met first wins.
Vehicle* Vehicle::FindPatient() {
    if (!TheObjectWorld) return nullptr;
    float best = kNoPatientYet;
    Vehicle* patient = nullptr;
    for (VehicleEntry* entry = TheObjectWorld->vehicleEntries.head; entry; entry = entry->next) {
        const float score = entry->PatientHealth(*this);
        if (score < best && score <= kPatientHealthLimit) {
            best = score;
            patient = entry->vehicle;
        }
    }
    return patient;
}

// ---------------------------------------------------------------- the reset before play

void ObjectWorld::ResetVehicleAI() {
    for (VehicleEntry* entry = vehicleEntries.head; entry; entry = entry->next) entry->ResetAI();
}

void VehicleEntry::ResetAI() {
    if (!vehicle) return;
    Vehicle& v = *vehicle;
    v.homeX = v.x;
    v.homeZ = v.z;
    v.homeHeading = v.heading;
    // No AI vehicle fires in its first second.
    v.gunTimer = 0.0f;
    v.aiShotTimer = 1.0f;
    v.avoidMode = 0;
    v.glanceStep = 0;
    v.glanceBase = 0.0f;
    v.sweepStep = 0;
    v.sweepTimer = 0.0f;
    v.engaged = 0;
    v.skirmishing = 0;
    v.busy = 0;
    v.revealed = 0;
    v.blindTimer = 0.0f;
    v.turretRestored = 1;
    v.target = nullptr;
    v.partner = nullptr;
    v.passengersAboard = 0;
    v.passengersLoaded = 0;
    v.currentWaypoint = v.patrolRoute ? v.patrolRoute->next : nullptr;
    // The state switch zeroes the start timer, so the delay is set after it.
    if (v.startDelay == 0) {
        v.ai.SetState(static_cast<AIState>(v.initialState));
    } else {
        v.ai.SetState(AIStateParado);
        v.startTimer = static_cast<float>(v.startDelay);
    }
    v.partner = v.linkedVehicle;
}
