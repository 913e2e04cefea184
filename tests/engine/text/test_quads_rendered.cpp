// Screen quads drawn by the engine on the OpenGL platform, headless, and
// read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/models/DrawQueue.h"
#include "engine/text/FlatPrimitives.h"
#include "engine/pipeline/MatrixMath.h"
#include "gl_text_support.h"

namespace gl_text {
namespace {

// Draws flat quads and billboards through the engine, then checks where their pixels land and in
// what colour. A test sets any state and matrices it needs, draws between BeginFrame and EndFrame,
// and compares the returned pixels with fixed positions or with what ProjectPoint gives. The
// fixture makes a temporary folder the working directory, so that a test can write a texture and
// load it by its bare name. It also starts from no texture and the plain diffuse colour, which the
// textured quad test replaces.
class QuadsRendered : public GlTextTest {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        // The process id keeps test programs running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("quads_rendered_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        GlTextTest::SetUp();
        SetTexture(nullptr, 0);
        SetColorStage(0, TextureArgDiffuse, D3DTOP_SELECTARG1, TextureArgDiffuse);
    }
    void TearDown() override {
        GlTextTest::TearDown();
        // The working directory has to leave the folder before it is deleted, or the next SetUp
        // would ask for a current path that no longer exists.
        std::filesystem::current_path(start_);
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path start_, folder_;
};

// Position and size are fractions of the viewport, so 0.5 is half its width or height. The corners
// run top left, top right, bottom left, bottom right in u and v, which shows the texture once.
ScreenQuad Quad(float x, float y, float width, float height) {
    return {x, y, width, height, 16.0f, {0, 1, 0, 1}, {0, 0, 1, 1}};
}

// Texel i of the test texture: every one different, in steps that survive
// any texture format of 4 bits a channel or more.
Rgb Texel(int i) { return {(i % 4) * 0x55, (i / 4) * 0x55, 0xFF - (i % 4) * 0x55}; }

TEST_F(QuadsRendered, WholeViewportQuadFillsTheScreen) {
    BeginFrame();
    DrawScreenQuad(Quad(0, 0, 1, 1), 0xFFFFFFFFu);
    std::vector<Rgb> frame = EndFrame();
    ASSERT_EQ(frame.size(), kWidth * kHeight);
    size_t unlit = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        const Rgb& p = frame[i];
        if (p.r < 250 || p.g < 250 || p.b < 250) {
            // Counts every unlit pixel but reports just the first three, so a blank frame doesn't
            // print a failure for each pixel.
            if (unlit++ < 3) ADD_FAILURE() << "unlit " << i % kWidth << ", " << i / kWidth;
        }
    }
    EXPECT_EQ(unlit, 0u);
}

TEST_F(QuadsRendered, TexelsLandOnTheirOwnPixels) {
    // A 4 x 4 texture with point filtering, its quad's corners half a pixel
    // up and left of pixels (160, 120) and (164, 124).
    image_writers::RgbPicture picture;
    picture.width = picture.height = 4;
    picture.bits = 32;
    for (int i = 0; i < 16; ++i) {
        const Rgb t = Texel(i);
        // Four bytes go in per pixel, with 0xFF ahead of red, green and blue: texel 6 is stored as
        // FF AA 55 55.
        for (int c : {0xFF, t.r, t.g, t.b}) picture.pixels.push_back(static_cast<uint8_t>(c));
    }
    ASSERT_TRUE(image_writers::WriteFile("TEXELS.TGA", image_writers::WriteTga(picture)));
    IDirectDrawSurface7* texture = GetCachedTexture("TEXELS.TGA", nullptr, 0);
    ASSERT_NE(texture, nullptr);
    SetTexture(texture, 0);
    SetTextureFilter(FilterMinMag, FilterPoint, 0);
    SetTextureFilter(FilterMip, FilterNone, 0);
    // Stage 0 now takes the texture alone, so the pixels read back are texels and not the white
    // passed to the draw.
    SetColorStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgDiffuse);
    BeginFrame();
    // Pixel centres lie on whole coordinates here, so pixel 160 is half a pixel into the quad and
    // samples u = 0.5 / 4, the middle of texel 0. Without the half pixel the samples would fall on
    // texel edges, where rounding picks the neighbour.
    DrawScreenQuad(Quad(159.5f / 640, 119.5f / 480, 4.0f / 640, 4.0f / 480), 0xFFFFFFFFu);
    std::vector<Rgb> frame = EndFrame();
    ASSERT_EQ(frame.size(), kWidth * kHeight);
    size_t lit = 0;
    for (const Rgb& p : frame) lit += p.Lit();
    // Exactly 16 lit pixels means the quad neither spills over nor leaves a gap; the loop below
    // then checks which texel each one shows.
    EXPECT_EQ(lit, 16u);
    for (int i = 0; i < 16; ++i) {
        const Rgb expected = Texel(i);
        const Rgb p = At(frame, 160 + i % 4, 120 + i / 4);
        EXPECT_NEAR(p.r, expected.r, 2) << i;
        EXPECT_NEAR(p.g, expected.g, 2) << i;
        EXPECT_NEAR(p.b, expected.b, 2) << i;
    }
}

TEST_F(QuadsRendered, ShowsUnderClockwiseAndNoCullingOnly) {
    const struct {
        CullMode mode;
        bool shown;
    } cases[] = {{CullNone, true}, {CullClockwise, true}, {CullCounterClockwise, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetCullMode(c.mode);
        BeginFrame();
        DrawScreenQuad(Quad(0.25f, 0.25f, 0.5f, 0.5f), 0xFF00FF00u);
        std::vector<Rgb> frame = EndFrame();
        ASSERT_EQ(frame.size(), kWidth * kHeight);
        // The quad covers the middle half of the screen each way, so the centre pixel is green
        // only when the quad is drawn, while (100, 100) stays outside it in all three modes.
        EXPECT_EQ(At(frame, 320, 240).g > 250, c.shown);
        EXPECT_FALSE(At(frame, 100, 100).Lit());
    }
}

// The centre of the lit pixels, and how many there are.
struct LitCentre {
    double x = 0, y = 0;
    size_t count = 0;
};

// Sums the columns and rows of the lit pixels, then divides by their count: lit columns 160 to 163
// give x = 161.5. With nothing lit it returns zeros, so callers check the count as well.
LitCentre CentreOfLit(const std::vector<Rgb>& frame) {
    LitCentre centre;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (!frame[i].Lit()) continue;
        centre.x += static_cast<double>(i % kWidth);
        centre.y += static_cast<double>(i / kWidth);
        ++centre.count;
    }
    if (centre.count > 0) {
        centre.x /= static_cast<double>(centre.count);
        centre.y /= static_cast<double>(centre.count);
    }
    return centre;
}

TEST_F(QuadsRendered, CameraFacingBillboardIsCentredOnItsProjectedPosition) {
    Matrix4 view;
    SetIdentityMatrix(view);
    RotateMatrixY(view, 0.3f);
    TranslateMatrix(view, 0.0f, 0.0f, 50.0f);
    SetViewMatrix(view);
    Billboard b{};
    b.flags = BillboardCameraFacing;
    b.position = {30.0f, -20.0f, 300.0f};
    b.width = b.height = 12.0f;
    // Turning a square about its own middle leaves the middle in place, so the angle must not move
    // the centre of the lit pixels.
    b.angle = 0.4f;
    BeginFrame();
    DrawBillboard(b, 0xFFFFFFFFu);
    std::vector<Rgb> frame = EndFrame();
    ASSERT_EQ(frame.size(), kWidth * kHeight);
    float screen[4];
    ProjectPoint(screen, b.position.x, b.position.y, b.position.z);
    const LitCentre centre = CentreOfLit(frame);
    EXPECT_GT(centre.count, 100u);
    EXPECT_NEAR(centre.x, screen[0], 1.0);
    EXPECT_NEAR(centre.y, screen[1], 1.0);
}

// The rectangle of lit pixels, inclusive.
struct LitBounds {
    // Starts inside out, so the first lit pixel replaces all four sides. If none is lit, left
    // stays greater than right.
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
};

LitBounds BoundsOfLit(const std::vector<Rgb>& frame) {
    LitBounds b;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (!frame[i].Lit()) continue;
        const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
    }
    return b;
}

TEST_F(QuadsRendered, UprightAndAxisFacingBillboardsFaceTheCameraFromWhereWorldPutsThem) {
    // The camera at the origin looks along +z; World moves each billboard from
    // its own position off to the side to 300 straight ahead. Facing the
    // camera from there it shows its whole width; facing it from its own
    // position it would be seen nearly edge-on.
    struct Case {
        const char* name;
        uint32_t mode;
        Vector3 position, translation, axis;
        // The quad as it must stand in the world: x from x0 to x1 and y from
        // y0 to y1, in the plane z = 300.
        float x0, x1, y0, y1;
    };
    const float width = 40.0f, height = 60.0f;
    // World takes (200, 0, 0) to (0, 0, 300) in the first case. An upright billboard stands on its
    // position, 40 wide about it and 60 up; one about an axis runs its height of 60 along the axis
    // from its position, with the width of 40 across.
    const Case cases[] = {
        {"upright", BillboardUpright, {200, 0, 0}, {-200, 0, 300}, {}, -20, 20, 0, 60},
        {"about the x axis", BillboardAxisFacing, {0, 200, 0}, {0, -200, 300}, {1, 0, 0}, 0, 60, -20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 world;
        SetIdentityMatrix(world);
        TranslateMatrix(world, c.translation.x, c.translation.y, c.translation.z);
        SetWorldMatrix(world);
        Billboard b{};
        b.flags = c.mode;
        b.position = c.position;
        b.width = width;
        b.height = height;
        b.axis = c.axis;
        BeginFrame();
        DrawBillboard(b, 0xFFFFFFFFu);
        std::vector<Rgb> frame = EndFrame();
        ASSERT_EQ(frame.size(), kWidth * kHeight);

        // The corners in the table are already world positions, so World returns to identity
        // before they are projected and can't move them a second time.
        SetIdentityMatrix(world);
        SetWorldMatrix(world);
        float low[4], high[4];
        ProjectPoint(low, c.x0, c.y0, 300.0f);
        ProjectPoint(high, c.x1, c.y1, 300.0f);  // screen y runs downwards
        const LitBounds lit = BoundsOfLit(frame);
        EXPECT_NEAR(lit.left, low[0], 1.5);
        // The bounds name the last lit pixel, so one is added to get the far edge that the
        // projected corner stands for.
        EXPECT_NEAR(lit.right + 1, high[0], 1.5);
        EXPECT_NEAR(lit.top, high[1], 1.5);
        EXPECT_NEAR(lit.bottom + 1, low[1], 1.5);
        size_t count = 0;
        for (const Rgb& p : frame) count += p.Lit();
        // The bounds alone would also pass if one of the quad's two triangles were missing, since
        // a triangle reaches the same four sides. The count would then be about half the area.
        const double area = (high[0] - low[0]) * (low[1] - high[1]);
        EXPECT_NEAR(static_cast<double>(count), area, area * 0.03);
    }
}

TEST_F(QuadsRendered, QueuedBillboardIsDrawnByTheFlushAtItsProjectedPosition) {
    image_writers::RgbPicture white;
    white.width = white.height = 2;
    white.bits = 32;
    // Opaque white, 16 bytes of 0xFF, so alpha blending with a white material still gives fully
    // lit pixels.
    white.pixels.assign(2 * 2 * 4, 0xFF);
    ASSERT_TRUE(image_writers::WriteFile("WHITE.TGA", image_writers::WriteTga(white)));
    IDirectDrawSurface7* texture = GetCachedTexture("WHITE.TGA", nullptr, 0);
    ASSERT_NE(texture, nullptr);
    Billboard b{};
    b.flags = BillboardCameraFacing | kBillboardAlphaBlend;
    b.position = {-40.0f, 25.0f, 400.0f};
    b.width = b.height = 16.0f;
    const float u[4] = {0, 1, 0, 1}, v[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        b.u[i] = u[i];
        b.v[i] = v[i];
    }
    D3DMATERIAL7 material{};
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    BeginFrame();
    QueueBillboard(b, texture, material);
    // The flush has to come before EndFrame, which returns the frame that must already show the
    // queued billboard.
    FlushDrawQueue();
    std::vector<Rgb> frame = EndFrame();
    ASSERT_EQ(frame.size(), kWidth * kHeight);
    float screen[4];
    ProjectPoint(screen, b.position.x, b.position.y, b.position.z);
    const LitCentre centre = CentreOfLit(frame);
    EXPECT_GT(centre.count, 100u);
    EXPECT_NEAR(centre.x, screen[0], 1.0);
    EXPECT_NEAR(centre.y, screen[1], 1.0);
}

}  // namespace
}  // namespace gl_text
