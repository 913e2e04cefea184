// The process-wide set-up of a windowed program, done before anything else
// touches SDL.
#include <SDL.h>
#include <malloc.h>

#include "platform/entry.h"
#include "window_internal.h"

namespace {
char instance_token;
}

HINSTANCE StartWindowedProgram(StopSignals stop_signals) {
    const bool post_close = stop_signals == StopSignals::PostClose;
    // With its handlers SDL turns SIGINT and SIGTERM into SDL_QUIT, which the
    // window layer posts as WM_CLOSE; without them a signal ends the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, post_close ? "0" : "1");
    // Closing the window is the desktop's close request, never a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL would switch the screen saver off by itself; the program decides.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    platform_internal::SetQuitPostsClose(post_close);
    // The software renderer frees most of a frame's memory once the frame is
    // drawn and takes it again for the next one. A heap that keeps 16 MiB at
    // its top when it trims hands that memory back at once, where a heap
    // trimmed to the bone has the kernel fault in fresh pages every frame.
    mallopt(M_TOP_PAD, 16 << 20);
    return reinterpret_cast<HINSTANCE>(&instance_token);
}
