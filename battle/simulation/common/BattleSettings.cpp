#include "battle/simulation/common/BattleSettings.h"

#include <algorithm>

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

uint32_t VolumeFromSetting(uint32_t setting) {
    // In 64 bits: a 32-bit product wraps for the settings above 67108863,
    // so that a large value (2^26, say) would come out silent.
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{setting} * 64u / 10u, kSettingVolumeMax));
}

uint32_t ScreenHeightFor(uint32_t width) {
    // Three quarters of any 32-bit width fit 32 bits; the product does not.
    return static_cast<uint32_t>(uint64_t{width} * 3u / 4u);
}
