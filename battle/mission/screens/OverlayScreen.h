// The 2D layer over or instead of the 3D view: the frame with its two doors
// that close over the screen while the level loads and slide open when the
// battle begins, the loading screen's progress bar and button, the in-game
// menu and the mouse pointer. One exists for the whole run.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"

// A button's place on the screen (fractions) and its two cells of
// "botones.tga" (left, top, right, bottom).
struct OverlayRect {
    float x, y, width, height;
    float normal[4];
    float pressed[4];
};

constexpr uint32_t kOverlayRectCount = 8;
// The loading screen's button.
constexpr uint32_t kLoadingButtonRect = 6;
extern const OverlayRect kOverlayRects[kOverlayRectCount];

enum OverlayFrameTexture : uint32_t {
    FrameLeftBorder = 0,    // "bordeizq.tga"
    FrameTopLeft = 1,       // "bordesup1.tga"
    FrameTopRight = 2,      // "bordesup2.tga"
    FrameRightBorder = 3,   // "bordeder.tga"
    FrameBottomLeft = 4,    // "bordeinf1.tga"
    FrameBottomRight = 5,   // "bordeinf2.tga"
    FrameLeftDoor = 6,      // "puertaizq.tga"
    FrameRightDoor = 7,     // "puertader.tga"
    kFrameTextureCount = 8,
};

enum OverlayFadeState : uint32_t {
    FadeDoorsOpening = 0,
    FadeFrameSliding = 1,
    FadeDone = 3,  // nothing drawn
};

// Fade speed: phase per millisecond.
constexpr float kFadeRate = 0.0004f;

class OverlayScreen {
public:
    // Loads the eleven textures without flags and closes the doors.
    OverlayScreen();
    virtual ~OverlayScreen();
    OverlayScreen(const OverlayScreen&) = delete;
    OverlayScreen& operator=(const OverlayScreen&) = delete;

    // While the fade is not done: the doors, the frame and, when armed, the
    // button, in the overlay state.
    void Draw();
    // Advances the fade by the last frame time.
    void UpdateFade();
    void AdvanceFade(uint32_t milliseconds);
    void DrawProgressBar(uint32_t percent);
    void ArmButton(uint8_t flag);
    // Takes at most one mouse event: 1 when it completes a click on the
    // armed button, else 0.
    int PollButton();
    // The same for one event (or none) with the pointer at (x, y), fractions
    // of the screen.
    int HandleButtonEvent(bool has_event, uint16_t code, float x, float y);
    // One frame of the in-game menu: 0 continue, 1 restart, 2 quit, -1 none.
    int RunMenu();
    // The pointer at the last mouse position.
    void DrawCursor();

    IDirectDrawSurface7* frameTextures[kFrameTextureCount] = {};
    IDirectDrawSurface7* buttonsTexture = nullptr;
    IDirectDrawSurface7* barTexture = nullptr;
    IDirectDrawSurface7* squaresTexture = nullptr;
    OverlayRect rects[kOverlayRectCount];
    float doorPhase = 0.5f;   // 0 when the doors are open
    float framePhase = 0.2f;  // 0 when the frame has slid out
    uint32_t fadeState = FadeDoorsOpening;
    uint8_t buttonArmed = 0;
    uint8_t buttonPressed = 0;
};

// A quad of the texture at (x, y, width, height) of the screen with the
// texture rectangle's corners, clamped, at depth 16.
void DrawOverlayQuad(IDirectDrawSurface7* texture, float x, float y, float width, float height, float left, float top,
                     float right, float bottom, uint32_t color);
// Blended drawing with the texture factor's alpha, and back.
void BeginOverlay(uint32_t alpha);
void EndOverlay();
