/*
 * Draws the doors and the frame that cover the screen, together with the progress bar, the start
 * button and the pointer, and animates their opening. AdvanceFade brings first doorPhase and then
 * framePhase down to 0, and Draw places every piece from these two values. The button's flags link
 * input and picture: arming shows it and lets it take a press, and HandleButtonEvent turns a press
 * and a release into a click. The overlay's own quads are drawn between BeginOverlay and
 * EndOverlay, because both change render state that other drawing shares.
 */
#include "battle/mission/screens/OverlayScreen.h"

#include <algorithm>

#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/shell/AppShell.h"
#include "engine/text/FlatPrimitives.h"
#include "platform/window.h"

// Each row holds a place on the screen (x, y, width, height), then the texture cells for the
// normal and the pressed look as left, top, right, bottom. The pressed cell has the same left and
// right edges as the normal one and lies about 0.305 further down.
const OverlayRect kOverlayRects[kOverlayRectCount] = {
    {0.2031f, 0.0125f, 0.1109f, 0.0541f, {0.0f, 0.0f, 0.27773f, 0.1015f}, {0.0f, 0.3046f, 0.27773f, 0.4062f}},
    {0.3234f, 0.0125f, 0.1109f, 0.0541f, {0.2773f, 0.0f, 0.5507f, 0.1015f}, {0.2773f, 0.3046f, 0.5507f, 0.4062f}},
    {0.4437f, 0.0125f, 0.1109f, 0.0541f, {0.5507f, 0.0f, 0.8281f, 0.1015f}, {0.5507f, 0.3046f, 0.8281f, 0.4062f}},
    {0.564f, 0.0125f, 0.1109f, 0.0541f, {0.0f, 0.1015f, 0.27773f, 0.2031f}, {0.0f, 0.4062f, 0.27773f, 0.5078f}},
    {0.6843f, 0.0125f, 0.1109f, 0.0541f, {0.2773f, 0.1015f, 0.5507f, 0.2031f}, {0.2773f, 0.4062f, 0.5507f, 0.5078f}},
    {0.2421f, 0.9333f, 0.2f, 0.0541f, {0.0f, 0.2031f, 0.5f, 0.3007f}, {0.0f, 0.5078f, 0.5f, 0.6054f}},
    {0.4515f, 0.9333f, 0.1031f, 0.0541f, {0.5546f, 0.1015f, 0.8125f, 0.2031f}, {0.5546f, 0.4062f, 0.8125f, 0.5078f}},
    {0.564f, 0.9333f, 0.2f, 0.0541f, {0.5039f, 0.2031f, 1.0f, 0.3007f}, {0.5039f, 0.5078f, 1.0f, 0.6054f}},
};

namespace {

constexpr const char* kMenuFolder = "FICHAS/TEXMENU/";
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kTextureAddressWrap = 1;
constexpr uint32_t kTextureAddressClamp = 3;

// The cell of "cuadrados.tga" that holds the pointer, and its size on the screen.
constexpr float kPointerCell[4] = {0.75391f, 0.0f, 1.0f, 0.25f};
// Different fractions that make a square on a 4:3 screen: at 640 by 480 both come to about 51
// pixels.
constexpr float kPointerWidth = 0.08f;
constexpr float kPointerHeight = 0.10667f;

IDirectDrawSurface7* LoadMenuTexture(const char* name) { return LoadTexture(kMenuFolder, name, nullptr, 0); }

void DrawWhole(IDirectDrawSurface7* texture, float x, float y, float width, float height) {
    DrawOverlayQuad(texture, x, y, width, height, 0.0f, 0.0f, 1.0f, 1.0f, kOpaqueWhite);
}

// The last pointer position as fractions of the screen.
void PointerFraction(float* x, float* y) {
    // The zeroed state gives the top left corner if no position is written. The lower bound of 1
    // below covers GetSystemMetrics, which returns 0 when it fails.
    MouseState state{};
    GetMouseState(&state);
    *x = static_cast<float>(state.x) / static_cast<float>(std::max(1, GetSystemMetrics(SM_CXSCREEN)));
    *y = static_cast<float>(state.y) / static_cast<float>(std::max(1, GetSystemMetrics(SM_CYSCREEN)));
}

bool StrictlyInside(const OverlayRect& rect, float x, float y) {
    return x > rect.x && x < rect.x + rect.width && y > rect.y && y < rect.y + rect.height;
}

}  // namespace

void DrawOverlayQuad(IDirectDrawSurface7* texture, float x, float y, float width, float height, float left, float top,
                     float right, float bottom, uint32_t color) {
    SetTexture(texture, 0);
    // Clamping keeps texture filtering at a quad's edge from mixing in texels of the opposite
    // edge, which would show as lines where the frame's pieces meet. Wrapping is set again
    // afterwards for other drawing.
    SetTextureAddress(0, kTextureAddressClamp);
    const ScreenQuad quad{x, y, width, height, 16.0f, {left, right, left, right}, {top, top, bottom, bottom}};
    DrawScreenQuad(quad, color);
    SetTextureAddress(0, kTextureAddressWrap);
}

void BeginOverlay(uint32_t alpha) {
    // Alpha fills the top byte over white, so modulating leaves the texture's colour alone and
    // scales its alpha: 255 keeps it, 128 gives about half. It must stay within 0 to 255, as
    // higher bits are shifted out: 256 would give 0.
    SetTextureFactor(alpha << 24 | 0xFFFFFFu);
    SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    SetCullMode(CullClockwise);
    SetTranslucentTextureStates();
    SetSrcBlend(BlendSrcAlpha);
    SetDestBlend(BlendInvSrcAlpha);
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor);
    SetAlphaStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor);
}

// Turns blending off, with factors that write the source unchanged, and takes stage 0's alpha from
// the vertex colour again. The colour stage and the texture factor stay as BeginOverlay set them.
void EndOverlay() {
    SetCullMode(CullClockwise);
    SetRenderSwitch(RenderSwitchAlphaBlend, 0);
    SetAlphaStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
    SetSrcBlend(BlendOne);
    SetDestBlend(BlendZero);
}

OverlayScreen::OverlayScreen() {
    // The order must match the Frame constants with which Draw indexes frameTextures; a swapped
    // name would put a picture in the wrong place.
    const char* frame_names[kFrameTextureCount] = {"bordeizq.tga", "bordesup1.tga", "bordesup2.tga", "bordeder.tga",
                                                   "bordeinf1.tga", "bordeinf2.tga", "puertaizq.tga", "puertader.tga"};
    for (uint32_t i = 0; i < kFrameTextureCount; ++i) frameTextures[i] = LoadMenuTexture(frame_names[i]);
    buttonsTexture = LoadMenuTexture("botones.tga");
    barTexture = LoadMenuTexture("barra loading.tga");
    squaresTexture = LoadMenuTexture("cuadrados.tga");
    std::copy(kOverlayRects, kOverlayRects + kOverlayRectCount, rects);
}

OverlayScreen::~OverlayScreen() = default;

void OverlayScreen::Draw() {
    // Once the fade is done the overlay draws nothing, the button included.
    if (fadeState >= FadeDone) return;
    BeginOverlay(255);
    // At doorPhase 0.5 the doors meet in the middle, covering 0.1 to 0.5 and 0.5 to 0.9; at 0 both
    // are just off the screen. Likewise the side borders cover 0 to 0.2 and 0.8 to 1 at framePhase
    // 0.2 and are outside at 0. The doors are drawn first, so the frame lies over them.
    const float d = doorPhase, f = framePhase;
    DrawWhole(frameTextures[FrameLeftDoor], d - 0.4f, 0.0875f, 0.4f, 0.825f);
    DrawWhole(frameTextures[FrameRightDoor], 1.0f - d, 0.0875f, 0.4f, 0.825f);
    DrawWhole(frameTextures[FrameTopLeft], 0.0f, f - 0.2f, 0.5f, 0.2666f);
    DrawWhole(frameTextures[FrameTopRight], 0.5f, f - 0.2f, 0.5f, 0.2666f);
    DrawWhole(frameTextures[FrameLeftBorder], f - 0.2f, 0.0f, 0.2f, 1.0f);
    DrawWhole(frameTextures[FrameRightBorder], 1.0f - f, 0.0f, 0.2f, 1.0f);
    DrawWhole(frameTextures[FrameBottomLeft], 0.0f, 0.9333f - f, 0.5f, 0.2666f);
    DrawWhole(frameTextures[FrameBottomRight], 0.5f, 0.9333f - f, 0.5f, 0.2666f);
    if (buttonArmed) {
        // The button rides on the bottom of the frame as it slides out.
        const OverlayRect& button = rects[kLoadingButtonRect];
        const float* cell = buttonPressed ? button.pressed : button.normal;
        // At framePhase 0.2 the button sits at its rectangle's own y; at 0 it is 0.2 lower.
        DrawOverlayQuad(buttonsTexture, button.x, button.y - f + 0.2f, button.width, button.height, cell[0], cell[1],
                        cell[2], cell[3], kOpaqueWhite);
    }
    EndOverlay();
}

void OverlayScreen::UpdateFade() { AdvanceFade(GetFrameTime()); }

// The doors must finish before the frame moves, and time left over is not carried on: with
// doorPhase at 0.01 and a step of 0.03 the phase is set to 0, and the frame starts with the next
// call. In other states nothing changes.
void OverlayScreen::AdvanceFade(uint32_t milliseconds) {
    const float step = kFadeRate * static_cast<float>(milliseconds);
    if (fadeState == FadeDoorsOpening) {
        doorPhase -= step;
        if (doorPhase < 0.0f) {
            doorPhase = 0.0f;
            fadeState = FadeFrameSliding;
        }
    } else if (fadeState == FadeFrameSliding) {
        framePhase -= step;
        if (framePhase < 0.0f) {
            framePhase = 0.0f;
            fadeState = FadeDone;
        }
    }
}

void OverlayScreen::DrawProgressBar(uint32_t percent) {
    BeginOverlay(255);
    DrawOverlayQuad(buttonsTexture, 0.3109f, 0.0125f, 0.4f, 0.0729f, 0.0f, 0.7343f, 1.0f, 0.871f, kOpaqueWhite);
    // The whole texture is stretched to the width reached: 50 percent gives 0.1885 and 100 gives
    // 0.377, ending at 0.6897, inside the panel's right edge at 0.7109. The width is not limited
    // here, so percent has to stay within 0 to 100.
    DrawWhole(barTexture, 0.3127f, 0.0541f, static_cast<float>(percent) * 0.00377f, 0.0125f);
    EndOverlay();
}

void OverlayScreen::ArmButton(uint8_t flag) { buttonArmed = flag; }

// Takes at most one mouse event per call, so a press and its release need two calls. Gives 1 in
// the call that completes a click, else 0.
int OverlayScreen::PollButton() {
    MouseEvent event{};
    const bool has_event = PopMouseEvent(&event) != 0;
    float x = 0.0f, y = 0.0f;
    PointerFraction(&x, &y);
    return HandleButtonEvent(has_event, event.code, x, y);
}

// A click is a press and a release that both fall inside the button. A press outside leaves
// buttonPressed at 0, so a release inside then gives 0; a press inside followed by a release
// outside clears the flag and also gives 0.
int OverlayScreen::HandleButtonEvent(bool has_event, uint16_t code, float x, float y) {
    if (!has_event) return 0;
    // The pointer's last position judges the click, not the event's own.
    const bool inside = StrictlyInside(rects[kLoadingButtonRect], x, y);
    // A quick second press comes as a double click, and its release as the
    // release after one: both are the left button's.
    const bool down = code == MouseLeftDown || code == MouseLeftDoubleClick;
    const bool up = code == MouseLeftUp || code == MouseLeftUpAfterDoubleClick;
    if (down && buttonArmed) {
        buttonPressed = inside ? 1 : 0;
        return 0;
    }
    if (up && buttonPressed) {
        buttonPressed = 0;
        return inside ? 1 : 0;
    }
    return 0;
}

void OverlayScreen::DrawCursor() {
    float x = 0.0f, y = 0.0f;
    PointerFraction(&x, &y);
    BeginScene();
    BeginOverlay(255);
    // The quad's top left corner lies on the pointer's position, so that corner of the picture is
    // the point that clicks.
    DrawOverlayQuad(squaresTexture, x, y, kPointerWidth, kPointerHeight, kPointerCell[0], kPointerCell[1],
                    kPointerCell[2], kPointerCell[3], kOpaqueWhite);
    EndOverlay();
    EndScene();
}
