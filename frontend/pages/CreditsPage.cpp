// Screen 40: the built-in credits scrolling up, round and round.
#include "engine/display/FramePresentation.h"
#include "engine/text/TextStyle.h"
#include "frontend/menu/Menu.h"
#include "frontend/pages/CreditsText.h"
#include "frontend/widgets/MenuDrawing.h"

namespace {

constexpr float kCreditsScrollRate = 0.05f;  // screen heights a second
// The text's own markup sets its alignment and heights.
constexpr MenuTextLook kCreditsLook = {0xFFFFFFFF, -0.4f, 0.82f, 0.04f, TextAlignLeft};

}  // namespace

void MenuSession::RunCreditsPage() {
    CreditsScroll += static_cast<float>(GetFrameTime()) * 0.001f * kCreditsScrollRate;
    const float bottom = DrawMenuText(ShadowFont, CreditsText.c_str(), 0.177f, 0.9f - CreditsScroll, 0.64f,
                                      CreditsScroll + 1.0f, kCreditsLook);
    // Once the last line has gone up past the frame, the credits start again.
    if (bottom <= 0.1f) CreditsScroll = 0.0f;
}
