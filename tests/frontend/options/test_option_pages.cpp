// The option pages with the session's own values: what the session reads,
// the music heard at once, the presets the video pages apply and derive, the
// defaults buttons, and hand-edited values out of range drawn headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/sound/SoundOutput.h"
#include "frontend/options/OptionRules.h"
#include "frontend/options/OptionValues.h"
#include "frontend/pages/OptionPages.h"
#include "frontend/support/FrontEndFixture.h"
#include "frontend/widgets/MenuDrawing.h"
#include "frontend/widgets/OptionRows.h"

namespace {

using namespace front_end_test;

// The value box between a row's arrows.
constexpr float kValueX = 0.555f;
constexpr float kValueWidth = 0.12f;

int WhitePixels(const Frame& frame, float x, float y, float width, float height) {
    int white = 0;
    for (float fy = y; fy < y + height; fy += 1.0f / 480.0f) {
        for (float fx = x; fx < x + width; fx += 1.0f / 640.0f) {
            const Rgb p = frame.AtFraction(fx, fy);
            white += p.r > 220 && p.g > 220 && p.b > 220;
        }
    }
    return white;
}

class OptionPages : public FrontEndTest {
protected:
    void Start(const std::string& settings) {
        if (!settings.empty()) {
            ASSERT_TRUE(folder->WriteFile("conf.ini", settings));
        }
        MakeSession();
    }
    Frame Page(void (MenuSession::*page)(), bool read_back = false) {
        return RunFrame([&] { ((*session).*page)(); }, read_back);
    }
    // One frame of an option screen with its button bar.
    void Screen(uint32_t screen, void (MenuSession::*page)()) {
        session->MenuScreen = screen;
        RunFrame(
            [&] {
                ((*session).*page)();
                const int32_t ids[4] = {-1, -1, 16, 5};
                session->HandlePageButtons(ids);
            },
            false);
    }
    void PressDefaults(uint32_t screen, void (MenuSession::*page)()) {
        MoveTo(202.0f / kWidth, 420.0f / kHeight);
        PressLeft();
        Screen(screen, page);
        ReleaseLeft();
        Screen(screen, page);
    }
};

}  // namespace

TEST_F(OptionPages, TheSessionReadsTheSettingsAndPlaysTheMusicAtTheirVolume) {
    Start("[KQ]\r\nMusicVolume=5\r\nDifficulty=0\r\nXRes=800\r\n");
    EXPECT_EQ(session->Options.MusicVolume, 5);
    EXPECT_EQ(session->Options.Difficulty, 0);
    EXPECT_EQ(session->Options.ResolutionIndex, 1);
    EXPECT_EQ(Audio.music_volume, 32);
    session->Options.MusicVolume = 10;
    session->ChangeOption(RowMusicVolume, -1);
    EXPECT_EQ(session->Options.MusicVolume, 9);
    EXPECT_EQ(Audio.music_volume, 57);
    // The other volumes take effect only in battle.
    session->ChangeOption(RowEffectsVolume, -1);
    EXPECT_EQ(session->Options.FxVolume, 9);
    EXPECT_EQ(Audio.music_volume, 57);
}

// Pixels of the rectangle (screen fractions) that differ between two frames
// by more than a 16-bit target's rounding.
int DifferingPixels(const Frame& a, const Frame& b, float x, float y, float width, float height) {
    int differing = 0;
    for (auto py = static_cast<uint32_t>(y * 480.0f); py < static_cast<uint32_t>((y + height) * 480.0f); ++py) {
        for (auto px = static_cast<uint32_t>(x * 640.0f); px < static_cast<uint32_t>((x + width) * 640.0f); ++px) {
            differing += !Near(a.At(px, py), b.At(px, py), 8);
        }
    }
    return differing;
}

// One "conf.ini" whose thirty keys each hold a value inside their row's
// range and none its default, keys of one range apart wherever the range
// has room (the three volumes, the two sensitivities, the two shadow
// ranges): the session reads each into its own value, every page shows in
// each row's value box exactly that row's caption (the page read back
// against itself drawn without its font with the expected captions drawn
// over it), and the session's end writes each key back with its own value,
// byte for byte as the file was.
TEST_F(OptionPages, EachKeyIsReadShownAndWrittenBackWithItsOwnValue) {
    struct KeyCase {
        const char* key;
        int32_t OptionValues::*value;
        int32_t number;
        OptionRow row;
        const char* caption;  // null: the crosshair, shown as its pictures
    };
    const KeyCase cases[] = {
        {"XRes", &OptionValues::XRes, 1024, RowResolution, "1024X768"},
        {"BitDepth", &OptionValues::BitDepth, 32, RowColourDepth, "32"},
        {"TextureBitDepth", &OptionValues::TextureBitDepth, 32, RowTextureDepth, "32"},
        {"TextureDetail", &OptionValues::TextureDetail, 5, RowTextureDetail, "CUSTOM"},
        {"Detail3D", &OptionValues::Detail3D, 3, RowDetail3D, "CUSTOM"},
        {"Shadows", &OptionValues::Shadows, 4, RowShadows, "CUSTOM"},
        {"Atmospheric", &OptionValues::Atmospheric, 0, RowAtmosphere, "OFF"},
        {"Crosshair", &OptionValues::Crosshair, 6, RowCrosshair, nullptr},
        {"GenericTextureDetail", &OptionValues::GenericTextureDetail, 0, RowGenericTextures, "LOW"},
        {"TerrainTextureDetail", &OptionValues::TerrainTextureDetail, 1, RowTerrainTextures, "MEDIUM"},
        {"TreeTextureDetail", &OptionValues::TreeTextureDetail, 0, RowTreeTextures, "LOW"},
        {"OtherTextures", &OptionValues::OtherTextures, 1, RowOtherTextures, "MEDIUM"},
        {"TerrainDetail3D", &OptionValues::TerrainDetail3D, 1, RowTerrain3D, "MEDIUM"},
        {"VehiclesDetail3D", &OptionValues::VehiclesDetail3D, 0, RowVehicle3D, "LOW"},
        {"Other3D", &OptionValues::Other3D, 1, RowOther3D, "MEDIUM"},
        {"ShadowVisibility", &OptionValues::ShadowVisibility, 1, RowVehicleShadowRange, "LOW"},
        {"ShadowVisibility2", &OptionValues::ShadowVisibility2, 3, RowObjectShadowRange, "HIGH"},
        {"HWTnL", &OptionValues::HWTnL, 0, RowHardwareTnL, "OFF"},
        {"TextureFiltering", &OptionValues::TextureFiltering, 2, RowFiltering, "TRILINEAR"},
        {"MipMapping", &OptionValues::MipMapping, 1, RowMipmapping, "ON"},
        {"MusicVolume", &OptionValues::MusicVolume, 3, RowMusicVolume, "3"},
        {"FxVolume", &OptionValues::FxVolume, 7, RowEffectsVolume, "7"},
        {"EnvironmentSound", &OptionValues::EnvironmentSound, 1, RowAmbientVolume, "1"},
        {"InvertMouse", &OptionValues::InvertMouse, 1, RowInvertMouse, "ON"},
        {"MouseSensitivityX", &OptionValues::MouseSensitivityX, 8, RowHorizontalSensitivity, "8"},
        {"MouseSensitivityY", &OptionValues::MouseSensitivityY, 4, RowVerticalSensitivity, "4"},
        {"Difficulty", &OptionValues::Difficulty, 0, RowDifficulty, "EASY"},
        {"VirtualGun", &OptionValues::VirtualGun, 0, RowAimingGhost, "OFF"},
        {"AutomaticShellChange", &OptionValues::AutomaticShellChange, 0, RowAutomaticShellChange, "OFF"},
        {"FreeTurretRotation", &OptionValues::FreeTurretRotation, 1, RowFreeTurretRotation, "ON"},
    };
    static_assert(sizeof cases / sizeof cases[0] == kSettingsKeyCount);
    const OptionValues defaults = DefaultOptionValues();
    std::string settings = "[KQ]\r\n";
    std::map<OptionRow, const char*> captions;
    for (const KeyCase& c : cases) {
        EXPECT_NE(c.number, defaults.*c.value) << c.key;
        settings += std::string(c.key) + "=" + std::to_string(c.number) + "\r\n";
        captions[c.row] = c.caption;
    }
    Start(settings);
    for (const KeyCase& c : cases) EXPECT_EQ(session->Options.*c.value, c.number) << c.key;
    EXPECT_EQ(session->Options.ResolutionIndex, 2);
    EXPECT_EQ(session->Options.ColourDepthIndex, 1);
    EXPECT_EQ(session->Options.TextureDepthIndex, 1);

    struct PageCase {
        const char* what;
        uint32_t advanced;
        void (MenuSession::*page)();
        const OptionRowPlace* rows;
        uint32_t count;
    };
    const PageCase pages[] = {
        {"basic video", 0, &MenuSession::RunBasicVideoPage, BasicVideoRows, kBasicVideoRowCount},
        {"advanced video", 1, &MenuSession::RunAdvancedVideoPage, AdvancedVideoRows, kAdvancedVideoRowCount},
        {"audio", 0, &MenuSession::RunAudioPage, AudioRows, kAudioRowCount},
        {"mouse", 0, &MenuSession::RunMousePage, MouseRows, kMouseRowCount},
        {"game", 0, &MenuSession::RunGamePage, GameRows, kGameRowCount},
    };
    MoveTo(0.02f, 0.95f);  // over no arrow
    constexpr float kRowStep = 0.0437f;
    for (const PageCase& p : pages) {
        SCOPED_TRACE(p.what);
        session->AdvancedVideo = p.advanced;
        session->ControlsPage = 0;
        const Frame shown = Page(p.page, true);
        Font* const font = session->ShadowFont;
        session->ShadowFont = nullptr;
        const Frame bare = Page(p.page, true);
        const Frame expected = RunFrame([&] {
            ((*session).*p.page)();
            for (uint32_t k = 0; k < p.count; ++k) {
                const char* caption = captions.at(p.rows[k].row);
                if (caption) DrawMenuText(font, caption, OptionValueBox(p.rows[k].top));
            }
        });
        session->ShadowFont = font;
        ASSERT_FALSE(shown.Empty());
        for (uint32_t k = 0; k < p.count; ++k) {
            SCOPED_TRACE("row " + std::to_string(k));
            const MenuTextBox box = OptionValueBox(p.rows[k].top);
            EXPECT_EQ(DifferingPixels(shown, expected, box.x, box.y, box.width, kRowStep), 0);
            if (captions.at(p.rows[k].row)) {
                EXPECT_GT(DifferingPixels(shown, bare, box.x, box.y, box.width, kRowStep), 20);
            }
        }
    }
    // The pages changed nothing ("CUSTOM" pushes and derives nothing here),
    // and every key goes back as it came.
    for (const KeyCase& c : cases) EXPECT_EQ(session->Options.*c.value, c.number) << c.key;
    session->SaveOptions();
    EXPECT_EQ(folder->ReadFile("conf.ini").value_or("<missing>"), settings);
}

TEST_F(OptionPages, AHandEditedVolumeIsClampedByTheMixer) {
    Start("[KQ]\r\nMusicVolume=2147483647\r\n");
    EXPECT_EQ(Audio.music_volume, 64);
    session.reset();
    Start("[KQ]\r\nMusicVolume=-2147483648\r\n");
    EXPECT_EQ(Audio.music_volume, 0);
}

TEST_F(OptionPages, TheDefaultsButtonResetsItsPage) {
    Start("[KQ]\r\nMusicVolume=3\r\nFxVolume=1\r\nDifficulty=2\r\nCrosshair=6\r\nInvertMouse=1\r\n"
          "TextureDetail=0\r\nXRes=1024\r\n");
    EXPECT_EQ(Audio.music_volume, 19);
    PressDefaults(ScreenAudioOptions, &MenuSession::RunAudioPage);
    EXPECT_EQ(session->Options.MusicVolume, 10);
    EXPECT_EQ(session->Options.FxVolume, 10);
    EXPECT_EQ(Audio.music_volume, 64);
    EXPECT_EQ(session->Options.Difficulty, 2);  // another page's
    PressDefaults(ScreenGameOptions, &MenuSession::RunGamePage);
    EXPECT_EQ(session->Options.Difficulty, 1);
    EXPECT_EQ(session->Options.Crosshair, 1);
    session->ControlsPage = 0;
    PressDefaults(ScreenControlOptions, &MenuSession::RunMousePage);
    EXPECT_EQ(session->Options.InvertMouse, 0);
    PressDefaults(ScreenVideoOptions, &MenuSession::RunBasicVideoPage);
    EXPECT_EQ(session->Options.ResolutionIndex, 0);
    EXPECT_EQ(session->Options.TextureDetail, 4);
    // The basic page pushed the preset on the next frame.
    EXPECT_EQ(session->Options.GenericTextureDetail, 2);
    EXPECT_EQ(session->Options.OtherTextures, 2);
}

TEST_F(OptionPages, TheBasicPagePushesAndTheAdvancedPageDerives) {
    Start("[KQ]\r\nTextureDetail=1\r\nGenericTextureDetail=2\r\nTerrainTextureDetail=2\r\n"
          "TreeTextureDetail=2\r\nOtherTextures=2\r\n");
    // The advanced page first: the values as read, and the shadows "CUSTOM"
    // since the two further levels start at 0.
    session->AdvancedVideo = 1;
    Page(&MenuSession::RunAdvancedVideoPage);
    EXPECT_EQ(session->Options.TextureDetail, 4);
    EXPECT_EQ(session->Options.Detail3D, 2);
    EXPECT_EQ(session->Options.Shadows, 4);
    session->Options.TextureDetail = 1;
    session->AdvancedVideo = 0;
    Page(&MenuSession::RunBasicVideoPage);
    EXPECT_EQ(session->Options.GenericTextureDetail, 1);
    EXPECT_EQ(session->Options.TerrainTextureDetail, 0);
    EXPECT_EQ(session->Options.TreeTextureDetail, 0);
    EXPECT_EQ(session->Options.OtherTextures, 0);
    EXPECT_EQ(session->Options.Shadows, 4);  // "CUSTOM" pushes nothing
    session->Options.Shadows = 2;
    Page(&MenuSession::RunBasicVideoPage);
    EXPECT_EQ(session->Options.ShadowLevel3, 2);
    session->AdvancedVideo = 1;
    Page(&MenuSession::RunAdvancedVideoPage);
    EXPECT_EQ(session->Options.TextureDetail, 1);
    EXPECT_EQ(session->Options.Shadows, 2);
}

TEST_F(OptionPages, ValuesOutOfRangeAreDrawnWithoutCaptions) {
    Start("[KQ]\r\nDifficulty=5\r\nCrosshair=0\r\nTextureFiltering=9\r\nTextureDetail=7\r\nXRes=1023\r\n"
          "BitDepth=24\r\n");
    // The game page: no caption for the difficulty, no crosshair pictures.
    const Frame game = Page(&MenuSession::RunGamePage, true);
    ASSERT_FALSE(game.Empty());
    EXPECT_EQ(WhitePixels(game, kValueX, GameRows[0].top, kValueWidth, 0.04f), 0);
    EXPECT_GT(WhitePixels(game, kValueX, GameRows[1].top, kValueWidth, 0.04f), 5);  // "ON"
    session->Options.Crosshair = 8;
    Page(&MenuSession::RunGamePage);
    // Every other page, each for a few frames.
    session->AdvancedVideo = 0;
    Page(&MenuSession::RunBasicVideoPage);
    EXPECT_EQ(session->Options.TextureDetail, 7);  // out of its table: nothing pushed
    EXPECT_EQ(session->Options.GenericTextureDetail, 2);
    EXPECT_EQ(session->Options.ShadowVisibility, 3);  // the shadow preset was pushed
    session->Options.ShadowVisibility = -3;
    session->AdvancedVideo = 1;
    const Frame advanced = Page(&MenuSession::RunAdvancedVideoPage, true);
    ASSERT_FALSE(advanced.Empty());
    EXPECT_EQ(WhitePixels(advanced, kValueX, AdvancedVideoRows[10].top, kValueWidth, 0.04f), 0);
    EXPECT_EQ(WhitePixels(advanced, kValueX, AdvancedVideoRows[7].top, kValueWidth, 0.04f), 0);
    EXPECT_EQ(session->Options.TextureDetail, 4);  // derived again from the values
    Page(&MenuSession::RunAudioPage);
    session->ControlsPage = 0;
    Page(&MenuSession::RunMousePage);
    // A row change brings a value back into its range.
    session->ChangeOption(RowDifficulty, 1);
    EXPECT_EQ(session->Options.Difficulty, 2);
    session->ChangeOption(RowFiltering, -1);
    EXPECT_EQ(session->Options.TextureFiltering, 2);
}

namespace {

// A rectangle of screen fractions, with the margin a text's ink takes
// beyond the box it is laid out in: the letters' dark rim (three pixels
// across and two up and down at these sizes) and a last letter's reach past
// its advance, which the font's negative spacing shortens. The pixels of a
// wrapped line lie a whole line (21 pixels) below.
struct Area {
    float x, y, width, height;
    bool Holds(float fx, float fy) const {
        constexpr float kAcross = 6.0f / 640.0f, kDown = 3.0f / 480.0f;
        return fx >= x - kAcross && fx < x + width + kAcross && fy >= y - kDown && fy < y + height + kDown;
    }
};

// The option screens' text places, as the pages lay them out: the labels
// right-aligned in x 0.17, 0.3425 wide, from the page's label top down;
// the title across the screen from y 0.2; each value on one line (the
// screens' 0.05 text height at an interline of 0.87) of its row's box
// between the arrows.
constexpr float kTitleTop = 0.2f, kTitleHeight = 0.1f;
constexpr float kLabelsLeft = 0.17f, kLabelsWidth = 0.3425f;
constexpr float kValueLine = 0.05f * 0.87f;

// The thirty keys of section "KQ".
constexpr const char* kAllKeys[] = {
    "Crosshair", "Difficulty", "VirtualGun", "AutomaticShellChange", "FreeTurretRotation", "MusicVolume",
    "FxVolume", "EnvironmentSound", "InvertMouse", "MouseSensitivityX", "MouseSensitivityY", "XRes",
    "BitDepth", "TextureBitDepth", "TextureDetail", "Detail3D", "Shadows", "Atmospheric",
    "GenericTextureDetail", "TerrainTextureDetail", "TreeTextureDetail", "OtherTextures", "TerrainDetail3D",
    "VehiclesDetail3D", "Other3D", "ShadowVisibility", "ShadowVisibility2", "HWTnL", "TextureFiltering",
    "MipMapping"};
static_assert(sizeof kAllKeys / sizeof kAllKeys[0] == kSettingsKeyCount);

}  // namespace

namespace {

// The pixels where a text drawn over a frame changed it (by more than a
// 16-bit target's rounding), and those of them outside every place.
struct TextPixels {
    int text = 0, astray = 0;
    float left = 1, top = 1, right = 0, bottom = 0;  // of the astray ones
};
std::ostream& operator<<(std::ostream& out, const TextPixels& t) {
    return out << t.astray << " of " << t.text << " text pixels astray, from (" << t.left << ", " << t.top
               << ") to (" << t.right << ", " << t.bottom << ")";
}
TextPixels FindTextPixels(const Frame& with_text, const Frame& without, const std::vector<Area>& places) {
    TextPixels found;
    for (uint32_t y = 0; y < with_text.height; ++y) {
        for (uint32_t x = 0; x < with_text.width; ++x) {
            const Rgb a = with_text.At(x, y), b = without.At(x, y);
            if (std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8) continue;
            ++found.text;
            const float fx = (float(x) + 0.5f) / float(with_text.width), fy = (float(y) + 0.5f) / float(with_text.height);
            if (std::any_of(places.begin(), places.end(), [&](const Area& a) { return a.Holds(fx, fy); })) continue;
            ++found.astray;
            found.left = std::min(found.left, fx), found.top = std::min(found.top, fy);
            found.right = std::max(found.right, fx), found.bottom = std::max(found.bottom, fy);
        }
    }
    return found;
}

// A row's value: on its own line of the box between its arrows.
Area ValuePlace(const OptionRowPlace& row) {
    const MenuTextBox box = OptionValueBox(row.top);
    return {box.x, box.y, box.width, kValueLine};
}

}  // namespace

// Every key of "conf.ini" at -1, and again at 2147483647: every option page
// drawn with its texts and without them, and every pixel that its texts
// change lies in a place for text: no value spills out of its box (-1
// shown with "%u" was ten digits, wider than the box, its last one on a
// line below). The rows are drawn once more in two sets of every other row,
// so that a value's second line, which would lie on the next row's, shows
// as astray too.
TEST_F(OptionPages, NoTextLeavesItsPlaceWithEveryKeyAtAnExtreme) {
    struct PageCase {
        const char* what;
        uint32_t advanced;
        void (MenuSession::*page)();
        const OptionRowPlace* rows;
        uint32_t count;
        float label_top;
    };
    const PageCase pages[] = {
        {"basic video", 0, &MenuSession::RunBasicVideoPage, BasicVideoRows, kBasicVideoRowCount, 0.277f},
        {"advanced video", 1, &MenuSession::RunAdvancedVideoPage, AdvancedVideoRows, kAdvancedVideoRowCount, 0.257f},
        {"audio", 0, &MenuSession::RunAudioPage, AudioRows, kAudioRowCount, 0.3028f},
        {"mouse", 0, &MenuSession::RunMousePage, MouseRows, kMouseRowCount, 0.3028f},
        {"game", 0, &MenuSession::RunGamePage, GameRows, kGameRowCount, 0.3028f},
    };
    // The frame with the session's font and the frame without.
    auto with_and_without_text = [&](const std::function<void()>& draw) {
        const Frame shown = RunFrame(draw);
        Font* const font = session->ShadowFont;
        session->ShadowFont = nullptr;
        const Frame bare = RunFrame(draw);
        session->ShadowFont = font;
        return std::pair{shown, bare};
    };
    for (const char* extreme : {"-1", "2147483647"}) {
        SCOPED_TRACE(std::string("every key at ") + extreme);
        std::string settings = "[KQ]\r\n";
        for (const char* key : kAllKeys) settings += std::string(key) + "=" + extreme + "\r\n";
        session.reset();
        Start(settings);
        MoveTo(0.02f, 0.95f);  // over no arrow
        for (const PageCase& p : pages) {
            SCOPED_TRACE(p.what);
            session->AdvancedVideo = p.advanced;
            session->ControlsPage = 0;
            const auto [shown, bare] = with_and_without_text([&] { ((*session).*p.page)(); });
            ASSERT_FALSE(shown.Empty());
            std::vector<Area> places = {{0.0f, kTitleTop, 1.0f, kTitleHeight},
                                        {kLabelsLeft, p.label_top, kLabelsWidth, 1.0f - p.label_top}};
            for (uint32_t k = 0; k < p.count; ++k) places.push_back(ValuePlace(p.rows[k]));
            const TextPixels page = FindTextPixels(shown, bare, places);
            EXPECT_GT(page.text, 500);  // the title and the labels at least
            EXPECT_EQ(page.astray, 0) << page;
            for (uint32_t parity : {0u, 1u}) {
                SCOPED_TRACE(parity ? "odd rows" : "even rows");
                std::vector<OptionRowPlace> rows;
                places.clear();
                for (uint32_t k = parity; k < p.count; k += 2) {
                    rows.push_back(p.rows[k]);
                    places.push_back(ValuePlace(p.rows[k]));
                }
                const auto [values, arrows] = with_and_without_text(
                    [&] { session->RunOptionRows(rows.data(), static_cast<uint32_t>(rows.size())); });
                const TextPixels set = FindTextPixels(values, arrows, places);
                EXPECT_EQ(set.astray, 0) << set;
            }
        }
    }
}

TEST_F(OptionPages, AFailedSettingsWriteIsOneLineOnStandardError) {
    Start("");
    ASSERT_EQ(mkdir(folder->Path("conf.ini").c_str(), 0755), 0);  // never replaced
    ::testing::internal::CaptureStderr();
    session->SaveOptions();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "can't write ./conf.ini\n");
    ASSERT_EQ(rmdir(folder->Path("conf.ini").c_str()), 0);
    ::testing::internal::CaptureStderr();
    session->SaveOptions();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(folder->Exists("conf.ini"));
}
