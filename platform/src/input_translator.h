// Turns neutral input events into window messages and the DirectInput
// states. It keeps its own state (keys and buttons held, pointer position,
// the double-click tracker, the foreground) and never asks the desktop, so
// real and scripted input are handled alike. Window thread only.
#pragma once

#include <cstdint>

#include "display_mapping.h"
#include "input_event.h"

namespace platform_internal {

class InputSink {
public:
    virtual ~InputSink() = default;
    // Appends a message for the input window to the queue.
    virtual void Post(UINT message, WPARAM wParam, LPARAM lParam, DWORD time, bool ctrl_held) = 0;
    // Calls the input window's procedure at once, as a sent message.
    virtual void Send(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Whether the input window's class has CS_DBLCLKS.
    virtual bool WantsDoubleClicks() = 0;
    virtual void SetMinimized(bool minimized) = 0;
    // The pointer position that GetCursorPos reports, in client pixels.
    virtual void SetPointerPosition(int32_t x, int32_t y) = 0;
};

// Windows's default double-click limits.
constexpr DWORD kDoubleClickMilliseconds = 500;
constexpr int32_t kDoubleClickDistance = 2;

class InputTranslator {
public:
    explicit InputTranslator(InputSink* sink) : sink_(sink) {}

    void Handle(const InputEvent& event);
    // The pointer was put at a client position: one WM_MOUSEMOVE, no motion.
    void Warp(int32_t x, int32_t y, DWORD time);
    // Where the pointer starts; no message.
    void SetPosition(int32_t x, int32_t y);

    void SetMapping(const DisplayMapping& mapping) { mapping_ = mapping; }
    const DisplayMapping& Mapping() const { return mapping_; }

    bool KeyHeld(uint8_t dik) const { return keys_[dik]; }
    bool Foreground() const { return foreground_; }

private:
    void KeyDown(const InputEvent& event);
    void KeyUp(const InputEvent& event);
    void Text(const InputEvent& event);
    void Pointer(const InputEvent& event);
    void ButtonDown(const InputEvent& event);
    void ButtonUp(const InputEvent& event);
    void Wheel(const InputEvent& event);
    void Focus(bool gained);

    bool LeftAlt() const;
    bool AnyAlt() const;
    // Either Ctrl key, or right Alt, which is AltGr (Ctrl+Alt).
    bool CtrlOrAltGr() const;
    bool SysKey(uint8_t dik) const;
    LPARAM KeyLParam(uint8_t dik, bool sys, bool previous_down, bool up) const;
    WPARAM MouseKeyFlags() const;
    LPARAM Position() const;

    InputSink* sink_;
    DisplayMapping mapping_;
    bool keys_[256] = {};
    bool buttons_[3] = {};  // left, right, middle
    int32_t x_ = 0;
    int32_t y_ = 0;
    bool foreground_ = true;

    struct Press {
        bool valid = false;
        PointerButton button = PointerButton::Left;
        DWORD time = 0;
        int32_t x = 0;
        int32_t y = 0;
        bool was_double = false;
    };
    Press last_press_;
};

}  // namespace platform_internal
