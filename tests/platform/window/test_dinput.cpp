// The DirectInput devices over the window thread's input state.
#include <gtest/gtest.h>

#include <cstring>

#include "input_devices.h"
#include "input_translator.h"
#include "platform/dinput.h"

using namespace platform_internal;

namespace {

// An invented value that is never a real window. It only has to be non-null, as
// SetCooperativeLevel refuses null.
HWND FakeWindow() { return reinterpret_cast<HWND>(0x1000); }

// Swallows what the translator sends out, since the mouse test looks only at the device state.
class NullSink : public InputSink {
public:
    void Post(UINT, WPARAM, LPARAM, DWORD, bool) override {}
    void Send(UINT, WPARAM, LPARAM) override {}
    bool WantsDoubleClicks() override { return true; }
    void SetMinimized(bool) override {}
    void SetPointerPosition(int32_t, int32_t) override {}
};

// Gives each test a fresh input object and releases it together with the devices. Key, button and
// foreground state is kept outside the devices, so it would carry over from one test to the next
// without the reset in SetUp.
class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every key and button up, in the foreground.
        InputDevicesSetForeground(false);
        // The loss just before clears what was held; this brings back the foreground, without
        // which Acquire fails.
        InputDevicesSetForeground(true);
        ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &input, nullptr), DI_OK);
    }
    void TearDown() override {
        // A test may make one device or none, so either pointer can still be null.
        for (IDirectInputDeviceA* device : {keyboard, mouse}) {
            if (device) device->Release();
        }
        input->Release();
        InputDevicesSetForeground(true);
    }
    // Prepares a device up to Acquire, which is left to the test. The caller owns the returned
    // reference; MakeKeyboard and MakeMouse store it where TearDown releases it.
    IDirectInputDeviceA* Make(REFGUID guid, const DIDATAFORMAT* format) {
        IDirectInputDeviceA* device = nullptr;
        EXPECT_EQ(input->CreateDevice(guid, &device, nullptr), DI_OK);
        EXPECT_EQ(device->SetDataFormat(format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(FakeWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        return device;
    }
    void MakeKeyboard() { keyboard = Make(GUID_SysKeyboard, &c_dfDIKeyboard); }
    void MakeMouse() { mouse = Make(GUID_SysMouse, &c_dfDIMouse); }

    IDirectInputA* input = nullptr;
    IDirectInputDeviceA* keyboard = nullptr;
    IDirectInputDeviceA* mouse = nullptr;
};

}  // namespace

TEST(DirectInputCreate, VersionsAboveSevenAreRefused) {
    // Starts as a non-null junk value, so the null check below proves that a refused create clears
    // the output.
    IDirectInputA* input = reinterpret_cast<IDirectInputA*>(1);
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0800, &input, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0700, &input, nullptr), DI_OK);
    ASSERT_NE(input, nullptr);
    // Creation hands out one reference: AddRef makes it 2, and the releases count down to 1 and 0.
    EXPECT_EQ(input->AddRef(), 2u);
    EXPECT_EQ(input->Release(), 1u);
    EXPECT_EQ(input->Release(), 0u);
}

TEST_F(DirectInputTest, AcquiringAndTheForeground) {
    MakeKeyboard();
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
    InputDevicesSetForeground(false);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    InputDevicesSetForeground(true);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    // S_FALSE means already acquired. Acquires do not add up: one Unacquire undoes both and the
    // next has no effect.
    EXPECT_EQ(keyboard->Acquire(), S_FALSE);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
}

TEST_F(DirectInputTest, FocusLossReportsInputLostOnceThenNotAcquired) {
    MakeKeyboard();
    uint8_t keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);  // never acquired
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    InputDevicesSetKey(0x1E, true);
    InputDevicesSetForeground(false);
    // 0x55 is neither 0 nor 0x80, the values a key reads as, so a write by a failed read would
    // show.
    memset(keys, 0x55, sizeof(keys));
    // Only the first read after the loss reports it. Later reads fail as not acquired until
    // Acquire is called again.
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keys[0x1E], 0x55);  // failed reads leave the buffer alone
    InputDevicesSetForeground(true);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[0x1E], 0);  // held across the loss: up until pressed again
}

TEST_F(DirectInputTest, AKeyHeldBeforeTheDeviceExistedReadsDown) {
    // Recorded while there is no keyboard device; the shared state keeps it until one reads it.
    InputDevicesSetKey(0xCD, true);
    MakeKeyboard();
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    uint8_t keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[0xCD], 0x80);
    EXPECT_EQ(keys[0xCB], 0);
    InputDevicesSetKey(0xCD, false);
    // No new Acquire is needed: each read gives the state at that moment.
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[0xCD], 0);
}

TEST_F(DirectInputTest, MouseMotionIsSinceThePreviousReadAndAWarpAddsNone) {
    NullSink sink;
    InputTranslator translator(&sink);
    // Positions are absolute; the device reports the differences between them.
    auto move_to = [&](int32_t x, int32_t y) {
        InputEvent event;
        event.kind = InputEventKind::Pointer;
        event.x = x;
        event.y = y;
        event.in_client_pixels = true;
        translator.Handle(event);
    };
    translator.SetPosition(100, 100);
    MakeMouse();
    move_to(150, 150);  // before the device is acquired: not counted
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    move_to(160, 145);
    move_to(170, 140);
    // Moves the reference point to (512, 384) without counting the jump from (170, 140), so the
    // next move adds only 18 and 6.
    translator.Warp(512, 384, 0);
    move_to(530, 390);
    InputEvent wheel;
    wheel.kind = InputEventKind::Wheel;
    wheel.wheel = -120;
    translator.Handle(wheel);
    InputEvent press;
    press.kind = InputEventKind::ButtonDown;
    press.button = PointerButton::Right;
    translator.Handle(press);
    press.button = PointerButton::X1;
    translator.Handle(press);

    DIMOUSESTATE state;
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // X goes from 150 to 170 and, after the warp, from 512 to 530: 20 + 18 = 38. Y goes from 150
    // to 140, then from 384 to 390: -10 + 6 = -4.
    EXPECT_EQ(state.lX, 20 + 18);
    EXPECT_EQ(state.lY, -10 + 6);
    EXPECT_EQ(state.lZ, -120);
    EXPECT_EQ(state.rgbButtons[0], 0);
    // The right button lands in index 1 and X1 in index 3.
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    EXPECT_EQ(state.rgbButtons[2], 0);
    EXPECT_EQ(state.rgbButtons[3], 0x80);
    // The first read used up the motion and the wheel, but a button stays down until it is
    // released.
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);

    // A focus loss drops the motion not yet read and releases the buttons.
    move_to(540, 400);
    InputEvent focus;
    focus.kind = InputEventKind::Focus;
    focus.on = false;
    translator.Handle(focus);
    focus.on = true;
    translator.Handle(focus);
    // DI_OK, not S_FALSE: the focus loss ended the earlier acquisition.
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.rgbButtons[1], 0);
}

TEST_F(DirectInputTest, BadParametersAreRefused) {
    IDirectInputDeviceA* device = reinterpret_cast<IDirectInputDeviceA*>(1);
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(input->CreateDevice(other, &device, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(input->CreateDevice(GUID_SysMouse, nullptr, nullptr), DIERR_INVALIDPARAM);

    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(FakeWindow(), DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(FakeWindow(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // Twice the keyboard's 256 bytes, so that the call with size 512 below names a buffer that
    // really is that large.
    uint8_t keys[512];
    memset(keys, 0x55, sizeof(keys));
    // The size has to match exactly; both a smaller and a larger one are refused.
    EXPECT_EQ(keyboard->GetDeviceState(255, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->GetDeviceState(512, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->GetDeviceState(256, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(keys[0], 0x55);

    MakeMouse();
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // DIMOUSESTATE takes 16 bytes, three 4-byte axes and four button bytes, so 20 does not match
    // the format that was set.
    EXPECT_EQ(mouse->GetDeviceState(20, keys), DIERR_INVALIDPARAM);  // the larger mouse state
    EXPECT_EQ(mouse->GetDeviceState(256, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keys[0], 0x55);
}
