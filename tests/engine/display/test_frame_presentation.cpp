// Frame presentation and surface access on the recording fake, under the
// fixed frame clock switched on in-process.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>

#include "display_test_support.h"

namespace {

// Drives presentation, locking, palette and row-copy functions against a fake DirectDraw that logs
// each surface call as text. Tests mostly start the display with a flag word, act, then compare
// three things: the return value, the fields of the global TheDisplay, and the fake's log, often
// from a remembered position onwards. The flag word picks the path a frame takes: straight to the
// screen, by flip from a back buffer, or copied out of a system-memory target first. Expected
// times are exact because the clock moves only through Sleep.
class FramePresentation : public FakeDisplayTest {
protected:
    // Flips and fills of the fake change no clock: only Sleep moves it.
    void Elapse(DWORD milliseconds) { Sleep(milliseconds); }
};

// Measured times stay between 4 and 100 ms here. With no time elapsed, or only 1 ms, the present
// waits until 4 have passed; a gap of 2000 is reported as 100; a gap of 25 lies between the bounds
// and comes back unchanged.
TEST_F(FramePresentation, APresentWaitsForTheMinimumFrameTime) {
    ASSERT_EQ(Start(0x92), 1);
    EXPECT_EQ(GetFrameTime(), 0u);
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_EQ(GetFrameTime(), 4u);
    Elapse(1);
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_EQ(GetFrameTime(), 4u);
    Elapse(2000);
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_EQ(GetFrameTime(), 100u);
    Elapse(25);
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_EQ(GetFrameTime(), 25u);
}

// The 7 ms slept before any frame exists are counted, so start-up has to set the time that the
// first present subtracts from.
TEST_F(FramePresentation, TheFirstPresentMeasuresFromInit) {
    ASSERT_EQ(Start(0x92), 1);
    Elapse(7);
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_EQ(GetFrameTime(), 7u);
    EXPECT_EQ(TheDisplay.last_present_time, timeGetTime());
}

TEST_F(FramePresentation, FrameTimesCrossTheClocksWrap) {
    // The clock starts 16 ticks below the wrap. The first present lands at 0xFFFFFFFA and the
    // second at 0x18; only an unsigned 32-bit subtraction turns that pair into 30.
    SetFixedClockForTesting(16, 0xFFFFFFF0u);
    ASSERT_EQ(Start(0x92), 1);
    Elapse(10);
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_EQ(GetFrameTime(), 10u);
    Elapse(30);  // past 2^32
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_EQ(GetFrameTime(), 30u);
    EXPECT_LT(timeGetTime(), 0x100u);
}

TEST_F(FramePresentation, ALostPrimaryRestoresAndTheNextPresentFlips) {
    ASSERT_EQ(Start(0x92), 1);
    // The fake reports the loss once, so the first present meets it and the second finds the
    // primary usable again.
    fake.lost_answers = 1;
    const size_t before = fake.calls.size();
    // A present that has to restore returns 0 and drops its frame: it doesn't retry the flip
    // within the same call.
    EXPECT_EQ(PresentFrame(), 0);
    const auto lost = CallsFrom(before);
    EXPECT_NE(std::find(lost.begin(), lost.end(), "RestoreAllSurfaces"), lost.end());
    EXPECT_EQ(std::find(lost.begin(), lost.end(), "primary.Flip 0x1"), lost.end());
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_EQ(fake.calls.back(), "primary.Flip 0x1");
}

// Bit 0x100 of the display flags adds 0x8, DirectDraw's no-vsync flip flag, to the wait flag 0x1
// that both cases carry.
TEST_F(FramePresentation, FlipFlagsFollowTheDisplayFlags) {
    struct FlipCase {
        uint32_t flags;
        const char* flip;
    };
    const FlipCase cases[] = {{0x92, "primary.Flip 0x1"}, {0x192, "primary.Flip 0x9"}};
    for (const FlipCase& c : cases) {
        // Each case gets a new fake, so the last logged call can only come from this case's
        // present.
        auto run = std::make_unique<FakeDirectDraw>();
        FakeDirectDraw::Install(run.get());
        ASSERT_EQ(Start(c.flags), 1);
        EXPECT_EQ(PresentFrame(), 1);
        EXPECT_EQ(run->calls.back(), c.flip);
        // Must run while this case's fake still exists, since the fake is destroyed at the end of
        // the iteration.
        ShutdownDisplayDevice();
    }
    // Puts the fixture's own fake back; otherwise the installed pointer would still name the last
    // case's destroyed one.
    FakeDirectDraw::Install(&fake);
}

// 0x9A is 0x92 plus bit 0x08, which adds the wait. The order matters as much as the presence of
// both calls, hence the check of the last two log entries.
TEST_F(FramePresentation, TheWaitForBlankFlagWaitsBeforeTheFlip) {
    ASSERT_EQ(Start(0x9A), 1);
    const size_t before = fake.calls.size();
    EXPECT_EQ(PresentFrame(), 1);
    const auto calls = CallsFrom(before);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "WaitForVerticalBlank 0x1");
    EXPECT_EQ(calls.back(), "primary.Flip 0x1");
}

// The low bits of the flag word hold the back buffer count: 2 in 0x92, none in 0x90. The present
// still succeeds, but no surface may be flipped.
TEST_F(FramePresentation, WithoutBackBuffersTheFrameIsAlreadyOnScreen) {
    ASSERT_EQ(Start(0x90), 1);
    EXPECT_EQ(PresentFrame(), 1);
    for (const std::string& call : fake.calls) EXPECT_EQ(call.find(".Flip"), std::string::npos) << call;
}

TEST_F(FramePresentation, ASystemMemoryTargetReachesTheFlipTarget) {
    ASSERT_EQ(Start(0x85), 1);
    FakeSurface* system = fake.Find("system");
    FakeSurface* back = fake.Find("backbuffer");
    std::iota(system->Pixels().begin(), system->Pixels().end(), uint8_t{1});

    // The Blt route has to copy before it flips, with the wait and async flags combined in
    // 0x1000200.
    TheDisplay.copy_method = CopyMethodBlt;
    size_t before = fake.calls.size();
    EXPECT_EQ(PresentFrame(), 1);
    auto calls = CallsFrom(before);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "backbuffer.Blt from system flags 0x1000200"), calls.end());
    EXPECT_EQ(calls.back(), "primary.Flip 0x1");

    TheDisplay.copy_method = CopyMethodRowCopy;
    // Wipes what the Blt left behind, so that matching rows below can only come from the row copy.
    std::fill(back->Pixels().begin(), back->Pixels().end(), uint8_t{0});
    EXPECT_EQ(PresentFrame(), 1);
    const size_t pitch = static_cast<size_t>(system->Desc().lPitch);
    // A row is 640 pixels of 2 bytes, 1280 bytes. The pitch is larger, and the same pitch is used
    // to step through both surfaces.
    const size_t row = 640 * 2;
    // Samples rows 0, 97, 194, 291 and 388.
    for (size_t y = 0; y < 480; y += 97) {
        EXPECT_EQ(memcmp(back->Pixels().data() + y * pitch, system->Pixels().data() + y * pitch, row), 0) << y;
        // The skip past each row is never written.
        EXPECT_EQ(back->Pixels()[y * pitch + row], 0) << y;
    }
    // The row copy locks both surfaces itself and has to release both before the present returns.
    EXPECT_FALSE(back->Locked());
    EXPECT_FALSE(system->Locked());
    EXPECT_EQ(TheDisplay.render_target_locked.load(), 0u);

    // A value that names neither copy method makes the present fail rather than fall back to one
    // of them.
    TheDisplay.copy_method = 3;
    EXPECT_EQ(PresentFrame(), 0);
}

TEST_F(FramePresentation, AFailedRowCopyLockClearsTheVideoLock) {
    ASSERT_EQ(Start(0x84), 1);
    TheDisplay.copy_method = CopyMethodRowCopy;
    fake.failing_lock = "primary";  // without back buffers the primary is the flip target
    EXPECT_EQ(PresentFrame(), 0);
    // The flag has to be cleared on the failure path too. With a system-memory target it is the
    // one IsSurfaceLockHeld reads, so a leftover 1 would report a lock nobody holds.
    EXPECT_EQ(TheDisplay.video_locked.load(), 0u);
    EXPECT_EQ(IsSurfaceLockHeld(), 0u);
    for (const std::string& call : fake.calls) EXPECT_EQ(call.find(".Flip"), std::string::npos) << call;
}

TEST_F(FramePresentation, LockRules) {
    // Unusable before the surfaces exist.
    EXPECT_EQ(PresentFrame(), 0);
    // Having no lock to release counts as success even on an unusable display; only a held lock
    // makes the unlock depend on the display's state, as shown further down.
    EXPECT_EQ(UnlockRenderTarget(), 1);
    EXPECT_EQ(LockRenderTarget(), 0);
    ASSERT_EQ(Start(0x92), 1);
    FakeSurface* back = fake.Find("backbuffer");
    EXPECT_EQ(UnlockRenderTarget(), 1);
    EXPECT_EQ(LockRenderTarget(), 1);
    EXPECT_EQ(LockRenderTarget(), 1);
    // The second lock request is answered from the lock already held, so the surface sees a single
    // Lock call.
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "backbuffer.Lock 0x1"), 1);
    void* bits = nullptr;
    int32_t pitch = 0;
    GetRenderTargetBits(&bits, &pitch);
    EXPECT_EQ(bits, back->Pixels().data());
    EXPECT_EQ(pitch, back->Desc().lPitch);
    EXPECT_EQ(UnlockRenderTarget(), 1);
    EXPECT_FALSE(back->Locked());
    EXPECT_EQ(TheDisplay.locked_bits, nullptr);

    // A surface that says "not locked" leaves no lock behind.
    EXPECT_EQ(LockRenderTarget(), 1);
    // Unlocks the surface behind the display's back, so that the display's own unlock meets the
    // "not locked" answer.
    back->Unlock(nullptr);
    EXPECT_EQ(UnlockRenderTarget(), 1);
    EXPECT_EQ(TheDisplay.render_target_locked.load(), 0u);

    // An unusable display keeps the lock it cannot release.
    EXPECT_EQ(LockRenderTarget(), 1);
    TheDisplay.back_buffer_count = -1;
    EXPECT_EQ(UnlockRenderTarget(), 0);
    EXPECT_EQ(TheDisplay.render_target_locked.load(), 1u);
    // Makes the display usable again with the lock still held, which is what the fill below has to
    // release.
    TheDisplay.back_buffer_count = 2;

    // Fills, presents and mode changes let go of the lock first.
    const size_t before = fake.calls.size();
    EXPECT_EQ(FillRenderTarget(0x1234), 1);
    EXPECT_EQ(CallsFrom(before).front(), "backbuffer.Unlock");
    EXPECT_EQ(fake.calls.back(), "backbuffer.Blt fill 0x1234 flags 0x1000600");
    EXPECT_EQ(back->LastFill(), 0x1234u);
    EXPECT_EQ(LockRenderTarget(), 1);
    EXPECT_EQ(PresentFrame(), 1);
    EXPECT_FALSE(back->Locked());
}

TEST_F(FramePresentation, RenderTargetBitsAreZeroWhenNothingCanLock) {
    ASSERT_EQ(Start(0x92), 1);
    fake.failing_lock = "backbuffer";
    // Both outputs start out non-zero, so the zeros checked below must have been written by the
    // call.
    void* bits = &fake;
    int32_t pitch = 7;
    GetRenderTargetBits(&bits, &pitch);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(pitch, 0);
}

TEST_F(FramePresentation, SurfaceHelpersRefuseNullAndUnreadableSurfaces) {
    int32_t pitch = 0;
    void* bits = &pitch;
    EXPECT_EQ(LockSurface(nullptr, &pitch, &bits), 0);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(UnlockSurface(nullptr), 0);
    IDirectDrawSurface7* none = nullptr;
    // A pointer to a null surface and a null pointer are both accepted and do nothing.
    ReleaseSurface(&none);
    ReleaseSurface(nullptr);
    uint32_t width = 1;
    uint32_t height = 1;
    EXPECT_EQ(GetSurfaceSize(nullptr, &width, &height), 0);
    EXPECT_EQ(GetSurfaceBitDepth(nullptr), 0u);
    EXPECT_EQ(CopySurfacePixelFormat(nullptr), nullptr);
    EXPECT_EQ(GetNextMipLevel(nullptr), nullptr);

    ASSERT_EQ(Start(0x92), 1);
    IDirectDrawSurface7* back = TheDisplay.back_buffer;
    EXPECT_EQ(GetSurfaceSize(back, &width, &height), 1);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    EXPECT_EQ(GetSurfaceBitDepth(back), 16u);
    // The caller owns the returned copy and has to delete it.
    std::unique_ptr<DDPIXELFORMAT> format(CopySurfacePixelFormat(back));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->dwRBitMask, 0xF800u);
    EXPECT_EQ(UnlockSurface(back), 1);  // not locked counts as success
    EXPECT_EQ(GetNextMipLevel(back), nullptr);

    // When the description can't be read, the sizes are set to 0 instead of keeping the caller's
    // 5.
    fake.failing_description = "backbuffer";
    width = height = 5;
    EXPECT_EQ(GetSurfaceSize(back, &width, &height), 0);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
}

TEST_F(FramePresentation, SetPaletteFillsTheRestWithZero) {
    uint8_t triplets[300 * 3];
    // The values run from 1 to 251 and are never 0, so a zero entry can't have been copied from
    // this table.
    for (size_t i = 0; i < sizeof(triplets); ++i) triplets[i] = static_cast<uint8_t>(i % 251 + 1);
    EXPECT_EQ(SetPalette(triplets, nullptr, 16), 0);  // no primary yet
    ASSERT_EQ(Start(0x92), 1);
    // A null surface selects the primary, where the entries are then looked up.
    EXPECT_EQ(SetPalette(triplets, nullptr, 16), 1);
    EXPECT_TRUE(fake.Called("CreatePalette 0x44"));
    const auto& entries = fake.Find("primary")->palette_entries;
    ASSERT_EQ(entries.size(), 256u);
    // Entry 15 is the last of the 16 given, and its three colours start at byte 15 * 3 = 45.
    EXPECT_EQ(entries[15].peRed, triplets[45]);
    EXPECT_EQ(entries[15].peGreen, triplets[46]);
    EXPECT_EQ(entries[15].peBlue, triplets[47]);
    for (size_t i = 16; i < 256; ++i) {
        EXPECT_EQ(entries[i].peRed | entries[i].peGreen | entries[i].peBlue | entries[i].peFlags, 0) << i;
    }
    // Asks for more colours than a palette holds; the last entry, 255, must still come from bytes
    // 765 to 767.
    EXPECT_EQ(SetPalette(triplets, TheDisplay.back_buffer, 300), 1);
    const auto& all = fake.Find("backbuffer")->palette_entries;
    EXPECT_EQ(all[255].peBlue, triplets[255 * 3 + 2]);
}

TEST(FramePresentationRows, CopyPixelRowsStepsOverTheSkips) {
    // Three rows of two 8-byte units; 8 bytes of source skip, 4 of destination skip.
    uint8_t source[3 * 24];
    // Each row carries 16 bytes of data, so the strides are 16 + 8 = 24 in the source and 16 + 4 =
    // 20 here.
    uint8_t dest[3 * 20];
    std::iota(std::begin(source), std::end(source), uint8_t{1});
    // The marker value shows whether the copy writes into the destination's skips.
    memset(dest, 0xEE, sizeof(dest));
    CopyPixelRows(8, 4, 2, 3, source, dest);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(memcmp(dest + row * 20, source + row * 24, 16), 0) << row;
        for (int skip = 16; skip < 20; ++skip) EXPECT_EQ(dest[row * 20 + skip], 0xEE) << row;
    }
    CopyPixelRows(0, 0, 0, 3, source, dest);  // nothing to move
}

TEST_F(FramePresentation, TheLockFlagThatCountsDependsOnTheTarget) {
    ASSERT_EQ(Start(0x92), 1);
    EXPECT_EQ(IsSurfaceLockHeld(), 0u);
    EXPECT_EQ(LockRenderTarget(), 1);
    EXPECT_EQ(IsSurfaceLockHeld(), 1u);
    EXPECT_EQ(UnlockRenderTarget(), 1);
    EXPECT_EQ(IsSurfaceLockHeld(), 0u);

    // Rebuilds the surfaces with a system-memory target, without shutting the device down first.
    ASSERT_EQ(CreateDisplaySurfaces(0x85, nullptr, nullptr), 1);
    EXPECT_EQ(LockRenderTarget(), 1);
    EXPECT_EQ(IsSurfaceLockHeld(), 0u);  // the video lock counts here
    // Set by hand, because no present is under way that would hold the video lock.
    TheDisplay.video_locked = 1;
    EXPECT_EQ(IsSurfaceLockHeld(), 1u);
    TheDisplay.video_locked = 0;
    EXPECT_EQ(UnlockRenderTarget(), 1);
}

TEST_F(FramePresentation, WaitForVerticalBlankAsksForTheBlankBegin) {
    // 0x1 is DirectDraw's request to return when the blank interval begins.
    ASSERT_EQ(Start(0x92), 1);
    EXPECT_EQ(WaitForVerticalBlank(), 1);
    EXPECT_EQ(fake.calls.back(), "WaitForVerticalBlank 0x1");
}

}  // namespace
