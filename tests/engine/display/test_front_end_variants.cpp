// The engine functions only the front end calls: the display-mode list and
// its lookup, the render-target depths, the frame-rate limit, emptying the
// keyboard's character ring, and the mouse-event reader that keeps its
// record when nothing waits.
#include <gtest/gtest.h>

#include <vector>

#include "display_test_support.h"
#include "engine/display/DisplayModeList.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/kernel.h"
#include "platform/window.h"

namespace {

// A list built by hand, freed by the fixture.
struct ModeList {
    DisplayModeNode* head = nullptr;
    explicit ModeList(const std::vector<FakeDisplayMode>& modes) {
        DisplayModeNode** end = &head;
        // Points at the link to fill next, first the head and then each node's next, so nodes are
        // appended in the given order and an empty vector leaves the head null.
        for (const FakeDisplayMode& mode : modes) {
            *end = new DisplayModeNode{mode.width, mode.height, mode.bits_per_pixel, mode.refresh_rate, nullptr};
            end = &(*end)->next;
        }
    }
    // Releases the nodes through the engine's own function, the same one used on enumerated lists.
    ~ModeList() { FreeDisplayModeList(&head); }
};

// The answer is yes or no, not a count: two entries for 800x600x16 at different refresh rates
// still give 1. Each miss case changes one of the three values by itself, so a comparison that
// skipped that value would fail there.
TEST(DisplayModeLookup, FindsExactlyTheThreeValuesWhateverTheRefreshRate) {
    struct LookupCase {
        const char* what;
        std::vector<FakeDisplayMode> modes;
        uint32_t expected;
    };
    const LookupCase cases[] = {
        {"refresh rates that differ", {{800, 600, 16, 60}, {800, 600, 16, 75}}, 1},
        {"a refresh rate of 0", {{800, 600, 16, 0}}, 1},
        {"among others", {{640, 480, 16, 60}, {1024, 768, 32, 60}, {800, 600, 16, 85}}, 1},
        {"the width differs", {{801, 600, 16, 60}}, 0},
        {"the height differs", {{800, 601, 16, 60}}, 0},
        {"the depth differs", {{800, 600, 32, 60}}, 0},
        {"an empty list", {}, 0},
    };
    for (const LookupCase& c : cases) {
        ModeList list(c.modes);
        EXPECT_EQ(HasDisplayMode(list.head, 800, 600, 16), c.expected) << c.what;
    }
}

class FrontEndDisplayVariants : public FakeDisplayTest {};

TEST_F(FrontEndDisplayVariants, EnumerationKeepsTheDisplayOrder) {
    // The order is sorted by neither size nor depth, so a list that was sorted or built back to
    // front would show. The rate of 0 must come through unchanged.
    fake.display_modes = {{1024, 768, 32, 75}, {640, 480, 16, 60}, {800, 600, 32, 0}};
    ASSERT_EQ(InitDisplayDevice(nullptr), 1);
    DisplayModeNode* list = reinterpret_cast<DisplayModeNode*>(0x1);  // never read: the call nulls it first
    ASSERT_EQ(EnumDisplayModeList(&list), 1);
    EXPECT_TRUE(fake.Called("EnumDisplayModes 0x1"));  // with refresh rates
    std::vector<std::vector<uint32_t>> seen;
    for (const DisplayModeNode* node = list; node; node = node->next) {
        seen.push_back({node->width, node->height, node->bits_per_pixel, node->refresh_rate});
    }
    EXPECT_EQ(seen, (std::vector<std::vector<uint32_t>>{{1024, 768, 32, 75}, {640, 480, 16, 60}, {800, 600, 32, 0}}));
    FreeDisplayModeList(&list);
    EXPECT_EQ(list, nullptr);
}

// Covers two separate failures: no DirectDraw object yet, and an enumeration call that DirectDraw
// refuses. In both, the caller's list pointer is null afterwards.
TEST_F(FrontEndDisplayVariants, EnumerationFailsWithoutDirectDrawOrWhenRefused) {
    DisplayModeNode* list = nullptr;
    EXPECT_EQ(EnumDisplayModeList(&list), 0);  // before InitDisplayDevice
    EXPECT_EQ(list, nullptr);
    fake.enum_modes_fails = true;
    // A mode is on offer, so the empty list that follows is due to the refusal and not to a lack
    // of modes.
    fake.display_modes = {{640, 480, 16, 60}};
    ASSERT_EQ(InitDisplayDevice(nullptr), 1);
    EXPECT_EQ(EnumDisplayModeList(&list), 0);
    EXPECT_EQ(list, nullptr);
}

// The result gives 8, 16, 24 and 32 bits the values 1, 2, 4 and 8. The DirectDraw constants run
// the other way, from 0x800 for 8 bits down to 0x100 for 32, so the bits have to be mapped one by
// one: 16 and 32 together give 2 + 8 = 10.
TEST_F(FrontEndDisplayVariants, RenderDepthCapsTurnTheDeviceDepthsIntoBits) {
    struct DepthCase {
        DWORD depths;
        uint32_t expected;
    };
    const DepthCase cases[] = {
        {DDBD_16, 2}, {DDBD_16 | DDBD_32, 10}, {DDBD_8 | DDBD_24, 5}, {DDBD_8 | DDBD_16 | DDBD_24 | DDBD_32, 15}, {0, 0},
    };
    EXPECT_EQ(GetRenderDepthCaps(), 0u);  // no device
    for (const DepthCase& c : cases) {
        fake.caps.dwDeviceRenderBitDepth = c.depths;
        ASSERT_EQ(Start(0x92), 1);
        EXPECT_EQ(GetRenderDepthCaps(), c.expected) << c.depths;
        // Ends this case's device, so the next Start creates one that reports the new depths.
        ShutdownDisplayDevice();
    }
    // A display without Direct3D has no device to ask.
    fake.caps.dwDeviceRenderBitDepth = DDBD_16;
    ASSERT_EQ(Start(0x02), 1);
    EXPECT_EQ(GetRenderDepthCaps(), 0u);
}

TEST_F(FrontEndDisplayVariants, FrameRateLimitSetsTheMinimumFrameTime) {
    ASSERT_EQ(InitDisplayDevice(nullptr), 1);
    // The limit becomes whole milliseconds per frame, rounded down: 1000 / 24 gives 41.
    SetFrameRateLimit(24);
    EXPECT_EQ(TheDisplay.min_frame_time, 41u);
    SetFrameRateLimit(1);
    EXPECT_EQ(TheDisplay.min_frame_time, 1000u);
    // A limit of 0 is ignored, which avoids dividing by zero and keeps the 1000 set just before.
    SetFrameRateLimit(0);
    EXPECT_EQ(TheDisplay.min_frame_time, 1000u);
    // Above 1000 frames a second the division gives 0, so no minimum is left.
    SetFrameRateLimit(2000);
    EXPECT_EQ(TheDisplay.min_frame_time, 0u);
}

TEST(KeyboardCharacters, ClearCharsDropsEveryWaitingCharacter) {
    Keyboard keyboard;
    for (uint8_t c : {'a', 'b', 'c'}) keyboard.PushChar(c);
    // Moves the read position off the start before the clear; without this, the index check at the
    // end would prove nothing.
    EXPECT_EQ(keyboard.PopChar(), 'a');
    keyboard.ClearChars();
    EXPECT_EQ(keyboard.count, 0u);
    // Zero is the answer for an empty ring.
    EXPECT_EQ(keyboard.PopChar(), 0);
    // The ring works as before afterwards, from its start.
    keyboard.PushChar('z');
    EXPECT_EQ(keyboard.readIndex, 0u);
    EXPECT_EQ(keyboard.PopChar(), 'z');
    EXPECT_EQ(keyboard.PopChar(), 0);
}

class MouseEventForms : public ::testing::Test {
protected:
    // Runs before each test, so each starts with an empty event ring; TearDown deletes the lock
    // again to keep set-up and clean-up paired.
    void SetUp() override { InitMouseInput(); }
    void TearDown() override { DeleteCriticalSection(&InputLock); }
    // No field is zero, so a record that was cleared can be told from one that was left alone.
    static MouseEvent Marked() { return MouseEvent{7, 9, MouseLeftUp, MouseButtonShift}; }
};

// Both readers return 0 when nothing waits. They differ in the caller's record: one leaves it as
// it was, the other zeroes all four fields.
TEST_F(MouseEventForms, OnAnEmptyRingTheKeepingFormLeavesTheRecord) {
    MouseEvent kept = Marked();
    EXPECT_EQ(PopMouseEventKeepingRecord(&kept), 0u);
    EXPECT_EQ(kept.x, 7);
    EXPECT_EQ(kept.y, 9);
    EXPECT_EQ(kept.code, MouseLeftUp);
    EXPECT_EQ(kept.buttons, MouseButtonShift);
    MouseEvent zeroed = Marked();
    EXPECT_EQ(PopMouseEvent(&zeroed), 0u);
    EXPECT_EQ(zeroed.x, 0);
    EXPECT_EQ(zeroed.y, 0);
    EXPECT_EQ(zeroed.code, 0);
    EXPECT_EQ(zeroed.buttons, 0);
}

TEST_F(MouseEventForms, BothFormsTakeTheOldestEvent) {
    // Events enter through the window procedure, as real messages do. MAKELPARAM packs x into the
    // low word and y into the high word.
    EXPECT_EQ(MainWindowProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40)), 0);
    EXPECT_EQ(MainWindowProc(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(31, 41)), 0);
    MouseEvent event = Marked();
    ASSERT_EQ(PopMouseEventKeepingRecord(&event), 1u);
    EXPECT_EQ(event.code, MouseLeftDown);
    EXPECT_EQ(event.x, 30);
    EXPECT_EQ(event.y, 40);
    // Both readers draw from the same ring: the press is already gone, so this one gets the
    // release.
    ASSERT_EQ(PopMouseEvent(&event), 1u);
    EXPECT_EQ(event.code, MouseLeftUp);
    EXPECT_EQ(event.x, 31);
    // Nothing waits now: the keeping form still shows the release.
    EXPECT_EQ(PopMouseEventKeepingRecord(&event), 0u);
    EXPECT_EQ(event.code, MouseLeftUp);
    EXPECT_EQ(event.x, 31);
}

}  // namespace
