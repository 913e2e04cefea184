// The process entry of a windowed program: sets up SDL's process-wide
// behaviour before anything else touches SDL, then hands over to WinMain.
#include <SDL.h>

#include "platform/entry.h"
#include "platform/kernel.h"
#include "platform/window.h"

namespace {
char instance_token;
}

int main(int, char**) {
    // SIGINT and SIGTERM keep their default action, so that a killed program
    // reads as killed to the process that started it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL would switch the screen saver off by itself; the program decides.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    return WinMain(reinterpret_cast<HINSTANCE>(&instance_token), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
