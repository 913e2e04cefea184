// The front end's costs, headless on the sample game folder: a session's art
// load (paid again every time a battle returns to the menus) and one drawn
// frame of the advanced video page. Run it with SDL_VIDEODRIVER=offscreen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "engine/display/DisplayDevice.h"
#include "engine/images/TextureCache.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/FrontEndMain.h"
#include "frontend/menu/Menu.h"
#include "frontend/widgets/MenuDrawing.h"
#include "platform/dsound_testing.h"
#include "support/HeadlessWindow.h"
#include "support/ProgramRun.h"

namespace {

// The menus' display and sound, in a fresh folder of links to the game
// folder, for the whole run.
bool StartMenus() {
    static auto* folder = new test_support::LinkedGameFolder({"conf.ini"});
    if (!folder->Ok() || chdir(folder->Game().c_str()) != 0) return false;
    MainWindow = test_support::HeadlessTestWindow(640, 480);
    if (!MainWindow) return false;
    InitMouseInput();
    TheInputSystem = new InputSystem(MainWindow, nullptr);
    TheKeyboard = new Keyboard;
    if (StartFrontEndDisplay() != 0) return false;
    // The frames are measured, not paced at 24 a second.
    TheDisplay.min_frame_time = 0;
    dsound_testing::UseManualDevice(true);
    return InitAudio(MainWindow) == 0;
}

bool MenusStarted() {
    static const bool started = StartMenus();
    return started;
}

void BM_LoadMenuArt(benchmark::State& state) {
    if (!MenusStarted()) {
        state.SkipWithError("the menus' display could not start");
        return;
    }
    for (auto _ : state) {
        auto session = std::make_unique<MenuSession>();
        benchmark::DoNotOptimize(session->Pictures[PictureSquares]);
    }
}
BENCHMARK(BM_LoadMenuArt)->Unit(benchmark::kMillisecond);

void BM_OptionPageFrame(benchmark::State& state) {
    if (!MenusStarted()) {
        state.SkipWithError("the menus' display could not start");
        return;
    }
    MenuSession session;
    session.MenuScreen = ScreenVideoOptions;
    session.AdvancedVideo = 1;
    const int32_t ids[4] = {15, 14, 16, 5};
    for (auto _ : state) {
        session.BeginMenuFrame();
        BeginMenuDrawing(255.0f);
        session.RunAdvancedVideoPage();
        session.HandlePageButtons(ids);
        session.UpdateDoors();
        EndMenuDrawing();
        session.EndMenuFrame();
    }
}
BENCHMARK(BM_OptionPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
