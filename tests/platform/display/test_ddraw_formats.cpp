// The pure pieces of the DirectDraw platform: pixel conversion, surface
// sizes, the mode list, the full-screen frame rectangle and the capture
// settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ddraw_formats.h"
#include "display_settings.h"
#include "tga_writer.h"

using namespace platform_internal;

namespace {

// Checks the platform's calculations and settings parsing against tables of worked cases, without
// a window or a DirectDraw object. The first suite covers geometry, modes, sizes and pixel
// formats, where results depend on the arguments alone. The second covers capture lists, switches
// read from the environment and the TGA writer, so its tests change process-wide variables and
// write to scratch folders. Those tests unset the variables and remove the folders at their end,
// and some use the folder's removal as a check in itself.
TEST(DDrawSurfacesFormats, FullScreenFrameIsTheLargestCentredRectOfTheModesShape) {
    struct FrameCase {
        int32_t mode_width, mode_height, window_width, window_height;
        LONG x, y, width, height;
    };
    // The smaller of the two scales decides. For 640x480 in 1920x1080 that is 1080/480 = 2.25,
    // giving a width of 1440 and (1920 - 1440) / 2 = 240 on each side. For 1024x768 in 1280x1024
    // the width decides at 1.25, giving a height of 960 and bars of 32 above and below.
    const FrameCase cases[] = {
        {640, 480, 1920, 1080, 240, 0, 1440, 1080},
        {1024, 768, 1280, 1024, 0, 32, 1280, 960},
        {800, 600, 800, 600, 0, 0, 800, 600},
        {1280, 1024, 1024, 768, 32, 0, 960, 768},
    };
    for (const FrameCase& c : cases) {
        const RECT frame = FullScreenFrameRect(c.mode_width, c.mode_height, c.window_width, c.window_height);
        EXPECT_EQ(frame.left, c.x) << c.mode_width << " in " << c.window_width;
        EXPECT_EQ(frame.top, c.y) << c.mode_width << " in " << c.window_width;
        EXPECT_EQ(frame.right - frame.left, c.width) << c.mode_width << " in " << c.window_width;
        EXPECT_EQ(frame.bottom - frame.top, c.height) << c.mode_width << " in " << c.window_width;
    }
    // A drawable with twice the window's pixels doubles the rectangle.
    const RECT doubled = ScaleRectToDrawable(RECT{240, 0, 1680, 1080}, 1920, 1080, 3840, 2160);
    // Edges are scaled, not sizes: 240 and 1680 times 3840/1920 become 480 and 3360.
    EXPECT_EQ(doubled.left, 480);
    EXPECT_EQ(doubled.right, 3360);
    EXPECT_EQ(doubled.bottom, 2160);
}

TEST(DDrawSurfacesFormats, ModeListIsFixedOrderedAndIncludesTheDesktop) {
    // A desktop of 1024x768 adds nothing to the 14 entries. Each size's place matters to the
    // checks below: 16 bits comes before 32 at 640, and 1280x960 before 1280x1024.
    const auto listed = BuildModeList(1024, 768, 60);
    ASSERT_EQ(listed.size(), 14u);
    EXPECT_EQ(listed[0].width, 640u);
    EXPECT_EQ(listed[0].bits_per_pixel, 16u);
    EXPECT_EQ(listed[1].bits_per_pixel, 32u);
    EXPECT_EQ(listed[8].width, 1280u);
    EXPECT_EQ(listed[8].height, 960u);
    EXPECT_EQ(listed[10].width, 1280u);
    EXPECT_EQ(listed[10].height, 1024u);
    EXPECT_EQ(listed[13].width, 1600u);

    // A desktop size not yet listed is appended as two entries, 14 and 15, carrying the desktop's
    // own refresh rate.
    const auto wide = BuildModeList(1920, 1080, 75);
    ASSERT_EQ(wide.size(), 16u);
    EXPECT_EQ(wide[14].width, 1920u);
    EXPECT_EQ(wide[14].height, 1080u);
    EXPECT_EQ(wide[15].refresh_rate, 75u);
    // The list is not cut to a small desktop.
    const auto small = BuildModeList(800, 600, 60);
    EXPECT_EQ(small.size(), 14u);
    EXPECT_EQ(small.back().width, 1600u);

    // A rate of 0 is listed as 60; a real rate passes through.
    EXPECT_EQ(ListedRefreshRate(0), 60u);
    EXPECT_EQ(ListedRefreshRate(144), 144u);
}

TEST(DDrawSurfacesFormats, SurfaceSizesPadTheRowAndRefuseTheOversized) {
    struct SizeCase {
        uint32_t width, height, bytes;
        bool fits;
        uint32_t pitch;
    };
    // The pitches equal the row's bytes rounded up to 16, plus another 16. A row of 9 pixels at 2
    // bytes is 18, rounded to 32, giving 48; 8 pixels make exactly 16, giving 32. The last two
    // cases would overflow 32-bit arithmetic and must be refused, not wrapped to a small size.
    const SizeCase cases[] = {
        {1, 1, 2, true, 32},          {8, 4, 2, true, 32},        {9, 4, 2, true, 48},
        {640, 480, 2, true, 1296},    {4096, 4096, 4, true, 16400}, {8192, 8192, 4, false, 0},
        {0xFFFFFFFFu, 1, 4, false, 0}, {1, 0xFFFFFFFFu, 4, false, 0},
    };
    for (const SizeCase& c : cases) {
        uint32_t pitch = 0;
        size_t bytes = 0;
        EXPECT_EQ(SurfaceSize(c.width, c.height, c.bytes, &pitch, &bytes), c.fits) << c.width << "x" << c.height;
        // A refused size promises nothing about the two outputs, so they are not looked at.
        if (!c.fits) continue;
        EXPECT_EQ(pitch, c.pitch);
        // Strictly greater: even an aligned row is padded, so code that takes width times bytes
        // for the pitch goes wrong on every surface here.
        EXPECT_GT(pitch, c.width * c.bytes);
        EXPECT_EQ(bytes, static_cast<size_t>(pitch) * c.height);
    }
    // The longer side is halved, rounding down, until it reaches 1. For 3x5 that is 5, 2, 1, so
    // three levels; 256 takes nine.
    EXPECT_EQ(MipChainLength(256, 64), 9u);
    EXPECT_EQ(MipChainLength(1, 1), 1u);
    EXPECT_EQ(MipChainLength(3, 5), 3u);
    EXPECT_EQ(MipChainLength(4096, 1), 13u);
}

TEST(DDrawSurfacesFormats, ConversionWidensByRepeatingBitsAndNarrowsByDropping) {
    // The channel's top bits are repeated below it: 16 in 5 bits is 16 << 3 | 16 >> 2 = 128 + 4 =
    // 132. This way full scale becomes 255 at any width, and 10 bits narrow to 8.
    EXPECT_EQ(WidenChannel(16, 5), 132);
    EXPECT_EQ(WidenChannel(32, 6), 130);
    EXPECT_EQ(WidenChannel(1, 1), 255);
    EXPECT_EQ(WidenChannel(0xA, 4), 0xAA);
    EXPECT_EQ(WidenChannel(0x3FF, 10), 255);
    struct ConvertCase {
        PixelLayout from;
        uint32_t pixel;
        PixelLayout to;
        uint32_t expected;
    };
    // In 0x8410 the fields are 16, 32 and 16, which widen to 0x84, 0x82 and 0x84. A source without
    // alpha comes out opaque. One-bit alpha keeps only the top bit, so 0x80 gives 1 and 0x7F gives
    // 0. The unused byte of X8R8G8B8 is written as zero.
    const ConvertCase cases[] = {
        {PixelLayout::R5G6B5, 0xF800, PixelLayout::A8R8G8B8, 0xFFFF0000u},
        {PixelLayout::R5G6B5, 0x8410, PixelLayout::A8R8G8B8, 0xFF848284u},
        {PixelLayout::R5G6B5, 0x07E0, PixelLayout::A1R5G5B5, 0x83E0},
        {PixelLayout::A8R8G8B8, 0x80FF8040u, PixelLayout::A4R4G4B4, 0x8F84},
        {PixelLayout::A8R8G8B8, 0x80FF8040u, PixelLayout::A1R5G5B5, 0xFE08},
        {PixelLayout::A8R8G8B8, 0x7FFF8040u, PixelLayout::A1R5G5B5, 0x7E08},
        {PixelLayout::A4R4G4B4, 0xF0A5, PixelLayout::A8R8G8B8, 0xFF00AA55u},
        {PixelLayout::A1R5G5B5, 0x7FFF, PixelLayout::R5G6B5, 0xFFFF},
        {PixelLayout::X1R5G5B5, 0xFFFF, PixelLayout::A8R8G8B8, 0xFFFFFFFFu},
        {PixelLayout::A8R8G8B8, 0x12345678u, PixelLayout::X8R8G8B8, 0x00345678u},
    };
    for (const ConvertCase& c : cases) {
        // Four bytes hold one pixel of the widest layout; narrower ones use only the first
        // BytesPerPixel bytes.
        uint8_t from[4] = {};
        uint8_t to[4] = {};
        StorePixel(from, BytesPerPixel(c.from), c.pixel);
        ConvertPixels(from, c.from, to, c.to, 1);
        EXPECT_EQ(LoadPixel(to, BytesPerPixel(c.to)), c.expected) << std::hex << c.pixel;
    }
}

TEST(DDrawSurfacesFormats, OnlyListedFormatsAreRecognised) {
    for (PixelLayout layout : kTextureLayouts) EXPECT_EQ(IdentifyPixelFormat(PixelFormatOf(layout)), layout);
    for (PixelLayout layout : kDepthLayouts) EXPECT_EQ(IdentifyPixelFormat(PixelFormatOf(layout)), layout);
    DDPIXELFORMAT palettised = PixelFormatOf(PixelLayout::Palette8);
    // The palette flag on its own is enough for the format to be recognised.
    palettised.dwFlags = DDPF_PALETTEINDEXED8;
    EXPECT_EQ(IdentifyPixelFormat(palettised), PixelLayout::Palette8);
    DDPIXELFORMAT rgb24 = PixelFormatOf(PixelLayout::X8R8G8B8);
    // The masks are still those of the 32-bit layout, so the bit count must be compared too.
    rgb24.dwRGBBitCount = 24;
    EXPECT_EQ(IdentifyPixelFormat(rgb24), PixelLayout::Unknown);
    DDPIXELFORMAT bgr = PixelFormatOf(PixelLayout::R5G6B5);
    // Red and blue change places while the depth stays 16, which shows that the masks are compared
    // and not just the size.
    bgr.dwRBitMask = 0x001F;
    bgr.dwBBitMask = 0xF800;
    EXPECT_EQ(IdentifyPixelFormat(bgr), PixelLayout::Unknown);
}

TEST(DDrawPresentSettings, CaptureFrameListsParse) {
    struct ListCase {
        const char* text;
        bool valid;
        std::vector<FrameRange> ranges;
    };
    // The whole text must parse: one bad item voids the list. Frames count from 1, a range may not
    // run backwards, spaces are refused, and 4294967295 is the largest number because frames are
    // held in 32 bits.
    const ListCase cases[] = {
        {"3", true, {{3, 3}}},
        {"1,10,20-25", true, {{1, 1}, {10, 10}, {20, 25}}},
        {"7-7", true, {{7, 7}}},
        {"4294967295", true, {{4294967295u, 4294967295u}}},
        {"", false, {}},
        {"0", false, {}},
        {"1,,2", false, {}},
        {"1,", false, {}},
        {"5-2", false, {}},
        {"a", false, {}},
        {"1-", false, {}},
        {"-3", false, {}},
        {" 3", false, {}},
        {"1-2-3", false, {}},
        {"4294967296", false, {}},
    };
    for (const ListCase& c : cases) {
        // Starts with a stale range, so the size check below proves that success replaces the old
        // contents and failure clears them.
        std::vector<FrameRange> ranges = {{9, 9}};
        EXPECT_EQ(ParseFrameList(c.text, &ranges), c.valid) << '"' << c.text << '"';
        // Fatal, because the loop indexes both lists by the same number.
        ASSERT_EQ(ranges.size(), c.ranges.size()) << '"' << c.text << '"';
        for (size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].first, c.ranges[i].first);
            EXPECT_EQ(ranges[i].last, c.ranges[i].last);
        }
    }
    CaptureSettings settings;
    settings.frames = {{2, 2}, {5, 6}};
    settings.folder = "out";
    settings.program = "KRMAP.vkx";
    // Both ends of a range are included: 5-6 wants 6 but not 7.
    EXPECT_FALSE(settings.Wants(1));
    EXPECT_TRUE(settings.Wants(2));
    EXPECT_TRUE(settings.Wants(6));
    EXPECT_FALSE(settings.Wants(7));
    EXPECT_EQ(settings.FileName(12), "out/KRMAP.vkx-000012.tga");
    // A child of the launcher puts its number first.
    settings.child = 3;
    EXPECT_EQ(settings.FileName(12), "out/03-KRMAP.vkx-000012.tga");
}

std::string MakeScratchFolder() {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array. The
    // name is copied into the returned string before the array goes.
    char pattern[] = "/tmp/korvale-capture-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

TEST(DDrawPresentSettings, BadCaptureSettingsAreReportedAndCaptureNothing) {
    const std::string folder = MakeScratchFolder();
    ASSERT_FALSE(folder.empty());
    struct SettingCase {
        const char* frames;
        std::string dir;
        bool captures;
    };
    // In "1,x" the valid 1 does not survive the bad item, and a missing folder turns off capture
    // even with a good list.
    const SettingCase cases[] = {
        {"1-3", folder, true},
        {"1,x", folder, false},
        {"1", folder + "/missing", false},
    };
    for (const SettingCase& c : cases) {
        setenv("KORVALE_CAPTURE_FRAMES", c.frames, 1);
        setenv("KORVALE_CAPTURE_DIR", c.dir.c_str(), 1);
        testing::internal::CaptureStderr();
        const CaptureSettings settings = ReadCaptureSettings();
        const std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings.Wants(1), c.captures) << c.frames << " " << c.dir;
        // Good settings are read silently; bad ones produce exactly one line on stderr.
        EXPECT_EQ(reported.empty(), c.captures) << reported;
        if (!c.captures) {
            EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
        }
    }
    // KORVALE_CAPTURE_FRAMES still holds the last case's "1", so this read falls back on the
    // folder alone.
    unsetenv("KORVALE_CAPTURE_DIR");
    const CaptureSettings here = ReadCaptureSettings();
    EXPECT_EQ(here.folder, ".");
    unsetenv("KORVALE_CAPTURE_FRAMES");
    EXPECT_FALSE(ReadCaptureSettings().Wants(1));
    rmdir(folder.c_str());
}

TEST(DDrawPresentSettings, SwitchSettingsReadOnlyZeroAndOne) {
    struct SwitchCase {
        const char* value;
        bool on;
        bool reported;
    };
    // An unset variable is off without a message, while a value such as "yes" is off and reported.
    const SwitchCase cases[] = {{nullptr, false, false}, {"0", false, false}, {"1", true, false},
                                {"yes", false, true},     {"", false, true},   {"2", false, true}};
    for (const SwitchCase& c : cases) {
        if (c.value) {
            setenv("KORVALE_TEST_SWITCH", c.value, 1);
        } else {
            unsetenv("KORVALE_TEST_SWITCH");
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadSwitchSetting("KORVALE_TEST_SWITCH"), c.on) << (c.value ? c.value : "unset");
        EXPECT_EQ(!testing::internal::GetCapturedStderr().empty(), c.reported) << (c.value ? c.value : "unset");
    }
    unsetenv("KORVALE_TEST_SWITCH");
}

TEST(DDrawPresentSettings, TgaFilesAreWholeAndReplaceTheirPredecessor) {
    const std::string folder = MakeScratchFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/frame.tga";
    { std::ofstream(path) << "an older file that is longer than the new one will be, by far"; }
    const uint8_t bgr[2 * 3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    std::string error;
    ASSERT_TRUE(WriteTgaFile(path, 3, 2, bgr, &error)) << error;
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The older text is longer than these 36 bytes, so overwriting it without cutting it would
    // fail here.
    ASSERT_EQ(bytes.size(), 18u + sizeof(bgr));
    // A TGA header: type 2 is uncompressed colour, the width 3 and height 2 are little-endian
    // words, each pixel has 24 bits, and 0x20 puts the first row at the top.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20};
    EXPECT_TRUE(std::equal(std::begin(header), std::end(header), bytes.begin()));
    EXPECT_TRUE(std::equal(std::begin(bgr), std::end(bgr), bytes.begin() + 18));
    EXPECT_FALSE(WriteTgaFile(folder + "/missing/frame.tga", 3, 2, bgr, &error));
    EXPECT_FALSE(error.empty());
    // TGA stores sizes in 16 bits, at most 65535. The refusal must come before any pixel is read,
    // since bgr holds only 18 bytes.
    EXPECT_FALSE(WriteTgaFile(path, 70000, 1, bgr, &error));
    // Nothing but the finished file is left.
    unlink(path.c_str());
    // rmdir succeeds only on an empty folder, so a leftover temporary file would fail this.
    EXPECT_EQ(rmdir(folder.c_str()), 0);
}

}  // namespace
