// Stand-in bodies until the HUD lands.
#include "battle/mission/hud/WeaponPanel.h"

WeaponPanel* TheWeaponPanel = nullptr;

WeaponPanel::WeaponPanel() = default;

WeaponPanel::~WeaponPanel() = default;

void WeaponPanel::SetVehicle(uint32_t, uint32_t) {}

void WeaponPanel::SetGunState(float, int32_t, uint32_t) {}

void WeaponPanel::SetRoundCounts(int32_t, int32_t, int32_t, int32_t) {}

void WeaponPanel::SetGauges(int32_t, int32_t) {}

void WeaponPanel::SetClockDigits(int32_t) {}

void WeaponPanel::Draw(float, float, float, float, int32_t) {}
