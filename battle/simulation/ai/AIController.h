// The AI controller that every vehicle embeds, and its pending messages:
// the records and their file form, the message queue with its randomised
// delays, the state switch with its entry actions, the handling of each
// message kind and the skill factors. What each state does frame by frame
// belongs to the AI's update.
#pragma once

#include <cstdint>
#include <string>

#include "battle/simulation/ai/AIState.h"

class ObjectsFileCursor;
struct Vehicle;

// One pending event of the controller: handled once its delay has run out.
struct AIMessage {
    float delay = 0.0f;  // seconds left
    int32_t kind = 0;    // AIMessageKind, kept as read
    float x = 0.0f, y = 0.0f, z = 0.0f;  // a ground point; y is always 0
    Vehicle* sender = nullptr;           // the firing vehicle of "Oigo Disparo"
    AIMessage* next = nullptr;

    // One 16-byte message record: delay, kind, x, z (y = 0). The floats must
    // be finite; a failure is left on the cursor.
    void Read(ObjectsFileCursor& cursor);
};

constexpr uint32_t kAIMessageRecordSize = 16;

struct AIController {
    float timer = 0.0f;  // the state timer, seconds
    Vehicle* owner = nullptr;
    AIMessage* messages = nullptr;  // head of the pending list, newest first
    AIState state = AIStateParado;
    float auxTimer = 0.0f;

    AIController() = default;
    // The vehicle frees the messages explicitly (FreeMessages); the
    // controller is embedded and never copied.
    AIController(const AIController&) = delete;
    AIController& operator=(const AIController&) = delete;

    // Owner and state cleared, no messages. The message list must already
    // be empty or freed.
    void Clear();
    // The controller record: a word that is not used, the state (stored as
    // it is, no entry action; a value outside the table reads as "Parado"),
    // the number of messages and the messages, the first read at the head. A
    // failure is left on the cursor; whatever was read is still in the list.
    void Read(ObjectsFileCursor& cursor, Vehicle* vehicle);
    // Deletes every pending message.
    void FreeMessages();
    // One frame of the vehicle's AI: the blind timer, then (but for aircraft
    // and barges) the messages, the state machine and the turret's rest.
    void Update();
    // The timers, the search for enemies, the engagement, the current
    // state's behaviour and the skirmish fire of one frame.
    void RunState();
    uint32_t MessageCount() const;

    // Switches state: the start timer is zeroed (but for "Artilleria"), an
    // ambulance that gives up its run releases a waiting patient, then the
    // new state's entry action runs.
    void SetState(AIState newState);
    // Logs the message and links it at the head; the list takes it.
    void Post(AIMessage* message);
    // A message of the kind with the delay scaled by a random factor
    // between 0.7 and 1.3 (one draw, also for 0 s, which stays 0); its
    // point and sender are left unset.
    void PostDelayed(int32_t kind, float delay);
    // Once a frame: ages the messages from the head and handles the first
    // whose delay has become negative; the walk ends there.
    void AgeMessages();
    // The event handler of one message (already unlinked by the caller).
    void HandleMessage(AIMessage& message);
    // Unlinks and deletes every pending message of the kind.
    void DropMessages(int32_t kind);
    bool HasMessage(int32_t kind) const;

    // The skill factors: seconds of reaction delay, the factor of the shot
    // interval and the factor of the aiming error.
    float ReactionDelay() const;
    float FireRateFactor() const;
    float AimErrorFactor() const;

private:
    // Plans a route to the point and drives it as an answer ("Destino").
    void GoAnswering(float x, float z);
    void HandleSighting();
    void HandleHeardPoint(const AIMessage& message, bool consultSearchAndLeash);
    void EnterState();
};

// The skill table lookup: index skill + 1, one less at difficulty 0 and one
// more at 2; an index outside 0..4 gives 3.0.
float SkillFactor(const float table[5], int32_t skill);

// The name of a state or a message kind ("Parado", "Oigo Disparo"), or its
// number when the value is outside the table.
std::string AIStateLabel(int32_t state);
std::string AIMessageLabel(int32_t kind);

// The AI's program-wide values, in one record so that tests start clean.
struct AIGlobals {
    // Numbers the passenger records of a loading transport.
    int32_t passengerCounter = 0;
    // The shooter of every aircraft-gun shot, so that those shots take the
    // air-strike type's damage and blast figures: a whole vehicle record of
    // that type that belongs to no entry and is never updated or drawn.
    // Owned here; made by ResetAIGlobals (or at its first use).
    Vehicle* airStrikeShooter = nullptr;
};
extern AIGlobals TheAIGlobals;
// Counter 0 and a fresh shooter: every field zero or default but its type,
// the controller cleared. Shots still in flight from the old shooter fly on
// with the default shooter's values.
void ResetAIGlobals();
// The air-strike shooter, made when there is none yet.
Vehicle& AirStrikeShooter();
