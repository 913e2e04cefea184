// An input device whose state a function gives, read by read: the keys or
// the mouse a test holds down at each poll.
#pragma once

#include <cstring>
#include <functional>
#include <utility>

#include "platform/dinput.h"

namespace test_support {

class ScriptedInputDevice final : public IDirectInputDeviceA {
public:
    explicit ScriptedInputDevice(std::function<void(int read, void* data)> fill) : fill_(std::move(fill)) {}
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetDataFormat(const DIDATAFORMAT*) override { return DI_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
    HRESULT Acquire() override { return DI_OK; }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT GetDeviceState(DWORD size, LPVOID data) override {
        std::memset(data, 0, size);
        fill_(reads++, data);
        return DI_OK;
    }
    int reads = 0;

private:
    std::function<void(int, void*)> fill_;
};

}  // namespace test_support
