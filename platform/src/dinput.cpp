/*
 * Keeps one process-wide record of keys and buttons, fed by the InputDevices functions, and serves
 * it to polled keyboard and mouse objects behind the DirectInput interfaces. Keys and buttons are
 * shared, while motion is summed in each device, so that one mouse object reading its motion takes
 * nothing from another. A device needs its data format set and then a successful Acquire before
 * GetDeviceState returns data. Losing the foreground ends every acquisition, and the caller must
 * acquire again afterwards. One mutex guards the shared record and the devices' flags and motion.
 */
#include "platform/dinput.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "input_devices.h"

// Distinct values; nothing stores them.
const GUID GUID_SysKeyboard = {0x4B565201u, 0x0001, 0x0007, {'K', 'E', 'Y', 'B', 'O', 'A', 'R', 'D'}};
const GUID GUID_SysMouse = {0x4B565202u, 0x0001, 0x0007, {'M', 'O', 'U', 'S', 'E', 0, 0, 0}};

const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 256};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIMOUSESTATE)};

namespace {

class Device;

// The device list holds plain pointers and no references: a Device enters it in its constructor
// and leaves it in its last Release, both under the lock.
struct DeviceState {
    std::mutex lock;
    bool foreground = true;
    uint8_t keys[256] = {};
    uint8_t buttons[4] = {};
    std::vector<Device*> devices;
};

DeviceState& State() {
    static DeviceState* state = new DeviceState;  // never destroyed: threads may outlive statics
    return *state;
}

// Compares contents, so a caller's own copy of a GUID matches too.
bool SameGuid(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }

// Saturates instead of wrapping: a sum of 3000000000 is reported as 2147483647, not as a negative
// movement.
LONG Clamp(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

enum class DeviceKind { Keyboard, Mouse };

class Device final : public IDirectInputDeviceA {
public:
    explicit Device(DeviceKind kind) : kind_(kind) {
        DeviceState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        state.devices.push_back(this);
    }

    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) {
            DeviceState& state = State();
            {
                // The entry must go before the object does, because InputDevicesSetForeground and
                // InputDevicesAddMotion call through these pointers under the same lock.
                std::lock_guard<std::mutex> guard(state.lock);
                state.devices.erase(std::find(state.devices.begin(), state.devices.end(), this));
            }
            delete this;
        }
        return left;
    }

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
        const DIDATAFORMAT* own = kind_ == DeviceKind::Keyboard ? &c_dfDIKeyboard : &c_dfDIMouse;
        // The format is matched by address: only the global object for this kind of device is
        // accepted, not a copy with equal contents.
        if (format != own) return DIERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(State().lock);
        has_format_ = true;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        // Neither argument is kept; whether the program is in the foreground comes from
        // InputDevicesSetForeground alone.
        if (!window || flags != (DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)) return DIERR_INVALIDPARAM;
        return DI_OK;
    }

    HRESULT Acquire() override {
        DeviceState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (!has_format_) return DIERR_INVALIDPARAM;
        if (!state.foreground) return DIERR_OTHERAPPHASPRIO;
        // A repeated Acquire changes nothing, so motion gathered since the last read survives it.
        if (acquired_) return S_FALSE;
        acquired_ = true;
        lost_ = false;
        // Unacquire leaves its unread motion behind; without this the first read would report
        // movement from the previous acquisition.
        ClearMotion();
        return DI_OK;
    }

    HRESULT Unacquire() override {
        std::lock_guard<std::mutex> guard(State().lock);
        // After a loss of focus the device is already unacquired, so this returns early and the
        // pending DIERR_INPUTLOST stays to be reported.
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override {
        const DWORD expected = kind_ == DeviceKind::Keyboard ? 256u : static_cast<DWORD>(sizeof(DIMOUSESTATE));
        if (!data || size != expected) return DIERR_INVALIDPARAM;
        DeviceState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (!acquired_) {
            // A loss is reported once: the first read after it gives DIERR_INPUTLOST, later ones
            // DIERR_NOTACQUIRED until Acquire succeeds.
            if (lost_) {
                lost_ = false;
                return DIERR_INPUTLOST;
            }
            return DIERR_NOTACQUIRED;
        }
        if (kind_ == DeviceKind::Keyboard) {
            memcpy(data, state.keys, 256);
        } else {
            // Buttons are current levels, but motion is relative to the last read: movements of 5
            // and 3 are read as 8, and the next read gives 0 if nothing moved since.
            DIMOUSESTATE mouse{Clamp(dx_), Clamp(dy_), Clamp(dz_),
                               {state.buttons[0], state.buttons[1], state.buttons[2], state.buttons[3]}};
            memcpy(data, &mouse, sizeof(mouse));
            ClearMotion();
        }
        return DI_OK;
    }

    // Under the state lock.
    void LoseFocus() {
        if (acquired_) {
            acquired_ = false;
            lost_ = true;
        }
        ClearMotion();
    }

    // The caller holds the state lock. Motion that arrives while the device is not acquired is
    // dropped, not saved for later.
    void AddMotion(int32_t dx, int32_t dy, int32_t dz) {
        if (!acquired_ || kind_ != DeviceKind::Mouse) return;
        dx_ += dx;
        dy_ += dy;
        dz_ += dz;
    }

private:
    ~Device() override = default;

    void ClearMotion() { dx_ = dy_ = dz_ = 0; }

    const DeviceKind kind_;
    // Starts at 1 for the reference that CreateDevice hands to its caller.
    std::atomic<ULONG> references_{1};
    bool has_format_ = false;
    // Never true together with lost_: Acquire sets this and clears lost_, and LoseFocus does the
    // reverse.
    bool acquired_ = false;
    bool lost_ = false;
    // Wide, so that a device that is never read cannot overflow.
    int64_t dx_ = 0;
    int64_t dy_ = 0;
    int64_t dz_ = 0;
};

class DirectInput final : public IDirectInputA {
public:
    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // Each call makes a separate device with its own format, acquisition and motion, even for a
    // GUID used before. The output pointer is nulled before the other checks, so a refused call
    // leaves no stale value in it.
    HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** device, void* outer) override {
        if (!device) return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer) return DIERR_INVALIDPARAM;
        if (SameGuid(guid, GUID_SysKeyboard)) {
            *device = new Device(DeviceKind::Keyboard);
        } else if (SameGuid(guid, GUID_SysMouse)) {
            *device = new Device(DeviceKind::Mouse);
        } else {
            return DIERR_INVALIDPARAM;
        }
        return DI_OK;
    }

private:
    ~DirectInput() override = default;

    std::atomic<ULONG> references_{1};
};

}  // namespace

HRESULT DirectInputCreateA(HINSTANCE, DWORD version, IDirectInputA** out, void* outer) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    // Only a version above the one built against is refused; lower ones are accepted and otherwise
    // ignored.
    if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (outer) return DIERR_INVALIDPARAM;
    *out = new DirectInput;
    return DI_OK;
}

namespace platform_internal {

void InputDevicesSetForeground(bool foreground) {
    DeviceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.foreground = foreground;
    // Returning to the foreground only permits Acquire again; it does not reacquire any device.
    if (foreground) return;
    // A key released while another window has the focus may never be reported here, so held keys
    // and buttons are let go now rather than stay down.
    memset(state.keys, 0, sizeof(state.keys));
    memset(state.buttons, 0, sizeof(state.buttons));
    for (Device* device : state.devices) device->LoseFocus();
}

bool InputDevicesForeground() {
    DeviceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.foreground;
}

void InputDevicesSetKey(uint8_t dik, bool down) {
    DeviceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // DirectInput marks a pressed key by the high bit of its byte. A uint8_t index cannot leave
    // the 256 entries, so it needs no range check.
    state.keys[dik] = down ? 0x80 : 0;
}

void InputDevicesSetButton(int button, bool down) {
    if (button < 0 || button > 3) return;
    DeviceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.buttons[button] = down ? 0x80 : 0;
}

void InputDevicesAddMotion(int32_t dx, int32_t dy, int32_t dz) {
    DeviceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Every acquired mouse adds the full movement to its own sum.
    for (Device* device : state.devices) device->AddMotion(dx, dy, dz);
}

}  // namespace platform_internal
