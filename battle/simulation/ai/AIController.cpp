#include "battle/simulation/ai/AIController.h"

#include "battle/simulation/common/ObjectsFileCursor.h"
#include "engine/shell/FileHelpers.h"

void AIMessage::Read(ObjectsFileCursor& cursor) {
    delay = cursor.ReadFiniteF32("message delay");
    kind = cursor.ReadI32();
    x = cursor.ReadFiniteF32("message x");
    y = 0.0f;
    z = cursor.ReadFiniteF32("message z");
    sender = nullptr;
    next = nullptr;
}

void AIController::Clear() {
    timer = 0.0f;
    owner = nullptr;
    messages = nullptr;
    state = AIStateParado;
    auxTimer = 0.0f;
}

void AIController::Read(ObjectsFileCursor& cursor, Vehicle* vehicle) {
    owner = vehicle;
    cursor.ReadU32();  // not used
    const int32_t read_state = cursor.ReadI32();
    const uint32_t count = cursor.ReadU32();
    if (cursor.Failed()) return;
    // The stored state runs no entry action and the reset before play
    // replaces it, so an odd value costs nothing but itself: it reads as
    // standing, and the rest of the record, and of the level, is read on.
    if (IsAIState(read_state)) {
        state = static_cast<AIState>(read_state);
    } else {
        LogError("AI controller state %d out of range, read as Parado\n", static_cast<int>(read_state));
        state = AIStateParado;
    }
    if (!cursor.CanHold(count, kAIMessageRecordSize, "message list", "messages")) return;
    // Appended in file order: the first record read is the head.
    AIMessage** tail = &messages;
    while (*tail) tail = &(*tail)->next;
    for (uint32_t i = 0; i < count && !cursor.Failed(); ++i) {
        auto* message = new AIMessage;
        message->Read(cursor);
        *tail = message;
        tail = &message->next;
    }
}

void AIController::FreeMessages() {
    while (messages) {
        AIMessage* next = messages->next;
        delete messages;
        messages = next;
    }
}

uint32_t AIController::MessageCount() const {
    uint32_t count = 0;
    for (const AIMessage* m = messages; m; m = m->next) ++count;
    return count;
}
