// The InputSystem, the Keyboard with its character ring and the Mouse, over
// the platform's DirectInput devices; the platform's input state stands in
// for the window thread.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/shell/Input.h"
#include "input_devices.h"

using namespace platform_internal;

namespace {

constexpr uint8_t kKeyA = 0x1E;
constexpr uint8_t kKeyRight = 0xCD;

// A made-up handle that no window stands behind; the tests only compare it.
HWND FakeWindow() { return reinterpret_cast<HWND>(0x2000); }

// Keeps one InputSystem alive for each test, so that keyboards and mice made in the test find
// DirectInputInterface set.
class InputObjectsTest : public ::testing::Test {
protected:
    // Going to the background and back clears keys and buttons that an earlier test left held.
    void SetUp() override {
        // Every key and button up, in the foreground.
        InputDevicesSetForeground(false);
        InputDevicesSetForeground(true);
        system_ = new InputSystem(FakeWindow(), nullptr);
        ASSERT_NE(DirectInputInterface, nullptr);
    }
    // A failed test may stop while in the background, so the foreground is put back here.
    void TearDown() override {
        delete system_;
        InputDevicesSetForeground(true);
    }
    static void Background() { InputDevicesSetForeground(false); }
    static void Foreground() { InputDevicesSetForeground(true); }

    InputSystem* system_ = nullptr;
};

bool AllKeysUp(const Keyboard& keyboard) {
    for (uint32_t code = 0; code < 256; ++code) {
        if (keyboard.IsKeyDown(code)) return false;
    }
    return true;
}

}  // namespace

// A full ring drops the new character and keeps the oldest ones. PopChar returns 0 when nothing
// waits, so 0 cannot stand for a queued character.
TEST(KeyboardRing, ThirtyThreeCharactersKeepTheFirstThirtyTwo) {
    Keyboard keyboard;
    for (uint8_t character = 1; character <= 33; ++character) keyboard.PushChar(character);
    for (uint8_t character = 1; character <= 32; ++character) ASSERT_EQ(keyboard.PopChar(), character);
    EXPECT_EQ(keyboard.PopChar(), 0);
    // The ring goes on around its end.
    for (int round = 0; round < 3; ++round) {
        // Three rounds of 20 make 60 characters, more than the 32 places, so the positions must
        // wrap while the order stays intact.
        for (uint8_t character = 100; character < 120; ++character) keyboard.PushChar(character);
        for (uint8_t character = 100; character < 120; ++character) ASSERT_EQ(keyboard.PopChar(), character);
    }
    EXPECT_EQ(keyboard.PopChar(), 0);
}

TEST(InputWithoutDirectInput, NothingIsCreatedAndEveryKeyIsUp) {
    ASSERT_EQ(DirectInputInterface, nullptr);
    Keyboard keyboard;
    // Marked down by hand, so that AllKeysUp below proves the failed Update cleared the table.
    keyboard.keyState[kKeyA] = 0x80;
    EXPECT_EQ(keyboard.Create(), 0);
    EXPECT_EQ(keyboard.device, nullptr);
    EXPECT_EQ(keyboard.Acquire(), 0);
    EXPECT_EQ(keyboard.Update(), 0);
    EXPECT_TRUE(AllKeysUp(keyboard));
    Mouse mouse;
    EXPECT_EQ(mouse.device, nullptr);
    // Filled with nonzero values to show that a failed read does not write to it.
    MouseMotion motion{1, 2, 3, 4};
    EXPECT_EQ(mouse.ReadState(&motion), 0);
    EXPECT_EQ(motion.x, 1);
}

TEST_F(InputObjectsTest, TheInterfaceIsMadeOnceAndReleasedByTheObject) {
    IDirectInputA* first = DirectInputInterface;
    // Made while the interface exists, so its null window must not replace the stored one.
    InputSystem second(nullptr, nullptr);
    EXPECT_EQ(DirectInputInterface, first);
    EXPECT_EQ(InputWindow, FakeWindow());  // the handles of the first one stay
    InputSystem::ReleaseInterface();
    EXPECT_EQ(DirectInputInterface, nullptr);
    InputSystem::ReleaseInterface();  // nothing left to release
    InputSystem third(FakeWindow(), nullptr);
    EXPECT_NE(DirectInputInterface, nullptr);
}

TEST_F(InputObjectsTest, KeysHeldBeforeCreateReadDownAndCodesBeyondTheTableAreUp) {
    InputDevicesSetKey(kKeyRight, true);
    Keyboard keyboard;
    ASSERT_EQ(keyboard.Create(), 1);
    ASSERT_EQ(keyboard.Update(), 1);
    EXPECT_EQ(keyboard.IsKeyDown(kKeyRight), 1);
    EXPECT_EQ(keyboard.IsKeyDown(kKeyA), 0);
    // Code 255 is the last entry. With it held, 256 and 300 must still read as up, so limiting a
    // code to the last entry would fail here.
    InputDevicesSetKey(255, true);
    ASSERT_EQ(keyboard.Update(), 1);
    EXPECT_EQ(keyboard.IsKeyDown(255), 1);
    EXPECT_EQ(keyboard.IsKeyDown(256), 0);
    EXPECT_EQ(keyboard.IsKeyDown(300), 0);
    InputDevicesSetKey(kKeyRight, false);
    InputDevicesSetKey(255, false);
    ASSERT_EQ(keyboard.Update(), 1);
    EXPECT_TRUE(AllKeysUp(keyboard));
}

// Losing the foreground makes Update return 0 and clear the table, so a key cannot stay stuck
// down. The first Update after the return acquires the device again by itself.
TEST_F(InputObjectsTest, UpdateInTheBackgroundReportsEveryKeyUp) {
    Keyboard keyboard;
    ASSERT_EQ(keyboard.Create(), 1);
    InputDevicesSetKey(kKeyA, true);
    ASSERT_EQ(keyboard.Update(), 1);
    ASSERT_EQ(keyboard.IsKeyDown(kKeyA), 1);
    Background();
    EXPECT_EQ(keyboard.Update(), 0);
    EXPECT_TRUE(AllKeysUp(keyboard));
    EXPECT_EQ(keyboard.Update(), 0);
    EXPECT_TRUE(AllKeysUp(keyboard));
    Foreground();
    EXPECT_EQ(keyboard.Update(), 1);
    EXPECT_TRUE(AllKeysUp(keyboard));  // held across the loss: up until pressed again
    InputDevicesSetKey(kKeyA, true);
    EXPECT_EQ(keyboard.Update(), 1);
    EXPECT_EQ(keyboard.IsKeyDown(kKeyA), 1);
    InputDevicesSetKey(kKeyA, false);
}

// Creating a device and acquiring it are separate: in the background Create still succeeds and
// keeps the device, and the first read in the foreground acquires it without another Create.
TEST_F(InputObjectsTest, CreateInTheBackgroundKeepsTheDevices) {
    Background();
    Keyboard keyboard;
    EXPECT_EQ(keyboard.Create(), 1);
    EXPECT_NE(keyboard.device, nullptr);
    EXPECT_EQ(keyboard.Update(), 0);
    Mouse mouse;
    EXPECT_NE(mouse.device, nullptr);
    MouseMotion motion{};
    EXPECT_EQ(mouse.ReadState(&motion), 0);
    Foreground();
    EXPECT_EQ(keyboard.Update(), 1);
    EXPECT_EQ(mouse.ReadState(&motion), 1);
}

TEST_F(InputObjectsTest, TheMouseRecoversAfterSeveralBackgroundReads) {
    Mouse mouse;
    ASSERT_NE(mouse.device, nullptr);
    MouseMotion motion{};
    ASSERT_EQ(mouse.ReadState(&motion), 1);
    Background();
    // Distinct values in every field, so that a failed read which wrote anything could be noticed.
    motion = MouseMotion{7, 8, 9, 10};
    for (int read = 0; read < 3; ++read) EXPECT_EQ(mouse.ReadState(&motion), 0);
    EXPECT_EQ(motion.x, 7);  // failed reads leave it alone
    EXPECT_EQ(motion.buttons, 10u);
    Foreground();
    // Added while the device is not yet acquired, so the read that acquires it reports 0 instead
    // of 5.
    InputDevicesAddMotion(5, -3, 240);
    EXPECT_EQ(mouse.ReadState(&motion), 1);  // acquired again in the same call
    EXPECT_EQ(motion.x, 0);  // motion before acquiring does not count
    InputDevicesAddMotion(5, -3, 240);
    InputDevicesSetButton(0, true);
    // Button n is bit n of the mask: button 0 gives 1 and button 3 gives 8.
    InputDevicesSetButton(3, true);
    ASSERT_EQ(mouse.ReadState(&motion), 1);
    EXPECT_EQ(motion.x, 5);
    EXPECT_EQ(motion.y, -3);
    EXPECT_EQ(motion.wheel, 240);
    EXPECT_EQ(motion.buttons, 1u | 8u);
    InputDevicesSetButton(0, false);
    InputDevicesSetButton(3, false);
    ASSERT_EQ(mouse.ReadState(&motion), 1);
    // Motion is relative to the previous read, so with nothing added it falls back to 0.
    EXPECT_EQ(motion.x, 0);
    EXPECT_EQ(motion.buttons, 0u);
}

// A mouse makes its device when constructed, so it is released first to show that Create can make
// it again.
TEST_F(InputObjectsTest, ReleaseForgetsTheDevice) {
    Keyboard keyboard;
    ASSERT_EQ(keyboard.Create(), 1);
    keyboard.Release();
    EXPECT_EQ(keyboard.device, nullptr);
    EXPECT_EQ(keyboard.Update(), 0);
    ASSERT_EQ(keyboard.Create(), 1);  // and it can be made again
    Mouse mouse;
    mouse.Release();
    EXPECT_EQ(mouse.device, nullptr);
    EXPECT_EQ(mouse.Create(), 1);
}
