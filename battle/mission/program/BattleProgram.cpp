// The battle program, KRMAP.vkx.
#include "battle/mission/main/BattleMain.h"
#include "engine/shell/AppShell.h"

const char* AppWindowCaption = "Korvale Map Editor";

int AppMain() { return BattleMain(); }
