// The front end's start-up on the recording fake: the display mode from the
// settings file, the surfaces and their fallback, the menus' render state,
// the three black frames, the failures and their boxes, and the probe of
// the menu resolutions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/display/DisplayDevice.h"
#include "engine/pipeline/TransformPipeline.h"
#include "frontend/FrontEndMain.h"
#include "platform/clock.h"
#include "support/FakeDirectDraw.h"

namespace {

// The twelve menu modes at both depths, at two refresh rates.
std::vector<FakeDisplayMode> MenuModes(bool with_32 = true) {
    // Each width gives four entries, or two without 32 bits, because each depth is listed at 60
    // and at 75. A mode therefore appears more than once, and the probe has to cope with that. The
    // height is w / 4 * 3, so 1152 gives 864.
    std::vector<FakeDisplayMode> modes;
    for (int32_t width : DisplayModeWidths) {
        const auto w = static_cast<DWORD>(width);
        for (DWORD bits : {16u, 32u}) {
            if (bits == 32 && !with_32) continue;
            modes.push_back({w, w / 4 * 3, bits, 60});
            modes.push_back({w, w / 4 * 3, bits, 75});
        }
    }
    return modes;
}

class FrontEndStart : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/korvale-front-end-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Given a null buffer, getcwd allocates the path itself, so it is freed once old_dir_ has
        // its copy.
        char* cwd = getcwd(nullptr, 0);
        old_dir_ = cwd;
        free(cwd);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        ResetAllFrontEndGlobals();
        SetFixedClockForTesting(41, 100000);
        fake.display_modes = MenuModes();
        FakeDirectDraw::Install(&fake);
    }
    void TearDown() override {
        // The display goes first, while the fake it was started on is still installed and alive.
        ShutdownDisplayDevice();
        FakeDirectDraw::Install(nullptr);
        SetFixedClockForTesting(0, 0);
        ResetAllFrontEndGlobals();
        // The folder is left before it is deleted, so the process does not stay in a directory
        // that is gone.
        EXPECT_EQ(chdir(old_dir_.c_str()), 0);
        EXPECT_EQ(std::system(("rm -rf '" + folder_ + "'").c_str()), 0);
    }

    // Binary mode keeps the line ends as the test wrote them. A failed ASSERT_NE returns from this
    // helper only, and the calling test goes on.
    static void WriteSettings(const std::string& text) {
        FILE* file = std::fopen("conf.ini", "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    // A missing file reads as <absent>, which keeps it apart from an empty one.
    static std::string ReadSettings() {
        FILE* file = std::fopen("conf.ini", "rb");
        if (!file) return "<absent>";
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
        std::fclose(file);
        return text;
    }
    // Runs the start-up and gives its result and what it printed.
    int32_t Start(std::string* printed) {
        ::testing::internal::CaptureStderr();
        // The result is held back so that the capture can be ended first; googletest allows only
        // one capture of stderr at a time.
        const int32_t result = StartFrontEndDisplay();
        *printed = ::testing::internal::GetCapturedStderr();
        return result;
    }
    int Count(const std::string& call) const {
        int count = 0;
        for (const std::string& c : fake.calls) count += c == call;
        return count;
    }
    // Joins the table row by row, the 16-bit entry before the 32-bit one. Six rows give twelve
    // digits, so 101010101010 means each width at 16 bits and none at 32.
    std::string AllTable() const {
        std::string table;
        for (const auto& row : FrontEnd.DisplayModeTable) table += std::to_string(row[0]) + std::to_string(row[1]);
        return table;
    }

    FakeDirectDraw fake;
    std::string folder_;
    std::string old_dir_;
};

TEST_F(FrontEndStart, WithoutSettingsTheMenusStartAt640By480In16Bits) {
    std::string printed;
    ASSERT_EQ(Start(&printed), 0);
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(fake.Called("SetDisplayMode 640x480x16 0 0"));
    EXPECT_EQ(FrontEnd.ScreenWidth, 640);
    EXPECT_EQ(FrontEnd.ScreenHeight, 480);
    // Two back buffers, a 16-bit depth buffer and a device.
    EXPECT_TRUE(fake.Called("CreateSurface primary caps 0x6218 back 2"));
    // One back buffer is the fallback, so it must not be asked for once two were granted.
    EXPECT_FALSE(fake.Called("CreateSurface primary caps 0x6218 back 1"));
    EXPECT_EQ(TheDisplay.back_buffer_count, 2);
    // Three black frames, each filled and then presented.
    const std::vector<std::string> fills = fake.CallsStartingWith("backbuffer.Blt fill 0x0");
    const std::vector<std::string> flips = fake.CallsStartingWith("primary.Flip");
    EXPECT_EQ(fills.size(), 3u);
    EXPECT_EQ(flips.size(), 3u);
    // 1000 / 24 is 41.67, kept as 41 whole milliseconds.
    EXPECT_EQ(TheDisplay.min_frame_time, 41u);  // 24 frames a second
    EXPECT_EQ(AllTable(), "111111111111");
}

TEST_F(FrontEndStart, TheMenuRenderStateIsSetOnTheDevice) {
    std::string printed;
    ASSERT_EQ(Start(&printed), 0);
    FakeDevice* device = fake.Device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->viewport.dwX, 0u);
    EXPECT_EQ(device->viewport.dwY, 0u);
    EXPECT_EQ(device->viewport.dwWidth, 640u);
    EXPECT_EQ(device->viewport.dwHeight, 480u);
    EXPECT_FLOAT_EQ(device->viewport.dvMinZ, 0.0f);
    EXPECT_FLOAT_EQ(device->viewport.dvMaxZ, 1.0f);
    EXPECT_FLOAT_EQ(Transforms.near_plane, 15.0f);
    EXPECT_FLOAT_EQ(Transforms.far_plane, 15000.0f);
    EXPECT_EQ(device->render_states[D3DRENDERSTATE_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(device->render_states[D3DRENDERSTATE_DITHERENABLE], 1u);
    EXPECT_EQ(device->render_states[D3DRENDERSTATE_FOGTABLEMODE], static_cast<DWORD>(D3DFOG_LINEAR));
    for (D3DRENDERSTATETYPE state : {D3DRENDERSTATE_FOGSTART, D3DRENDERSTATE_FOGEND}) {
        float distance = 0.0f;
        // A render state is a 32-bit word, and the fog distances are floats stored in it bit for
        // bit. Copying the bytes gives the float back; converting the word as a number would give
        // more than a billion for 15000. Fog start and end both lie at the far plane.
        std::memcpy(&distance, &device->render_states[state], sizeof(distance));
        EXPECT_FLOAT_EQ(distance, 15000.0f) << state;
    }
    EXPECT_EQ(TheDisplay.clear_color, 0x00FF0000u);
    EXPECT_FLOAT_EQ(TheDisplay.clear_depth, 1.0f);
    const std::string stage0 = "Device.SetTextureStageState 0 ";
    EXPECT_TRUE(fake.Called(stage0 + std::to_string(D3DTSS_MINFILTER) + " " + std::to_string(D3DTFN_LINEAR)));
    EXPECT_TRUE(fake.Called(stage0 + std::to_string(D3DTSS_MAGFILTER) + " " + std::to_string(D3DTFG_LINEAR)));
}

TEST_F(FrontEndStart, TheSettingsChooseTheModeAsTheyStand) {
    struct SettingsCase {
        const char* settings;
        const char* mode;
        int32_t width, height;
    };
    // 1023 is no menu width, yet it is used as it stands, with 1023 / 4 * 3 = 765 lines. A width
    // that is not a number falls back to 640, and so does one that stands in another section.
    const SettingsCase cases[] = {
        {"[KQ]\nXRes=1023\nBitDepth=32\n", "SetDisplayMode 1023x765x32 0 0", 1023, 765},
        {"[KQ]\nXRes=abc\n", "SetDisplayMode 640x480x16 0 0", 640, 480},
        {"[KQ]\nXRes=800\nBitDepth=16\n", "SetDisplayMode 800x600x16 0 0", 800, 600},
        {"[OTHER]\nXRes=800\n", "SetDisplayMode 640x480x16 0 0", 640, 480},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.settings);
        // A fake for each case, so that a call logged by an earlier case cannot satisfy Called.
        FakeDirectDraw run;
        run.display_modes = MenuModes();
        FakeDirectDraw::Install(&run);
        WriteSettings(c.settings);
        std::string printed;
        ASSERT_EQ(Start(&printed), 0);
        EXPECT_TRUE(run.Called(c.mode));
        EXPECT_EQ(FrontEnd.ScreenWidth, c.width);
        EXPECT_EQ(FrontEnd.ScreenHeight, c.height);
        // run ends with this pass of the loop, so the display has to let go of it here.
        ShutdownDisplayDevice();
    }
    // The last run no longer exists, and TearDown still shuts the display down, so the fixture's
    // own fake is put back.
    FakeDirectDraw::Install(&fake);
}

TEST_F(FrontEndStart, ADisplayThatCannotStartEndsWithMinusOneAndWritesNothing) {
    struct FailureCase {
        const char* what;
        void (*arrange)(FakeDirectDraw&);
        const char* settings;  // null: no file
        const char* box;
    };
    const FailureCase cases[] = {
        {"no DirectDraw", [](FakeDirectDraw& f) { f.create_fails = true; }, nullptr,
         "DirectX Error: Error, can't init DirectDraw\n"},
        {"a refused mode", [](FakeDirectDraw& f) { f.display_mode_fails = true; }, "[KQ]\nXRes=800\r\nMusicVolume=3\n",
         "DirectX Error: Error, can't set  graphics mode\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDirectDraw run;
        c.arrange(run);
        FakeDirectDraw::Install(&run);
        // The case before may have left a file, and a case with null settings needs there to be
        // none.
        std::remove("conf.ini");
        if (c.settings) WriteSettings(c.settings);
        ::testing::internal::CaptureStderr();
        // Calls the whole front end and not just the display start, so that settings written on
        // the way out would be noticed too.
        EXPECT_EQ(FrontEndMain(), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.box);
        // Compared byte for byte. The second case mixes both kinds of line end, so a file written
        // anew in one style would show.
        EXPECT_EQ(ReadSettings(), c.settings ? c.settings : "<absent>");
        EXPECT_EQ(FrontEnd.FrontEndState, 0u);  // no sound, no session
        ShutdownDisplayDevice();
    }
    FakeDirectDraw::Install(&fake);
}

TEST_F(FrontEndStart, WithoutEitherSurfaceSetTheStartGoesOnAfterTheBox) {
    fake.failing_surface = "primary";
    std::string printed;
    EXPECT_EQ(Start(&printed), 0);
    // Both attempts fail, with two back buffers and then with one, but the message appears once,
    // and the start still gives 0.
    EXPECT_EQ(printed, "DirectX Error: Error, can't create primary surface\n");
    EXPECT_TRUE(fake.Called("CreateSurface primary caps 0x6218 back 2"));
    EXPECT_TRUE(fake.Called("CreateSurface primary caps 0x6218 back 1"));
    EXPECT_TRUE(fake.Called("EnumDisplayModes 0x1"));  // the probe still runs
}

TEST_F(FrontEndStart, TheProbeFollowsTheModeListAndTheRenderDepths) {
    struct ProbeCase {
        const char* what;
        void (*arrange)(FakeDirectDraw&);
        const char* table;  // rows 0..5, 16 then 32 bits
    };
    // An entry is 1 only when the mode is listed and the device can render at that depth. Without
    // 1152 x 864 row 3 is cleared, the seventh and eighth digits. With 1600 listed at 1024 lines
    // the last row is cleared, because the height has to match as well as the width.
    const ProbeCase cases[] = {
        {"modes at 16 bits only", [](FakeDirectDraw& f) { f.display_modes = MenuModes(false); }, "101010101010"},
        {"render depth 16 only", [](FakeDirectDraw& f) { f.caps.dwDeviceRenderBitDepth = DDBD_16; },
         "101010101010"},
        {"render depth 32 only", [](FakeDirectDraw& f) { f.caps.dwDeviceRenderBitDepth = DDBD_32; },
         "010101010101"},
        {"1152 x 864 missing",
         [](FakeDirectDraw& f) {
             // Removes all four entries of the width, two depths at two refresh rates; one left
             // over would keep its digit at 1.
             std::erase_if(f.display_modes, [](const FakeDisplayMode& m) { return m.width == 1152; });
         },
         "111111001111"},
        {"1600 x 1200 listed as 1600 x 1024",
         [](FakeDirectDraw& f) {
             for (FakeDisplayMode& m : f.display_modes) {
                 if (m.width == 1600) m.height = 1024;
             }
         },
         "111111111100"},
        {"no modes listed", [](FakeDirectDraw& f) { f.enum_modes_fails = true; }, "000000000000"},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDirectDraw run;
        run.display_modes = MenuModes();
        // Runs after the full mode list is in place, because some cases cut that list down or
        // replace it.
        c.arrange(run);
        FakeDirectDraw::Install(&run);
        std::string printed;
        // The probe's outcome does not decide the start: even with no modes listed the result is 0
        // and the table is simply all zeros.
        ASSERT_EQ(Start(&printed), 0);
        EXPECT_EQ(AllTable(), c.table);
        ShutdownDisplayDevice();
    }
    FakeDirectDraw::Install(&fake);
}

}  // namespace
