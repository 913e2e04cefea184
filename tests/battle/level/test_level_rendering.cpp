// The level's fixed render state, on the recording display.
#include <gtest/gtest.h>

#include <numbers>

#include "battle/main/battle_folder_test.h"
#include "battle/mission/level/LevelRendering.h"
#include "battle/mission/main/FreeCamera.h"
#include "battle/simulation/common/BattleSettings.h"
#include "engine/display/DisplayDevice.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "support/FakeDirectDraw.h"

namespace {

// Checks what SetupLevelRendering leaves in the display, transform, render state, camera and level
// globals, and how a texture filtering setting becomes filter modes. The fixture installs the
// recording display before the device is created, so the start-up calls are recorded too, and then
// points TheLevel at a file of four fog keys. The tests call SetupLevelRendering themselves and
// read the globals or the recorded calls afterwards. TearDown shuts the device down while the fake
// is still installed.
class LevelRendering : public BattleFolderTest {
protected:
    void SetUp() override {
        BattleFolderTest::SetUp();
        FakeDirectDraw::Install(&fake_);
        ASSERT_TRUE(InitDisplayDevice(nullptr) && SetExclusiveMode(nullptr) && SetDisplayMode(800, 600, 16, 0) &&
                    CreateDisplaySurfaces(0x92, nullptr, nullptr));
        WriteLevel("uno", "FogNear=1500\nSkyFogFar=9000\nSkyFogColor=0x00ddeeff\nFogColor=oops\n");
        TheLevel.levelPath = "./data/uno.txt";
    }
    void TearDown() override {
        ShutdownDisplayDevice();
        FakeDirectDraw::Install(nullptr);
        BattleFolderTest::TearDown();
    }
    // The filter states sent to stage 0 since the display started.
    std::vector<std::string> FilterCalls() const {
        std::vector<std::string> found;
        for (const std::string& call : fake_.calls) {
            for (int state : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER, D3DTSS_MIPFILTER}) {
                // Searching backwards from position 0 makes this a prefix test, and the space
                // after the state number keeps a longer number with the same first digits from
                // matching.
                if (call.rfind("Device.SetTextureStageState 0 " + std::to_string(state) + " ", 0) == 0) {
                    found.push_back(call);
                }
            }
        }
        return found;
    }

    FakeDirectDraw fake_;
};

TEST_F(LevelRendering, SetsTheFixedStatesAndReadsTheFogKeys) {
    ResetFreeCamera();
    // Spoils the reset camera, so the 1.0 expected below has to come from SetupLevelRendering.
    TheFreeCamera.orientation.m[0] = 5.0f;
    SetupLevelRendering();
    EXPECT_EQ(TheDisplay.clear_color, 0xFFFFFFFFu);
    EXPECT_EQ(TheDisplay.clear_depth, 1.0f);
    EXPECT_EQ(Transforms.viewport_rect[2], 800);
    EXPECT_EQ(Transforms.viewport_rect[3], 600);
    EXPECT_EQ(Transforms.near_plane, 16.0f);
    EXPECT_EQ(Transforms.far_plane, 16000.0f);
    const uint32_t switches = GetRenderSwitches();
    for (uint32_t s : {RenderSwitchAlphaBlend, RenderSwitchDither, RenderSwitchLighting, RenderSwitchFog}) {
        EXPECT_TRUE(switches & (1u << s)) << s;
    }
    EXPECT_EQ(RenderStates.cull_mode, static_cast<int32_t>(CullClockwise));
    EXPECT_EQ(TheFreeCamera.orientation.m[0], 1.0f);
    EXPECT_EQ(TheFreeCamera.position.y, 150.0f);
    EXPECT_EQ(Transforms.View.m[5], 1.0f);
    EXPECT_EQ(TheLevel.fogNear, 1500.0f);
    // The file has no FogFar or SkyFogNear, so 14000 and 5000 are defaults; "oops" does not read
    // as a colour and leaves FogColor white.
    EXPECT_EQ(TheLevel.fogFar, 14000.0f);
    EXPECT_EQ(TheLevel.skyFogNear, 5000.0f);
    EXPECT_EQ(TheLevel.skyFogFar, 9000.0f);
    EXPECT_EQ(TheLevel.skyFogColor, 0x00DDEEFFu);
    EXPECT_EQ(TheLevel.fogColor, 0xFFFFFFFFu);
    EXPECT_TRUE(fake_.Called("Device.LightEnable 0 1"));
}

TEST_F(LevelRendering, TextureFilteringSetsThePartsPairsOrNothing) {
    struct Case {
        uint32_t setting;
        bool sets;
        uint32_t min_mag, mip;
    } cases[] = {{0, true, FilterPoint, FilterPoint},
                 {1, true, FilterLinear, FilterPoint},
                 {2, true, FilterLinear, FilterLinear},
                 {5, false, 0, 0},
                 {0xFFFFFFFFu, false, 0, 0}};
    for (const Case& c : cases) {
        // 99 stands for "not written": a call that returns true must have filled both outputs to
        // pass.
        uint32_t min_mag = 99, mip = 99;
        EXPECT_EQ(TextureFilterModes(c.setting, &min_mag, &mip), c.sets) << c.setting;
        if (c.sets) {
            EXPECT_EQ(min_mag, c.min_mag) << c.setting;
            EXPECT_EQ(mip, c.mip) << c.setting;
        }
    }
    // Drops the calls recorded since SetUp, so that the count covers the next setup alone.
    fake_.calls.clear();
    TheBattleSettings.textureFiltering = 5;
    SetupLevelRendering();
    EXPECT_TRUE(FilterCalls().empty());
    fake_.calls.clear();
    TheBattleSettings.textureFiltering = 2;
    SetupLevelRendering();
    // One call for each of the magnify, minify and mip states; their number is checked here, not
    // their values.
    EXPECT_EQ(FilterCalls().size(), 3u);
}

}  // namespace
