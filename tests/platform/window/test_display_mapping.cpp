// Client pixels of a display mode and the window pixels that show them.
#include <gtest/gtest.h>

#include "display_mapping.h"

using namespace platform_internal;

TEST(DisplayMapping, WindowedIsOneToOne) {
    const DisplayMapping mapping = IdentityMapping(640, 480);
    int32_t x = 0;
    int32_t y = 0;
    mapping.WindowToClient(639, 479, &x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
    mapping.WindowToClient(-20, 900, &x, &y);
    EXPECT_EQ(x, -20);
    EXPECT_EQ(y, 900);
    mapping.ClientToWindow(320, 240, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
}

TEST(DisplayMapping, ScaledKeepsTheModesShapeCentred) {
    struct Case {
        int32_t width, height, window_width, window_height;
        int32_t frame_x, frame_y, frame_width, frame_height;
    };
    const Case cases[] = {
        {640, 480, 1024, 768, 0, 0, 1024, 768},  // same shape
        {640, 400, 1024, 768, 0, 64, 1024, 640},  // wider: bars above and below
        {800, 600, 1920, 1080, 240, 0, 1440, 1080},  // narrower: bars left and right
        {1280, 1024, 1024, 768, 32, 0, 960, 768},  // larger than the window
    };
    for (const Case& c : cases) {
        const DisplayMapping m = ScaledMapping(c.width, c.height, c.window_width, c.window_height);
        EXPECT_EQ(m.frame_x, c.frame_x) << c.width << "x" << c.height;
        EXPECT_EQ(m.frame_y, c.frame_y) << c.width << "x" << c.height;
        EXPECT_EQ(m.frame_width, c.frame_width) << c.width << "x" << c.height;
        EXPECT_EQ(m.frame_height, c.frame_height) << c.width << "x" << c.height;
    }
}

TEST(DisplayMapping, ScaledPointsAndTheWayBack) {
    const DisplayMapping mapping = ScaledMapping(640, 400, 1024, 768);
    struct Case {
        int32_t window_x, window_y, client_x, client_y;
    };
    const Case cases[] = {
        {0, 64, 0, 0},        {1023, 703, 639, 399}, {512, 384, 320, 200},
        {1, 65, 0, 0},        {2, 66, 1, 1},         // 1.6 window pixels per client pixel
        {0, 63, 0, -1},       {0, 0, 0, -40},        {1024, 704, 640, 400},  // outside the frame
    };
    for (const Case& c : cases) {
        int32_t x = 0;
        int32_t y = 0;
        mapping.WindowToClient(c.window_x, c.window_y, &x, &y);
        EXPECT_EQ(x, c.client_x) << "window " << c.window_x << "," << c.window_y;
        EXPECT_EQ(y, c.client_y) << "window " << c.window_x << "," << c.window_y;
    }
    // Every client pixel comes back from the window pixel it is sent to.
    for (int32_t client = -3; client < 645; ++client) {
        int32_t window_x = 0;
        int32_t window_y = 0;
        mapping.ClientToWindow(client, client % 400, &window_x, &window_y);
        int32_t x = 0;
        int32_t y = 0;
        mapping.WindowToClient(window_x, window_y, &x, &y);
        ASSERT_EQ(x, client);
        ASSERT_EQ(y, client % 400);
    }
}
