// Presenting frames on the OpenGL platform: exact colour fills read back
// from the render target, capture files, and the fixed clock's advance.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ddraw_object.h"
#include "gl_display_support.h"
#include "platform/clock.h"

namespace {

// Runs fills and flips through real surfaces and checks the result twice over: as pixels read back
// from the surface and as the TGA files that flips write. The capture tests share a frame counter
// that runs for the whole process, so they work from its current value instead of assuming zero.
// They set the capture variables first and then call Recreate, because the settings are read when
// the DirectDraw object is made. Each test releases its surfaces before the fixture's TearDown.
class DDrawPresent : public GlDisplayTest {};

struct Rgb {
    int r, g, b;
};

// Every pixel of the frame is the colour, within the tolerance.
void ExpectFrame(const std::vector<uint8_t>& bgr, Rgb color, int tolerance) {
    // Wrong pixels are counted and checked once, so a bad frame gives one failure instead of
    // thousands.
    size_t wrong = 0;
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
        // The bytes run blue, green, red, the reverse of the fields in Rgb.
        if (std::abs(bgr[i] - color.b) > tolerance || std::abs(bgr[i + 1] - color.g) > tolerance ||
            std::abs(bgr[i + 2] - color.r) > tolerance) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0u) << "first pixel " << int{bgr[2]} << "," << int{bgr[1]} << "," << int{bgr[0]};
}

TEST_F(DDrawPresent, ColourFillsReadBackExactly) {
    struct FillCase {
        DWORD bits;
        DWORD value;
        Rgb expected;
        int tolerance;
    };
    // Fields at zero or full scale widen exactly, and 32-bit values need no widening, so those
    // cases allow no error. For 0x8410, repeating bits gives green 130 while plain scaling gives
    // 32 * 255 / 63 = 129.5, hence the tolerance of 1.
    const FillCase cases[] = {
        {16, 0xF800, {255, 0, 0}, 0},
        {16, 0x07E0, {0, 255, 0}, 0},
        {16, 0x001F, {0, 0, 255}, 0},
        {16, 0x8410, {132, 130, 132}, 1},
        {32, 0x00336699, {0x33, 0x66, 0x99}, 0},
        {32, 0x00FFFFFF, {255, 255, 255}, 0},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.value);
        IDirectDrawSurface7* back = nullptr;
        IDirectDrawSurface7* primary = MakeFlipChain(640, 480, c.bits, &back);
        ASSERT_EQ(Fill(back, c.value), DD_OK);
        ExpectFrame(ReadBgr(back), c.expected, c.tolerance);
        // After a flip the back buffer keeps the frame just shown.
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        ExpectFrame(ReadBgr(back), c.expected, c.tolerance);
        // Both references go before the next case sets another mode and makes its own chain.
        back->Release();
        primary->Release();
    }
}

TEST_F(DDrawPresent, FillsOfARectangleLeaveTheRest) {
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(64, 48, 32, &back);
    ASSERT_EQ(Fill(back, 0x000000FF), DD_OK);
    // Right and bottom are excluded, so the box covers x 10 to 19 and y 5 to 7. The checks below
    // take two opposite corners inside it and one pixel just beyond each edge.
    RECT box{10, 5, 20, 8};
    ASSERT_EQ(Fill(back, 0x00FF0000, &box), DD_OK);
    const std::vector<uint8_t> bgr = ReadBgr(back);
    // Red is the third byte of a pixel; at (10, 5) that is (5 * 64 + 10) * 3 + 2 = 992.
    auto red_at = [&](int x, int y) { return bgr[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 3 + 2]; };
    EXPECT_EQ(red_at(10, 5), 255);
    EXPECT_EQ(red_at(19, 7), 255);
    EXPECT_EQ(red_at(9, 5), 0);
    EXPECT_EQ(red_at(10, 4), 0);
    EXPECT_EQ(red_at(20, 7), 0);
    EXPECT_EQ(red_at(19, 8), 0);
    back->Release();
    primary->Release();
}

// A missing file gives an empty vector, which the callers' size checks catch.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string ProgramName() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // readlink does not terminate the text, so one byte was kept back for this. On failure it
    // returns -1 and the name becomes empty.
    path[length > 0 ? length : 0] = '\0';
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Must match the name the platform gives a capture with no child number: frame 12 ends in
// "-000012.tga".
std::string FramePath(const std::string& folder, uint64_t frame) {
    char name[32];
    snprintf(name, sizeof(name), "-%06llu.tga", static_cast<unsigned long long>(frame));
    return folder + "/" + ProgramName() + name;
}

TEST_F(DDrawPresent, FlipCapturesTheChosenFramesAndMovesTheClockOnce) {
    char pattern[] = "/tmp/korvale-flip-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // Frames are numbered for the whole process; choose the next two.
    const uint64_t next = platform_internal::FramesFlipped() + 1;
    const std::string frames = std::to_string(next) + "-" + std::to_string(next + 1);
    ScopedEnvironment chosen("KORVALE_CAPTURE_FRAMES", frames.c_str());
    ScopedEnvironment where("KORVALE_CAPTURE_DIR", folder.c_str());
    // The object made by SetUp was created before the variables were set, so a new one is needed
    // for them to take effect.
    Recreate();
    SetFixedClockForTesting(16, 5000);
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(40, 30, 16, &back);
    // Three flips for two chosen frames; the third shows that capture stops.
    const DWORD fills[] = {0xF800, 0x001F, 0x07E0};
    for (DWORD fill : fills) {
        ASSERT_EQ(Fill(back, fill), DD_OK);
        const DWORD before = timeGetTime();
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        // The clock is fixed, so the flip alone accounts for the difference, whether or not its
        // frame is captured.
        EXPECT_EQ(timeGetTime() - before, 16u);
    }
    SetFixedClockForTesting(0, 0);
    // The counter stood at next - 1 and three flips were made.
    EXPECT_EQ(platform_internal::FramesFlipped(), next + 2);
    const Rgb colors[] = {{255, 0, 0}, {0, 0, 255}};
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t> bytes = ReadFile(FramePath(folder, next + static_cast<uint64_t>(i)));
        ASSERT_EQ(bytes.size(), 18u + 40 * 30 * 3) << i;
        EXPECT_EQ(bytes[2], 2);
        EXPECT_EQ(bytes[12] | (bytes[13] << 8), 40);
        EXPECT_EQ(bytes[14] | (bytes[15] << 8), 30);
        EXPECT_EQ(bytes[16], 24);
        EXPECT_EQ(bytes[17], 0x20);
        // The 18 header bytes are skipped, leaving 40 * 30 pixels in the order ExpectFrame reads.
        ExpectFrame(std::vector<uint8_t>(bytes.begin() + 18, bytes.end()), colors[i], 0);
    }
    struct stat info;
    EXPECT_NE(stat(FramePath(folder, next + 2).c_str(), &info), 0);  // not chosen
    back->Release();
    primary->Release();
    unlink(FramePath(folder, next).c_str());
    unlink(FramePath(folder, next + 1).c_str());
    EXPECT_EQ(rmdir(folder.c_str()), 0);  // no half-written file left behind
}

TEST_F(DDrawPresent, CapturesKeepTheTopRowFirst) {
    char pattern[] = "/tmp/korvale-rows-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const uint64_t next = platform_internal::FramesFlipped() + 1;
    const std::string frames = std::to_string(next);
    ScopedEnvironment chosen("KORVALE_CAPTURE_FRAMES", frames.c_str());
    ScopedEnvironment where("KORVALE_CAPTURE_DIR", folder.c_str());
    Recreate();
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(8, 4, 32, &back);
    ASSERT_EQ(Fill(back, 0), DD_OK);
    // Only row 0 turns white, over a black frame, so a file with its rows reversed would begin
    // with black.
    RECT top{0, 0, 8, 1};
    ASSERT_EQ(Fill(back, 0x00FFFFFF, &top), DD_OK);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    const std::vector<uint8_t> bytes = ReadFile(FramePath(folder, next));
    ASSERT_EQ(bytes.size(), 18u + 8 * 4 * 3);
    EXPECT_EQ(bytes[18], 255);
    // A row is 8 * 3 = 24 bytes, so this is the first byte of the second row.
    EXPECT_EQ(bytes[18 + 8 * 3], 0);
    back->Release();
    primary->Release();
    unlink(FramePath(folder, next).c_str());
    rmdir(folder.c_str());
}

TEST_F(DDrawPresent, APrimaryWithoutBackBuffersIsShownAtEachFill) {
    // The mode is set directly because MakeFlipChain asks for two back buffers.
    ASSERT_EQ(dd->SetDisplayMode(32, 16, 16, 0, 0), DD_OK);
    IDirectDrawSurface7* primary = Make(PrimaryDesc(0));
    const uint64_t flipped = platform_internal::FramesFlipped();
    ASSERT_EQ(Fill(primary, 0x07E0), DD_OK);
    ExpectFrame(ReadBgr(primary), {0, 255, 0}, 0);
    // Shown, but neither counted nor captured.
    EXPECT_EQ(platform_internal::FramesFlipped(), flipped);
    DDSURFACEDESC2 desc = Locked(primary);
    // Locking gives back the 16-bit word used for the fill, with no conversion.
    EXPECT_EQ(static_cast<uint16_t*>(desc.lpSurface)[0], 0x07E0);
    primary->Unlock(nullptr);
    primary->Release();
}

}  // namespace
