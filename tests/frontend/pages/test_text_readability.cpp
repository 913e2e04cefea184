// The front end's texts read over our own pictures: the real KR.VKX tours
// its pages four times, with the real fonts, with blank ones and with two
// ink masks (support/TextReadability.h), and every text of the table below
// reads at a contrast of at least 3 : 1 inside the frame of its picture.
// Beside it: the page's sand reads with white on its own, a saved slot's
// score line lies on the page below its box, the page-button slots that a
// page leaves unused show no empty tab, and the new-game chooser's
// highlight bar lies within its panel, whose rows hide the doors behind it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MenuArt.h"
#include "MenuArtColours.h"
#include "support/ProgramRun.h"
#include "support/TextReadability.h"

namespace {

using namespace test_support;

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr double kLeastContrast = 3.0;
constexpr int kLeastGlyphPixels = 8;

// Frames of the tour (reading_tour.txt at 41 ms a frame), each page still.
enum TourFrame : uint32_t {
    kBasicVideo = 70,
    kAdvancedVideo = 90,
    kAudio = 130,
    kMouseOptions = 180,
    kGameOptions = 230,
    kMouseHelp = 290,
    kKeyboardHelp = 310,
    kOverview = 370,
    kCreditsEntering = 520,
    kSavePage = 720,
    kLoadPage = 780,
    kTopTen = 830,
    kVehicleSheet = 990,
    kChooserAlone = 1144,
    kChooserOverCampaign = 1164,
};
constexpr uint32_t kTourFrames[] = {kBasicVideo, kMouseHelp,      kKeyboardHelp, kOverview,
                                    kAdvancedVideo, kAudio,        kMouseOptions, kGameOptions,
                                    kCreditsEntering, kSavePage,   kLoadPage,     kTopTen,
                                    kVehicleSheet, kChooserAlone,  kChooserOverCampaign};

const char* const kFonts[] = {"miscelanea/fuente con sombra.TGA", "miscelanea/fuenteB.TGA"};
constexpr uint32_t kFontCell = 22;

struct TourCaptures {
    std::map<uint32_t, CapturedFrame> real;
    std::map<LetterVariant, std::map<uint32_t, CapturedFrame>> variants;
    std::string error;
};

// One tour in a folder of its own, with three slots and a Top Ten saved.
bool RunTour(const char* variant, LetterVariant* letters, std::map<uint32_t, CapturedFrame>* frames,
             std::string* error) {
    LinkedGameFolder folder({"SAVE", "conf.ini"});
    if (!folder.Ok() || !folder.MakeRealFolder("miscelanea")) return false;
    for (const char* font : kFonts) {
        if (letters && !WriteLetterVariant(folder, font, *letters, kFontCell)) {
            *error = std::string("can't write the ") + variant + " of " + font;
            return false;
        }
    }
    std::string scores = "[SCORES]\r\n";
    const char* names[3] = {"Ann", "Bertrand", "Claude"};
    const char* points[3] = {"12500", "9000", "450"};
    for (int k = 0; k < 3; ++k) {
        scores += "Name0" + std::to_string(k + 1) + "=" + names[k] + "\r\nScore0" + std::to_string(k + 1) + "=" +
                  points[k] + "\r\n";
    }
    if (::mkdir(folder.Path("SAVE").c_str(), 0755) != 0 || !folder.WriteFile("conf.ini", scores) ||
        ::symlink((BuiltGameFolder() + "/SAVE/screenshot.tga").c_str(), folder.Path("SAVE/screenshot.tga").c_str()) != 0) {
        *error = "can't set up the folder";
        return false;
    }
    // Every tour's slots bear the same time, 7 March 2026, 12:34:56 UTC, so
    // that their time and date lines are the same text in all four tours.
    const struct ::utimbuf written{1772886896, 1772886896};
    for (const auto& [slot, contents] : {std::pair{"SAVE/slot00.sav", "3\n77"}, std::pair{"SAVE/slot05.sav", "2\n12500"},
                                         std::pair{"SAVE/slot11.sav", "5\n999999999"}}) {
        if (!folder.WriteFile(slot, contents) || ::utime(folder.Path(slot).c_str(), &written) != 0) {
            *error = std::string("can't write ") + slot;
            return false;
        }
    }
    ProgramRunOptions options;
    options.program = "KR.VKX";
    options.frame_ms = 41;
    options.input_script = std::string(KORVALE_PAGE_SCRIPTS) + "/reading_tour.txt";
    options.environment = {"TZ=UTC"};
    const std::vector<uint32_t> numbers(std::begin(kTourFrames), std::end(kTourFrames));
    if (CaptureReadingFrames(folder, options, numbers, kWidth, kHeight, frames, error)) return true;
    *error = std::string("the ") + variant + " tour: " + *error;
    return false;
}

class FrontEndTextReadability : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        captures_ = new TourCaptures;
        bool ran = RunTour("real", nullptr, &captures_->real, &captures_->error);
        for (LetterVariant variant : kLetterVariants) {
            ran = ran && RunTour(VariantName(variant), &variant, &captures_->variants[variant], &captures_->error);
        }
        if (!ran && captures_->error.empty()) captures_->error = "can't make a tour's folder";
    }
    static void TearDownTestSuite() {
        delete captures_;
        captures_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(captures_->error.empty()) << captures_->error; }

    static TourCaptures* captures_;
};
TourCaptures* FrontEndTextReadability::captures_ = nullptr;

PixelRect Fractions(float x, float y, float w, float h) { return RectOfFractions(x, y, w, h, kWidth, kHeight); }

// The page between the frame's borders and the two bars of page buttons:
// the plates' rows are the frame's, not the page's.
PixelRect PageFrame() {
    const float left = 0.2f * menu_art::kFrameLeftOpaqueRight;
    const float right = 0.8f + 0.2f * menu_art::kFrameRightOpaqueLeft;
    return Fractions(left, 0.0938f + 0.0667f, right - left, 0.8417f - 0.1605f);
}
// The help pages' green sheet and the Top Ten's board.
PixelRect SheetFrame() { return Fractions(0.1656f, 0.1583f, 0.6671f, 0.6875f); }

struct TextCase {
    std::string name;
    PixelRect search;
    PixelRect frame;
};

struct ScreenCase {
    const char* name;
    uint32_t frame;
    std::vector<TextCase> texts;
};

// An option page: its title, then each row's label and value (the rows of
// `value_rows` only; the others show a picture or nothing). The labels are
// the lines of the page's text, one a row; `blank_line` is a line left
// empty (the game page's, between the rows that are 0.0875 apart).
// A row's label lies on the page before its left arrow's tip, and its value
// between the arrows' bases, each a pixel clear of them: the arrows of
// 0.0296 of the screen from x 0.5187 and 0.6843, their tips and bases
// kRowArrowTipGap and kRowArrowBaseGap texels of their cells' 19 short of
// the cells' ends.
float ArrowTexels(uint32_t texels) {
    const float cell = (menu_art::kRowArrowCells[0].right - menu_art::kRowArrowCells[0].left) * 256.0f;
    return 0.0296f * float(texels) / cell;
}
PixelRect BeforeTheLeftArrow() {
    PixelRect frame = PageFrame();
    frame.right = int(std::floor((0.5187f + ArrowTexels(menu_art::kRowArrowTipGap)) * kWidth)) - 1;
    return frame;
}
PixelRect BetweenTheArrows() {
    PixelRect frame = PageFrame();
    const float base_gap = ArrowTexels(menu_art::kRowArrowBaseGap);
    frame.left = int(std::ceil((0.5187f + 0.0296f - base_gap) * kWidth)) + 1;
    frame.right = int(std::floor((0.6843f + base_gap) * kWidth)) - 1;
    return frame;
}

ScreenCase OptionPage(const char* name, uint32_t frame, float labels_top, std::vector<float> row_tops,
                      size_t value_rows, size_t blank_line = 0) {
    ScreenCase screen{name, frame, {{"title", Fractions(0.15f, 0.2f, 0.7f, 0.05f), PageFrame()}}};
    for (size_t row = 0; row < row_tops.size(); ++row) {
        const size_t line = blank_line != 0 && row >= blank_line ? row + 1 : row;
        const float top = labels_top + 0.0435f * float(line);
        screen.texts.push_back(
            {"label " + std::to_string(row + 1), Fractions(0.12f, top, 0.3925f, 0.0435f), BeforeTheLeftArrow()});
        if (row < value_rows) {
            screen.texts.push_back({"value " + std::to_string(row + 1), Fractions(0.5483f, row_tops[row], 0.136f, 0.0435f),
                                    BetweenTheArrows()});
        }
    }
    return screen;
}

// The five lines of a present save slot: "MISSION" and its number inside
// the box as it shows, the score, time and date under it, in the page's
// gap between its row of boxes and the next (or the page's bottom).
struct SlotLines {
    float x, y;
};
SlotLines SlotLinesAt(uint32_t slot) {
    const float inner_x[4] = {0.2218f, 0.364f, 0.5062f, 0.6484f}, inner_y[3] = {0.177f, 0.4f, 0.625f};
    return {inner_x[slot % 4], inner_y[slot / 4]};
}
// The slot's score line, its first line below the box.
PixelRect SlotScoreLine(uint32_t slot) {
    const SlotLines at = SlotLinesAt(slot);
    return Fractions(at.x, at.y + 0.135f, 0.1265f, 0.0238f);
}

void AddSlot(ScreenCase* screen, uint32_t slot) {
    const float box_x[4] = {0.2109f, 0.3531f, 0.4953f, 0.6375f}, box_y[4] = {0.1667f, 0.3896f, 0.6167f, 0.8417f};
    const uint32_t column = slot % 4, row = slot / 4;
    const float x = SlotLinesAt(slot).x, y = SlotLinesAt(slot).y;
    const float shown_bottom = box_y[row] + 0.1646f * menu_art::kSlotBoxShownBottom;
    const PixelRect box = Fractions(box_x[column], box_y[row], 0.1578f, shown_bottom - box_y[row]);
    const PixelRect page = PageFrame();
    PixelRect gap = Fractions(0.0f, shown_bottom, 1.0f, box_y[row + 1] - shown_bottom);
    gap.left = page.left;
    gap.right = page.right;
    const struct {
        const char* name;
        float offset, height;
        PixelRect frame;
    } lines[] = {{"MISSION", 0.02f, 0.0435f, box}, {"number", 0.0635f, 0.06f, box}, {"score", 0.135f, 0.0238f, gap},
                 {"time", 0.1588f, 0.0238f, gap},  {"date", 0.1826f, 0.0273f, gap}};
    for (const auto& line : lines) {
        screen->texts.push_back({"slot " + std::to_string(slot) + " " + line.name,
                                 Fractions(x, y + line.offset, 0.1265f, line.height), line.frame});
    }
}

// The first vehicle's data sheet: its title on the sheet's band, the
// eleven labels and values inside the frame of their rows, the description
// below it on the sheet, and the twelfth value in its cell.
ScreenCase VehicleSheet() {
    ScreenCase screen{"vehicle sheet",
                      kVehicleSheet,
                      {{"title", Fractions(0.17f, 0.17f, 0.66f, 0.05f), SheetFrame()},
                       {"description", Fractions(0.3187f, 0.6791f, 0.4968f, 0.1437f), SheetFrame()},
                       {"twelfth value", Fractions(0.2093f, 0.7187f, 0.0953f, 0.0687f),
                        Fractions(0.2062f, 0.6791f, 0.0984f, 0.1437f)}}};
    const PixelRect rows = Fractions(0.614f, 0.2479f, 0.2f, 0.5333f * 0.8f);
    for (int row = 0; row < 11; ++row) {
        const float y = 0.252f + 0.0375f * float(row);
        screen.texts.push_back({"label " + std::to_string(row + 1), Fractions(0.6171f, y, 0.1109f, 0.0375f), rows});
        screen.texts.push_back({"value " + std::to_string(row + 1), Fractions(0.7296f, y, 0.0828f, 0.0375f), rows});
    }
    return screen;
}

std::vector<ScreenCase> Screens() {
    std::vector<ScreenCase> screens = {
        OptionPage("basic video", kBasicVideo, 0.277f, {0.2791f, 0.3228f, 0.3666f, 0.4103f, 0.454f, 0.4978f, 0.5415f}, 7),
        OptionPage("advanced video", kAdvancedVideo, 0.257f,
                   {0.2591f, 0.3028f, 0.3466f, 0.3903f, 0.434f, 0.4778f, 0.5215f, 0.5652f, 0.6089f, 0.6526f, 0.6963f,
                    0.74f},
                   12),
        OptionPage("audio", kAudio, 0.3028f, {0.3028f, 0.3466f, 0.3903f}, 3),
        OptionPage("mouse", kMouseOptions, 0.3028f, {0.3028f, 0.3466f, 0.3903f}, 3),
        OptionPage("game", kGameOptions, 0.3028f, {0.3028f, 0.3466f, 0.3903f, 0.434f, 0.5215f}, 4, 4),
        {"mouse help",
         kMouseHelp,
         {{"title", Fractions(0.17f, 0.17f, 0.66f, 0.04f), SheetFrame()},
          {"text", Fractions(0.1984f, 0.24f, 0.446f, 0.5939f), SheetFrame()}}},
        {"keyboard help",
         kKeyboardHelp,
         {{"title", Fractions(0.17f, 0.17f, 0.66f, 0.04f), SheetFrame()},
          {"left text", Fractions(0.1784f, 0.5491f, 0.31f, 0.29f), SheetFrame()},
          {"right text", Fractions(0.49f, 0.5491f, 0.335f, 0.29f), SheetFrame()}}},
        {"overview",
         kOverview,
         {{"title", Fractions(0.17f, 0.17f, 0.66f, 0.04f), SheetFrame()},
          {"text", Fractions(0.19f, 0.24f, 0.62f, 0.6f), SheetFrame()}}},
        {"credits entering", kCreditsEntering, {{"credits", Fractions(0.177f, 0.6f, 0.64f, 0.4f), PageFrame()}}},
        {"save slots", kSavePage, {}},
        {"load slots", kLoadPage, {}},
        {"Top Ten",
         kTopTen,
         {{"title", Fractions(0.17f, 0.1808f, 0.66f, 0.05f), SheetFrame()},
          {"Top Ten", Fractions(0.2f, 0.2583f, 0.3687f, 0.0458f), SheetFrame()}}},
    };
    for (ScreenCase& screen : screens) {
        if (screen.frame != kSavePage && screen.frame != kLoadPage) continue;
        for (uint32_t slot : {0u, 5u, 11u}) AddSlot(&screen, slot);
    }
    for (int row = 0; row < 10; ++row) {
        const float y = 0.3108f + 0.05f * float(row);
        const std::string place = std::to_string(row + 1);
        screens.back().texts.push_back({"place " + place, Fractions(0.1937f, y, 0.0562f, 0.0458f), SheetFrame()});
        if (row < 3) {
            screens.back().texts.push_back({"name " + place, Fractions(0.2531f, y, 0.1921f, 0.0458f), SheetFrame()});
            screens.back().texts.push_back({"score " + place, Fractions(0.4484f, y, 0.126f, 0.0458f), SheetFrame()});
        }
    }
    screens.push_back(VehicleSheet());
    return screens;
}

TEST_F(FrontEndTextReadability, EveryTextReadsInsideItsPicture) {
    for (const ScreenCase& screen : Screens()) {
        const TextCaptures<CapturedFrame> captures{captures_->real.at(screen.frame),
                                                   captures_->variants[LetterVariant::Blank].at(screen.frame),
                                                   captures_->variants[LetterVariant::WhiteInk].at(screen.frame),
                                                   captures_->variants[LetterVariant::BlackInk].at(screen.frame)};
        double lowest = 21.0;
        for (const TextCase& text : screen.texts) {
            const TextReading reading = ReadText(captures, text.search, text.frame);
            SCOPED_TRACE(std::string(screen.name) + ", " + text.name);
            EXPECT_GE(reading.glyph_pixels, kLeastGlyphPixels);
            EXPECT_EQ(reading.glyphs_outside, 0);
            EXPECT_GE(reading.contrast, kLeastContrast);
            EXPECT_EQ(reading.drawn_outside, 0) << "of " << reading.drawn_pixels << " drawn pixels";
            if (reading.glyph_pixels > 0) lowest = std::min(lowest, reading.contrast);
            std::printf("  %-16s %-18s %5d glyph pixels, contrast %5.2f, %d of %d drawn outside\n", screen.name,
                        text.name.c_str(), reading.glyph_pixels, reading.contrast, reading.drawn_outside,
                        reading.drawn_pixels);
        }
        std::printf("lowest contrast %-16s %5.2f\n", screen.name, lowest);
    }
}

// The rimmed letters read over any ground, but their rims are all that the
// reading above sees round them: the page's sand under the white texts
// reads with white on its own too, so that the pages do not hang on the
// rims alone. Each place is bare sand beside a page's texts.
TEST_F(FrontEndTextReadability, ThePagesSandReadsWithWhiteOnItsOwn) {
    const double white = RelativeLuminance(0xFFFFFF);
    const struct {
        const char* page;
        uint32_t frame;
        float x, y;
    } places[] = {{"basic video", kBasicVideo, 0.5f, 0.75f},
                  {"audio", kAudio, 0.5f, 0.75f},
                  {"credits", kCreditsEntering, 0.5f, 0.3f},
                  {"save slots", kSavePage, 0.15f, 0.5f},
                  {"load slots", kLoadPage, 0.15f, 0.5f}};
    for (const auto& place : places) {
        const uint32_t ground = captures_->real.at(place.frame).AtFraction(place.x, place.y);
        EXPECT_GE(ContrastRatio(white, RelativeLuminance(ground)), kLeastContrast)
            << place.page << ": the sand is " << std::hex << ground;
    }
}

// A saved slot's score line lies on the page under its box, not across the
// box's lower edge: without its letters (the blank tour) its place is bare
// sand, like the page beside the boxes.
TEST_F(FrontEndTextReadability, ASavedSlotsScoreLineLiesOnThePageBelowItsBox) {
    for (const uint32_t frame_number : {uint32_t(kSavePage), uint32_t(kLoadPage)}) {
        const CapturedFrame& bare = captures_->variants[LetterVariant::Blank].at(frame_number);
        const uint32_t sand = bare.AtFraction(0.15f, 0.5f);
        for (uint32_t slot : {0u, 5u, 11u}) {
            const PixelRect line = SlotScoreLine(slot);
            const int not_sand = CountPlaces(bare, line.left, line.top, line.right, line.bottom,
                                             [&](uint32_t x, uint32_t y) { return !ChannelsNear(bare.At(x, y), sand, 16); });
            EXPECT_EQ(not_sand, 0) << "frame " << frame_number << ", slot " << slot;
        }
    }
}

// A slot's plate shows as a tab only when a button stands on it: an unused
// slot looks like what lies beside it, row by row, its edges too. A
// picture's filtered edge and a rectangle's sharp one may fall a row apart,
// so a pixel may take any blend of the pixels beside it in its row and the
// rows above and below.
TEST_F(FrontEndTextReadability, UnusedButtonSlotsShowNoTab) {
    const PixelRect slots[4] = {Fractions(0.2156f, 0.0938f, 0.2f, 0.0667f), Fractions(0.5813f, 0.0938f, 0.2f, 0.0667f),
                                Fractions(0.2156f, 0.8417f, 0.2f, 0.0667f), Fractions(0.5813f, 0.8417f, 0.2f, 0.0667f)};
    const struct {
        const char* page;
        uint32_t frame;
        std::vector<int> unused;
    } pages[] = {{"audio", kAudio, {0, 1}},
                 {"overview", kOverview, {0, 1, 2}},
                 {"credits", kCreditsEntering, {0, 1, 2}},
                 {"save slots", kSavePage, {0, 1}},
                 {"Top Ten", kTopTen, {0, 1, 2}},
                 {"the chooser on the closed doors", kChooserAlone, {0, 1, 2, 3}}};
    for (const auto& page : pages) {
        const CapturedFrame& frame = captures_->real.at(page.frame);
        for (int slot : page.unused) {
            const PixelRect& r = slots[slot];
            auto like_beside = [&](uint32_t x, uint32_t y) {
                const uint32_t pixel = frame.At(x, y);
                for (int shift = 0; shift <= 16; shift += 8) {
                    int least = 255, most = 0;
                    for (uint32_t row : {y - 1, y, y + 1}) {
                        const int beside = int((frame.At(uint32_t(r.left - 8), row) >> shift) & 0xFF);
                        least = std::min(least, beside);
                        most = std::max(most, beside);
                    }
                    const int channel = int((pixel >> shift) & 0xFF);
                    if (channel < least - 24 || channel > most + 24) return false;
                }
                return true;
            };
            const int unlike = CountPlaces(frame, r.left - 3, r.top - 3, r.right + 3, r.bottom + 3,
                                           [&](uint32_t x, uint32_t y) { return !like_beside(x, y); });
            EXPECT_EQ(unlike, 0) << page.page << ", slot " << slot;
        }
    }
}

TEST_F(FrontEndTextReadability, ChoosersBarLiesWithinItsPanelOverRowsThatHideTheDoors) {
    const CapturedFrame& alone = captures_->real.at(kChooserAlone);
    const CapturedFrame& hovered = captures_->real.at(kChooserOverCampaign);
    const PixelRect panel = Fractions(0.2953f, 0.2333f, 0.4f, 0.5333f);
    const PixelRect bar = Fractions(0.2718f, 0.52078f, 0.4515f, 0.0604f);
    // Beside the panel the bar changes nothing.
    const int outside = CountPlaces(hovered, bar.left, bar.top, bar.right, bar.bottom, [&](uint32_t x, uint32_t y) {
        return !panel.Holds(int(x), int(y)) && !ChannelsNear(hovered.At(x, y), alone.At(x, y), 16);
    });
    EXPECT_EQ(outside, 0);
    // Both rows are the panel's own ground at their ends, not the doors.
    for (float row_top : {0.52078f, 0.57494f}) {
        const uint32_t y = uint32_t((row_top + 0.027f) * kHeight);
        for (int x : {panel.left + 6, panel.right - 7}) {
            EXPECT_TRUE(NearColour(alone.At(uint32_t(x), y), menu_art::kDropDownPanel, 16)) << "row " << row_top << " x " << x;
        }
    }
}

}  // namespace
