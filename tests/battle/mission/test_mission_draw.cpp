// Zones and mission texts drawn headless on the OpenGL platform and read
// back: the zone texture lies on its rectangle, turned with it; a text
// lights its box only; the title sits at the right of the briefing's box;
// the queue draws its oldest message alone.
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "TerrainSet.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/terrain/terrain_fixtures.h"
#include "engine/text/Font.h"
#include "engine/text/gl_text_support.h"

namespace {

using gl_text::kHeight;
using gl_text::kWidth;
using gl_text::Rgb;

// Runs in the game's folder with a 20 ms frame. MakeGround is called only by tests that need
// terrain, so TearDown must also cope with a grid and a folder that were never made.
class MissionDraw : public gl_text::GlTextTest {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        // Relative asset names, such as the font's, are resolved from the working directory.
        // TearDown goes back to the old one.
        std::filesystem::current_path(KORVALE_GAME_DIR);
        GlTextTest::SetUp();
        UseTrueColorTextureFormats();
        TheDisplay.frame_time = 20;
    }
    void TearDown() override {
        ClearZones();
        // The world was built on the grid's bare pointer, so it goes first, then the grid, and the
        // graphics set-up last.
        delete TheObjectWorld;
        TheObjectWorld = nullptr;
        ResetObjectWorldState();
        grid_.reset();
        GlTextTest::TearDown();
        std::filesystem::current_path(start_);
        std::error_code error;
        // The folder is empty when MakeGround was not called. The error_code form keeps a failed
        // removal from throwing out of TearDown.
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }
    static void ClearZones() { TheTriggerZones.Clear(); }

    // A flat grey ground of 8 x 8 tiles of 800 around the origin, at height
    // 320, seen straight down from 6000 above.
    void MakeGround() {
        // The process id keeps tests that run at the same time from sharing a folder.
        folder_ = std::filesystem::temp_directory_path() / ("mission_draw_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        heightmap_ = (folder_ / "flat.gif").string();
        texture_ = (folder_ / "grey.tga").string();
        // 65 samples a side are 8 tiles of 8 cells plus the closing edge: 8 * 8 + 1. With every
        // sample alike the ground is flat.
        ASSERT_TRUE(terrain_set::WriteHeightmapGif(heightmap_, std::vector<uint8_t>(65 * 65, 40), 65, 65));
        // Three equal bytes a pixel make a neutral grey, so red standing above blue in a frame can
        // be put down to the zone.
        ASSERT_TRUE(terrain_set::WriteTextureTga(texture_, std::vector<uint8_t>(128 * 128 * 3, 90), 128, 128));
        descriptor_ = terrain_fixtures::Descriptor(100, 8, 8, 8);
        // The descriptor holds bare pointers into these strings, which are members so that they
        // live as long as it does.
        descriptor_.HMap = heightmap_.c_str();
        descriptor_.Texture = texture_.c_str();
        descriptor_.TexDims[0] = descriptor_.TexDims[1] = 128;
        descriptor_.texture_format = &TheDisplay.texture_slots[TextureSlotOpaque32];
        grid_ = std::make_unique<TerrainGrid>(&descriptor_, 0);
        ASSERT_FALSE(grid_->IsEmpty());
        TheObjectWorld = new ObjectWorld(grid_.get());
        // Up is +z because the view runs straight down the y axis, and an up vector parallel to
        // the view would give no orientation.
        const Vector3 eye{0, 6000, 0}, target{0, 0, 0}, up{0, 0, 1};
        ASSERT_EQ(SetLookAtView(&eye, &target, &up), 1);
        D3DMATERIAL7 white{};
        white.diffuse = white.ambient = {1, 1, 1, 1};
        TheLevel.effectMaterial = white;
        SetAmbientLight(0xFFFFFFFFu);
    }

    // The ground comes first because the zone is blended over it. Blending is switched off again
    // so that it does not carry over into the next frame's ground.
    std::vector<Rgb> DrawZone(const TriggerZone& zone) {
        BeginFrame();
        SetMaterial(TheLevel.effectMaterial);
        grid_->Draw();
        SetRenderSwitch(RenderSwitchAlphaBlend, 1);
        zone.Draw();
        SetRenderSwitch(RenderSwitchAlphaBlend, 0);
        return EndFrame();
    }

    // Where a ground point shows on the screen.
    static void Screen(float x, float z, float* sx, float* sy) {
        // ProjectPoint fills four floats, of which only the screen x and y are used. The height is
        // that of the flat ground.
        float p[4];
        ProjectPoint(p, x, 320.0f, z);
        *sx = p[0];
        *sy = p[1];
    }

    std::filesystem::path start_, folder_;
    std::string heightmap_, texture_;
    TerrainDescriptor descriptor_;
    std::unique_ptr<TerrainGrid> grid_;
};

// The stripes are yellow over the grey ground: more red than blue.
bool Striped(const Rgb& p) { return p.r > p.b + 30; }

TEST_F(MissionDraw, AZoneShowsItsStripesOnItsRectangleOnly) {
    MakeGround();
    for (const float degrees : {0.0f, 30.0f}) {
        SCOPED_TRACE(degrees);
        ClearZones();
        TriggerZone* zone = TheTriggerZones.AddZone(200.0f, -100.0f, 900.0f, 500.0f);
        const float a = degrees * float(M_PI) / 180.0f;
        // Two unit axes at right angles: at 30 degrees u is about (0.87, 0.5) and v about (-0.5,
        // 0.87). They are set after AddZone, so UpdateFrame has to run before the zone is drawn.
        zone->rect.u = {std::cos(a), std::sin(a)};
        zone->rect.v = {-std::sin(a), std::cos(a)};
        zone->UpdateFrame();
        const std::vector<Rgb> frame = DrawZone(*zone);
        ASSERT_EQ(frame.size(), size_t(kWidth) * kHeight);
        uint32_t insideStriped = 0, insideClear = 0, outsideStriped = 0;
        // The camera looks straight down: screen and ground are affine.
        float sx0, sy0, sx1, sy1, sx2, sy2;
        Screen(0, 0, &sx0, &sy0);
        Screen(1000, 0, &sx1, &sy1);
        Screen(0, 1000, &sx2, &sy2);
        // The determinant of the map from ground to screen, taken from the images of the origin
        // and of a point 1000 along each axis. Its sign may be negative, and the divisions below
        // allow for that.
        const float det = (sx1 - sx0) * (sy2 - sy0) - (sx2 - sx0) * (sy1 - sy0);
        for (uint32_t y = 0; y < kHeight; y += 2) {
            for (uint32_t x = 0; x < kWidth; x += 2) {
                // The ground point under the pixel, in the zone's axes.
                const float px = float(x) + 0.5f - sx0, py = float(y) + 0.5f - sy0;
                // Cramer's rule turns the pixel's offset from the origin's image back into ground
                // units; the 0.5 above takes the pixel's centre.
                const float wx = 1000.0f * (px * (sy2 - sy0) - py * (sx2 - sx0)) / det;
                const float wz = 1000.0f * (py * (sx1 - sx0) - px * (sy1 - sy0)) / det;
                // The offset from the zone's centre (200, -100) projected on its unit axes, hence
                // the plus 100 for z.
                const float du = (wx - 200.0f) * zone->rect.u.x + (wz + 100.0f) * zone->rect.u.y;
                const float dv = (wx - 200.0f) * zone->rect.v.x + (wz + 100.0f) * zone->rect.v.y;
                // Points within 60 units of an edge count as neither inside nor outside, so
                // blurred borders decide nothing: a du of 870 is skipped, while 830 can be inside.
                const bool inside = std::fabs(du) < 900.0f - 60.0f && std::fabs(dv) < 500.0f - 60.0f;
                const bool outside = std::fabs(du) > 900.0f + 60.0f || std::fabs(dv) > 500.0f + 60.0f;
                const bool striped = Striped(gl_text::GlTextTest::At(frame, int(x), int(y)));
                if (inside) (striped ? insideStriped : insideClear) += 1;
                if (outside && striped) ++outsideStriped;
            }
        }
        // Both counts are needed: a zone not drawn would fail the first, a solid yellow one the
        // second.
        EXPECT_GT(insideStriped, 200u);
        EXPECT_GT(insideClear, 200u);
        EXPECT_EQ(outsideStriped, 0u);
    }
}

class MissionTextDraw : public MissionDraw {
protected:
    void SetUp() override {
        MissionDraw::SetUp();
        font_ = std::make_unique<Font>("miscelanea/fuente con sombra", 30, 22, 0.03f, 16.0f);
        // A fatal failure in SetUp keeps the test body from running, so no test draws with a font
        // that did not load.
        ASSERT_NE(font_->glyphs['A'].texture, nullptr);
        SetTranslucentTextureStates();
        SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    }
    void TearDown() override {
        // The font is released while the graphics set-up is still there.
        font_.reset();
        MissionDraw::TearDown();
    }

    // Lit pixels inside the box (with a pixel of slack) and outside it.
    static void Count(const std::vector<Rgb>& frame, const TextRecord& box, uint32_t* inside, uint32_t* outside) {
        *inside = *outside = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                if (!gl_text::GlTextTest::At(frame, int(x), int(y)).Lit()) continue;
                // The box is given in fractions of the screen. On a width of 640, x 0.25 and width
                // 0.5 accept the pixels 159 to 481.
                const bool in = x + 1.0f >= box.x * kWidth && x <= (box.x + box.width) * kWidth + 1.0f &&
                                y + 1.0f >= box.y * kHeight && y <= (box.y + box.height) * kHeight + 1.0f;
                ++(in ? *inside : *outside);
            }
        }
    }

    std::unique_ptr<Font> font_;
};

TEST_F(MissionTextDraw, ARecordLightsItsBoxOnly) {
    TextRecord record;
    record.x = 0.25f;
    record.y = 0.4f;
    record.width = 0.5f;
    record.height = 0.2f;
    char text[] = "{\\setcolor ffffffff}{\\setalignment center}Hold the crossroads until relief arrives.";
    record.text = text;
    record.displayTime = 4000;
    BeginFrame();
    EXPECT_EQ(record.Draw(font_.get()), 4000u);
    uint32_t inside = 0, outside = 0;
    Count(EndFrame(), record, &inside, &outside);
    EXPECT_GT(inside, 300u);
    EXPECT_EQ(outside, 0u);
    // A record without text must draw nothing. Count zeroes its results first, so the earlier
    // frame's pixels are not added in.
    record.text = nullptr;
    BeginFrame();
    record.Draw(font_.get());
    Count(EndFrame(), record, &inside, &outside);
    EXPECT_EQ(inside + outside, 0u);
}

TEST_F(MissionTextDraw, TheTitleSitsAtTheRightOfTheBriefingsBox) {
    MissionTextSet set(nullptr, font_.get(), nullptr);
    // A reference into the set itself: the box filled in here is the one DrawTitle places the
    // title by.
    TextRecord& brief = set.records[kBriefingRecord];
    brief.x = 0.1f;
    brief.y = 0.2f;
    brief.width = 0.8f;
    brief.height = 0.3f;
    BeginFrame();
    set.DrawTitle(3);
    const std::vector<Rgb> frame = EndFrame();
    uint32_t inside = 0, outside = 0, left = 640, right = 0;
    Count(frame, brief, &inside, &outside);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (gl_text::GlTextTest::At(frame, int(x), int(y)).Lit()) {
                // The bounds start at opposite extremes, so the first lit pixel sets both. A frame
                // with nothing lit is caught by the inside count below.
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(inside, 100u);
    EXPECT_EQ(outside, 0u);
    // Right-aligned: it ends at the box's right edge and starts past its middle.
    EXPECT_GE(float(right), 0.9f * kWidth - 12.0f);
    // The box runs from 0.1 to 0.9 of the width, so its middle is at 0.5.
    EXPECT_GT(float(left), 0.5f * kWidth);
}

TEST_F(MissionTextDraw, TheQueueDrawsItsOldestMessageOnly) {
    char first[] = "{\\setcolor ffffffff}The first message";
    char second[] = "{\\setcolor ffffffff}The second message";
    TextRecord a, b;
    // The boxes span 0.05 to 0.45 and 0.55 to 0.95 of the width. They do not overlap, so the wrong
    // message would show up in the outside count.
    a.x = 0.05f;
    b.x = 0.55f;
    for (TextRecord* r : {&a, &b}) {
        r->y = 0.4f;
        r->width = 0.4f;
        r->height = 0.2f;
        // At 20 ms a frame, 30 ms last for two frames: 10 are left after the first and none after
        // the second.
        r->displayTime = 30;
    }
    a.text = first;
    b.text = second;
    // The queue is given pointers to the two records, which are declared before it and so outlive
    // it.
    MessageQueue queue;
    queue.Push(&a, font_.get(), nullptr);
    queue.Push(&b, font_.get(), nullptr);
    // The message expected in each of three frames: the first one twice, then the second.
    for (const TextRecord* head : {&a, &a, &b}) {
        BeginFrame();
        queue.Update();
        uint32_t inside = 0, outside = 0;
        Count(EndFrame(), *head, &inside, &outside);
        EXPECT_GT(inside, 100u);
        EXPECT_EQ(outside, 0u);
    }
}

}  // namespace
