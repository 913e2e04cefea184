// Message boxes. Every box is also printed to standard error, so that logs of
// headless runs show it; a box that nobody could answer returns its default
// button at once instead of blocking the run.
#include "platform/messagebox.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messagebox_internal.h"

extern char** environ;

namespace {

std::atomic<platform_internal::OwnedMessageBoxRouter> owned_box_router{nullptr};

constexpr UINT kTypeMask = 0xF;

bool IsYesNo(UINT type) { return (type & kTypeMask) == MB_YESNO; }

int DefaultButton(UINT type) {
    if (!IsYesNo(type)) return IDOK;
    return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
}

bool NobodyCanAnswer() {
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) return true;
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) return true;
    // A scripted run sets its KORVALE_ variables and must not wait for a person.
    for (char** variable = environ; *variable; ++variable) {
        if (strncmp(*variable, "KORVALE_", 8) == 0) return true;
    }
    return false;
}

// The button pressed, or the default one when the box cannot be shown or is
// closed without a button.
int ShowBox(LPCSTR text, LPCSTR caption, UINT type, SDL_Window* parent) {
    int default_button = DefaultButton(type);
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    const Uint32 return_key = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const Uint32 escape_key = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    if (IsYesNo(type)) {
        buttons[count++] = {default_button == IDYES ? return_key : 0u, IDYES, "Yes"};
        buttons[count++] = {default_button == IDNO ? return_key : 0u, IDNO, "No"};
    } else {
        buttons[count++] = {return_key | escape_key, IDOK, "OK"};
    }
    SDL_MessageBoxData box{SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, parent, caption, text, count, buttons, nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) return default_button;
    return pressed;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!caption) caption = "Error";
    if (!text) text = "";
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    if (NobodyCanAnswer()) return DefaultButton(type);
    platform_internal::OwnedMessageBoxRouter router = owned_box_router;
    if (owner && router) {
        return router(owner, [&](SDL_Window* parent) { return ShowBox(text, caption, type, parent); });
    }
    return ShowBox(text, caption, type, nullptr);
}

namespace platform_internal {

void SetOwnedMessageBoxRouter(OwnedMessageBoxRouter router) { owned_box_router = router; }

}  // namespace platform_internal
