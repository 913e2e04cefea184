// The AI controller that every vehicle embeds, and its pending messages.
// The records and their file form live here; what the states and messages
// do belongs to the AI's update.
#pragma once

#include <cstdint>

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
    // it is, no entry action; it must be a state of the table), the number of
    // messages and the messages, the first read at the head. A failure is
    // left on the cursor; whatever was read is still in the list.
    void Read(ObjectsFileCursor& cursor, Vehicle* vehicle);
    // Deletes every pending message.
    void FreeMessages();
    // One frame of the vehicle's AI: sets its four drive commands.
    // Stand-in until the AI's behaviour lands: it sets no command.
    void Update();
    uint32_t MessageCount() const;
};
