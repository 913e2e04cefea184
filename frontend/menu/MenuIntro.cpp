// Screen 0, the intro: three emblems and the title, each faded in, held and
// faded out over the backdrop, then the intro text scrolling up. A click
// skips all of it, Escape the pictures.
#include "engine/display/FramePresentation.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "engine/sound/SoundOutput.h"
#include "engine/text/TextStyle.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuMachine.h"
#include "frontend/widgets/MenuDrawing.h"
#include "frontend/widgets/TextPages.h"

namespace {

constexpr uint32_t kEscapeKey = 1;
constexpr uint32_t kIntroLogoSteps = 4;
constexpr uint32_t kIntroTextStep = 4;

struct IntroLogo {
    MenuPicture picture;
    float x, y, width, height;
    float fade_speed;  // per second
    float hold;        // seconds
};

constexpr IntroLogo kIntroLogos[kIntroLogoSteps] = {
    {PictureLogo1, 0.234f, 0.239f, 0.5328f, 0.5333f, 125.0f, 0.7f},
    {PictureLogo2, 0.203f, 0.21f, 0.6f, 0.5333f, 125.0f, 0.7f},
    {PictureLogo3, 0.2815f, 0.2291f, 0.459f, 0.4533f, 125.0f, 0.7f},
    {PictureTitle, 0.1453f, 0.2479f, 0.6875f, 0.5333f, 100.0f, 2.0f},
};

constexpr MenuTextLook kIntroTextLook = {0xFFFFFFFF, -0.4f, 0.82f, 0.05f, TextAlignJustified};
constexpr float kIntroTextScrollRate = 0.05f;  // screen heights a second
constexpr float kIntroTextEndRate = 0.05f;     // a second
constexpr float kIntroTextBottom = 0.7f;
constexpr float kIntroTextEnd = 0.4f;  // eight seconds

float FrameSeconds() { return static_cast<float>(GetFrameTime()) * 0.001f; }

}  // namespace

void MenuSession::RunIntroScreen() {
    if (TheKeyboard) TheKeyboard->Update();
    PopMouseEventKeepingRecord(&MenuMachine.IntroMouseEvent);
    BeginMenuDrawing(255.0f);
    DrawIntroBackdrop();
    const bool pictures = IntroStep < kIntroLogoSteps;
    if (pictures) {
        RunIntroLogo();
    } else if (IntroStep == kIntroTextStep) {
        RunIntroText();
    }
    EndMenuDrawing();
    if (MenuScreen != ScreenIntro) return;  // the text has run out
    if (MenuMachine.IntroMouseEvent.code == MouseLeftUp) {
        IntroStep = 0;
        EndIntro();
    } else if (pictures && TheKeyboard && TheKeyboard->IsKeyDown(kEscapeKey)) {
        EndIntro();
    }
}

// Fades the step's picture in, holds it and fades it out; then the next step.
void MenuSession::RunIntroLogo() {
    MenuMachineLocals& m = Machine;
    const IntroLogo& logo = kIntroLogos[IntroStep];
    const float fade = FrameSeconds() * logo.fade_speed;
    if (m.Phase == 0) {
        m.Level += fade;
        if (m.Level > 255.0f) {
            m.Level = 255.0f;
            m.Phase = 1;
        }
    } else if (m.Phase == 1) {
        m.Hold += FrameSeconds();
        if (m.Hold > logo.hold) m.Phase = 2;
    } else {
        m.Level -= fade;
        if (m.Level < 0.0f) {
            ++IntroStep;
            m.Level = 0.0f;
            m.Hold = 0.0f;
            m.Phase = 0;
            return;
        }
    }
    BeginMenuDrawing(m.Level);
    DrawMenuQuad(Pictures[logo.picture], logo.x, logo.y, logo.width, logo.height, kWholePicture);
    BeginMenuDrawing(255.0f);
}

// The text rises until its bottom has passed 0.7 of the screen, and the
// intro ends eight seconds later.
void MenuSession::RunIntroText() {
    if (PageTextIsStale(&PageTextMarkers[MarkerIntroText], 0)) {
        char* buffers[1] = {PageTexts.PageText};
        const size_t sizes[1] = {sizeof(PageTexts.PageText)};
        ReadTextPageFile(kIntroTextFile, buffers, sizes, 1);
    }
    MenuMachineLocals& m = Machine;
    const float bottom = DrawIntroText();
    if (bottom > kIntroTextBottom) {
        m.Scroll += FrameSeconds() * kIntroTextScrollRate;
    } else {
        m.EndTimer += FrameSeconds() * kIntroTextEndRate;
        if (m.EndTimer >= kIntroTextEnd) EndIntro();
    }
}

float MenuSession::DrawIntroText() const {
    const float scroll = Machine.Scroll;
    return DrawMenuText(ShadowFont, PageTexts.PageText, 0.177f, 1.0f - scroll, 0.64f, scroll + 1.0f, kIntroTextLook);
}

void MenuSession::EndIntro() {
    MenuScreen = ScreenMenuArrival;
    // A picture skipped halfway leaves its fade phase behind; the arrival
    // needs its own from the start, or its doors would never close.
    Machine.Phase = 0;
    Machine.Level = 0.0f;
    Machine.Hold = 0.0f;
    StopMusic();
    PlayMusic(kMenuMusic);
}
