/*
 * Defines the shared bank pointer, null until the battle sets it.
 */
#include "battle/simulation/common/BattleSound.h"

SoundBank* BattleSoundBank = nullptr;
