/*
 * Draws the loading screen and the promotion screen, each through one function that builds the
 * frame and another that also presents it. Both lay their content over the battle's overlay, if
 * there is one, so the doors and the frame form the background. The game font is shared between
 * the two screens, which is why the promotion screen sets its height back after use.
 */
#include "battle/mission/screens/LoadingScreens.h"

#include "battle/mission/main/BattleMain.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/mission/screens/OverlayScreen.h"
#include "battle/simulation/common/MissionState.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/text/FlatPrimitives.h"
#include "engine/text/Font.h"

std::function<void(uint32_t percent, bool with_button)> LoadingScreenObserver;

namespace {

// One promotion screen: its caption, the medal's place on the screen and the medal's cell in the
// shared texture.
struct Promotion {
    const char* text;
    float x, y, width, height;  // on the screen
    // The medal's texture rectangle as left, top, width and height.
    float left, top, texture_width, texture_height;
};

// Runs parallel to kPromotionMissions: the index found there picks the row here, so both must keep
// the same order and length.
constexpr Promotion kPromotions[5] = {
    {"{\\setalignment center}CORPORAL", 0.40312f, 0.34792f, 0.21094f, 0.325f, 0.0f, 0.0f, 0.50781f, 0.36328f},
    {"{\\setalignment center}SERGEANT", 0.40312f, 0.25625f, 0.2125f, 0.47708f, 0.0f, 0.36328f, 0.50781f, 0.63672f},
    {"{\\setalignment center}LIEUTENANT", 0.48281f, 0.4416f, 0.05156f, 0.13542f, 0.75391f, 0.81641f, 0.12891f,
     0.18359f},
    {"{\\setalignment center}CAPTAIN", 0.4625f, 0.44375f, 0.09844f, 0.13542f, 0.50781f, 0.81641f, 0.24609f, 0.18359f},
    {"{\\setalignment center}MAJOR", 0.40938f, 0.28125f, 0.19688f, 0.47292f, 0.50781f, 0.0f, 0.49219f, 0.81641f},
};

constexpr int32_t kPromotionMissions[5] = {14, 36, 46, 56, 57};
constexpr float kGameFontHeight = 0.03f;
constexpr float kPromotionFontHeight = 0.083f;

}  // namespace

int32_t PromotionForMission(int32_t mission) {
    for (int32_t p = 0; p < 5; ++p) {
        if (kPromotionMissions[p] == mission) return p;
    }
    return -1;
}

void DrawLoadingScreen(uint32_t percent, bool with_button) {
    // Told before anything is drawn. The test is needed because calling an empty std::function
    // throws.
    if (LoadingScreenObserver) LoadingScreenObserver(percent, with_button);
    DrawLoadingFrame(percent, with_button);
    PresentFrame();
}

void DrawLoadingFrame(uint32_t percent, bool with_button) {
    OverlayScreen* overlay = TheBattle.overlay;
    BeginScene();
    if (overlay) {
        overlay->Draw();
        overlay->DrawProgressBar(percent);
    }
    // The overlay's drawing ends in EndOverlay, which changes blend and stage states, so the
    // states for the texts are set after it.
    SetTranslucentTextureStates();
    if (TheMissionTexts) {
        TheMissionTexts->DrawTitle(static_cast<uint32_t>(TheMissionState.missionNumber));
        TheMissionTexts->records[kBriefingRecord].Draw(TheBattle.gameFont);
    }
    // The pointer comes last so that it lies over the texts, and it appears only together with the
    // button.
    if (with_button && overlay) overlay->DrawCursor();
    EndScene();
}

void DrawPromotionScreen(uint32_t promotion) {
    DrawPromotionFrame(promotion);
    PresentFrame();
}

void DrawPromotionFrame(uint32_t promotion) {
    // The index is unsigned, so a -1 from PromotionForMission becomes a huge number and draws
    // nothing either.
    if (promotion >= 5) return;
    const Promotion& p = kPromotions[promotion];
    IDirectDrawSurface7* medals = LoadTexture("Fichas/Texmenu/", "Medalletes.tga", nullptr, 0);
    BeginScene();
    if (TheBattle.overlay) TheBattle.overlay->Draw();
    SetTranslucentTextureStates();
    SetTexture(medals, 0);
    // The table gives the medal's width and height; its right and bottom
    // edges follow from them.
    const float right = p.left + p.texture_width, bottom = p.top + p.texture_height;
    // The corners run top left, top right, bottom left, bottom right. For the major's medal the
    // right edge is 0.50781 + 0.49219 = 1.0 and the bottom edge 0.81641.
    const ScreenQuad quad{p.x, p.y, p.width, p.height, 20.0f, {p.left, right, p.left, right}, {p.top, p.top, bottom, bottom}};
    DrawScreenQuad(quad, 0xFFFFFFFFu);
    if (Font* font = TheBattle.gameFont) {
        font->style.SetHeight(kPromotionFontHeight, font->cell_fraction);
        font->DrawTextBox("{\\setalignment center}CONGRATULATIONS", 0.0f, 0.18542f, 1.0f, 0.8f);
        font->DrawTextBox(p.text, 0.0f, 0.71875f, 1.0f, 0.25f);
        // Without this, later texts in the shared font would start from the caption height of
        // 0.083.
        font->style.SetHeight(kGameFontHeight, font->cell_fraction);
    }
    EndScene();
}
