// What the launcher needs of the window layer besides the queue: a window of
// a class with the stock black brush is painted black when it is made and
// whenever it is uncovered, until the program shows a display mode on it;
// SIGINT and SIGTERM (SDL_QUIT) become a posted WM_CLOSE when the program
// asks for it; the display-mode reset does nothing. The test reads windows
// back through a GL context of its own. A program of its own, because the
// windows it makes would take the input of other tests.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/window.h"
#include "window_internal.h"

namespace {

constexpr int kSize = 32;
constexpr uint32_t kRed = 0xFF0000FFu;  // bytes R, G, B, A read as little-endian
constexpr uint32_t kBlack = 0xFF000000u;

LRESULT IgnoringWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

HWND MakeWindow(const char* class_name, bool black_brush) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = IgnoringWindowProc;
    window_class.lpszClassName = class_name;
    if (black_brush) window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    EXPECT_NE(RegisterClassA(&window_class), 0);
    return CreateWindowExA(0, class_name, "", WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, nullptr, nullptr, nullptr,
                           nullptr);
}

HWND PlainWindow() {
    static HWND window = MakeWindow("unpainted window", false);
    return window;
}

// Made after the plain one: the last window made, which takes the input and
// the display modes.
HWND BlackWindow() {
    PlainWindow();
    static HWND window = MakeWindow("black window", true);
    return window;
}

void TakeAll() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// The test's own view of a window's pixels.
class WindowPixels {
public:
    explicit WindowPixels(HWND window) : sdl_(platform_internal::SdlWindowOf(window)) {
        context_ = SDL_GL_CreateContext(sdl_);
        clear_color_ = reinterpret_cast<void (*)(float, float, float, float)>(SDL_GL_GetProcAddress("glClearColor"));
        clear_ = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glClear"));
        read_ = reinterpret_cast<void (*)(int, int, int, int, unsigned, unsigned, void*)>(
            SDL_GL_GetProcAddress("glReadPixels"));
    }
    bool Ok() const { return context_ && clear_color_ && clear_ && read_; }

    void FillRed() {
        SDL_GL_MakeCurrent(sdl_, context_);
        clear_color_(1.0f, 0.0f, 0.0f, 1.0f);
        clear_(0x4000);  // GL_COLOR_BUFFER_BIT
    }
    uint32_t Centre() {
        SDL_GL_MakeCurrent(sdl_, context_);
        uint32_t pixel = 0;
        read_(kSize / 2, kSize / 2, 1, 1, 0x1908, 0x1401, &pixel);  // GL_RGBA, GL_UNSIGNED_BYTE
        return pixel;
    }
    // As the desktop reports a window that was covered and is visible again.
    void Uncover() {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(sdl_);
        event.window.event = SDL_WINDOWEVENT_EXPOSED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        TakeAll();
    }

private:
    SDL_Window* sdl_;
    SDL_GLContext context_ = nullptr;
    void (*clear_color_)(float, float, float, float) = nullptr;
    void (*clear_)(unsigned) = nullptr;
    void (*read_)(int, int, int, int, unsigned, unsigned, void*) = nullptr;
};

}  // namespace

TEST(WindowBackground, TheBlackBrushPaintsUntilADisplayModeIsShown) {
    ASSERT_NE(BlackWindow(), nullptr);
    ASSERT_NE(PlainWindow(), nullptr);
    WindowPixels plain(PlainWindow());
    WindowPixels black(BlackWindow());
    ASSERT_TRUE(plain.Ok() && black.Ok()) << SDL_GetError();
    EXPECT_EQ(black.Centre(), kBlack) << "not painted when made";

    black.FillRed();
    plain.FillRed();
    black.Uncover();
    plain.Uncover();
    EXPECT_EQ(black.Centre(), kBlack);
    EXPECT_EQ(plain.Centre(), kRed);

    ASSERT_TRUE(ShowDisplayMode(kSize, kSize, FALSE, nullptr));
    black.FillRed();
    black.Uncover();
    EXPECT_EQ(black.Centre(), kRed) << "painted over the program's own drawing";
}

TEST(WindowStop, QuitIsPostedAsCloseOnlyWhenTheProgramAsksForIt) {
    ASSERT_NE(BlackWindow(), nullptr);
    TakeAll();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    platform_internal::SetQuitPostsClose(true);
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    const BOOL got = PeekMessageA(&msg, BlackWindow(), 0, 0, PM_REMOVE);
    platform_internal::SetQuitPostsClose(false);
    ASSERT_TRUE(got);
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_EQ(msg.hwnd, BlackWindow());
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(WindowStop, TheDisplayModeResetSucceedsAndChangesNothing) {
    ASSERT_NE(BlackWindow(), nullptr);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
}
