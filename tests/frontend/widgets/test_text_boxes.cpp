// The texts of the vehicle files, the save slots and the Top Ten, laid out
// with the real fonts as the pages draw them: each lies whole inside its box
// at a readable height, for every sample text and the widest a player makes;
// and the pages draw them so.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MenuArtColours.h"
#include "engine/images/Image.h"
#include "engine/shell/AppShell.h"
#include "frontend/menu/MenuMachineFixture.h"
#include "frontend/pages/HelpPages.h"
#include "frontend/scores/HighScores.h"
#include "frontend/slots/SaveSlots.h"
#include "frontend/vehicles/VehicleFiles.h"
#include "frontend/widgets/TextPages.h"
#include "platform/paths.h"
#include "platform/window.h"

namespace front_end_test {
namespace {

// Eleven pixels of a 480-line screen: below it the fonts' letters blur.
constexpr float kReadableHeight = 0.022f;
constexpr float kSlack = 1e-4f;

struct Box {
    float x, y, width, height;
};

// The characters a reader sees: all but blanks and line ends.
std::string Ink(const std::string& text) {
    std::string ink;
    for (const char c : text) {
        if (c != ' ' && c != '\n') ink += c;
    }
    return ink;
}

// The text as drawn lies whole in the box: every character on a line, every
// line inside the box's width and height, none below the readable height;
// the lines it takes, for the checks between lines.
std::vector<MenuTextLine> ExpectWholeInside(Font* font, const FittedMenuText& drawn, const std::string& text,
                                            const Box& box, const std::string& what) {
    SCOPED_TRACE(what + ": \"" + text + "\"");
    const std::vector<MenuTextLine> lines = LayOutMenuText(font, drawn.text.c_str(), drawn.box);
    std::string shown;
    for (const MenuTextLine& line : lines) {
        shown += drawn.text.substr(line.start, line.length);
        EXPECT_GE(line.x, box.x - kSlack);
        EXPECT_LE(line.x + line.width, box.x + box.width + kSlack);
        EXPECT_GE(line.y, box.y - kSlack);
        EXPECT_LE(line.y + line.step, box.y + box.height + kSlack);
        EXPECT_GE(line.height, kReadableHeight);
    }
    EXPECT_EQ(Ink(shown), Ink(text));
    return lines;
}

class TextBoxes : public MenuMachineTest {
protected:
    void SetUp() override {
        MenuMachineTest::SetUp();
        MakeSession();
    }
    // The name the typing takes of the text, typed into the Top Ten's row 9.
    std::string Typed(const std::string& text) {
        HighScores.HighScoreTable[9].name[0] = '\0';
        for (const char c : text) MainWindowProc(MainWindow, WM_CHAR, static_cast<uint8_t>(c), 1);
        for (size_t k = 0; k <= text.size(); ++k) RunFrame([&] { session->EditHighScoreName(9); }, false);
        return HighScores.HighScoreTable[9].name;
    }
};

// One table of boxes, at the pages' places: the sheet's labels and values
// at 0.6171 and 0.7296, 0.0375 apart, the tag, title, description and
// testimonies with every sample sheet and testimony; the Top Ten's last row
// with the widest names the typing takes and scores of nine digits; and the
// five lines of save slot 11 (bottom right) with a nine-digit score and the
// widest date, inside the thumbnail's width and the slot's cell of the grid,
// each line below the one before.
TEST_F(TextBoxes, EveryTextOfTheVehicleFilesSlotsAndTopTenLiesWholeInItsBox) {
    struct Case {
        std::string what;
        Font* font;
        std::function<FittedMenuText(const char*)> draw;
        Box box;
        std::vector<std::string> texts;
    };
    std::vector<Case> cases;
    auto sheet = [&](const std::string& what, VehicleFileText kind, uint32_t row, Box box) {
        cases.push_back({what, session->FontB,
                         [kind, row, this](const char* t) {
                             return VehicleFileTextAsDrawn(session->FontB, kind, row, t);
                         },
                         box, {}});
    };
    for (uint32_t row = 0; row < kVehicleSheetRows; ++row) {
        const float y = 0.252f + 0.0375f * static_cast<float>(row);
        sheet("label " + std::to_string(row), VehicleLabel, row, {0.6171f, y, 0.1109f, 0.0375f});
        cases.back().texts.push_back(kVehicleSheetLabels[row]);
        sheet("value " + std::to_string(row), VehicleValue, row, {0.7296f, y, 0.0828f, 0.0375f});
    }
    const size_t tag = cases.size();
    sheet("tag", VehicleTag, 0, {0.2093f, 0.7187f, 0.0953f, 0.0687f});
    sheet("title", VehicleTitle, 0, {0.0f, 0.175f, 1.0f, 0.06f});
    sheet("description", VehicleDescription, 0, {0.3187f, 0.6791f, 0.4968f, 0.1437f});
    sheet("first testimony", VehicleTestimonyFirst, 0, {0.3937f, 0.2625f, 0.414f, 0.227f});
    sheet("second testimony", VehicleTestimonySecond, 0, {0.1921f, 0.5812f, 0.414f, 0.227f});
    for (int32_t vehicle = 0; vehicle < 27; ++vehicle) {
        ReadVehicleSheet(vehicle);
        ASSERT_NE(PageTexts.PageText[0], '\0') << vehicle;
        for (uint32_t row = 0; row < kVehicleSheetRows; ++row) {
            cases[2 * row + 1].texts.push_back(VehicleFiles.SheetValues[row]);
        }
        cases[tag].texts.push_back(VehicleFiles.SheetValues[11]);
        cases[tag + 1].texts.push_back(PageTexts.PageText);
        cases[tag + 2].texts.push_back(PageTexts.PageText2);
        ReadVehicleTestimony(vehicle);
        cases[tag + 3].texts.push_back(PageTexts.PageText2);
        cases[tag + 4].texts.push_back(PageTexts.PageText3);
    }

    const float row_y = 0.3108f + 9 * 0.05f;
    auto table = [&](const std::string& what, HighScoreColumn column, Box box, std::vector<std::string> texts) {
        cases.push_back({what, session->FontB,
                         [column, this](const char* t) { return HighScoreTextAsDrawn(session->FontB, 9, column, t); },
                         box, std::move(texts)});
    };
    table("place", HighScorePlaceColumn, {0.1937f, row_y, 0.0562f, 0.0458f}, {"10."});
    const std::string wide = Typed(std::string(40, 'W')), long_name = Typed("Lieutenant Harrow");
    ASSERT_GE(wide.size(), 5u);
    ASSERT_GE(long_name.size(), 10u);
    table("typed name", HighScoreNameColumn, {0.2531f, row_y, 0.1921f, 0.0458f}, {wide, long_name, Typed("Ann Lee")});
    table("score", HighScoreScoreColumn, {0.4484f, row_y, 0.126f, 0.0458f}, {"999999999", "100000000", "2500"});

    const SaveSlot slot{28, 12, 2026, 23, 58, 59, 9, 999999999, 1};
    const size_t first_slot_line = cases.size();
    for (uint32_t line = 0; line < kSaveSlotLineCount; ++line) {
        const auto which = static_cast<SaveSlotLine>(line);
        cases.push_back({"slot line " + std::to_string(line), session->ShadowFont,
                         [which, this](const char* t) {
                             return SaveSlotTextAsDrawn(session->ShadowFont, 11, which, t);
                         },
                         {0.6484f, 0.6167f, 0.1265f, 0.2229f}, {SaveSlotLineText(slot, which)}});
    }
    EXPECT_EQ(cases[first_slot_line + SlotScore].texts[0], "Score:999999999");
    EXPECT_EQ(cases[first_slot_line + SlotDate].texts[0], "12/28/2026");

    float below_last_slot_line = 0.0f;
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        ASSERT_FALSE(c.texts.empty()) << c.what;
        for (const std::string& text : c.texts) {
            const std::vector<MenuTextLine> lines =
                ExpectWholeInside(c.font, c.draw(text.c_str()), text, c.box, c.what);
            if (k < first_slot_line) continue;
            ASSERT_EQ(lines.size(), 1u) << c.what;
            EXPECT_GE(lines[0].y, below_last_slot_line - kSlack) << c.what;
            below_last_slot_line = lines[0].y + lines[0].step;
        }
    }
}

// The sheet's frame is drawn at (0.614, 0.2479), 0.2 wide: every label and
// value of every sample sheet lies a pixel clear of its line, as thick as
// the picture has it, so that no letter touches the frame.
TEST_F(TextBoxes, TheSheetsLabelsAndValuesStayClearOfItsFrame) {
    const std::unique_ptr<Image> frame(Image::FromFile(
        ResolvePath("Fichas/TEXMENU/recuadro ficha tanques.tga", ResolvePurpose::Read).path.c_str()));
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->GetBitsPerPixel(), 32);
    uint32_t width = 0, height = 0;
    frame->GetSize(&width, &height);
    // The line is the frame's colour; inside it lies the rows' ground.
    auto line = [&](uint32_t x) {
        const uint8_t* p = frame->GetPixels() + (static_cast<size_t>(height / 2) * width + x) * 4;
        return p[0] != 0 && (uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]) == (menu_art::kSheetFrame & 0xFFFFFF);
    };
    uint32_t left_line = 0, right_line = 0;
    while (left_line < width && line(left_line)) ++left_line;
    while (right_line < width && line(width - 1 - right_line)) ++right_line;
    ASSERT_GT(left_line, 0u);
    ASSERT_LT(left_line, width / 2);
    constexpr float kPixel = 1.0f / 640.0f;
    const float inner_left = 0.614f + 0.2f * static_cast<float>(left_line) / static_cast<float>(width);
    const float inner_right = 0.814f - 0.2f * static_cast<float>(right_line) / static_cast<float>(width);

    for (int32_t vehicle = 0; vehicle < 27; ++vehicle) {
        ReadVehicleSheet(vehicle);
        for (uint32_t row = 0; row < kVehicleSheetRows; ++row) {
            const FittedMenuText label =
                VehicleFileTextAsDrawn(session->FontB, VehicleLabel, row, kVehicleSheetLabels[row]);
            for (const MenuTextLine& line : LayOutMenuText(session->FontB, label.text.c_str(), label.box)) {
                EXPECT_GE(line.x, inner_left + kPixel - kSlack) << kVehicleSheetLabels[row];
            }
            const char* value_text = VehicleFiles.SheetValues[row];
            const FittedMenuText value = VehicleFileTextAsDrawn(session->FontB, VehicleValue, row, value_text);
            for (const MenuTextLine& line : LayOutMenuText(session->FontB, value.text.c_str(), value.box)) {
                EXPECT_LE(line.x + line.width, inner_right - kPixel + kSlack) << vehicle << ": " << value_text;
            }
        }
    }
}

// The help screens' texts, as the sample data has them, lie whole inside the
// green sheet (its rim aside): the keyboard page's two columns a gap apart,
// each of their entries on one line and a line's height above the next, so
// that no letters of two entries touch; the mouse page's block; every page
// of the overview.
TEST_F(TextBoxes, TheHelpTextsLieWholeInsideTheSheetAndTheKeyboardsEntriesApart) {
    constexpr float kSheetRight = 0.1656f + 0.6671f - 0.012f, kSheetBottom = 0.1583f + 0.6875f - 0.012f;
    constexpr float kColumnGap = 0.015f;
    struct Case {
        std::string what;
        HelpTextBlock block;
        std::string text;
    };
    std::vector<Case> cases;
    session->HelpPicture = 1;
    RunFrame([&] { session->RunControlsHelpPage(); }, false);
    cases.push_back({"keyboard, left", HelpKeyboardLeft, PageTexts.PageText2});
    cases.push_back({"keyboard, right", HelpKeyboardRight, PageTexts.PageText3});
    session->HelpPicture = 2;
    RunFrame([&] { session->RunControlsHelpPage(); }, false);
    cases.push_back({"mouse", HelpMouse, PageTexts.PageText2});
    RunFrame([&] { session->RunOverviewPage(); }, false);
    ASSERT_GE(session->OverviewPageCount, 2);
    for (int32_t page = 0; page < session->OverviewPageCount; ++page) {
        session->OverviewPage = page;
        RunFrame([&] { session->RunOverviewPage(); }, false);
        cases.push_back({"overview " + std::to_string(page), HelpOverview, PageTexts.PageText2});
    }

    const float right_column = HelpTextBox(HelpKeyboardRight).x;
    for (const Case& c : cases) {
        ASSERT_FALSE(Ink(c.text).empty()) << c.what;
        const MenuTextBox drawn = HelpTextBox(c.block);
        const float right = c.block == HelpKeyboardLeft ? right_column - kColumnGap : kSheetRight;
        const Box inside{drawn.x, drawn.y, std::min(drawn.x + drawn.width, right) - drawn.x,
                         std::min(drawn.y + drawn.height, kSheetBottom) - drawn.y};
        const std::vector<MenuTextLine> lines =
            ExpectWholeInside(session->FontB, {drawn, c.text}, c.text, inside, c.what);
        if (c.block != HelpKeyboardLeft && c.block != HelpKeyboardRight) continue;
        size_t entries = 0;
        for (size_t start = 0; start < c.text.size();) {
            const size_t end = std::min(c.text.find('\n', start), c.text.size());
            entries += !Ink(c.text.substr(start, end - start)).empty();
            start = end + 1;
        }
        const MenuTextLine* last = nullptr;
        size_t inked = 0;
        for (const MenuTextLine& line : lines) {
            if (Ink(c.text.substr(line.start, line.length)).empty()) continue;
            ++inked;
            if (last) {
                EXPECT_GE(line.y - last->y, last->height - kSlack)
                    << c.what << ": " << c.text.substr(line.start, line.length);
            }
            last = &line;
        }
        EXPECT_EQ(inked, entries) << c.what << ": an entry wraps";
    }
}

// A picture of the game folder as a page draws it: at (x, y), width x height
// of the screen.
struct PlacedPicture {
    std::unique_ptr<Image> image;
    float x, y, width, height;
    uint32_t columns = 0, rows = 0;

    PlacedPicture(const char* path, float px, float py, float pw, float ph)
        : image(Image::FromFile(ResolvePath(path, ResolvePurpose::Read).path.c_str())),
          x(px), y(py), width(pw), height(ph) {
        if (image) image->GetSize(&columns, &rows);
    }
    uint32_t Columns() const { return columns; }
    uint32_t Rows() const { return rows; }
    uint8_t Alpha(uint32_t column, uint32_t row) const {
        return image->GetPixels()[(static_cast<size_t>(row) * columns + column) * 4];
    }
    float ScreenX(uint32_t column) const {
        return x + (static_cast<float>(column) + 0.5f) / static_cast<float>(columns) * width;
    }
    float ScreenY(uint32_t row) const {
        return y + (static_cast<float>(row) + 0.5f) / static_cast<float>(rows) * height;
    }
};

// Expects the picture clear (alpha 0) under every line of the text in its
// box; the texels that lie under a line.
size_t ExpectClearUnder(const PlacedPicture& picture, Font* font, const MenuTextBox& box, const std::string& text) {
    size_t under = 0;
    for (const MenuTextLine& line : LayOutMenuText(font, text.c_str(), box)) {
        if (Ink(text.substr(line.start, line.length)).empty()) continue;
        for (uint32_t row = 0; row < picture.Rows(); ++row) {
            const float y = picture.ScreenY(row);
            if (y < line.y || y > line.y + line.height) continue;
            for (uint32_t column = 0; column < picture.Columns(); ++column) {
                const float x = picture.ScreenX(column);
                if (x < line.x || x > line.x + line.width) continue;
                ++under;
                if (picture.Alpha(column, row) != 0) {
                    ADD_FAILURE() << text.substr(line.start, line.length) << " over texel " << column << ", " << row;
                    return under;
                }
            }
        }
    }
    return under;
}

// The keyboard picture is clear under every line of its page's title and of
// its two columns, and the sheet's frame under the description of every
// sample sheet, so that they read whole on the green sheet.
TEST_F(TextBoxes, ThePicturesUnderTheHelpsAndTheSheetsTextsAreClearThere) {
    session->HelpPicture = 1;
    RunFrame([&] { session->RunControlsHelpPage(); }, false);
    const HelpPicturePlace& place = kKeyboardPicturePlace;
    const PlacedPicture keyboard("Fichas/TEXMENU/teclado.tga", place.x, place.y, place.width, place.height);
    ASSERT_TRUE(keyboard.image);
    ASSERT_EQ(keyboard.image->GetBitsPerPixel(), 32);
    size_t opaque = 0;
    for (uint32_t row = 0; row < keyboard.Rows(); ++row) {
        for (uint32_t column = 0; column < keyboard.Columns(); ++column) opaque += keyboard.Alpha(column, row) != 0;
    }
    EXPECT_GT(opaque, size_t(keyboard.Columns()) * keyboard.Rows() / 2);
    // The title lies over the picture.
    EXPECT_GT(ExpectClearUnder(keyboard, session->FontB, HelpTextBox(HelpTitle), "KEYBOARD"), 1000u);
    ExpectClearUnder(keyboard, session->FontB, HelpTextBox(HelpKeyboardLeft), PageTexts.PageText2);
    ExpectClearUnder(keyboard, session->FontB, HelpTextBox(HelpKeyboardRight), PageTexts.PageText3);

    const PlacedPicture frame("Fichas/TEXMENU/recuadro ficha tanques.tga", 0.614f, 0.2479f, 0.2f, 0.5333f);
    ASSERT_TRUE(frame.image);
    ASSERT_EQ(frame.image->GetBitsPerPixel(), 32);
    size_t under_frame = 0;
    for (int32_t vehicle = 0; vehicle < 27; ++vehicle) {
        ReadVehicleSheet(vehicle);
        const FittedMenuText description =
            VehicleFileTextAsDrawn(session->FontB, VehicleDescription, 0, PageTexts.PageText2);
        under_frame += ExpectClearUnder(frame, session->FontB, description.box, description.text);
    }
    EXPECT_GT(under_frame, 0u);
}

// Pixels that differ between two frames by more than a 16-bit target's
// rounding.
int DifferingPixels(const Frame& a, const Frame& b) {
    int differing = 0;
    for (uint32_t y = 0; y < a.height; ++y) {
        for (uint32_t x = 0; x < a.width; ++x) differing += !Near(a.At(x, y), b.At(x, y), 8);
    }
    return differing;
}

// The pages themselves, read back: each page is the page drawn without its
// font with the texts as fitted above drawn over it, so that what a player
// sees is what was measured: the sheets with their widest values, the save
// slot with a nine-digit score and the Top Ten with a long name from the
// file and nine-digit scores.
TEST_F(TextBoxes, ThePagesDrawTheirTextsAsFittedAbove) {
    struct PageCase {
        std::string what;
        Font* MenuSession::*font;
        std::function<void()> set;
        std::function<std::vector<FittedMenuText>()> texts;  // all the page draws in the font
        std::function<void()> draw;
    };
    MoveTo(0.02f, 0.5f);  // over no slot and no arrow
    std::vector<PageCase> cases;

    cases.push_back({"save slot", &MenuSession::ShadowFont,
                     [this] { session->SaveSlots[11] = {28, 12, 2026, 23, 58, 59, 9, 999999999, 1}; },
                     [this] {
                         std::vector<FittedMenuText> texts;
                         for (uint32_t line = 0; line < kSaveSlotLineCount; ++line) {
                             const auto which = static_cast<SaveSlotLine>(line);
                             const std::string text = SaveSlotLineText(session->SaveSlots[11], which);
                             texts.push_back(SaveSlotTextAsDrawn(session->ShadowFont, 11, which, text.c_str()));
                         }
                         return texts;
                     },
                     [this] { session->DrawSaveSlots(); }});

    cases.push_back({"Top Ten", &MenuSession::FontB,
                     [] {
                         const HighScoreEntry rows[3] = {
                             {"Lieutenant Harrow", "999999999"}, {"WWWWWW", "123456789"}, {"Ann Lee", "2500"}};
                         for (uint32_t row = 0; row < kHighScoreRows; ++row) {
                             HighScores.HighScoreTable[row] = row < 3 ? rows[row] : HighScoreEntry{"", ""};
                         }
                     },
                     [this] {
                         std::vector<FittedMenuText> texts;
                         for (uint32_t row = 0; row < kHighScoreRows; ++row) {
                             const std::string place = std::to_string(row + 1) + ".";
                             const HighScoreEntry& entry = HighScores.HighScoreTable[row];
                             const char* columns[3] = {place.c_str(), entry.name, entry.score};
                             for (uint32_t column = 0; column < 3; ++column) {
                                 texts.push_back(HighScoreTextAsDrawn(session->FontB, row,
                                                                      static_cast<HighScoreColumn>(column),
                                                                      columns[column]));
                             }
                         }
                         return texts;
                     },
                     [this] { session->DrawHighScores(); }});

    // A sheet's page; its model stands still and its arrows keep their fade.
    for (const int32_t vehicle : {4, 15, 24}) {
        cases.push_back({"sheet " + std::to_string(vehicle), &MenuSession::FontB,
                         [this, vehicle] {
                             session->MenuScreen = ScreenVehicleFile;
                             session->DoorState = DoorsStill;
                             session->ShownVehicle = session->FileVehicle = vehicle;
                             session->VehicleFileTab = 0;
                             ReadVehicleSheet(vehicle);
                             session->PageTextMarkers[MarkerVehicleSheet] = vehicle;
                         },
                         [this] {
                             std::vector<FittedMenuText> texts;
                             auto add = [&](VehicleFileText kind, uint32_t row, const char* text) {
                                 texts.push_back(VehicleFileTextAsDrawn(session->FontB, kind, row, text));
                             };
                             add(VehicleTitle, 0, PageTexts.PageText);
                             add(VehicleDescription, 0, PageTexts.PageText2);
                             for (uint32_t row = 0; row < kVehicleSheetRows; ++row) {
                                 add(VehicleLabel, row, kVehicleSheetLabels[row]);
                                 add(VehicleValue, row, VehicleFiles.SheetValues[row]);
                             }
                             add(VehicleTag, 0, VehicleFiles.SheetValues[11]);
                             return texts;
                         },
                         [this] {
                             VehicleFiles.ViewerClock = 0;
                             for (float& fade : session->ArrowFades) fade = 0.0f;
                             session->RunVehicleFilePage();
                         }});
    }

    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        const std::vector<FittedMenuText> texts = c.texts();
        const Frame shown = RunFrame(c.draw);
        Font* const font = (*session).*c.font;
        (*session).*c.font = nullptr;
        const Frame without_text = RunFrame(c.draw);
        const Frame fitted_over = RunFrame([&] {
            c.draw();
            for (const FittedMenuText& text : texts) DrawMenuText(font, text.text.c_str(), text.box);
        });
        (*session).*c.font = font;
        EXPECT_GT(DifferingPixels(shown, without_text), 500);
        EXPECT_EQ(DifferingPixels(shown, fitted_over), 0);
    }
}

}  // namespace
}  // namespace front_end_test
