// The menus' drawing states and pictures, drawn headless and read back: a
// cell fills its rectangle, the fade, the additive quad, a missing picture,
// text under a picture, and the scenery of the sample art.
#include <gtest/gtest.h>

#include <string>

#include "ImageWriters.h"
#include "MenuArtColours.h"
#include "engine/images/TextureCache.h"
#include "engine/text/Font.h"
#include "frontend/support/FrontEndFixture.h"
#include "frontend/widgets/MenuDrawing.h"

namespace {

using namespace front_end_test;

// Draws pictures, text and scenery in single menu frames and compares chosen pixels with the
// colours expected there. TwoColourPicture writes a small TGA into the working folder and loads it
// as a texture; RunFrame then wraps the drawing calls in a menu frame and returns its pixels. Near
// allows for the rounding of 16-bit surfaces, so the test colours are kept far apart. RunFrame
// begins drawing at full fade, which a test can replace by calling BeginMenuDrawing again in its
// lambda.
constexpr uint32_t kRed = 0xFFCC2211;
constexpr uint32_t kBlue = 0xFF1122CC;
constexpr uint32_t kWhite = 0xFFFFFFFF;

class MenuDrawing : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        MakeSession();
    }
    // A 24-bit picture in the working folder, its left half `left` and its
    // right half `right`; the texture of it.
    IDirectDrawSurface7* TwoColourPicture(const std::string& name, uint32_t left, uint32_t right) {
        image_writers::RgbPicture picture;
        picture.width = 64;
        picture.height = 64;
        picture.bits = 24;
        for (uint32_t y = 0; y < 64; ++y) {
            for (uint32_t x = 0; x < 64; ++x) {
                const uint32_t c = x < 32 ? left : right;
                // The bytes go in as red, green, blue, and the top byte is dropped: 0xFFCC2211 is
                // stored as CC, 22, 11.
                picture.pixels.push_back(static_cast<uint8_t>(c >> 16));
                picture.pixels.push_back(static_cast<uint8_t>(c >> 8));
                picture.pixels.push_back(static_cast<uint8_t>(c));
            }
        }
        // The file has to exist before the load below, which finds it by its bare name because
        // this folder is the working directory. EXPECT is used since ASSERT cannot return from a
        // function that has a result.
        EXPECT_TRUE(image_writers::WriteFile(folder->Path(name), image_writers::WriteTga(picture)));
        IDirectDrawSurface7* texture = LoadTexture("", name.c_str(), nullptr, 0);
        EXPECT_NE(texture, nullptr) << name;
        return texture;
    }
};

TEST_F(MenuDrawing, ACellFillsExactlyItsRectangleWithoutWrappingAtItsEdges) {
    IDirectDrawSurface7* picture = TwoColourPicture("two.tga", kRed, kBlue);
    // The picture is red on its left and blue on its right, so a texture that wrapped would bleed
    // blue into the left edge and red into the right one.
    const Frame frame = RunFrame([&] { DrawMenuQuad(picture, 0.25f, 0.25f, 0.5f, 0.5f, kWholePicture); });
    // Pixels 160..479 across, 120..359 down.
    EXPECT_TRUE(Near(frame.At(160, 240), kRed)) << "left edge";
    EXPECT_TRUE(Near(frame.At(300, 120), kRed)) << "top edge";
    EXPECT_TRUE(Near(frame.At(300, 359), kRed)) << "bottom edge";
    EXPECT_TRUE(Near(frame.At(479, 240), kBlue)) << "right edge";
    // These four points lie one pixel outside the rectangle and catch an edge that is off by one.
    EXPECT_TRUE(IsBlack(frame.At(159, 240)));
    EXPECT_TRUE(IsBlack(frame.At(480, 240)));
    EXPECT_TRUE(IsBlack(frame.At(300, 119)));
    EXPECT_TRUE(IsBlack(frame.At(300, 360)));
    // A cell of the picture: its right half only.
    const Frame half =
        RunFrame([&] { DrawMenuQuad(picture, 0.25f, 0.25f, 0.5f, 0.5f, {0.6f, 0.0f, 1.0f, 1.0f}); });
    // The cell starts at u = 0.6, texel 38.4 of 64, well past the colour change at texel 32, so
    // even filtered edges hold no red.
    EXPECT_TRUE(Near(half.At(162, 240), kBlue));
    EXPECT_TRUE(Near(half.At(477, 240), kBlue));
}

TEST_F(MenuDrawing, TheFadeIsClampedBeforeItBecomesTheTextureFactor) {
    IDirectDrawSurface7* white = TwoColourPicture("white.tga", kWhite, kWhite);
    struct FadeCase {
        float alpha;
        int expected;
    };
    // Cut to a byte without clamping, -20 would turn into 236 and 300 into 44, so both ends would
    // show a plainly wrong grey.
    const FadeCase cases[] = {{128.0f, 128}, {-20.0f, 0}, {300.0f, 255}, {255.0f, 255}, {0.0f, 0}};
    for (const FadeCase& c : cases) {
        const Frame frame = RunFrame([&] {
            // This replaces the fade of 255 that RunFrame has just set. White over the black
            // screen then shows the fade itself as a grey level.
            BeginMenuDrawing(c.alpha);
            DrawMenuQuad(white, 0.0f, 0.0f, 1.0f, 1.0f, kWholePicture);
        });
        EXPECT_TRUE(Near(frame.At(320, 240), Rgb{c.expected, c.expected, c.expected})) << c.alpha;
    }
}

TEST_F(MenuDrawing, TheAdditiveQuadAddsToTheScreen) {
    IDirectDrawSurface7* red = TwoColourPicture("red.tga", 0xFFAA0000, 0xFFAA0000);
    IDirectDrawSurface7* green = TwoColourPicture("green.tga", 0xFF00AA00, 0xFF00AA00);
    const Frame frame = RunFrame([&] {
        DrawMenuQuad(red, 0.0f, 0.0f, 1.0f, 1.0f, kWholePicture);
        DrawMenuQuadAdditive(green, 0.5f, 0.0f, 0.5f, 1.0f, kWholePicture);
    });
    EXPECT_TRUE(Near(frame.At(100, 240), 0xFFAA0000));
    // Red AA plus green AA gives AAAA00; a quad that simply overwrote the screen would leave
    // 00AA00.
    EXPECT_TRUE(Near(frame.At(540, 240), 0xFFAAAA00));
}

TEST_F(MenuDrawing, AMissingPictureDrawsNothing) {
    IDirectDrawSurface7* white = TwoColourPicture("white.tga", kWhite, kWhite);
    EXPECT_EQ(LoadTexture("", "no such picture.tga", nullptr, 0), nullptr);
    const Frame frame = RunFrame([&] {
        DrawMenuQuad(white, 0.0f, 0.0f, 0.5f, 1.0f, kWholePicture);  // the white texture stays bound
        DrawMenuQuad(nullptr, 0.5f, 0.0f, 0.5f, 1.0f, kWholePicture);
        DrawMenuQuadAdditive(nullptr, 0.5f, 0.0f, 0.5f, 1.0f, kWholePicture);
    });
    EXPECT_TRUE(Near(frame.At(100, 240), kWhite));
    // The first columns of the right half, its middle and its last column: with white still bound,
    // a quad drawn for the null picture would turn them white.
    for (uint32_t x : {330u, 480u, 639u}) EXPECT_TRUE(IsBlack(frame.At(x, 240))) << x;
}

TEST_F(MenuDrawing, APictureDrawnOverTextCoversTheGlyphBoxes) {
    ASSERT_NE(session->ShadowFont, nullptr);
    IDirectDrawSurface7* red = TwoColourPicture("red.tga", kRed, kRed);
    const MenuTextLook look = {kWhite, -0.4f, 1.0f, 0.1f, 0};
    const Frame frame = RunFrame([&] {
        // The order matters: the text goes first and the picture must cover it. The picture spans
        // x 32 to 607 and y 24 to 167, so the whole sampled area lies inside it, and a glyph box
        // that kept the picture out would count as not red.
        DrawMenuText(session->ShadowFont, "MWMWMW", 0.1f, 0.1f, 0.8f, 0.3f, look);
        DrawMenuQuad(red, 0.05f, 0.05f, 0.9f, 0.3f, kWholePicture);
    });
    int not_red = 0;
    for (uint32_t y = 40; y < 150; ++y) {
        for (uint32_t x = 40; x < 600; x += 2) not_red += !Near(frame.At(x, y), kRed);
    }
    EXPECT_EQ(not_red, 0);
    // The same text alone draws glyphs there.
    const Frame text = RunFrame([&] { DrawMenuText(session->ShadowFont, "MWMWMW", 0.1f, 0.1f, 0.8f, 0.3f, look); });
    // Guards against an empty proof: if the text drew nothing, the count of zero above would say
    // nothing about covering it.
    int lit = 0;
    for (uint32_t y = 40; y < 150; ++y) {
        for (uint32_t x = 40; x < 600; x += 2) lit += !IsBlack(text.At(x, y));
    }
    EXPECT_GT(lit, 100);
}

TEST_F(MenuDrawing, TheSampleDoorsAndFrameShowWhereTheyStand) {
    const Frame shut = RunFrame([&] {
        session->DrawBackground();
        session->DrawDoors(0.5f);
    });
    // The two points lie 32 pixels either side of the screen's middle, so each falls on its own
    // door.
    EXPECT_TRUE(Near(shut.AtFraction(0.45f, 0.5f), menu_art::kLeftDoor));
    EXPECT_TRUE(Near(shut.AtFraction(0.55f, 0.5f), menu_art::kRightDoor));

    const Frame open = RunFrame([&] {
        session->DrawBackground();
        session->DrawDoors(0.0f);
        session->DrawFrame(0.0f);
    });
    // The outer points are only 2 or 3 pixels from the screen's edges, so even a narrow strip left
    // by a door or frame at position 0 would hide the background.
    for (auto [fx, fy] : {std::pair{0.5f, 0.5f}, {0.005f, 0.5f}, {0.995f, 0.5f}, {0.5f, 0.005f}, {0.5f, 0.995f}}) {
        EXPECT_TRUE(Near(open.AtFraction(fx, fy), menu_art::kSandBackground)) << fx << ", " << fy;
    }

    const Frame framed = RunFrame([&] {
        session->DrawBackground();
        session->DrawFrame(0.2f);
    });
    EXPECT_TRUE(Near(framed.AtFraction(0.005f, 0.5f), menu_art::kFrameLeft));
    EXPECT_TRUE(Near(framed.AtFraction(0.995f, 0.5f), menu_art::kFrameRight));
    EXPECT_TRUE(Near(framed.AtFraction(0.25f, 0.005f), menu_art::kFrameTopLeft));
    EXPECT_TRUE(Near(framed.AtFraction(0.75f, 0.005f), menu_art::kFrameTopRight));
    EXPECT_TRUE(Near(framed.AtFraction(0.25f, 0.995f), menu_art::kFrameBottomLeft));
    EXPECT_TRUE(Near(framed.AtFraction(0.75f, 0.995f), menu_art::kFrameBottomRight));
    // With the frame shown, the middle must still be free of all its pieces.
    EXPECT_TRUE(Near(framed.AtFraction(0.5f, 0.5f), menu_art::kSandBackground));
}

TEST_F(MenuDrawing, TheLeftPageArrowIsTheRightOneMirrored) {
    // The middle one of three pages has a neighbour on both sides, so both arrows have somewhere
    // to lead.
    session->OverviewPage = 1;
    session->OverviewPageCount = 3;
    session->ArrowFades[ArrowFadeOverviewLeft] = 150.0f;
    session->ArrowFades[ArrowFadeOverviewRight] = 150.0f;
    const Frame frame = RunFrame([&] { session->RunOverviewArrows(); });
    // Left arrow: pixels 64..95 (u = i / 32 at pixel 64 + i, pixel centres
    // lying on whole coordinates); right arrow from 542.98: u = 1 - i / 32
    // at pixel 575 - i.
    int lit = 0, different = 0;
    for (uint32_t y = 225; y < 257; ++y) {
        // Pairs mirrored columns: i = 1 compares 65 with 574, i = 31 compares 95 with 544.
        for (uint32_t i = 1; i < 32; ++i) {
            const Rgb left = frame.At(64 + i, y), right = frame.At(575 - i, y);
            lit += !IsBlack(right);
            different += !Near(left, right, 40);
        }
    }
    // Two blank arrows would also match each other, so a minimum of lit pixels is required. Of the
    // 992 pairs 16 may differ, as the right arrow starts at a fractional pixel and its edges are
    // sampled slightly differently.
    EXPECT_GT(lit, 200);
    EXPECT_LE(different, 16);
    // And it points the other way: the right arrow's tip is on its right.
    EXPECT_FALSE(IsBlack(frame.At(572, 240)));
    // Near its left end and 8 rows above the tip's row, the right arrow's picture is still empty.
    EXPECT_TRUE(IsBlack(frame.At(545, 232)));
}

}  // namespace
