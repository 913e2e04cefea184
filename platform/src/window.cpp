// The window layer: classes and windows over SDL, the window thread's
// message queue, cross-thread window operations, and the delivery of the
// input script.
#include "platform/window.h"

#include <SDL.h>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display_mapping.h"
#include "child_number.h"
#include "input_script.h"
#include "input_translator.h"
#include "message_queue.h"
#include "messagebox_internal.h"
#include "platform/clock.h"
#include "sdl_input.h"
#include "window_internal.h"

using namespace platform_internal;

namespace {

struct ClassRecord {
    std::string name;
    WNDPROC proc = nullptr;
    UINT style = 0;
    bool black_background = false;  // the stock black brush
};

struct WindowRecord {
    SDL_Window* sdl = nullptr;
    Uint32 sdl_id = 0;
    WNDPROC proc = nullptr;
    UINT class_style = 0;
    std::atomic<bool> minimized{false};
    // Painted black until the program shows a display mode on it and draws
    // it itself. Window thread only.
    bool paints_background = false;
    SDL_GLContext paint_context = nullptr;
};

constexpr int kStockObjectCount = 20;

HGDIOBJ StockObject(int object) {
    static char objects[kStockObjectCount];
    return object >= 0 && object < kStockObjectCount ? &objects[object] : nullptr;
}

// A class's background brush paints the window when it is shown and whenever
// it is uncovered. Only the stock black brush is kept: it is cleared through
// a GL context of the window thread's own, since the window always holds
// OpenGL. Without a GL driver the window stays unpainted.
void PaintBackground(WindowRecord* record) {
    if (!record->paints_background) return;
    if (!record->paint_context) {
        record->paint_context = SDL_GL_CreateContext(record->sdl);
        if (!record->paint_context) {
            record->paints_background = false;
            return;
        }
    }
    using ClearColorCall = void (*)(float red, float green, float blue, float alpha);
    using ClearCall = void (*)(unsigned int mask);
    constexpr unsigned int kColorBufferBit = 0x4000;
    auto clear_color = reinterpret_cast<ClearColorCall>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearCall>(SDL_GL_GetProcAddress("glClear"));
    if (!clear_color || !clear || SDL_GL_MakeCurrent(record->sdl, record->paint_context) != 0) return;
    clear_color(0.0f, 0.0f, 0.0f, 1.0f);
    clear(kColorBufferBit);
    SDL_GL_SwapWindow(record->sdl);
}

HWND HandleOf(WindowRecord* record) { return reinterpret_cast<HWND>(record); }

struct Task {
    std::function<void()> work;
    bool done = false;
    bool owned = false;  // posted without a waiter: the window thread frees it
};

enum class StartState { NotStarted, Started, Failed };

bool IsFirstThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

bool Later(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) > 0; }

bool Reached(DWORD now, DWORD due) { return static_cast<int32_t>(now - due) >= 0; }

// Every window can hold the display's context: a compatibility profile for
// the fixed-function pipeline, double-buffered, and no depth or stencil of
// its own, because the display draws into framebuffer objects and only
// copies finished frames into the window.
void SetOpenGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

class WindowLayer final : public InputSink {
public:
    // --- Start and threads ---
    bool StartedHere();
    bool OnWindowThread() const {
        return state_.load() == StartState::Started && std::this_thread::get_id() == window_thread_;
    }
    bool Started() const { return state_.load() == StartState::Started; }
    // Starts the layer when called on the first thread before it started.
    void StartIfFirstThread() {
        if (state_.load() == StartState::NotStarted && IsFirstThread()) StartedHere();
    }
    bool RunOnWindowThread(const std::function<void()>& work, bool wait);

    // --- Classes and windows ---
    ATOM RegisterClass(const WNDCLASSA& window_class);
    HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height);
    WindowRecord* Find(HWND window);

    // --- Queue ---
    BOOL PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void PostQuit(int code);
    BOOL Peek(MSG* msg, HWND window, bool remove);
    BOOL Wait();
    BOOL Translate(const MSG& msg);

    // --- Cursor, metrics, screen saver, modes ---
    int ChangeCursorCount(bool show, bool touch_sdl);
    void Warp(int32_t x, int32_t y);
    void SetPointer(int32_t x, int32_t y) {
        pointer_x_ = x;
        pointer_y_ = y;
    }
    POINT Pointer() const { return POINT{pointer_x_.load(), pointer_y_.load()}; }
    int ScreenWidth() const { return screen_width_; }
    int ScreenHeight() const { return screen_height_; }
    bool SaverOn() const { return saver_on_; }
    void SetSaver(bool on);
    bool ApplyDisplayMode(int width, int height, bool full_screen, RECT* frame_rect);
    bool HasWindow() const { return input_window_.load() != nullptr; }
    WindowRecord* MainWindowRecord() const { return input_window_.load(); }
    void SetQuitPostsClose(bool post_close) { quit_posts_close_ = post_close; }

    // --- The fixed clock's advance ---
    void OnClockAdvance(DWORD now);
    // Returns once the window thread has done the work asked of it and
    // translated the events due at `now`, and the loop has dispatched what
    // that queued (at once when the loop has ended). Not on the window
    // thread.
    void AwaitDelivery(DWORD now);

    // --- InputSink ---
    void Post(UINT message, WPARAM wParam, LPARAM lParam, DWORD time, bool ctrl_held) override;
    void Send(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool WantsDoubleClicks() override;
    void SetMinimized(bool minimized) override;
    void SetPointerPosition(int32_t x, int32_t y) override { SetPointer(x, y); }

private:
    bool Start();
    DWORD CurrentTime() const { return FixedClockEnabled() ? virtual_now_.load() : timeGetTime(); }
    void Pump();
    void RunTasks();
    void DrainSdlEvents();
    void PaintExposed(Uint32 sdl_id);
    void InjectDueEvents(DWORD now);
    bool ScriptDue(DWORD now) const;
    void WakeLocked();
    void ReleaseMarkers(const std::vector<uint64_t>& markers);
    void LeaveLoop();
    bool WorkPendingLocked(DWORD now);
    MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) const;

    std::atomic<StartState> state_{StartState::NotStarted};
    std::thread::id window_thread_;
    bool offscreen_ = false;
    Uint32 wake_event_ = 0;
    std::atomic<bool> quit_posts_close_{false};

    std::mutex table_lock_;
    std::vector<ClassRecord> classes_;
    std::vector<WindowRecord*> windows_;
    std::atomic<WindowRecord*> input_window_{nullptr};

    MessageQueue queue_;
    InputTranslator translator_{this};
    SdlInputAdapter adapter_;
    bool pumping_ = false;
    bool have_last_taken_ = false;
    QueuedMessage last_taken_;

    std::vector<ScriptedEvent> script_;
    std::atomic<size_t> next_scripted_{0};
    DWORD script_base_ = 0;
    std::atomic<DWORD> virtual_now_{0};

    // Tasks, delivery waiters and wake-ups.
    std::mutex coordination_lock_;
    std::condition_variable coordination_changed_;
    std::deque<Task*> tasks_;
    std::vector<uint64_t> waiters_;
    std::vector<uint64_t> released_;
    uint64_t next_ticket_ = 0;
    uint64_t wake_count_ = 0;
    bool loop_left_ = false;
    // The window thread is pumping, or the loop holds a message it took and
    // has not come back for the next one: its effects are still to come.
    bool in_pump_ = false;
    bool handed_out_ = false;

    std::mutex cursor_lock_;
    int cursor_count_ = 0;
    bool cursor_visible_ = true;

    std::atomic<int32_t> pointer_x_{0};
    std::atomic<int32_t> pointer_y_{0};
    std::atomic<int> desktop_width_{0};
    std::atomic<int> desktop_height_{0};
    std::atomic<int> screen_width_{0};
    std::atomic<int> screen_height_{0};
    std::atomic<bool> saver_on_{false};
};

WindowLayer& Layer() {
    static WindowLayer* layer = new WindowLayer;  // never destroyed: other threads outlive statics
    return *layer;
}

void ClockListener(DWORD now) { Layer().OnClockAdvance(now); }

// A box that a window owns is shown on the window thread, over that window.
int ShowOwnedMessageBox(HWND owner, const std::function<int(SDL_Window* parent)>& show) {
    int pressed = 0;
    if (Layer().RunOnWindowThread([&] { pressed = show(Layer().OnWindowThread() ? SdlWindowOf(owner) : nullptr); },
                                  true)) {
        return pressed;
    }
    return show(nullptr);  // the window thread has stopped pumping
}

// --- Start ---

bool WindowLayer::StartedHere() {
    StartState state = state_.load();
    if (state == StartState::NotStarted && IsFirstThread()) return Start();
    return OnWindowThread();
}

bool WindowLayer::Start() {
    state_ = StartState::Failed;  // until everything below has worked
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "Cannot start the video system: %s\n", SDL_GetError());
        return false;
    }
    // SDL falls back to its offscreen driver when it finds no display; only
    // a run that asked for it may use it, so a player gets an error instead
    // of an invisible game.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = getenv("SDL_VIDEODRIVER");
    offscreen_ = driver && strcasecmp(driver, "offscreen") == 0;
    if (offscreen_ && !(asked && strcasecmp(asked, "offscreen") == 0)) {
        fprintf(stderr, "Cannot start the video system: no display found (SDL_VIDEODRIVER=offscreen runs without one)\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SetOpenGlAttributes();
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        fprintf(stderr, "Cannot start the video system: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    const char* script_path = getenv("KORVALE_INPUT_SCRIPT");
    if (script_path && *script_path) {
        ScriptError error;
        if (!LoadInputScript(script_path, &script_, &error, ScriptReader{ChildNumber(), ExecutableName()})) {
            if (error.line > 0) {
                fprintf(stderr, "Input script \"%s\", line %d: %s\n", script_path, error.line, error.message.c_str());
            } else {
                fprintf(stderr, "Input script \"%s\": %s\n", script_path, error.message.c_str());
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
    }
    desktop_width_ = screen_width_ = desktop.w;
    desktop_height_ = screen_height_ = desktop.h;
    saver_on_ = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    wake_event_ = SDL_RegisterEvents(1);
    window_thread_ = std::this_thread::get_id();
    virtual_now_ = timeGetTime();
    script_base_ = virtual_now_;
    AddFixedClockListener(ClockListener);
    SetOwnedMessageBoxRouter(ShowOwnedMessageBox);
    state_ = StartState::Started;
    return true;
}

// --- Running work on the window thread ---

bool WindowLayer::RunOnWindowThread(const std::function<void()>& work, bool wait) {
    if (!Started() || OnWindowThread()) {
        work();
        return true;
    }
    std::unique_lock<std::mutex> guard(coordination_lock_);
    if (loop_left_) return false;
    if (!wait) {
        Task* task = new Task;
        task->work = work;
        task->owned = true;
        tasks_.push_back(task);
        WakeLocked();
        return true;
    }
    Task task;
    task.work = work;
    tasks_.push_back(&task);
    WakeLocked();
    coordination_changed_.wait(guard, [&] { return task.done || loop_left_; });
    if (!task.done) {
        tasks_.erase(std::remove(tasks_.begin(), tasks_.end(), &task), tasks_.end());
        return false;
    }
    return true;
}

void WindowLayer::RunTasks() {
    std::deque<Task*> batch;
    {
        std::lock_guard<std::mutex> guard(coordination_lock_);
        batch.swap(tasks_);
    }
    for (Task* task : batch) {
        task->work();
        if (task->owned) {
            delete task;
            continue;
        }
        std::lock_guard<std::mutex> guard(coordination_lock_);
        task->done = true;
    }
    if (!batch.empty()) coordination_changed_.notify_all();
}

void WindowLayer::WakeLocked() {
    ++wake_count_;
    coordination_changed_.notify_all();
    // Other drivers wait inside SDL, which a pushed event wakes.
    if (!offscreen_) {
        SDL_Event wake{};
        wake.type = wake_event_;
        SDL_PushEvent(&wake);
    }
}

// --- Classes and windows ---

ATOM WindowLayer::RegisterClass(const WNDCLASSA& window_class) {
    std::lock_guard<std::mutex> guard(table_lock_);
    for (const ClassRecord& known : classes_) {
        if (strcasecmp(known.name.c_str(), window_class.lpszClassName) == 0) return 0;
    }
    const bool black = window_class.hbrBackground &&
                       reinterpret_cast<HGDIOBJ>(window_class.hbrBackground) == StockObject(BLACK_BRUSH);
    classes_.push_back(
        ClassRecord{window_class.lpszClassName, window_class.lpfnWndProc, window_class.style, black});
    return static_cast<ATOM>(0xC000 + classes_.size() - 1);
}

HWND WindowLayer::CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height) {
    ClassRecord window_class;
    {
        std::lock_guard<std::mutex> guard(table_lock_);
        auto found = std::find_if(classes_.begin(), classes_.end(), [&](const ClassRecord& known) {
            return strcasecmp(known.name.c_str(), class_name) == 0;
        });
        if (found == classes_.end()) return nullptr;
        window_class = *found;
    }
    // Always able to hold the display device's OpenGL context.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS;
    flags |= (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
    if (!sdl) {
        fprintf(stderr, "Cannot create the window: %s\n", SDL_GetError());
        return nullptr;
    }
    auto* record = new WindowRecord;  // windows live as long as the process
    record->sdl = sdl;
    record->sdl_id = SDL_GetWindowID(sdl);
    record->proc = window_class.proc;
    record->class_style = window_class.style;
    record->paints_background = window_class.black_background && (style & WS_VISIBLE);
    {
        std::lock_guard<std::mutex> guard(table_lock_);
        windows_.push_back(record);
    }
    input_window_ = record;
    translator_.SetMapping(IdentityMapping(width, height));
    int32_t start_x = 0;
    int32_t start_y = 0;
    if (SDL_GetMouseFocus() == sdl) {
        int mouse_x = 0;
        int mouse_y = 0;
        SDL_GetMouseState(&mouse_x, &mouse_y);
        translator_.Mapping().WindowToClient(mouse_x, mouse_y, &start_x, &start_y);
    }
    translator_.SetPosition(start_x, start_y);
    SDL_StartTextInput();  // on for the window's whole life
    {
        // The display count may have gone below 0 before there was a window.
        std::lock_guard<std::mutex> guard(cursor_lock_);
        if (!cursor_visible_) SDL_ShowCursor(SDL_DISABLE);
    }
    PaintBackground(record);
    return HandleOf(record);
}

WindowRecord* WindowLayer::Find(HWND window) {
    if (!window) return nullptr;
    std::lock_guard<std::mutex> guard(table_lock_);
    for (WindowRecord* record : windows_) {
        if (HandleOf(record) == window) return record;
    }
    return nullptr;
}

// --- The queue ---

MSG WindowLayer::MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) const {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = time;
    msg.pt = Pointer();
    return msg;
}

BOOL WindowLayer::PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Started() || !Find(window)) return FALSE;
    queue_.PostBack(MakeMessage(window, message, wParam, lParam, CurrentTime()));
    std::lock_guard<std::mutex> guard(coordination_lock_);
    WakeLocked();
    return TRUE;
}

void WindowLayer::PostQuit(int code) {
    if (!Started()) return;
    queue_.PostBack(MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(code), 0, CurrentTime()));
    std::lock_guard<std::mutex> guard(coordination_lock_);
    WakeLocked();
}

void WindowLayer::ReleaseMarkers(const std::vector<uint64_t>& markers) {
    std::lock_guard<std::mutex> guard(coordination_lock_);
    released_.insert(released_.end(), markers.begin(), markers.end());
    coordination_changed_.notify_all();
}

void WindowLayer::LeaveLoop() {
    std::lock_guard<std::mutex> guard(coordination_lock_);
    loop_left_ = true;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if ((*it)->owned) {
            delete *it;
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    coordination_changed_.notify_all();
}

BOOL WindowLayer::Peek(MSG* msg, HWND window, bool remove) {
    {
        // Pumping again means the loop goes on after all.
        std::lock_guard<std::mutex> guard(coordination_lock_);
        loop_left_ = false;
        handed_out_ = false;
    }
    Pump();
    QueuedMessage entry;
    std::vector<uint64_t> passed;
    const bool got = queue_.Take(window, remove, &entry, &passed);
    if (got) {
        std::lock_guard<std::mutex> guard(coordination_lock_);
        handed_out_ = true;
    }
    if (!passed.empty()) ReleaseMarkers(passed);
    if (!got) return FALSE;
    *msg = entry.msg;
    last_taken_ = entry;
    have_last_taken_ = true;
    // The loop ends on these: deliveries asked for from now on return at once.
    if (remove && (msg->message == WM_CLOSE || msg->message == WM_QUIT)) LeaveLoop();
    return TRUE;
}

// Runs the window thread's work: requests from other threads, the desktop's
// events and the scripted events now due, then a marker for each delivery
// that was waiting when the pump began.
void WindowLayer::Pump() {
    if (pumping_) return;
    pumping_ = true;
    std::vector<uint64_t> waiting;
    {
        std::lock_guard<std::mutex> guard(coordination_lock_);
        waiting.swap(waiters_);
        in_pump_ = true;
    }
    RunTasks();
    DrainSdlEvents();
    InjectDueEvents(CurrentTime());
    {
        std::lock_guard<std::mutex> guard(coordination_lock_);
        for (uint64_t ticket : waiting) queue_.PostMarker(ticket);
        in_pump_ = false;
    }
    pumping_ = false;
}

void WindowLayer::DrainSdlEvents() {
    SDL_Event event;
    std::vector<InputEvent> converted;
    while (SDL_PollEvent(&event)) {
        if (event.type == wake_event_) continue;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            PaintExposed(event.window.windowID);
            continue;
        }
        WindowRecord* window = input_window_;
        if (!window) continue;
        if (event.type == SDL_QUIT) {
            if (quit_posts_close_) queue_.PostBack(MakeMessage(HandleOf(window), WM_CLOSE, 0, 0, CurrentTime()));
            continue;
        }
        converted.clear();
        adapter_.Convert(event, window->sdl_id, CurrentTime(), &converted);
        for (const InputEvent& input : converted) translator_.Handle(input);
    }
}

bool WindowLayer::ScriptDue(DWORD now) const {
    const size_t next = next_scripted_;
    return next < script_.size() && Reached(now, script_base_ + script_[next].due);
}

void WindowLayer::PaintExposed(Uint32 sdl_id) {
    WindowRecord* exposed = nullptr;
    {
        std::lock_guard<std::mutex> guard(table_lock_);
        for (WindowRecord* record : windows_) {
            if (record->sdl_id == sdl_id) exposed = record;
        }
    }
    if (exposed) PaintBackground(exposed);
}

void WindowLayer::InjectDueEvents(DWORD now) {
    if (!input_window_) return;
    while (ScriptDue(now)) {
        const size_t next = next_scripted_;
        InputEvent event = script_[next].event;
        event.time = script_base_ + script_[next].due;
        next_scripted_ = next + 1;
        translator_.Handle(event);
    }
}

BOOL WindowLayer::Wait() {
    uint64_t seen;
    {
        std::lock_guard<std::mutex> guard(coordination_lock_);
        handed_out_ = false;
        seen = wake_count_;
        if (!tasks_.empty() || !waiters_.empty()) return TRUE;
    }
    if (queue_.HasMessages()) return TRUE;
    int timeout = -1;
    if (!FixedClockEnabled() && next_scripted_ < script_.size()) {
        const DWORD due = script_base_ + script_[next_scripted_].due;
        const int32_t left = static_cast<int32_t>(due - timeGetTime());
        if (left <= 0) return TRUE;
        timeout = left;
    }
    if (!offscreen_) {
        SDL_WaitEventTimeout(nullptr, timeout);
        return TRUE;
    }
    // The offscreen driver makes events only inside our own calls; it has no
    // blocking wait, so wait for a wake-up instead of polling it.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return TRUE;
    std::unique_lock<std::mutex> guard(coordination_lock_);
    auto woken = [&] { return wake_count_ != seen; };
    if (timeout < 0) {
        coordination_changed_.wait(guard, woken);
    } else {
        coordination_changed_.wait_for(guard, std::chrono::milliseconds(timeout), woken);
    }
    return TRUE;
}

BOOL WindowLayer::Translate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return FALSE;
    WPARAM character;
    switch (msg.wParam) {
        case VK_BACK: character = 8; break;
        case VK_TAB: character = 9; break;
        case VK_RETURN: character = 13; break;
        case VK_ESCAPE: character = 27; break;
        default: return FALSE;
    }
    // The keys held when the key arrived decide, as on the desktop.
    const MSG& last = last_taken_.msg;
    const bool from_queue = have_last_taken_ && last.hwnd == msg.hwnd && last.message == msg.message &&
                            last.wParam == msg.wParam && last.lParam == msg.lParam && last.time == msg.time;
    if (from_queue && last_taken_.ctrl_held) return FALSE;
    MSG typed = msg;
    typed.message = WM_CHAR;
    typed.wParam = character;
    queue_.PostFront(typed);
    return TRUE;
}

// --- InputSink: the translator's messages go to the input window ---

void WindowLayer::Post(UINT message, WPARAM wParam, LPARAM lParam, DWORD time, bool ctrl_held) {
    WindowRecord* window = input_window_;
    if (!window) return;
    queue_.PostBack(MakeMessage(HandleOf(window), message, wParam, lParam, time), ctrl_held);
}

void WindowLayer::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* window = input_window_;
    if (window && window->proc) window->proc(HandleOf(window), message, wParam, lParam);
}

bool WindowLayer::WantsDoubleClicks() {
    WindowRecord* window = input_window_;
    return window && (window->class_style & CS_DBLCLKS);
}

void WindowLayer::SetMinimized(bool minimized) {
    if (WindowRecord* window = input_window_) window->minimized = minimized;
}

// --- Cursor, screen saver, display modes ---

int WindowLayer::ChangeCursorCount(bool show, bool touch_sdl) {
    std::lock_guard<std::mutex> guard(cursor_lock_);
    cursor_count_ += show ? 1 : -1;
    const bool visible = cursor_count_ >= 0;
    if (visible != cursor_visible_) {
        cursor_visible_ = visible;
        if (touch_sdl && OnWindowThread()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
    return cursor_count_;
}

void WindowLayer::Warp(int32_t x, int32_t y) {
    WindowRecord* window = input_window_;
    if (!window || !OnWindowThread()) return;
    int32_t window_x = 0;
    int32_t window_y = 0;
    translator_.Mapping().ClientToWindow(x, y, &window_x, &window_y);
    // What the desktop reported before is translated first, where the
    // pointer then was.
    DrainSdlEvents();
    // An X server reports the warp as motion, queued by the time the warp
    // returns behind whatever motion came just before it; none of it is a
    // move of the player's from the new place.
    SDL_WarpMouseInWindow(window->sdl, window_x, window_y);
    adapter_.BeginWarp(window_x, window_y);
    DrainSdlEvents();
    adapter_.EndWarp();
    translator_.Warp(x, y, CurrentTime());
}

void WindowLayer::SetSaver(bool on) {
    saver_on_ = on;
    RunOnWindowThread(
        [this, on] {
            if (!OnWindowThread()) return;
            if (on) {
                SDL_EnableScreenSaver();
            } else {
                SDL_DisableScreenSaver();
            }
        },
        true);
}

bool WindowLayer::ApplyDisplayMode(int width, int height, bool full_screen, RECT* frame_rect) {
    WindowRecord* window = input_window_;
    if (!window || !OnWindowThread()) return false;
    window->paints_background = false;  // the program draws it from now on
    DisplayMapping mapping;
    if (full_screen) {
        if (SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            SDL_SetWindowPosition(window->sdl, 0, 0);
            SDL_SetWindowSize(window->sdl, desktop_width_, desktop_height_);
        }
        mapping = ScaledMapping(width, height, desktop_width_, desktop_height_);
    } else {
        SDL_SetWindowFullscreen(window->sdl, 0);
        SDL_SetWindowSize(window->sdl, width, height);
        SDL_SetWindowPosition(window->sdl, 0, 0);
        mapping = IdentityMapping(width, height);
    }
    translator_.SetMapping(mapping);
    screen_width_ = width;
    screen_height_ = height;
    if (frame_rect) {
        *frame_rect = RECT{mapping.frame_x, mapping.frame_y, mapping.frame_x + mapping.frame_width,
                           mapping.frame_y + mapping.frame_height};
    }
    return true;
}

// --- Scripted input under the fixed clock ---

bool WindowLayer::WorkPendingLocked(DWORD now) {
    return in_pump_ || handed_out_ || !tasks_.empty() || queue_.HasMessages() || ScriptDue(now);
}

// The advancing call returns only once the window thread has translated
// every event now due and the loop has dispatched what was queued, so that a
// scripted event reaches the program at the same frame on every run.
void WindowLayer::OnClockAdvance(DWORD now) {
    DWORD seen = virtual_now_.load();
    while (Later(now, seen) && !virtual_now_.compare_exchange_weak(seen, now)) {
    }
    if (!Started()) return;
    if (OnWindowThread()) {
        if (!pumping_) InjectDueEvents(virtual_now_);
        return;
    }
    AwaitDelivery(virtual_now_);
}

void WindowLayer::AwaitDelivery(DWORD now) {
    std::unique_lock<std::mutex> guard(coordination_lock_);
    if (loop_left_ || !WorkPendingLocked(now)) return;
    const uint64_t ticket = ++next_ticket_;
    waiters_.push_back(ticket);
    WakeLocked();
    coordination_changed_.wait(guard, [&] {
        return loop_left_ || std::find(released_.begin(), released_.end(), ticket) != released_.end();
    });
    released_.erase(std::remove(released_.begin(), released_.end(), ticket), released_.end());
}

}  // namespace

// --- Internal interface ---

namespace platform_internal {

bool OnWindowThread() { return Layer().OnWindowThread(); }

bool RunOnWindowThread(const std::function<void()>& work) { return Layer().RunOnWindowThread(work, true); }

SDL_Window* SdlWindowOf(HWND window) {
    WindowRecord* record = Layer().Find(window);
    return record ? record->sdl : nullptr;
}

HWND MainWindowHandle(SDL_Window** sdl_window) {
    WindowRecord* record = Layer().MainWindowRecord();
    *sdl_window = record ? record->sdl : nullptr;
    return record ? HandleOf(record) : nullptr;
}

void SetQuitPostsClose(bool post_close) { Layer().SetQuitPostsClose(post_close); }

void HandWindowToDisplay(HWND window) {
    WindowRecord* record = Layer().Find(window);
    if (!record) return;
    Layer().RunOnWindowThread(
        [record] {
            record->paints_background = false;
            if (!record->paint_context) return;
            SDL_GL_MakeCurrent(record->sdl, nullptr);
            SDL_GL_DeleteContext(record->paint_context);
            record->paint_context = nullptr;
        },
        true);
}

}  // namespace platform_internal

// --- The services ---

ATOM RegisterClassA(const WNDCLASSA* window_class) {
    if (!window_class || !window_class->lpszClassName || !Layer().StartedHere()) return 0;
    return Layer().RegisterClass(*window_class);
}

HICON LoadIconA(HINSTANCE, LPCSTR) {
    static char icon;
    return reinterpret_cast<HICON>(&icon);
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) {
    static char cursor;
    return reinterpret_cast<HCURSOR>(&cursor);
}

HGDIOBJ GetStockObject(int object) { return StockObject(object); }

HWND CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, LPVOID) {
    if (!class_name || !Layer().StartedHere()) return nullptr;
    return Layer().CreateWindow(class_name, window_name, style, x, y, width, height);
}

BOOL IsIconic(HWND window) {
    WindowRecord* record = Layer().Find(window);
    return record && record->minimized ? TRUE : FALSE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Layer().PostToWindow(window, message, wParam, lParam);
}

void PostQuitMessage(int exit_code) { Layer().PostQuit(exit_code); }

BOOL PeekMessageA(MSG* msg, HWND window, UINT, UINT, UINT remove) {
    if (!msg || !Layer().StartedHere()) return FALSE;
    return Layer().Peek(msg, window, (remove & PM_REMOVE) != 0);
}

BOOL WaitMessage() {
    if (!Layer().StartedHere()) return FALSE;
    return Layer().Wait();
}

BOOL TranslateMessage(const MSG* msg) { return msg ? Layer().Translate(*msg) : FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    WindowRecord* record = Layer().Find(msg->hwnd);
    if (!record || !record->proc) return 0;
    return record->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool alt_held = (static_cast<uint32_t>(lParam) & (1u << 29)) != 0;
    UINT sent = WM_NULL;
    WPARAM sent_wParam = 0;
    if (message == WM_SYSKEYDOWN && wParam == VK_F4 && alt_held) {
        sent = WM_SYSCOMMAND;
        sent_wParam = SC_CLOSE;
    } else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        sent = WM_CLOSE;
    }
    if (sent != WM_NULL) {
        WindowRecord* record = Layer().Find(window);
        if (record && record->proc) record->proc(window, sent, sent_wParam, 0);
    }
    return 0;
}

// The count belongs to the window thread; without a window there is no
// cursor to show, and the count changes where the call is made.
int ShowCursor(BOOL show) {
    WindowLayer& layer = Layer();
    int count = 0;
    if (!layer.HasWindow() ||
        !layer.RunOnWindowThread([&] { count = layer.ChangeCursorCount(show != FALSE, true); }, true)) {
        count = layer.ChangeCursorCount(show != FALSE, false);
    }
    return count;
}

BOOL SetCursorPos(int x, int y) {
    WindowLayer& layer = Layer();
    layer.SetPointer(x, y);
    if (!layer.Started()) return TRUE;
    layer.RunOnWindowThread([&layer, x, y] { layer.Warp(x, y); }, false);
    if (layer.OnWindowThread()) return TRUE;
    // The game reads the pointer from the window's messages: the move is
    // dispatched before the caller can read it again, so that it never reads
    // the place the pointer was put away from (a real clock's next frame
    // would come before the window thread has woken). On the fixed clock
    // the clock stands still for it.
    if (FixedClockEnabled()) {
        layer.OnClockAdvance(timeGetTime());
    } else {
        layer.AwaitDelivery(timeGetTime());
    }
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = Layer().Pointer();
    return TRUE;
}

int GetSystemMetrics(int index) {
    WindowLayer& layer = Layer();
    layer.StartIfFirstThread();
    switch (index) {
        case SM_CXSCREEN: return layer.ScreenWidth();
        case SM_CYSCREEN: return layer.ScreenHeight();
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 2 * kDoubleClickDistance;
        default: return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT ui_param, LPVOID pv_param, UINT) {
    WindowLayer& layer = Layer();
    layer.StartIfFirstThread();
    if (action == SPI_GETSCREENSAVEACTIVE) {
        if (!pv_param) return FALSE;
        *static_cast<BOOL*>(pv_param) = layer.SaverOn() ? TRUE : FALSE;
        return TRUE;
    }
    if (action == SPI_SETSCREENSAVEACTIVE) {
        if (ui_param > 1) return FALSE;
        layer.SetSaver(ui_param == 1);
        return TRUE;
    }
    return FALSE;
}

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) { return mode ? DISP_CHANGE_BADMODE : DISP_CHANGE_SUCCESSFUL; }

BOOL ShowDisplayMode(int width, int height, BOOL full_screen, RECT* frame_rect) {
    if (width <= 0 || height <= 0) return FALSE;
    WindowLayer& layer = Layer();
    bool shown = false;
    layer.RunOnWindowThread([&] { shown = layer.ApplyDisplayMode(width, height, full_screen != FALSE, frame_rect); },
                            true);
    return shown ? TRUE : FALSE;
}
