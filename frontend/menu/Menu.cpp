#include "frontend/menu/Menu.h"

#include <cstring>

#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/models/Model.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/shell/Input.h"
#include "engine/sound/SoundOutput.h"
#include "engine/text/Font.h"
#include "frontend/FrontEndMain.h"
#include "frontend/menu/MainMenu.h"
#include "frontend/menu/MenuMachine.h"
#include "frontend/pages/CreditsText.h"
#include "frontend/scores/HighScores.h"
#include "frontend/slots/LevelHandOver.h"
#include "frontend/widgets/MenuDrawing.h"
#include "platform/kernel.h"

MenuMachineGlobals MenuMachine;

void ResetMenuMachineGlobals() { MenuMachine = MenuMachineGlobals{}; }

MenuSession::MenuSession() {
    DisplayWidth = FrontEnd.ScreenWidth;
    DisplayHeight = FrontEnd.ScreenHeight;
    ShadowFont = new Font("miscelanea/fuente con sombra", 30, 22, 0.04f, 16.0f);
    FontB = new Font("miscelanea/fuenteB", 30, 22, 0.03f, 16.0f);
    for (int32_t& marker : PageTextMarkers) marker = -1;
    // The other start values are the members' own.
    MainMenu = new MainMenuController(this);
    JoinCreditsText();
    LoadKeyBindings();
    LoadMenuArt();
    LoadHighScores();
    ReadLevelHandOver();
    const bool intro = ApplyCommandLine(GetCommandLineA());
    LoadOptions();
    if (!intro) OfferTopTenEntry();
}

bool MenuSession::ApplyCommandLine(const char* line) {
    // The whole line, byte for byte: "intro " or "INTRO" is not the
    // launcher's first start.
    const bool intro = line && std::strcmp(line, "intro") == 0;
    MenuMachine.MenuButtonOnArrival = kFileButton;
    StopMusic();
    if (intro) {
        MenuScreen = ScreenIntro;
        IntroStep = 0;
        // The first session after the launcher starts always begins a new
        // campaign; the file is written only when a battle is asked for.
        LevelHandOver = LevelHandOverValues{kFirstMission, 0, OutcomeLeft};
        PlayMusic(kIntroMusic);
    } else {
        MenuScreen = ScreenMenuArrival;
        PlayMusic(kMenuMusic);
    }
    return intro;
}

// A completed campaign whose score enters the Top Ten gets its row made
// ready, and the Top Ten opens as soon as the doors have closed.
void MenuSession::OfferTopTenEntry() {
    if (LevelHandOver.Outcome != OutcomeCampaignComplete || !IsNewHighScore()) return;
    HighScores.TopTenPlace = FindHighScorePlace();
    InsertHighScore(HighScores.TopTenPlace);
    MenuMachine.MenuButtonOnArrival = kTopTenButton;
}

MenuSession::~MenuSession() {
    delete MainMenu;
    MainMenu = nullptr;
    delete ShadowFont;
    delete FontB;
    // The models' materials point into the texture cache: they go first.
    for (Model*& model : ViewerModels) {
        delete model;
        model = nullptr;
    }
    FreeSoundBank(MenuSounds);
    MenuSounds = nullptr;
    FreeTextureCache();
}

float MenuSession::PointerX() const {
    return static_cast<float>(MenuMachine.MenuMouse.x) / static_cast<float>(DisplayWidth > 0 ? DisplayWidth : 1);
}

float MenuSession::PointerY() const {
    return static_cast<float>(MenuMachine.MenuMouse.y) / static_cast<float>(DisplayHeight > 0 ? DisplayHeight : 1);
}

void MenuSession::BeginMenuFrame() {
    if (TheKeyboard) TheKeyboard->Update();
    GetMouseState(&MenuMachine.MenuMouse);
    BeginScene();
    ClearTargets(ClearDepth);
}

void MenuSession::EndMenuFrame() {
    GetMouseState(&MenuMachine.MenuMouse);
    BeginMenuDrawing(255.0f);
    DrawMenuQuad(Pictures[PictureSquares], PointerX(), PointerY(), 0.08f, 0.1067f, {0.7539f, 0.0f, 1.0f, 0.25f});
    EndMenuDrawing();
    EndScene();
    PresentFrame();
    FillRenderTarget(0);
}
