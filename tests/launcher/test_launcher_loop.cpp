// The launcher's start-up and message loop run in the test's own process,
// whose first thread is the window thread, with stub children in a game
// folder; and its window procedure called directly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "launcher/Launcher.h"
#include "launcher_harness.h"
#include "platform/kernel.h"
#include "platform/window.h"

namespace {

constexpr int kTimeoutMs = 60000;
// WM_SYSKEYDOWN of F4 with Alt held, as the translator posts it.
constexpr LPARAM kAltF4Down = 0x203E0001;
constexpr LPARAM kAltF4Up = static_cast<LPARAM>(0xE03E0001u);

bool Started(const GameFolder& folder, const char* role, const std::atomic<bool>& loop_ended) {
    return folder.WaitForLog([role](const StubEntry& entry) { return entry.kind == "start" && entry.role == role; },
                             kTimeoutMs, [&loop_ended] { return loop_ended.load(); });
}

BOOL ScreenSaverOn() {
    BOOL on = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &on, 0);
    return on;
}

// Keeps the working directory of the test process.
class InGameFolder {
public:
    explicit InGameFolder(const GameFolder& folder) : previous_(getcwd(nullptr, 0)) {
        entered_ = chdir(folder.Game().c_str()) == 0;
    }
    ~InGameFolder() {
        if (previous_ && chdir(previous_) != 0) ADD_FAILURE() << "cannot go back to " << previous_;
        free(previous_);
    }
    bool Entered() const { return entered_; }

private:
    char* previous_;
    bool entered_ = false;
};

}  // namespace

// While the front end runs, Alt keys and the desktop's close request are
// dropped: the loop goes on to the battle program when the front end ends.
// A WM_CLOSE posted while the battle program runs then ends the loop, by way
// of WM_DESTROY and WM_QUIT, with the machine still in BattleRunning.
TEST(LauncherLoop, DropsAltKeysAndTheCloseCommandAndEndsOnClose) {
    GameFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(folder.InstallStub("KR.VKX"));
    ASSERT_TRUE(folder.InstallStub("KRMAP.vkx"));
    ASSERT_TRUE(folder.WriteScript("KR.VKX waitgo:1\nKRMAP.vkx waitgo2:0\n"));
    InGameFolder inside(folder);
    ASSERT_TRUE(inside.Entered());

    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
    const int cursor_before = ShowCursor(FALSE) + 1;
    ShowCursor(TRUE);

    std::atomic<bool> loop_ended{false};
    BOOL saver_while_running = TRUE;
    bool battle_started = false;
    std::thread helper([&] {
        if (!Started(folder, "KR.VKX", loop_ended)) return;
        const HWND window = LauncherWindow;
        EXPECT_TRUE(PostMessageA(window, WM_SYSKEYDOWN, VK_MENU, 0x20380001));
        EXPECT_TRUE(PostMessageA(window, WM_SYSKEYDOWN, VK_F4, kAltF4Down));
        EXPECT_TRUE(PostMessageA(window, WM_SYSKEYUP, VK_F4, kAltF4Up));
        EXPECT_TRUE(PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0));
        // Queued before the front end can end, so taken before the step that sees its end.
        EXPECT_TRUE(folder.WriteFile("go", ""));
        battle_started = Started(folder, "KRMAP.vkx", loop_ended);
        saver_while_running = ScreenSaverOn();
        EXPECT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
        for (int waited = 0; !loop_ended && waited < kTimeoutMs; waited += 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!loop_ended) {
            ADD_FAILURE() << "WM_CLOSE did not end the loop";
            PostQuitMessage(0);
        }
    });
    const int result = RunLauncher(nullptr);
    loop_ended = true;
    helper.join();

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(battle_started) << "the dropped messages stopped the loop";
    EXPECT_EQ(LauncherState, BattleRunning);
    const std::vector<StubEntry> log = folder.ReadLog();
    ASSERT_EQ(log.size(), 3u);  // the front end's start and end, the battle program's start
    EXPECT_EQ(log[0].role, "KR.VKX");
    EXPECT_EQ(log[0].fields.at("cmd"), "\"intro\"");
    EXPECT_EQ(log[1].code, "1");
    EXPECT_EQ(log[2].role, "KRMAP.vkx");
    EXPECT_EQ(ChildStartup.cb, 68u);

    EXPECT_FALSE(saver_while_running);
    EXPECT_FALSE(ScreenSaverOn());
    RestoreDesktop();
    EXPECT_TRUE(ScreenSaverOn());
    EXPECT_EQ(ShowCursor(FALSE) + 1, cursor_before);  // hidden once, shown once
    ShowCursor(TRUE);

    // The stop leaves the battle program running; this test lets it end.
    ASSERT_TRUE(folder.WriteFile("go2", ""));
    EXPECT_EQ(WaitForSingleObject(LastChild.hProcess, kTimeoutMs), WAIT_OBJECT_0);
    CloseHandle(LastChild.hProcess);
    CloseHandle(LastChild.hThread);
}

TEST(LauncherWindowProc, CloseLeadsToDestroyAndDestroyToQuit) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = LauncherWindowProc;
    window_class.lpszClassName = "launcher procedure test";
    ASSERT_NE(RegisterClassA(&window_class), 0);
    const HWND window = CreateWindowExA(0, "launcher procedure test", "", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }

    EXPECT_EQ(LauncherWindowProc(window, WM_CLOSE, 0, 0), 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_DESTROY);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    EXPECT_EQ(LauncherWindowProc(window, WM_DESTROY, 0, 0), 0);
    ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);

    // What the loop drops would close the window by the default handling.
    EXPECT_EQ(LauncherWindowProc(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_DESTROY);
    // Everything else goes to the default handling, which does nothing here.
    EXPECT_EQ(LauncherWindowProc(window, WM_KEYDOWN, VK_F4, 0), 0);
    EXPECT_EQ(LauncherWindowProc(window, 0x0400, 1, 2), 0);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}
