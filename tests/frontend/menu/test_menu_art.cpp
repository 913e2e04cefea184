// The menu art a session loads: every picture, model and the sound bank from
// the game folder, whatever the case of the names; nothing from an empty
// folder, without a fault; the eight main-menu buttons; and two sessions in a
// row that free what they made.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MenuArt.h"
#include "engine/models/Model.h"
#include "engine/sound/SoundBank.h"
#include "engine/text/Font.h"
#include "frontend/menu/MainMenuButtons.h"
#include "frontend/support/FrontEndFixture.h"

namespace {

using namespace front_end_test;
namespace fs = std::filesystem;

std::string Lower(std::string text) {
    // The cast to unsigned char keeps a byte above 127 from reaching std::tolower as a negative
    // number, for which its result is undefined.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A copy of the game folder's tree with every name lower-cased: folders are
// made, files linked.
void LowerCaseCopy(const fs::path& from, const fs::path& to) {
    // Parents are made too and a folder that already exists is no error, so the same call serves
    // the root of the copy and every level of the recursion.
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        // Only the last part of the path is lower-cased here, since the folders above it got their
        // names from the calls before. Where two names differ only in case, the first one met
        // keeps the place.
        const fs::path target = to / Lower(entry.path().filename().string());
        if (entry.is_directory()) {
            LowerCaseCopy(entry.path(), target);
        } else if (!fs::exists(target)) {
            // The link stores the path as it was given, so a relative source would be looked up
            // from the link's own folder; the source tree has to be passed as an absolute path.
            fs::create_symlink(entry.path(), target);
        }
    }
}

class MenuArt : public FrontEndTest {
protected:
    // The folders go only after the base class has finished with them. remove_all deletes the
    // links themselves and does not follow them, so the real game files stay.
    void TearDown() override {
        FrontEndTest::TearDown();
        for (const std::string& made : made_) fs::remove_all(made);
    }
    std::string NewFolder() {
        // mkdtemp writes the chosen name over the X's, which takes a writable array and not a
        // pointer to a literal. Afterwards the array holds the folder's real path.
        char pattern[] = "/tmp/korvale-menu-art-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        made_.push_back(pattern);
        return pattern;
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on after it. Tests that
    // use a loaded object afterwards therefore need their own null checks.
    void ExpectEverythingLoaded() {
        for (uint32_t p = 0; p < MenuPictureCount; ++p) EXPECT_NE(session->Pictures[p], nullptr) << "picture " << p;
        for (uint32_t v = 0; v < kViewerVehicleCount; ++v) {
            ASSERT_NE(session->ViewerModels[v], nullptr);
            EXPECT_GT(session->ViewerModels[v]->NodeCount(), 0u) << ViewerModelFiles[v];
            EXPECT_GT(session->ViewerModels[v]->MaterialCount(), 0u) << ViewerModelFiles[v];
            EXPECT_NE(session->Schematics[v], nullptr) << SchematicFiles[v];
        }
        ASSERT_NE(session->MenuSounds, nullptr);
        EXPECT_GE(session->MenuSounds->SampleCount(), 4u);
    }
    std::vector<std::string> made_;
};

TEST_F(MenuArt, TheGameFolderHoldsEveryPictureModelAndTheBank) {
    MakeSession();
    ExpectEverythingLoaded();
    // Two vehicles, one schematic, through the cache.
    EXPECT_EQ(session->Schematics[0], session->Schematics[1]);
    // The third schematic must differ, or a cache that gave one texture for every name would pass
    // as well.
    EXPECT_NE(session->Schematics[0], session->Schematics[2]);
    // The fonts read their pages.
    ASSERT_NE(session->ShadowFont, nullptr);
    ASSERT_NE(session->FontB, nullptr);
    EXPECT_NE(session->ShadowFont->GetGlyph('A').texture, nullptr);
    EXPECT_NE(session->FontB->GetGlyph('A').texture, nullptr);
    EXPECT_FLOAT_EQ(session->ShadowFont->style.height, 0.04f);
    EXPECT_FLOAT_EQ(session->FontB->style.height, 0.03f);
    for (int32_t marker : session->PageTextMarkers) EXPECT_EQ(marker, -1);
}

TEST_F(MenuArt, TheEightButtonsAreBuiltInvisibleWithTheirCellsAndMenus) {
    MakeSession();
    const MainMenuButtonTables& t = MainMenuButtons;
    const uint32_t item_counts[8] = {5, 4, 0, 3, 2, 0, 0, 0};
    // The zeros stand for buttons without items and are never compared, because the check on the
    // item count below skips them.
    const float first_tops[8] = {0.3583f, 0.4125f, 0.0f, 0.4125f, 0.4125f, 0.0f, 0.0f, 0.0f};
    // MenuPictureCount marks a button without a panel. It is the bound of the picture loop and no
    // valid index, so the panel check turns it into a null pointer before Pictures is read.
    const MenuPicture panels[8] = {PicturePanelFile, PicturePanelOptions, MenuPictureCount, PicturePanelHelp,
                                   PicturePanelExit, MenuPictureCount,    MenuPictureCount, MenuPictureCount};
    for (uint32_t b = 0; b < kMainMenuButtonCount; ++b) {
        SCOPED_TRACE(b);
        ASSERT_TRUE(t.Buttons[b]);
        const MainMenuButton& button = *t.Buttons[b];
        const MainMenuButtonLayout& l = MainMenuButtonLayouts[b];
        EXPECT_EQ(t.Exists[b], 1);
        EXPECT_EQ(t.Visible[b], 0);
        EXPECT_EQ(t.Open[b], 0);
        EXPECT_EQ(button.index, b);
        EXPECT_EQ(button.texture, session->Pictures[PictureMainButtons]);
        EXPECT_EQ(std::tie(button.x, button.y, button.width, button.height),
                  std::tie(l.x, l.y, l.width, l.height));
        // The art paints the cells where the menu reads them.
        const menu_art::Cell& normal = menu_art::kMainButtonCells[b];
        const menu_art::Cell& open = menu_art::kMainButtonOpenCells[b];
        EXPECT_EQ(std::tie(button.normal.left, button.normal.top, button.normal.right, button.normal.bottom),
                  std::tie(normal.left, normal.top, normal.right, normal.bottom));
        EXPECT_EQ(std::tie(button.open.left, button.open.top, button.open.right, button.open.bottom),
                  std::tie(open.left, open.top, open.right, open.bottom));
        EXPECT_EQ(t.ItemCount[b], item_counts[b]);
        EXPECT_EQ(t.HasDropDown[b], item_counts[b] ? 1 : 0);
        EXPECT_EQ(button.panel, panels[b] == MenuPictureCount ? nullptr : session->Pictures[panels[b]]);
        if (item_counts[b]) {
            EXPECT_FLOAT_EQ(t.ItemX[b], 0.2718f);
            EXPECT_FLOAT_EQ(t.FirstItemTop[b], first_tops[b]);
            EXPECT_FLOAT_EQ(t.ItemStep[b], 0.0542f);
            EXPECT_EQ(t.HoveredItem[b], 0);
        }
    }
    // The Part's rectangles and cells, for a few buttons.
    EXPECT_FLOAT_EQ(t.Buttons[6]->x, 0.4515f);
    EXPECT_FLOAT_EQ(t.Buttons[6]->width, 0.1031f);
    EXPECT_FLOAT_EQ(t.Buttons[2]->open.left, 0.5507f);
    EXPECT_FLOAT_EQ(t.Buttons[7]->normal.right, 1.0f);
    // The table has more slots than the main menu fills: the eight buttons take 0 to 7, and the
    // next slot stays empty.
    EXPECT_FALSE(t.Buttons[8]);
}

// Index 49 is accepted and 50 is not. The three calls beyond the table pass simply by doing no
// harm.
TEST_F(MenuArt, TheBuildersIgnoreIndexesBeyondTheTableAndReplaceAButton) {
    AddMainMenuButton(50, nullptr, 0, 0, 1, 1, {}, {});
    SetMainMenuDropDown(50, 3, nullptr);
    SetMainMenuItemLayout(77, 0.1f, 0.2f, 0.3f);
    AddMainMenuButton(49, nullptr, 0.1f, 0.2f, 0.3f, 0.4f, {}, {});
    SetMainMenuDropDown(49, 3, nullptr);
    // The open mark and the three items give the second add something to clear; without them the
    // zeros expected below would prove nothing.
    MainMenuButtons.Open[49] = 1;
    AddMainMenuButton(49, nullptr, 0.5f, 0.6f, 0.1f, 0.1f, {}, {});
    EXPECT_FLOAT_EQ(MainMenuButtons.Buttons[49]->x, 0.5f);
    EXPECT_EQ(MainMenuButtons.Open[49], 0);
    EXPECT_EQ(MainMenuButtons.HasDropDown[49], 0);
    EXPECT_EQ(MainMenuButtons.ItemCount[49], 0u);
}

TEST_F(MenuArt, NamesFoundInAnyCaseGiveTheSameArt) {
    const std::string copy = NewFolder() + "/game";
    // The folder has to be complete and entered before MakeSession, which does the loading.
    LowerCaseCopy(test_support::BuiltGameFolder(), copy);
    EnterFolder(copy);
    MakeSession();
    ExpectEverythingLoaded();
}

TEST_F(MenuArt, AnEmptyFolderGivesNothingAndNoFault) {
    EnterFolder(NewFolder());
    MakeSession();
    for (uint32_t p = 0; p < MenuPictureCount; ++p) EXPECT_EQ(session->Pictures[p], nullptr) << p;
    for (uint32_t v = 0; v < kViewerVehicleCount; ++v) {
        // A missing model still gives an object, only one without nodes, while a missing picture,
        // schematic or sound bank gives a null pointer.
        ASSERT_NE(session->ViewerModels[v], nullptr);
        EXPECT_EQ(session->ViewerModels[v]->NodeCount(), 0u);
        EXPECT_EQ(session->Schematics[v], nullptr);
    }
    EXPECT_EQ(session->MenuSounds, nullptr);
    // The buttons are built even though the texture they would show is null.
    for (uint32_t b = 0; b < kMainMenuButtonCount; ++b) EXPECT_EQ(MainMenuButtons.Exists[b], 1);
    // A frame of the scenery draws nothing and faults nowhere.
    const Frame frame = RunFrame([&] {
        session->DrawBackground();
        session->DrawFrame(0.2f);
        session->UpdateDoors();
        session->RunOverviewPage();
    });
    EXPECT_TRUE(IsBlack(frame.AtFraction(0.5f, 0.5f)));
}

TEST_F(MenuArt, SessionsInARowFreeWhatTheyMade) {
    // LeakSanitizer reports at exit whatever a session left behind.
    for (int k = 0; k < 2; ++k) {
        MakeSession();
        ExpectEverythingLoaded();
        // The session is destroyed here, inside the loop, so the second round has to load
        // everything again after the first has freed it.
        session.reset();
    }
}

}  // namespace
