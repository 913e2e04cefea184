#include "battle/simulation/effects/Effect.h"

Effect::~Effect() {
    // A slot that now holds another effect (an owner that replaced this one
    // while it faded) keeps that one.
    if (ownerSlot && *ownerSlot == this) *ownerSlot = nullptr;
}
