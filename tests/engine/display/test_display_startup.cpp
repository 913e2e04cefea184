// Display start-up and teardown on the recording fake: which surfaces and
// devices the flags ask for, the fallbacks, the failures and the order of
// the teardown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "display_test_support.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"

using ::testing::ElementsAre;

namespace {

// Only the calls that build or release something.
std::vector<std::string> Lifetimes(const std::vector<std::string>& calls) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        // rfind with position 0 can match only at the start of the string, so it works as a prefix
        // test. The other two search anywhere, because the object's name comes before the dot;
        // "AttachedSurface" catches the Get, Add and Delete calls alike.
        const bool lifetime = call.rfind("CreateSurface", 0) == 0 || call.rfind("Direct3D.CreateDevice", 0) == 0 ||
                              call.find(".Release") != std::string::npos ||
                              call.find("AttachedSurface") != std::string::npos;
        if (lifetime) kept.push_back(call);
    }
    return kept;
}

class DisplayStartup : public FakeDisplayTest {};

TEST_F(DisplayStartup, FlagsChooseTheSurfacesAndTheDevice) {
    struct FlagCase {
        uint32_t flags;
        std::vector<std::string> expected;
    };
    // The low two bits count the back buffers, 0x80 asks for a device and 0x04 for a system-memory
    // target. The surface the device draws on gains caps 0x2000: the primary is 0x6218 for 0x92
    // but 0x4218 for 0x02, and with 0x84 the system surface gets it instead. The lists name
    // selected calls; others may come between them.
    const FlagCase cases[] = {
        {0x92,
         {"CreateSurface primary caps 0x6218 back 2", "primary.GetAttachedSurface 0x4",
          "Direct3D.CreateDevice TnL backbuffer", "Direct3D.EnumZBufferFormats TnL",
          "CreateSurface zbuffer caps 0x24000", "backbuffer.AddAttachedSurface zbuffer"}},
        {0x91, {"CreateSurface primary caps 0x6218 back 1", "Direct3D.CreateDevice TnL backbuffer"}},
        {0xA2, {"CreateSurface zbuffer caps 0x24000"}},
        {0x80, {"CreateSurface primary caps 0x6200", "Direct3D.CreateDevice TnL primary"}},
        {0x02, {"CreateSurface primary caps 0x4218 back 2"}},
        {0x84,
         {"CreateSurface primary caps 0x4200", "CreateSurface system caps 0x2840",
          "Direct3D.CreateDevice RGB system"}},
        {0x94, {"CreateSurface system caps 0x2840", "CreateSurface zbuffer caps 0x20800"}},
        {0x04, {"CreateSurface primary caps 0x4200", "CreateSurface system caps 0x840"}},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.flags);
        // Each case gets its own fake, so recorded calls from an earlier case cannot satisfy this
        // one.
        auto run = std::make_unique<FakeDirectDraw>();
        FakeDirectDraw::Install(run.get());
        EXPECT_EQ(Start(c.flags), 1);
        EXPECT_EQ(TheDisplay.back_buffer_count, static_cast<int32_t>(c.flags & 3));
        // Starting at -1 lets the first expected call stand at index 0. Each later call must have
        // a higher index than the one before, which checks the order as well as the presence.
        int last = -1;
        for (const std::string& call : c.expected) {
            const int at = run->IndexOf(call);
            EXPECT_GT(at, last) << call;
            last = std::max(last, at);
        }
        const bool device = (c.flags & 0x80) != 0;
        EXPECT_EQ(run->Device() != nullptr, device);
        // The display must let go of this fake's objects before run is destroyed at the end of the
        // iteration.
        ShutdownDisplayDevice();
        EXPECT_TRUE(run->EverythingReleased());
    }
    // The last run is gone by now, so the fixture's own fake is put back before TearDown uses the
    // display again.
    FakeDirectDraw::Install(&fake);
}

TEST_F(DisplayStartup, DevicesFallBackFromTransformAndLightToHal) {
    // Must be set before Start, which is where the devices are tried.
    fake.failing_devices = {"TnL"};
    ASSERT_EQ(Start(0x92), 1);
    const int tnl = fake.IndexOf("Direct3D.CreateDevice TnL backbuffer");
    const int hal = fake.IndexOf("Direct3D.CreateDevice HAL backbuffer");
    EXPECT_GE(tnl, 0);
    EXPECT_GT(hal, tnl);
    // The depth formats come from the device type that was made.
    EXPECT_GT(fake.IndexOf("Direct3D.EnumZBufferFormats HAL"), hal);
    EXPECT_EQ(fake.Device()->Type(), "HAL");
}

TEST_F(DisplayStartup, AGuidArgumentIsTheOnlyDeviceTried) {
    // Flags 0 ask for no device, so initialisation and the display mode are done while the device
    // calls below are still the first ones recorded.
    ASSERT_EQ(Start(0), 1);
    GUID hal = IID_IDirect3DHALDevice;
    EXPECT_EQ(CreateDisplaySurfaces(0x92, &hal, nullptr), 1);
    EXPECT_FALSE(fake.Called("Direct3D.CreateDevice TnL backbuffer"));
    EXPECT_EQ(fake.Device()->Type(), "HAL");

    // With a GUID given there is no fallback: the refused RGB device makes the whole build fail
    // after a single attempt.
    fake.failing_devices = {"RGB"};
    GUID rgb = IID_IDirect3DRGBDevice;
    // Marks the end of the record so far, because the HAL device made above would otherwise be
    // counted too.
    const size_t before = fake.calls.size();
    EXPECT_EQ(CreateDisplaySurfaces(0x92, &rgb, nullptr), 0);
    const auto after = CallsFrom(before);
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const std::string& call) { return call.rfind("Direct3D.CreateDevice", 0) == 0; }),
              1);
}

TEST_F(DisplayStartup, ARefusedFlipChainIsRetriedWithOneBackBufferAfresh) {
    fake.max_back_buffers = 1;
    ASSERT_EQ(Start(0x91), 1);
    const size_t first_build = fake.calls.size();
    // Two back buffers exceed the fake's limit of one. The call does not retry by itself: it
    // returns 0, and the caller has to ask again with 0x91.
    EXPECT_EQ(CreateDisplaySurfaces(0x92, nullptr, nullptr), 0);
    // A count of -1 marks a display without usable surfaces, whereas 0 is a valid build with a
    // primary alone.
    EXPECT_EQ(TheDisplay.back_buffer_count, -1);
    EXPECT_EQ(PresentFrame(), 0);
    // The teardown of the previous build, in order, then the refused chain.
    EXPECT_THAT(Lifetimes(CallsFrom(first_build)),
                ElementsAre("backbuffer.DeleteAttachedSurface zbuffer", "zbuffer.Release", "Device.Release",
                            "backbuffer.Release", "primary.Release", "CreateSurface primary caps 0x6218 back 2"));
    // No release appears in the list below, because the failed call had already torn the earlier
    // build down. The suffix 2 shows that the surfaces are new objects.
    const size_t refused = fake.calls.size();
    EXPECT_EQ(CreateDisplaySurfaces(0x91, nullptr, nullptr), 1);
    EXPECT_THAT(Lifetimes(CallsFrom(refused)),
                ElementsAre("CreateSurface primary caps 0x6218 back 1", "primary2.GetAttachedSurface 0x4",
                            "Direct3D.CreateDevice TnL backbuffer2",
                            "CreateSurface zbuffer caps 0x24000", "backbuffer2.AddAttachedSurface zbuffer2"));
    EXPECT_EQ(TheDisplay.back_buffer_count, 1);
    EXPECT_EQ(PresentFrame(), 1);
}

TEST_F(DisplayStartup, EveryFailureLeavesTheDisplayUnusable) {
    struct FailureCase {
        const char* name;
        uint32_t flags;
        // A plain function pointer is enough because the lambdas capture nothing; each receives
        // the fake that it has to spoil.
        void (*arrange)(FakeDirectDraw&);
    };
    // "no device" has to refuse both TnL and HAL, since HAL is the fallback. The last case needs
    // no arranging: 0x12 asks for depth without the device bit 0x80, and that alone is refused.
    const FailureCase cases[] = {
        {"no primary", 0x92, [](FakeDirectDraw& f) { f.failing_surface = "primary"; }},
        {"no system-memory target", 0x84, [](FakeDirectDraw& f) { f.failing_surface = "system"; }},
        {"no Direct3D", 0x92, [](FakeDirectDraw& f) { f.without_direct3d = true; }},
        {"no device", 0x92, [](FakeDirectDraw& f) { f.failing_devices = {"TnL", "HAL"}; }},
        {"no depth format", 0x92, [](FakeDirectDraw& f) { f.depth_formats.clear(); }},
        {"no z-buffer", 0x92, [](FakeDirectDraw& f) { f.failing_surface = "zbuffer"; }},
        {"depth without a device", 0x12, [](FakeDirectDraw&) {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = std::make_unique<FakeDirectDraw>();
        // The fault is arranged before Start, so it is in place for every call of the start-up.
        c.arrange(*run);
        FakeDirectDraw::Install(run.get());
        EXPECT_EQ(Start(c.flags), 0);
        EXPECT_EQ(TheDisplay.back_buffer_count, -1);
        EXPECT_EQ(PresentFrame(), 0);
        // After a failed build these calls have to return 0 instead of reaching for a missing
        // surface.
        EXPECT_EQ(LockRenderTarget(), 0);
        EXPECT_EQ(FillRenderTarget(0), 0);
        ShutdownDisplayDevice();
        // Failures strike at different stages, so this shows that objects made before the failing
        // step are released too.
        EXPECT_TRUE(run->EverythingReleased());
    }
    FakeDirectDraw::Install(&fake);
}

TEST_F(DisplayStartup, CachesResetAfterTheDeviceAndDepthStatesFollowTheZBuffer) {
    // The cache is global, so it is first filled with values that differ from the reset ones.
    // Otherwise the checks after Start could pass without any reset.
    RenderStates.cull_mode = 2;
    RenderStates.switch_known = 0xFF;
    RenderStates.color_op[3] = 4;
    ASSERT_EQ(Start(0x92), 1);
    // -1 stands for a state not known to the cache, so it cannot match a real value and suppress
    // the first call to the new device.
    EXPECT_EQ(RenderStates.cull_mode, -1);
    EXPECT_EQ(RenderStates.switch_known, 0u);
    EXPECT_EQ(RenderStates.color_op[3], -1);
    EXPECT_EQ(RenderStates.bound_texture, -1);
    const int attach = fake.IndexOf("backbuffer.AddAttachedSurface zbuffer");
    const int target = fake.IndexOf("Device.SetRenderTarget backbuffer");
    // No w-buffer: the "if supported" mode stays with the z-buffer.
    const int zenable = fake.IndexOf("Device.SetRenderState 7 1");
    const int zfunc = fake.IndexOf("Device.SetRenderState 23 4");
    // Direct3D 7 takes up a z-buffer attached after the device was made when the render target is
    // set again, so attaching must come first and the depth states last.
    EXPECT_GT(target, attach);
    EXPECT_GT(zenable, target);
    EXPECT_GT(zfunc, zenable);
}

TEST_F(DisplayStartup, AWBufferDeviceGetsTheWBuffer) {
    // The cap is set before Start because the start-up already chooses the depth mode from it.
    fake.caps.dpcTriCaps.dwRasterCaps |= D3DPRASTERCAPS_WBUFFER;
    ASSERT_EQ(Start(0x92), 1);
    EXPECT_TRUE(fake.Called("Device.SetRenderState 7 2"));
    EXPECT_EQ(SetDepthMode(DepthModeWBufferIfSupported), 1);
    // The cap is looked up at each call, so clearing it changes the next result: SetDepthMode
    // returns 0 and the device is left on the plain z-buffer.
    fake.caps.dpcTriCaps.dwRasterCaps &= ~D3DPRASTERCAPS_WBUFFER;
    EXPECT_EQ(SetDepthMode(DepthModeWBufferIfSupported), 0);
    EXPECT_EQ(fake.Device()->render_states[D3DRENDERSTATE_ZENABLE], DWORD{D3DZB_TRUE});
    EXPECT_EQ(SetDepthFunc(static_cast<CompareFunc>(8)), 0);
}

TEST_F(DisplayStartup, InitSetsTheStartValues) {
    // Values unlike the defaults are written first, so that the checks prove InitDisplayDevice
    // sets the fields itself.
    TheDisplay.min_frame_time = 41;
    TheDisplay.frame_time = 17;
    TheDisplay.clear_depth = 0.5f;
    TheDisplay.clear_color = 0xFFFFFFFF;
    ASSERT_EQ(InitDisplayDevice(nullptr), 1);
    EXPECT_EQ(TheDisplay.min_frame_time, 4u);
    EXPECT_EQ(TheDisplay.frame_time, 0u);
    EXPECT_EQ(TheDisplay.clear_depth, 1.0f);
    EXPECT_EQ(TheDisplay.clear_color, 0u);
    EXPECT_EQ(TheDisplay.clear_stencil, 0u);
    EXPECT_EQ(TheDisplay.back_buffer_count, -1);
    // An exact comparison is possible because SetUp has fixed the clock.
    EXPECT_EQ(TheDisplay.last_present_time, timeGetTime());
    EXPECT_NE(TheDisplay.direct_draw, nullptr);
    EXPECT_NE(TheDisplay.direct3d, nullptr);
    uint32_t regs[4];
    ReadCpuid(1, regs);
    // CPUID leaf 1 reports MMX in bit 23 of EDX, which is regs[3]. The expected value is read from
    // the processor, so the test holds with or without MMX.
    EXPECT_EQ(TheDisplay.has_mmx, (regs[3] >> 23) & 1);
    ASSERT_NE(TheMatrixStack.top, nullptr);
    // Initialisation also creates the bottom node of the matrix stack: empty, with nothing beneath
    // it.
    EXPECT_EQ(TheMatrixStack.top->count, 0u);
    EXPECT_EQ(TheMatrixStack.top->previous, nullptr);
}

TEST_F(DisplayStartup, WithoutDirectDrawEveryCallRefusesButTheNormalLevel) {
    fake.create_fails = true;
    EXPECT_EQ(InitDisplayDevice(nullptr), 0);
    EXPECT_EQ(TheDisplay.direct_draw, nullptr);
    // Leaving exclusive mode counts as done when there is no DirectDraw object, so this returns 1
    // where the calls below return 0.
    EXPECT_EQ(SetNormalMode(nullptr), 1);
    EXPECT_EQ(SetExclusiveMode(nullptr), 0);
    EXPECT_EQ(SetDisplayMode(640, 480, 16, 0), 0);
    EXPECT_EQ(CreateDisplaySurfaces(0x92, nullptr, nullptr), 0);
    EXPECT_EQ(EvictManagedTextures(), 0);
    EXPECT_EQ(WaitForVerticalBlank(), 0);
    EXPECT_EQ(RestoreLostSurfaces(), 0);
}

TEST_F(DisplayStartup, WithoutDirect3DTheDisplayIsTwoDimensional) {
    fake.without_direct3d = true;
    // Flags 0x02 lack the device bit, so the start-up succeeds without Direct3D; the same display
    // then refuses 0x92, which needs a device.
    ASSERT_EQ(Start(0x02), 1);
    EXPECT_EQ(TheDisplay.direct3d, nullptr);
    EXPECT_EQ(EvictManagedTextures(), 0);
    EXPECT_EQ(CreateDisplaySurfaces(0x92, nullptr, nullptr), 0);
}

TEST_F(DisplayStartup, HardwareTransformNeedsTheDeviceCapAndTheSwitch) {
    ASSERT_EQ(Start(0x92), 1);
    // A null description means the current device's own caps are consulted; the zeroed one below
    // has no caps and gives 0.
    EXPECT_EQ(HasHardwareTnL(nullptr), 1);
    D3DDEVICEDESC7 hal{};
    EXPECT_EQ(HasHardwareTnL(&hal), 0);
    // The switches are global and outlive the test, so the whole word is saved and put back after
    // one bit is cleared.
    const uint32_t values = RenderStates.switch_values;
    RenderStates.switch_values &= ~(1u << RenderSwitchAllowHardwareTnL);
    EXPECT_EQ(HasHardwareTnL(nullptr), 0);
    RenderStates.switch_values = values;
    // The switch is on again here, so the 0 that follows comes from the missing device alone.
    ASSERT_EQ(CreateDisplaySurfaces(0x02, nullptr, nullptr), 1);
    EXPECT_EQ(HasHardwareTnL(nullptr), 0);
}

TEST_F(DisplayStartup, DepthCapsMapTheDevicesDepths) {
    struct CapsCase {
        DWORD depths;
        DWORD raster;
        uint32_t expected;
    };
    // Several depths combine as bits, and of the raster caps tried only the w-buffer adds one: the
    // fog table leaves the last result at three depth bits. That row is a literal, which pins the
    // numeric values of the constants.
    const CapsCase cases[] = {
        {DDBD_8, 0, DepthCaps8},
        {DDBD_16, 0, DepthCaps16},
        {DDBD_24, 0, DepthCaps24},
        {DDBD_32, D3DPRASTERCAPS_WBUFFER, DepthCaps32 | DepthCapsWBuffer},
        {DDBD_16 | DDBD_24 | DDBD_32, D3DPRASTERCAPS_FOGTABLE, 0x700000},
    };
    for (const CapsCase& c : cases) {
        D3DDEVICEDESC7 desc{};
        desc.dwDeviceZBufferBitDepth = c.depths;
        desc.dpcTriCaps.dwRasterCaps = c.raster;
        EXPECT_EQ(GetDepthBufferCaps(&desc), c.expected) << std::hex << c.depths;
    }
    // The test never starts the display, so a null description has no device to fall back on and
    // gives 0.
    EXPECT_EQ(GetDepthBufferCaps(nullptr), 0u);
}

TEST_F(DisplayStartup, ShutdownReleasesInOrderAndNullsEverything) {
    ASSERT_EQ(Start(0x92), 1);
    // The target is left locked on purpose: shutdown has to unlock the surface and clear the flag,
    // as the last two checks confirm.
    ASSERT_EQ(LockRenderTarget(), 1);
    const size_t built = fake.calls.size();
    ShutdownDisplayDevice();
    // The device is released before the z-buffer is detached. A rebuild goes the other way round,
    // detaching and releasing the z-buffer before the device.
    EXPECT_THAT(Lifetimes(CallsFrom(built)),
                ElementsAre("Device.Release", "backbuffer.DeleteAttachedSurface zbuffer", "zbuffer.Release",
                            "backbuffer.Release", "primary.Release", "Direct3D.Release", "DirectDraw.Release"));
    EXPECT_EQ(TheDisplay.direct_draw, nullptr);
    EXPECT_EQ(TheDisplay.direct3d, nullptr);
    EXPECT_EQ(TheDisplay.device, nullptr);
    EXPECT_EQ(TheDisplay.primary, nullptr);
    EXPECT_EQ(TheDisplay.back_buffer, nullptr);
    EXPECT_EQ(TheDisplay.render_target, nullptr);
    EXPECT_EQ(TheDisplay.depth_buffer, nullptr);
    EXPECT_EQ(TheDisplay.texture_formats, nullptr);
    EXPECT_EQ(TheDisplay.back_buffer_count, -1);
    EXPECT_EQ(TheMatrixStack.top, nullptr);
    EXPECT_EQ(TheDisplay.render_target_locked.load(), 0u);
    EXPECT_FALSE(fake.Find("backbuffer")->Locked());
}

TEST_F(DisplayStartup, ShutdownReleasesTheSystemMemoryTargetAfterThePrimary) {
    ASSERT_EQ(Start(0x85), 1);
    const size_t built = fake.calls.size();
    ShutdownDisplayDevice();
    // The system-memory target is a surface of its own, outside the flip chain, and is released
    // after the primary but before the Direct3D and DirectDraw objects.
    EXPECT_THAT(Lifetimes(CallsFrom(built)),
                ElementsAre("Device.Release", "backbuffer.Release", "primary.Release", "system.Release",
                            "Direct3D.Release", "DirectDraw.Release"));
    EXPECT_EQ(TheDisplay.system_memory_target.load(), 0u);
}

TEST_F(DisplayStartup, SystemMemoryTargetTimesBothCopyMethods) {
    ASSERT_EQ(Start(0x85), 1);
    EXPECT_EQ(TheDisplay.system_memory_target.load(), 1u);
    // Drawing goes to the system-memory surface, not to the back buffer, so each frame has to be
    // copied; that is why the copy methods are timed.
    EXPECT_EQ(TheDisplay.render_target, static_cast<IDirectDrawSurface7*>(fake.Find("system")));
    EXPECT_GE(fake.IndexOf("primary.Blt from system flags 0x1000000"), 0);
    EXPECT_GE(fake.IndexOf("system.PageLock"), 0);
    // The row copy is expected only on a processor with MMX; without it there are no such locks to
    // look for.
    if (TheDisplay.has_mmx) {
        // The flip target is locked for the row copy, then the target.
        const int flip_target = fake.IndexOf("backbuffer.Lock 0x1");
        EXPECT_GE(flip_target, 0);
        EXPECT_GT(fake.IndexOf("system.Lock 0x1"), flip_target);
        EXPECT_FALSE(fake.Find("backbuffer")->Locked());
    }
    // Which method wins depends on the measured times, so either result is accepted.
    EXPECT_TRUE(TheDisplay.copy_method == CopyMethodBlt || TheDisplay.copy_method == CopyMethodRowCopy);
    // Timing must leave nothing locked, neither the video surface nor the system-memory target.
    EXPECT_EQ(TheDisplay.video_locked.load(), 0u);
    EXPECT_FALSE(fake.Find("system")->Locked());
}

TEST_F(DisplayStartup, SetViewportSetsThePipelineAndTheDevice) {
    // Without a device the call returns 0 but still updates the pipeline. The rectangle holds
    // edges, not sizes: 10 + 300 gives a right edge of 310.
    EXPECT_EQ(SetViewport(10, 20, 300, 200, 0.0f, 1.0f), 0);
    EXPECT_EQ(Transforms.viewport_rect[2], 310);
    ASSERT_EQ(Start(0x92), 1);
    EXPECT_EQ(SetViewport(0, 0, 640, 480, 0.0f, 1.0f), 1);
    EXPECT_TRUE(fake.Called("Device.SetViewport 0 0 640 480 0 1"));
    EXPECT_EQ(Transforms.viewport_rect[0], 0);
    EXPECT_EQ(Transforms.viewport_rect[3], 480);
    // The scales are half the size, 640 / 2 and 480 / 2. The vertical one is negative because
    // screen rows count downwards.
    EXPECT_EQ(Transforms.Viewport.m[0], 320.0f);
    EXPECT_EQ(Transforms.Viewport.m[5], -240.0f);
}

TEST_F(DisplayStartup, ViewportTransformHalvesWithIntegerShifts) {
    // Odd sizes show the integer halving: 641 >> 1 is 320 and 479 >> 1 is 239. The centre is then
    // 3 + 320 = 323 and 5 + 239 = 244, while the depth range gives a scale of 0.75 - 0.25 = 0.5
    // and an offset of 0.25.
    SetViewportTransform(3, 5, 641, 479, 0.25f, 0.75f);
    const float* m = Transforms.Viewport.m;
    EXPECT_EQ(m[0], 320.0f);
    EXPECT_EQ(m[5], -239.0f);
    EXPECT_EQ(m[10], 0.5f);
    EXPECT_EQ(m[12], 323.0f);
    EXPECT_EQ(m[13], 244.0f);
    EXPECT_EQ(m[14], 0.25f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[1], 0.0f);
    EXPECT_EQ(m[11], 0.0f);
    EXPECT_EQ(Transforms.viewport_rect[0], 3);
    EXPECT_EQ(Transforms.viewport_rect[1], 5);
    // The far edges use the full sizes, not the halves: 3 + 641 = 644 and 5 + 479 = 484.
    EXPECT_EQ(Transforms.viewport_rect[2], 644);
    EXPECT_EQ(Transforms.viewport_rect[3], 484);
    // ProjectionViewport = Projection * Viewport, Total = WorldView * that.
    EXPECT_EQ(Transforms.ProjectionViewport.m[12], Transforms.Projection.m[15] * 323.0f);
    // Transforms is global, so the odd viewport is replaced by a full 640 by 480 one before the
    // test ends.
    SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
}

TEST_F(DisplayStartup, GameThreadTeardownAsksForTheNormalLevel) {
    ASSERT_EQ(Start(0x92), 1);
    // Managed textures are evicted while the device is still there, before the display goes back
    // to the normal level; the index comparison below checks that order.
    EXPECT_EQ(EvictManagedTextures(), 1);
    EXPECT_EQ(SetNormalMode(nullptr), 1);
    const int evict = fake.IndexOf("Direct3D.EvictManagedTextures");
    EXPECT_GE(evict, 0);
    EXPECT_GT(fake.IndexOf("SetCooperativeLevel 0x8"), evict);
    // This call and the mode change below were recorded by Start, not by the teardown.
    EXPECT_GE(fake.IndexOf("SetCooperativeLevel 0x453"), 0);
    EXPECT_GE(fake.IndexOf("SetDisplayMode 640x480x16 0 0"), 0);
}

}  // namespace
