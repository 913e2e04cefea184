// The controller's message queue, its state switch and its event handler.
#include <cstdio>

#include "battle/simulation/ai/AIController.h"
#include "battle/simulation/ai/AIGeometry.h"
#include "battle/simulation/ai/NavGrid.h"
#include "battle/simulation/common/ArtilleryTypes.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/vehicles/VehicleMotion.h"
#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/FileHelpers.h"
#include "engine/shell/Random.h"

AIGlobals TheAIGlobals;

// The delete comes first because the assignment of a fresh record overwrites the pointer with null
// and the old vehicle could no longer be freed. A reference taken from AirStrikeShooter before
// this call is dangling after it.
void ResetAIGlobals() {
    delete TheAIGlobals.airStrikeShooter;
    TheAIGlobals = AIGlobals{};
    AirStrikeShooter();
}

namespace {

// The name tables, in 20-character slots as the game keeps them.
constexpr char kStateNames[kAIStateCount][20] = {
    "Parado",       "Patrulla",  "Destino",        "Decide",           "Seguimiento",   "Ataque",
    "Deambula",     "BuscaAtaque", "Vistazo",      "DefiendeZona",     "VuelveAinicio", "Escapa",
    "Espera",       "RecogeTropas", "DeployTropas", "Goto",            "Soldtransport", "Ambulancia",
    "EsperaAmbulancia", "AmbulanciaGoto", "AmbulanciaRepara", "AtacaMetralleta", "Artilleria",
    "EscapaPatrulla",
};

// Indexed by message kind, so the order must follow the values of AIMessageKind. A name can have
// at most 19 characters, since its terminating zero needs a place in the slot.
constexpr char kMessageNames[kAIMessageKindCount][20] = {
    "RestauraTorreta", "DoyAyuda", "TeVeo", "PideAyuda", "Oigo Disparo", "Voy a Trigger",
};

// The distances of the event handler.
constexpr float kHelpCallReach = 20000.0f;
// A new point this close to the goal already being driven to counts as the same call, and no new
// route is planned.
constexpr float kSameGoalRadius = 3500.0f;
// The turret returns forward this long after a state switch.
constexpr float kRestoreTurretDelay = 2.0f;

// The columns run from the least to the most skilled. Skill 1 at the middle difficulty reads index
// 2, which is 3 s of delay, shot factor 1.0 and aiming error 0.6; the easy setting moves it to
// index 1, which is 5 s, 1.5 and 0.9.
constexpr float kReactionDelays[5] = {8.0f, 5.0f, 3.0f, 1.5f, 0.0f};
// The last entry is a true 0, so a caller may multiply by this factor but not divide by it.
constexpr float kFireRateFactors[5] = {2.0f, 1.5f, 1.0f, 0.5f, 0.0f};
constexpr float kAimErrorFactors[5] = {1.2f, 0.9f, 0.6f, 0.4f, 0.2f};

}  // namespace

std::string AIStateLabel(int32_t state) {
    if (IsAIState(state)) return kStateNames[state];
    return std::to_string(state);
}

// Message records keep their kind as read from the file, so any number can arrive here and must be
// checked before it indexes the table; -1 comes out as "-1".
std::string AIMessageLabel(int32_t kind) {
    if (kind >= 0 && kind < kAIMessageKindCount) return kMessageNames[kind];
    return std::to_string(kind);
}

// ---------------------------------------------------------------- the queue

void AIController::Post(AIMessage* message) {
    LogError2("AI message %s posted, delay %f\n", AIMessageLabel(message->kind).c_str(),
              static_cast<double>(message->delay));
    // The message must not be in a list already, because its next pointer is overwritten here.
    message->next = messages;
    messages = message;
}

void AIController::PostDelayed(int32_t kind, float delay) {
    // Without a generator the draw is the middle value 300, which leaves the delay exactly as
    // asked.
    const uint32_t r = TheRandomGenerator ? TheRandomGenerator->Range(0, 600) : 300;
    auto* message = new AIMessage;
    message->kind = kind;
    // A draw of 450 on a delay of 2 s gives 2 + 150 * 0.001 * 2 = 2.3 s.
    message->delay = delay + (static_cast<float>(r) - 300.0f) * 0.001f * delay;
    Post(message);
}

// Messages behind the one that is handled are not aged in that frame, so they run out a little
// later than their delay says. Walking by the address of the link lets the head be unlinked like
// any other message.
void AIController::AgeMessages() {
    const float seconds = static_cast<float>(GetFrameTime()) * 0.001f;
    for (AIMessage** link = &messages; *link; link = &(*link)->next) {
        AIMessage* message = *link;
        message->delay -= seconds;
        // The test is strictly below 0: a message posted with delay 0 is handled at the first
        // ageing whose frame time is above 0.
        if (message->delay < 0.0f) {
            *link = message->next;
            // The message is taken out of the list before it is handled, because the handler can
            // switch state, and that posts to and drops from this same list.
            message->next = nullptr;
            HandleMessage(*message);
            delete message;
            // The walk cannot go on: the handler may have deleted the message that holds link,
            // through DropMessages.
            return;
        }
    }
}

void AIController::DropMessages(int32_t kind) {
    AIMessage** link = &messages;
    while (*link) {
        AIMessage* message = *link;
        if (message->kind == kind) {
            *link = message->next;
            // The link stays where it is, since it already points to the following message; two
            // neighbours of the same kind are therefore both removed.
            delete message;
        } else {
            link = &message->next;
        }
    }
}

bool AIController::HasMessage(int32_t kind) const {
    for (const AIMessage* m = messages; m; m = m->next)
        if (m->kind == kind) return true;
    return false;
}

// ---------------------------------------------------------------- the state switch

void AIController::SetState(AIState newState) {
    // The entry actions write to the vehicle, so without one only the state is recorded.
    if (!owner) {
        state = newState;
        return;
    }
    if (newState != AIStateArtilleria) owner->startTimer = 0.0f;
    // Both flags are needed before state changes. Going from one run state to the other keeps the
    // patient waiting. The nested SetState on the patient cannot come back here, as its own state
    // is not a run state.
    const bool wasAmbulanceRun = state == AIStateAmbulanciaGoto || state == AIStateAmbulanciaRepara;
    const bool staysAmbulanceRun = newState == AIStateAmbulanciaGoto || newState == AIStateAmbulanciaRepara;
    // An ambulance that gives up its run releases the patient it was going to.
    if (wasAmbulanceRun && !staysAmbulanceRun && owner->partner &&
        owner->partner->ai.state == AIStateEsperaAmbulancia)
        owner->partner->ai.SetState(AIStateDecide);
    // EnterState switches on the new state, so it must be stored first. There is no early exit for
    // an unchanged state: entering it again runs its entry action again.
    state = newState;
    EnterState();
}

// Needs an owner, which SetState has checked. States that reach the default keep the timers and
// flags they find.
void AIController::EnterState() {
    Vehicle& v = *owner;
    switch (state) {
        case AIStateParado:
        case AIStatePatrulla:
        case AIStateDestino:
        case AIStateDecide:
        case AIStateSeguimiento:
        case AIStateDeambula:
        case AIStateVuelveAinicio:
        case AIStateEspera:
        case AIStateGoto:
        case AIStateSoldtransport:
            v.busy = 0;
            // The restoring message is posted only when the turret is not yet restored and none is
            // pending, so passing through several of these states in quick succession does not
            // pile up messages.
            if (!v.turretRestored && !HasMessage(AIMessageRestauraTorreta))
                PostDelayed(AIMessageRestauraTorreta, kRestoreTurretDelay);
            break;
        case AIStateAtaque:
            v.busy = 1;
            // A restoring message still pending from a calmer state would mark the turret as
            // restored in the middle of the attack. Clearing turretRestored lets the next calm
            // state post a new one.
            DropMessages(AIMessageRestauraTorreta);
            v.turretRestored = 0;
            break;
        case AIStateVistazo:
            v.glanceStep = 0;
            v.glanceBase = 0.0f;
            v.busy = 0;
            v.turretRestored = 0;
            DropMessages(AIMessageRestauraTorreta);
            break;
        case AIStateDefiendeZona:
            // Unlike the attack state, this one leaves busy as it was.
            DropMessages(AIMessageRestauraTorreta);
            v.turretRestored = 0;
            break;
        case AIStateEscapa:
            v.busy = 1;
            // Each new sighting that switches to this state again sets both timers back to their
            // full values.
            timer = 10.0f;
            auxTimer = 15.0f;
            break;
        case AIStateRecogeTropas:
            // The counter is shared by all vehicles, and each start of a loading sets it back to
            // 0.
            TheAIGlobals.passengerCounter = 0;
            // The loading time is split evenly over the load: 30 s for a load of 10 gives a timer
            // of 3 s.
            timer = v.loadingTime / static_cast<float>(v.transportLoad);
            break;
        case AIStateDeployTropas:
            timer = 0.0f;
            break;
        case AIStateAmbulanciaRepara:
            timer = 10.0f;
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- the event handler

void AIController::GoAnswering(float x, float z) {
    Vehicle& v = *owner;
    std::unique_ptr<Route> route = TheNavGrid.FindRoute(v.x, v.z, x, z, 0, 0);
    // No route leaves the path empty: every behaviour reads that as "none".
    delete v.path;
    // The vehicle holds its path by a raw pointer, so release hands the route over and the next
    // replacement must delete it.
    v.path = route ? route.release() : new Route;
    SetState(AIStateDestino);
    // HandleSighting reads this mark to turn an answering vehicle on the enemy it meets.
    v.pathAnswersCall = 1;
    // The point asked for is kept apart from the path, so that HandleHeardPoint can compare later
    // points with it.
    v.goalX = x;
    v.goalZ = z;
}

void AIController::HandleMessage(AIMessage& message) {
    if (!owner) return;
    Vehicle& v = *owner;
    // The caller deletes the message after this returns, so a message ignored here is lost and not
    // put off.
    if (state == AIStateArtilleria) return;
    // A dormant vehicle ignores the first four kinds but still reacts to a heard shot and to a
    // trigger.
    const bool dormant = v.dormant != 0;
    switch (message.kind) {
        case AIMessageRestauraTorreta:
            if (dormant) return;
            v.turretRestored = 1;
            v.sweepStep = 0;
            return;
        case AIMessageDoyAyuda: {
            if (dormant) return;
            if (Distance2D(v.x, v.z, message.x, message.z) > kHelpCallReach) return;
            if (v.engaged || v.skirmishing) return;
            if (state == AIStateDestino && v.path && v.path->next &&
                Distance2D(v.path->LastX(), v.path->LastZ(), message.x, message.z) < kSameGoalRadius)
                return;
            // Written as a negated "less than", so a distance equal to the radius counts as
            // outside the leash.
            if (!v.roamsFree &&
                !(Distance2D(v.homeX, v.homeZ, message.x, message.z) < static_cast<float>(v.leashRadius)))
                return;
            GoAnswering(message.x, message.z);
            return;
        }
        case AIMessageTeVeo:
            if (dormant) return;
            HandleSighting();
            return;
        case AIMessagePideAyuda:
            if (dormant) return;
            v.CallForHelp();
            return;
        case AIMessageOigoDisparo:
            HandleHeardPoint(message, true);
            return;
        // A trigger sends the vehicle even when its search mode is 0 or the point lies beyond its
        // leash; a heard shot does not.
        case AIMessageVoyATrigger:
            HandleHeardPoint(message, false);
            return;
        default:
            LogError("AI message of unknown kind %s handled\n", AIMessageLabel(message.kind).c_str());
            return;
    }
}

void AIController::HandleSighting() {
    Vehicle& v = *owner;
    // Set whatever the sighting mode is; from then on calls for help and heard points are ignored
    // while it stays set.
    v.engaged = 1;
    const Vehicle* player = vehicle_motion::PlayerVehicle();
    bool engage = false;
    switch (v.sightingMode) {
        case 1: v.skirmishing = 1; break;
        case 2: engage = true; break;
        case 3:
            // The target is tested for null first, because a missing player would otherwise equal
            // a missing target.
            if (v.target && v.target == player) engage = true;
            else v.skirmishing = 1;
            break;
        default: break;
    }
    const AIState attack = v.roamsFree ? AIStateAtaque : AIStateDefiendeZona;
    // Fleeing takes precedence over the sighting mode, and also clears the skirmish that mode 1 or
    // 3 has just set.
    if (v.fleesOnSight) {
        if (state != AIStateEscapaPatrulla) SetState(AIStateEscapa);
        v.skirmishing = 0;
    } else if (engage) {
        const VehicleType& type = GetVehicleType(v.type);
        // The choice goes by armament: a gun attacks, though artillery types keep their current
        // state; a machine gun attacks only if the type's AtacaMetralleta is not 0; the rest flee.
        if (type.nodes.hasGun) {
            if (!IsArtilleryType(v.type)) SetState(attack);
        } else if (type.nodes.hasMachineGun && type.physics.AtacaMetralleta != 0.0f) {
            SetState(AIStateAtacaMetralleta);
        } else if (state != AIStateEscapaPatrulla) {
            SetState(AIStateEscapa);
        }
        return;
    }
    // A vehicle answering a call that sights an enemy turns on it.
    if (state == AIStateDestino && v.pathAnswersCall == 1) {
        SetState(attack);
        v.skirmishing = 0;
    }
}

void AIController::HandleHeardPoint(const AIMessage& message, bool consultSearchAndLeash) {
    Vehicle& v = *owner;
    if (v.engaged || v.skirmishing) return;
    if (consultSearchAndLeash && v.searchMode == 0) return;
    // Stored before the goal and leash checks, so a vehicle that stays where it is still remembers
    // the point.
    v.lastKnownX = message.x;
    v.lastKnownZ = message.z;
    if (state == AIStateDestino && v.path && v.path->next &&
        Distance2D(v.goalX, v.goalZ, message.x, message.z) < kSameGoalRadius)
        return;
    if (consultSearchAndLeash && !v.roamsFree &&
        !(Distance2D(v.homeX, v.homeZ, message.x, message.z) < static_cast<float>(v.leashRadius)))
        return;
    GoAnswering(message.x, message.z);
}

// ---------------------------------------------------------------- skill factors

float SkillFactor(const float table[5], int32_t skill) {
    // Widened to 64 bits so that adding 1 to the largest skill value cannot overflow. Skill 0
    // gives index 0 on easy, 1 in the middle and 2 on hard, so reaction delays of 8, 5 and 3 s.
    int64_t index = static_cast<int64_t>(skill) + 1;
    const uint32_t difficulty = TheBattleSettings.difficulty;
    if (difficulty == DifficultyEasy) index -= 1;
    else if (difficulty >= DifficultyHard) index += 1;
    if (index < 0 || index > 4) return 3.0f;
    return table[index];
}

float AIController::ReactionDelay() const { return owner ? SkillFactor(kReactionDelays, owner->reactionSkill) : 3.0f; }
float AIController::FireRateFactor() const { return owner ? SkillFactor(kFireRateFactors, owner->fireRateSkill) : 3.0f; }
float AIController::AimErrorFactor() const { return owner ? SkillFactor(kAimErrorFactors, owner->aimSkill) : 3.0f; }
