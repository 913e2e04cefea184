// A program built like a game program, for end-to-end runs of the shell.
//   exit N          AppMain returns N.
//   script F [warp] F frames of reading input, printing what the game sees;
//                   with warp, each frame ends by centring the cursor and
//                   reading where the window's state has it at once.
//   loop            Sleeps until the window is closed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/clock.h"
#include "platform/kernel.h"
#include "platform/window.h"

const char* AppWindowCaption = "Shell Probe";

namespace {

struct Observed {
    bool first = true;
    int update = 0;
    int read = 0;
    uint8_t keys[256] = {};
    MouseState state{};
};

void ObserveKeyboard(int frame, Observed& seen) {
    const int update = TheKeyboard->Update();
    if (seen.first || update != seen.update) printf("%d update %d\n", frame, update);
    seen.update = update;
    for (uint32_t code = 0; code < 256; ++code) {
        const uint8_t down = static_cast<uint8_t>(TheKeyboard->IsKeyDown(code));
        if (down != seen.keys[code]) printf("%d key %u %s\n", frame, code, down ? "down" : "up");
        seen.keys[code] = down;
    }
}

void ObserveMouse(int frame, Mouse& mouse, Observed& seen) {
    MouseMotion motion{};
    const int read = mouse.ReadState(&motion);
    if (seen.first || read != seen.read) printf("%d read %d\n", frame, read);
    seen.read = read;
    if (read && (motion.x || motion.y || motion.wheel || motion.buttons)) {
        printf("%d motion %d %d %d %u\n", frame, motion.x, motion.y, motion.wheel, motion.buttons);
    }
}

void ObserveRings(int frame, Observed& seen) {
    while (uint8_t character = TheKeyboard->PopChar()) printf("%d char %u\n", frame, character);
    MouseEvent event;
    while (PopMouseEvent(&event)) {
        printf("%d event %u %d %d %u\n", frame, event.code, event.x, event.y, event.buttons);
    }
    MouseState state;
    GetMouseState(&state);
    if (seen.first || memcmp(&state, &seen.state, sizeof(state)) != 0) {
        printf("%d state %d %d %d %u\n", frame, state.x, state.y, state.wheel, state.buttons);
    }
    seen.state = state;
}

int RunScript(int frames, bool warp) {
    BOOL saver = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &saver, 0);
    printf("screen %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    printf("saver %d\n", saver);
    TheKeyboard->Create();
    Mouse mouse;
    Observed seen;
    memset(&seen.state, 0, sizeof(seen.state));
    for (int frame = 1; frame <= frames; ++frame) {
        Sleep(10);
        ObserveKeyboard(frame, seen);
        ObserveMouse(frame, mouse, seen);
        ObserveRings(frame, seen);
        seen.first = false;
        if (warp) {
            SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
            // Read at once, before any frame: on the fixed clock the move has
            // reached the window's state by now, on every run alike.
            MouseState warped;
            GetMouseState(&warped);
            printf("%d warped %d %d\n", frame, warped.x, warped.y);
        }
    }
    fflush(stdout);
    return 0;
}

}  // namespace

int AppMain() {
    std::istringstream words(GetCommandLineA());
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    const std::string mode = arguments.empty() ? "" : arguments[0];
    if (mode == "exit" && arguments.size() == 2) return atoi(arguments[1].c_str());
    if (mode == "script" && (arguments.size() == 2 || (arguments.size() == 3 && arguments[2] == "warp"))) {
        return RunScript(atoi(arguments[1].c_str()), arguments.size() == 3);
    }
    if (mode == "loop" && arguments.size() == 1) {
        for (;;) Sleep(10);
    }
    fprintf(stderr, "usage: shell_probe exit N | script FRAMES [warp] | loop\n");
    return 2;
}
