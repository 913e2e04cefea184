/*
 * Applies each input event to the translator's own key, button and pointer state, then passes it
 * on twice: to the DirectInput state and, through the sink, as a window message. State is updated
 * before a message is built, because the message flags and position are read from it; a key
 * release is the exception. In the background, keys and text are ignored, while pointer, button
 * and wheel messages are still posted.
 */
#include "input_translator.h"

#include <cstdlib>
#include <cstring>

#include "input_devices.h"
#include "key_codes.h"
#include "platform/window.h"

namespace platform_internal {

namespace {

int ButtonIndex(PointerButton button) {
    switch (button) {
        case PointerButton::Left: return 0;
        case PointerButton::Right: return 1;
        case PointerButton::Middle: return 2;
        case PointerButton::X1: return 3;
    }
    return 3;
}

// Relies on Windows numbering a button's down, up and double-click messages consecutively. X1
// would get the middle button's messages, but both callers return before that.
UINT ButtonMessage(PointerButton button, int offset) {
    switch (button) {
        case PointerButton::Left: return WM_LBUTTONDOWN + offset;
        case PointerButton::Right: return WM_RBUTTONDOWN + offset;
        default: return WM_MBUTTONDOWN + offset;
    }
}
constexpr int kDownOffset = 0;
constexpr int kUpOffset = 1;
constexpr int kDoubleClickOffset = 2;

}  // namespace

void InputTranslator::Handle(const InputEvent& event) {
    switch (event.kind) {
        case InputEventKind::KeyDown: KeyDown(event); break;
        case InputEventKind::KeyUp: KeyUp(event); break;
        case InputEventKind::Text: Text(event); break;
        case InputEventKind::Pointer: Pointer(event); break;
        case InputEventKind::ButtonDown: ButtonDown(event); break;
        case InputEventKind::ButtonUp: ButtonUp(event); break;
        case InputEventKind::Wheel: Wheel(event); break;
        case InputEventKind::Focus: Focus(event.on); break;
        case InputEventKind::Minimize: sink_->SetMinimized(event.on); break;
        case InputEventKind::Close: sink_->Post(WM_SYSCOMMAND, SC_CLOSE, 0, event.time, false); break;
    }
}

bool InputTranslator::LeftAlt() const { return keys_[kDikLeftAlt]; }

bool InputTranslator::AnyAlt() const { return keys_[kDikLeftAlt] || keys_[kDikRightAlt]; }

bool InputTranslator::CtrlOrAltGr() const {
    return keys_[kDikLeftControl] || keys_[kDikRightControl] || keys_[kDikRightAlt];
}

// F10 is a system key even without Alt. Other keys need left Alt alone; Ctrl or right Alt cancels
// it.
bool InputTranslator::SysKey(uint8_t dik) const { return dik == kDikF10 || (LeftAlt() && !CtrlOrAltGr()); }

// Packs the fields Windows puts in a key message. A first press of UP, code 0xC8, gives scan code
// 0x48 and the extended bit: 0x01480001. F10 without Alt is a SYS message whose Alt bit stays
// clear.
LPARAM InputTranslator::KeyLParam(uint8_t dik, bool sys, bool previous_down, bool up) const {
    uint32_t bits = 1u;  // repeat count
    bits |= static_cast<uint32_t>(dik & 0x7F) << 16;
    if (dik >= 0x80) bits |= 1u << 24;
    if (sys && AnyAlt()) bits |= 1u << 29;
    if (previous_down) bits |= 1u << 30;
    if (up) bits |= 1u << 31;
    return static_cast<LPARAM>(bits);
}

// Keys arrive only while the window has the keyboard, as on the desktop.
void InputTranslator::KeyDown(const InputEvent& event) {
    if (!foreground_) return;
    const uint8_t dik = event.dik;
    // A repeat flagged by the event counts even if keys_ was cleared by a focus loss; it posts a
    // message but does not mark the key as held.
    const bool repeat = keys_[dik] || event.repeat;
    if (!repeat) {
        keys_[dik] = true;
        InputDevicesSetKey(dik, true);
    }
    const uint8_t vk = VirtualKeyFromDik(dik, event.numlock_on);
    // The DirectInput state has already changed here, so a key without a virtual key reaches the
    // devices but posts nothing.
    if (!vk) return;
    const bool sys = SysKey(dik);
    sink_->Post(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyLParam(dik, sys, repeat, false), event.time, CtrlOrAltGr());
}

void InputTranslator::KeyUp(const InputEvent& event) {
    if (!foreground_) return;
    const uint8_t dik = event.dik;
    // The rule is decided with the released key still held, so that Alt's
    // own release is a SYS message like its press.
    const bool sys = SysKey(dik);
    // Built before the key is cleared, because the Alt bit reads keys_. The ctrl_held argument
    // below is read afterwards, so releasing the only Ctrl key reports it as not held.
    const LPARAM lParam = KeyLParam(dik, sys, true, true);
    keys_[dik] = false;
    InputDevicesSetKey(dik, false);
    const uint8_t vk = VirtualKeyFromDik(dik, event.numlock_on);
    if (!vk) return;
    sink_->Post(sys ? WM_SYSKEYUP : WM_KEYUP, vk, lParam, event.time, CtrlOrAltGr());
}

void InputTranslator::Text(const InputEvent& event) {
    if (!foreground_) return;
    // Either Alt lets the text through, so characters typed with AltGr arrive as WM_CHAR.
    if (CtrlOrAltGr() && !AnyAlt()) return;  // Ctrl combinations type nothing
    const UINT message = LeftAlt() && !CtrlOrAltGr() ? WM_SYSCHAR : WM_CHAR;
    for (char byte : Utf8ToWindows1252(event.text)) {
        sink_->Post(message, static_cast<uint8_t>(byte), 1, event.time, CtrlOrAltGr());
    }
}

WPARAM InputTranslator::MouseKeyFlags() const {
    WPARAM flags = 0;
    if (buttons_[0]) flags |= MK_LBUTTON;
    if (buttons_[1]) flags |= MK_RBUTTON;
    if (buttons_[2]) flags |= MK_MBUTTON;
    if (keys_[kDikLeftShift] || keys_[kDikRightShift]) flags |= MK_SHIFT;
    if (keys_[kDikLeftControl] || keys_[kDikRightControl]) flags |= MK_CONTROL;
    return flags;
}

LPARAM InputTranslator::Position() const { return MAKELPARAM(x_, y_); }

void InputTranslator::Pointer(const InputEvent& event) {
    int32_t x = event.x;
    int32_t y = event.y;
    if (!event.in_client_pixels) mapping_.WindowToClient(event.x, event.y, &x, &y);
    // Widened so that the subtraction cannot overflow for distant coordinates.
    const int64_t dx = static_cast<int64_t>(x) - x_;
    const int64_t dy = static_cast<int64_t>(y) - y_;
    x_ = x;
    y_ = y;
    sink_->SetPointerPosition(x_, y_);
    if (foreground_) InputDevicesAddMotion(static_cast<int32_t>(dx), static_cast<int32_t>(dy), 0);
    sink_->Post(WM_MOUSEMOVE, MouseKeyFlags(), Position(), event.time, false);
}

void InputTranslator::Warp(int32_t x, int32_t y, DWORD time) {
    x_ = x;
    y_ = y;
    sink_->SetPointerPosition(x_, y_);
    sink_->Post(WM_MOUSEMOVE, MouseKeyFlags(), Position(), time, false);
}

void InputTranslator::SetPosition(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
    sink_->SetPointerPosition(x_, y_);
}

void InputTranslator::ButtonDown(const InputEvent& event) {
    const int index = ButtonIndex(event.button);
    if (foreground_) InputDevicesSetButton(index, true);
    if (event.button == PointerButton::X1) return;  // DirectInput only
    buttons_[index] = true;

    const Press& last = last_press_;
    // A double click cannot start another one: quick presses at 0, 100, 200 and 300 ms give down,
    // double, down, double. The DWORD subtraction stays right when the tick count wraps between
    // two presses. Distance is tested per axis.
    const bool double_click = sink_->WantsDoubleClicks() && last.valid && last.button == event.button &&
                              !last.was_double && static_cast<DWORD>(event.time - last.time) <= kDoubleClickMilliseconds &&
                              std::llabs(static_cast<int64_t>(x_) - last.x) <= kDoubleClickDistance &&
                              std::llabs(static_cast<int64_t>(y_) - last.y) <= kDoubleClickDistance;
    last_press_ = Press{true, event.button, event.time, x_, y_, double_click};
    sink_->Post(ButtonMessage(event.button, double_click ? kDoubleClickOffset : kDownOffset), MouseKeyFlags(),
                Position(), event.time, false);
}

void InputTranslator::ButtonUp(const InputEvent& event) {
    const int index = ButtonIndex(event.button);
    InputDevicesSetButton(index, false);
    if (event.button == PointerButton::X1) return;
    buttons_[index] = false;
    sink_->Post(ButtonMessage(event.button, kUpOffset), MouseKeyFlags(), Position(), event.time, false);
}

void InputTranslator::Wheel(const InputEvent& event) {
    if (event.wheel == 0) return;
    if (foreground_) InputDevicesAddMotion(0, 0, event.wheel);
    // The delta goes into the high word as 16 bits, so -120 is stored as 0xFF88.
    sink_->Post(WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyFlags(), event.wheel), Position(), event.time, false);
}

void InputTranslator::Focus(bool gained) {
    if (gained == foreground_) return;
    foreground_ = gained;
    if (!gained) {
        // Releases in the background are ignored, so keys left set here would seem held after the
        // window returns. No key-up or button-up messages are posted for them.
        memset(keys_, 0, sizeof(keys_));
        memset(buttons_, 0, sizeof(buttons_));
        last_press_.valid = false;
    }
    // Runs before the window procedure is called, so a handler of WM_ACTIVATEAPP already finds the
    // devices in their new state.
    InputDevicesSetForeground(gained);
    sink_->Send(WM_ACTIVATEAPP, gained ? TRUE : FALSE, 0);
}

}  // namespace platform_internal
