// Stand-in bodies until the HUD lands.
#include "battle/mission/hud/WeaponPanel.h"

WeaponPanel* TheWeaponPanel = nullptr;

WeaponPanel::WeaponPanel() = default;

WeaponPanel::~WeaponPanel() = default;
