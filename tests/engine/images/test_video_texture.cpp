// Video textures on the OpenGL platform, headless, under the fixed frame
// clock: movies that Debian's ffmpeg makes from frames our TGA writer writes
// and a 440 Hz sine.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/shell/FileHelpers.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/VertexBuffers.h"
#include "engine/images/TextureCache.h"
#include "engine/images/VideoStream.h"
#include "image_test_support.h"
#include "platform/amstream_testing.h"
#include "platform/clock.h"
#include "platform/kernel.h"
#include "platform/window.h"
#include "support/HeadlessWindow.h"

namespace image_tests {
namespace {

// Makes short movies with ffmpeg once for the whole suite, then checks how they behave as textures
// at display depths of 16 and 32 bits. Each test starts the display inside the movie folder and
// reads texels or render target pixels back; a texel is matched to the list of frame colours, so
// its index tells which frame is showing. Some tests go through LoadTexture and the texture cache,
// where presents move the movie on, and others drive a VideoStream directly with Restart and
// Update. Sound is checked by pulling samples from the stream.
constexpr uint32_t kFrameWidth = 32;
constexpr uint32_t kFrameHeight = 16;
// Each frame of the movies is one of these colours, in this order, at 25
// frames per second: a frame lasts 40 ms.
const uint8_t kColours[][3] = {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}, {220, 220, 30}, {30, 220, 220}};
// Must equal the number of rows in kColours, since the loops below index that table up to this
// count.
constexpr int kFrames = 5;
constexpr uint32_t kIntervalMs = 40;

// True only when the shell reports exit status 0, so a missing program counts as a failure too.
// The output is discarded.
bool RunCommand(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The parameter is the display depth in bits. The movies are shared by all tests of the suite,
// while the display and the working directory are set up and undone for each test.
class VideoTexture : public ::testing::TestWithParam<uint32_t> {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("video_texture_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        for (int i = 0; i < kFrames; ++i) {
            RgbPicture frame;
            frame.width = kFrameWidth;
            frame.height = kFrameHeight;
            for (uint32_t p = 0; p < kFrameWidth * kFrameHeight; ++p) {
                // Appends one RGB triple per pixel, so a frame ends up with 32 * 16 * 3 = 1536
                // bytes of a single colour. A flat colour survives lossy coding and lets one texel
                // identify the frame.
                frame.pixels.insert(frame.pixels.end(), kColours[i], kColours[i] + 3);
            }
            char name[32];
            // The numbering must agree with the frame%04d.tga pattern handed to ffmpeg below.
            snprintf(name, sizeof(name), "frame%04d.tga", i);
            image_writers::WriteFile((folder_ / name).string(), image_writers::WriteTga(frame));
        }
        const std::string frames = "-framerate 25 -i '" + (folder_ / "frame%04d.tga").string() + "'";
        // One second of sound against 5 * 40 = 200 ms of pictures. The sound test pulls half a
        // second, which the picture length alone would not cover.
        const std::string sine = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1";
        // The mixed case of Movie.Mpg and clip.AVI is deliberate: the tests ask for these files in
        // other cases. The chain stops at the first command that fails and leaves made_ false.
        made_ = RunCommand("ffmpeg -y " + frames + " " + sine + " -c:v mpeg1video -q:v 2 -c:a mp2 '" +
                    (folder_ / "Movie.Mpg").string() + "'") &&
                RunCommand("ffmpeg -y " + frames + " " + sine + " -c:v mpeg4 -q:v 2 -c:a mp2 '" +
                    (folder_ / "clip.AVI").string() + "'") &&
                RunCommand("ffmpeg -y " + frames + " -an -c:v mpeg4 -q:v 2 '" + (folder_ / "silent.avi").string() + "'");
        // One byte value repeated, so the file has an .avi name but no RIFF header.
        Bytes corrupt(4000, 0x47);
        image_writers::WriteFile((folder_ / "corrupt.avi").string(), corrupt);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes looking for
        // movies that were not made.
        ASSERT_TRUE(made_) << "ffmpeg could not make the movies";
        SetMediaAudioDevicesEnabled(false);
        start_ = std::filesystem::current_path();
        // The tests name the movies without a folder, so the working directory has to be the movie
        // folder.
        std::filesystem::current_path(folder_);
        ASSERT_NE(test_support::HeadlessTestWindow(64, 48), nullptr);
        MainWindow = test_support::HeadlessTestWindow(64, 48);
        ASSERT_EQ(InitDisplayDevice(nullptr), 1);
        ASSERT_EQ(SetExclusiveMode(MainWindow), 1);
        ASSERT_EQ(SetDisplayMode(64, 48, GetParam(), 0), 1);
        ASSERT_EQ(CreateDisplaySurfaces(0x81, nullptr, nullptr), 1);
        // The textures must have the depth of the display, because the tests compare
        // GetSurfaceBitDepth with the parameter.
        if (GetParam() == 32) UseTrueColorTextureFormats();
    }
    void TearDown() override {
        // The cached textures go first, while the display they were made on still exists.
        FreeTextureCache();
        ShutdownDisplayDevice();
        MainWindow = nullptr;
        std::filesystem::current_path(start_);
    }

    // The frame in the texture: the index of the nearest colour, or -1.
    static int FrameShown(IDirectDrawSurface7* texture) {
        int32_t pitch = 0;
        void* bits = nullptr;
        if (!LockSurface(texture, &pitch, &bits)) return -1;
        const uint8_t* at = static_cast<uint8_t*>(bits) + (kFrameHeight / 2) * pitch;
        int rgb[3];
        if (GetSurfaceBitDepth(texture) == 16) {
            uint16_t texel = 0;
            // Column 16 at 2 bytes per texel is 32 bytes into the row, which equals kFrameWidth.
            memcpy(&texel, at + kFrameWidth, 2);
            // Unpacks 5-6-5 bits and leaves the lost low bits zero: a red of 220 is stored as 27
            // and comes back as 216, well within the tolerance below.
            rgb[0] = (texel >> 11) << 3, rgb[1] = ((texel >> 5) & 63) << 2, rgb[2] = (texel & 31) << 3;
        } else {
            uint32_t texel = 0;
            memcpy(&texel, at + 2 * kFrameWidth, 4);
            rgb[0] = (texel >> 16) & 255, rgb[1] = (texel >> 8) & 255, rgb[2] = texel & 255;
        }
        UnlockSurface(texture);
        for (int i = 0; i < kFrames; ++i) {
            int distance = 0;
            // The distance is that of the worst channel, not a sum.
            for (int c = 0; c < 3; ++c) distance = std::max(distance, std::abs(rgb[c] - kColours[i][c]));
            // Two different colours of the table are 190 apart in at least one channel, so with a
            // tolerance of 40 no texel can match two of them.
            if (distance <= 40) return i;
        }
        return -1;
    }

    static std::filesystem::path folder_;
    // Set once for the suite and checked by each SetUp.
    static bool made_;
    // The working directory to go back to in TearDown.
    std::filesystem::path start_;
};

std::filesystem::path VideoTexture::folder_;
bool VideoTexture::made_ = false;

TEST_P(VideoTexture, HasTheFrameSizeWhateverTheCaseOfTheName) {
    for (const char* name : {"movie.mpg", "CLIP.avi"}) {
        SCOPED_TRACE(name);
        IDirectDrawSurface7* texture = LoadTexture(nullptr, name, nullptr, 0);
        ASSERT_NE(texture, nullptr);
        uint32_t width = 0, height = 0;
        ASSERT_EQ(GetSurfaceSize(texture, &width, &height), 1);
        EXPECT_EQ(width, kFrameWidth);
        EXPECT_EQ(height, kFrameHeight);
        EXPECT_EQ(GetSurfaceBitDepth(texture), GetParam());
        // The first frame is in the texture as soon as it is loaded, before any present.
        EXPECT_EQ(FrameShown(texture), 0);
    }
}

// Frames advance at presents once more than 40 ms have passed since the
// last one: every third present of 16 ms, never after two (32 ms). Then the
// movie loops.
TEST_P(VideoTexture, FramesAdvanceOnlyOnPresentsAndLoop) {
    for (const char* name : {"MOVIE.MPG", "clip.avi"}) {
        SCOPED_TRACE(name);
        IDirectDrawSurface7* texture = LoadTexture(nullptr, name, nullptr, 0);
        ASSERT_NE(texture, nullptr);
        std::vector<int> order{FrameShown(texture)};
        std::vector<int> changes;
        // 22 presents. With a change at every third one they hold seven changes, which together
        // with the starting frame make the eight entries expected in order; the extra present
        // leaves room for a first change one present late.
        for (int present = 1; present <= 3 * (kFrames + 2) + 1; ++present) {
            // Reading the texture must not move the clock either, or the count of presents per
            // frame would mean nothing.
            const uint32_t before = timeGetTime();
            EXPECT_EQ(FrameShown(texture), order.back());  // nothing moves between presents
            EXPECT_EQ(timeGetTime(), before);
            ASSERT_EQ(PresentFrame(), 1);
            const int frame = FrameShown(texture);
            // Only changes are recorded, so order lists the frames without repeats and changes
            // holds the present at which each one appeared.
            if (frame != order.back()) {
                order.push_back(frame);
                changes.push_back(present);
            }
        }
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2}));
        for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 3) << i;
        // Empties the cache so that the next movie is the only one the presents have to update.
        FreeTextureCache();
    }
}

TEST_P(VideoTexture, WithoutLoopingUpdateEndsWithZero) {
    VideoStream stream("clip.avi");
    ASSERT_NE(stream.sample, nullptr);
    EXPECT_EQ(stream.frame_interval, kIntervalMs);
    // 0 asks for a single run without looping; the tests that pass 1 do not wait for an end.
    stream.Restart(0);
    IDirectDrawSurface7* texture = nullptr;
    ASSERT_EQ(CreateTextureSurface(&texture, kFrameWidth, kFrameHeight,
                                   TheDisplay.texture_slots[TextureSlotOpaque16].pixel_format, TextureDynamic),
              1);
    for (int frame = 0; frame < kFrames; ++frame) {
        ASSERT_EQ(stream.Update(0, 0, texture), 1) << frame;
        EXPECT_EQ(FrameShown(texture), frame);
        // 41 ms, one more than the interval, because a frame gives way only after more than 40 ms
        // have passed.
        Sleep(kIntervalMs + 1);
    }
    // The fifth frame's time is over and no frame follows it, so Update reports 0, and it still
    // does after Release.
    EXPECT_EQ(stream.Update(0, 0, texture), 0);
    stream.Release();
    EXPECT_EQ(stream.Update(0, 0, texture), 0);
    ReleaseSurface(&texture);
}

// Drawn on a quad, the video texture shows its frame's colour.
TEST_P(VideoTexture, ADrawnVideoTextureShowsItsFrame) {
    IDirectDrawSurface7* texture = LoadTexture(nullptr, "movie.mpg", nullptr, 0);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(BeginScene(), 1);
    SetClearColor(0, 0, 0, 255);
    ASSERT_EQ(ClearTargets(ClearTarget), 1);
    SetRenderSwitch(RenderSwitchLighting, 0);
    SetCullMode(CullNone);
    SetTexture(texture, 0);
    // Takes the texture's colour alone, so the white vertex colour has no part in the result.
    SetColorStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgDiffuse);
    // Screen coordinates covering the 32 by 32 pixels at the top left. The 16 rows of the frame
    // are stretched to 32, which does not matter for a flat colour.
    const TLVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                              {32, 0, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                              {0, 32, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1},
                              {32, 32, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}};
    // Two triangles that share the diagonal from corner 1 to corner 2.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(DrawTLTriangles(quad, 4, indices, 6), 1);
    ASSERT_EQ(EndScene(), 1);
    void* bits = nullptr;
    int32_t pitch = 0;
    GetRenderTargetBits(&bits, &pitch);
    ASSERT_NE(bits, nullptr);
    uint32_t texel = 0;
    // The pixel at (16, 16), in the middle of the quad: 32 bytes into its row at 16 bits, 64 at 32
    // bits. The texel starts at zero because only 2 bytes are copied at the lower depth.
    memcpy(&texel, static_cast<uint8_t*>(bits) + 16 * pitch + 16 * (GetParam() / 8), GetParam() / 8);
    const int red = GetParam() == 16 ? static_cast<int>(texel >> 11) << 3 : static_cast<int>((texel >> 16) & 255);
    const int blue = GetParam() == 16 ? static_cast<int>(texel & 31) << 3 : static_cast<int>(texel & 255);
    EXPECT_NEAR(red, kColours[0][0], 40);
    EXPECT_NEAR(blue, kColours[0][2], 40);
    UnlockRenderTarget();
}

// Without a destination the frame goes into the render target at the
// position, unscaled.
TEST_P(VideoTexture, ANullDestinationIsTheRenderTarget) {
    // Black all over, so that any red found later must come from the frame.
    ASSERT_EQ(FillRenderTarget(0), 1);
    VideoStream stream("movie.mpg");
    stream.Restart(1);
    // At (5, 3) a frame of 32 by 16 covers columns 5 to 36 and rows 3 to 18.
    ASSERT_EQ(stream.Update(5, 3, nullptr), 1);
    void* bits = nullptr;
    int32_t pitch = 0;
    GetRenderTargetBits(&bits, &pitch);
    ASSERT_NE(bits, nullptr);
    const uint32_t bytes = GetParam() / 8;
    const auto Red = [&](uint32_t x, uint32_t y) {
        uint32_t texel = 0;
        memcpy(&texel, static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * pitch + x * bytes, bytes);
        return bytes == 2 ? (texel >> 11) << 3 : (texel >> 16) & 255;
    };
    // The pixels just left of and just above the frame stay black.
    EXPECT_EQ(Red(4, 3), 0u);
    EXPECT_EQ(Red(5, 2), 0u);
    EXPECT_NEAR(Red(5, 3), kColours[0][0], 40);
    // The last pixel, (36, 18), belongs to the frame, while (37, 3) and (5, 19) do not. A scaled
    // or shifted copy would fail one of these checks.
    EXPECT_NEAR(Red(5 + kFrameWidth - 1, 3 + kFrameHeight - 1), kColours[0][0], 40);
    EXPECT_EQ(Red(5 + kFrameWidth, 3), 0u);
    EXPECT_EQ(Red(5, 3 + kFrameHeight), 0u);
    UnlockRenderTarget();
}

// The left channel's frequency from its sign changes, with hysteresis so
// that coding noise around zero does not count.
double Frequency(const std::vector<int16_t>& frames, size_t count) {
    // Timed from the first change to the last, past the codec's start-up
    // silence.
    int changes = 0;
    size_t first = 0, last = 0;
    bool positive = frames[0] > 0;
    for (size_t i = 1; i < count; ++i) {
        // The samples are interleaved in pairs, so the left channel is at the even indices.
        const int value = frames[2 * i];
        // The sign flips only once the value is more than 500 beyond zero on the other side. From
        // a positive state, 300, -400, 600 counts as no change, while 300, -600 counts as one.
        if ((positive && value < -500) || (!positive && value > 500)) {
            positive = !positive;
            if (changes++ == 0) first = i;
            last = i;
        }
    }
    // A single change bounds no time span, and the division below would be by zero.
    if (changes < 2) return 0;
    // n changes enclose n - 1 half periods: 441 changes over half a second are 220 periods, so 440
    // Hz.
    return (changes - 1) / 2.0 / (static_cast<double>(last - first) / kMediaAudioRate);
}

TEST_P(VideoTexture, TheSoundTrackIsA440HzTone) {
    for (const char* name : {"movie.mpg", "clip.avi"}) {
        SCOPED_TRACE(name);
        VideoStream stream(name);
        stream.Restart(1);
        const size_t count = kMediaAudioRate / 2;
        // Two samples for each frame of sound.
        std::vector<int16_t> frames(count * 2);
        ASSERT_EQ(PullMediaAudio(stream.multimedia_stream, frames.data(), count), count);
        EXPECT_NEAR(Frequency(frames, count), 440.0, 4.0);
        int peak = 0;
        for (int16_t value : frames) peak = std::max(peak, std::abs(static_cast<int>(value)));
        // Rules out a track that has the right pitch but is next to silent.
        EXPECT_GT(peak, 1000);
        // Stopped, it is silent; rewound and run, it starts again.
        stream.multimedia_stream->SetState(STREAMSTATE_STOP);
        EXPECT_EQ(PullMediaAudio(stream.multimedia_stream, frames.data(), 100), 0u);
        stream.Restart(1);
        EXPECT_EQ(PullMediaAudio(stream.multimedia_stream, frames.data(), count), count);
    }
}

TEST_P(VideoTexture, AFileWithoutSoundPlaysSilently) {
    IDirectDrawSurface7* texture = LoadTexture(nullptr, "silent.avi", nullptr, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(FrameShown(texture), 0);
    // Filled with 7 so that the zeros expected below must have been written by the pull, even
    // though it reports 0 frames.
    std::vector<int16_t> frames(2000, 7);
    // The cache was emptied by the previous TearDown, so its head is the entry of the movie just
    // loaded.
    EXPECT_EQ(PullMediaAudio(TextureCacheHead->video->multimedia_stream, frames.data(), 1000), 0u);
    EXPECT_EQ(frames, std::vector<int16_t>(2000, 0));
}

TEST_P(VideoTexture, MissingAndCorruptFilesGiveNullAndNoBlit) {
    // The fill is cut to the display's depth: 0x3456 at 16 bits, 0x123456 at 32.
    ASSERT_EQ(FillRenderTarget(0x123456 & (GetParam() == 16 ? 0xFFFF : 0xFFFFFF)), 1);
    for (const char* name : {"missing.mpg", "corrupt.avi"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadTexture(nullptr, name, nullptr, 0), nullptr);
        VideoStream stream(name);
        EXPECT_EQ(stream.sample, nullptr);
        // Starts at 1 so that the 0 expected below shows that the failing call writes the size.
        uint32_t width = 1, height = 1;
        EXPECT_EQ(stream.GetFrameSize(&width, &height), 0);
        EXPECT_EQ(width, 0u);
        // A null destination means the render target, so a blit here would spoil the fill that is
        // checked at the end.
        EXPECT_EQ(stream.Update(0, 0, nullptr), 0);
    }
    // Presents go on; the null-texture entries blit nothing.
    UpdateCachedVideoFrames();
    void* bits = nullptr;
    int32_t pitch = 0;
    GetRenderTargetBits(&bits, &pitch);
    ASSERT_NE(bits, nullptr);
    uint32_t first = 0;
    memcpy(&first, bits, GetParam() / 8);
    // The mask leaves out the top byte of a 32-bit pixel, which is not part of the fill colour.
    EXPECT_EQ(first & (GetParam() == 16 ? 0xFFFF : 0xFFFFFF), 0x123456u & (GetParam() == 16 ? 0xFFFF : 0xFFFFFF));
    UnlockRenderTarget();
}

TEST(VideoNames, LongNamesFailTheConversion) {
    // With its extension the name has 304 characters. The stream object still exists afterwards,
    // but no media stream is opened.
    const std::string name(300, 'a');
    VideoStream stream((name + ".avi").c_str());
    EXPECT_NE(stream.multimedia_stream, nullptr);
    EXPECT_EQ(stream.media_stream, nullptr);
    WCHAR wide[4];
    // Three characters and the terminator fill the four places exactly. The length of -1 makes the
    // terminator count, so "abcd" below needs five places and gives 0.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE9t\xE9", -1, wide, 4), 4);
    EXPECT_EQ(wide[0], u'\u00E9');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, wide, 4), 0);
}

// Runs each VideoTexture test twice, once per display depth.
INSTANTIATE_TEST_SUITE_P(Depths, VideoTexture, ::testing::Values(16u, 32u));

}  // namespace
}  // namespace image_tests
