#include "battle/simulation/common/BattleSettings.h"

#include "engine/images/TextureCache.h"

BattleSettings TheBattleSettings;
PickupValues ThePickupValues[3];
PlayerSupplies ThePlayerSupplies;

void ResetBattleSettings() {
    TheBattleSettings = BattleSettings{};
    for (PickupValues& row : ThePickupValues) row = PickupValues{};
    ThePlayerSupplies = PlayerSupplies{};
}

uint32_t TextureReductionFlag(uint32_t setting) {
    if (setting == 0) return TextureReduce4;
    if (setting == 1) return TextureReduce2;
    return 0;
}

float MouseSensitivity(uint32_t setting) { return static_cast<float>(setting) * 0.16666667f + 0.1f; }

uint32_t VolumeFromSetting(uint32_t setting) { return setting * 64u / 10u; }
