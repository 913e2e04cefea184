// Stand-in body until the frame render and the mission logic land.
#include "battle/mission/frame/BattleFrame.h"

#include "battle/mission/main/BattleMain.h"
#include "battle/mission/screens/OverlayScreen.h"
#include "engine/pipeline/RenderStateCache.h"

void RunBattleFrame() {
    BeginScene();
    ClearTargets(ClearTarget | ClearDepth);
    if (OverlayScreen* overlay = TheBattle.overlay) {
        overlay->UpdateFade();
        overlay->Draw();
    }
    EndScene();
}
