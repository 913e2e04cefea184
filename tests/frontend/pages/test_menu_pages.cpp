// The option, help and overview pages on the sample files, drawn headless
// and read back, and the credits text's markup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MenuArtColours.h"
#include "engine/text/TextMarkup.h"
#include "frontend/pages/CreditsText.h"
#include "frontend/pages/OptionPages.h"
#include "frontend/support/FrontEndFixture.h"
#include "frontend/widgets/TextPages.h"
#include "platform/crt.h"

namespace {

using namespace front_end_test;

// Pixels of the rectangle that are white (the option pages' text).
int WhitePixels(const Frame& frame, float x, float y, float width, float height) {
    int white = 0;
    // The steps are one pixel of a 640 by 480 frame, but adding up floats can gain or lose a row
    // or column at the end, so callers ask for more than a minimum and not for an exact count.
    for (float fy = y; fy < y + height; fy += 1.0f / 480.0f) {
        for (float fx = x; fx < x + width; fx += 1.0f / 640.0f) {
            const Rgb p = frame.AtFraction(fx, fy);
            white += p.r > 220 && p.g > 220 && p.b > 220;
        }
    }
    return white;
}

// The blocks of a file as the reader gives them.
std::string Block(const char* path, int index) {
    FILE* file = crt::fopen(path, "rt");
    if (!file) return "<missing>";
    char text[kPageTextSize];
    // Each call reads on from where the last one stopped, so the blocks before the wanted one are
    // read into the same buffer and overwritten.
    for (int k = 0; k <= index; ++k) ReadTextPage(text, sizeof(text), file);
    std::fclose(file);
    return text;
}

class MenuPages : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        MakeSession();
    }
    // Runs one page method in one frame, without the menu choosing the page, so a test sets
    // MenuScreen and the other session fields it needs beforehand.
    Frame Page(void (MenuSession::*page)()) {
        return RunFrame([&] { ((*session).*page)(); });
    }
};

TEST_F(MenuPages, EveryOptionPageDrawsItsTitleAndItsLabels) {
    struct PageCase {
        const char* what;
        void (MenuSession::*page)();
        float label_top;
        const char* file;
    };
    const PageCase cases[] = {
        {"basic video", &MenuSession::RunBasicVideoPage, 0.277f, kBasicVideoText},
        {"advanced video", &MenuSession::RunAdvancedVideoPage, 0.257f, kAdvancedVideoText},
        {"audio", &MenuSession::RunAudioPage, 0.3028f, kAudioText},
        {"mouse", &MenuSession::RunMousePage, 0.3028f, kMouseText},
        {"game", &MenuSession::RunGamePage, 0.3028f, kGameText},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One session serves all five cases, so the flag is set each time and does not carry over
        // to the pages after the advanced one.
        session->AdvancedVideo = c.page == &MenuSession::RunAdvancedVideoPage ? 1 : 0;
        const Frame frame = Page(c.page);
        EXPECT_EQ(std::string(PageTexts.PageText), Block(c.file, 0));
        EXPECT_GT(WhitePixels(frame, 0.3f, 0.2f, 0.4f, 0.05f), 50) << "title";
        EXPECT_GT(WhitePixels(frame, 0.17f, c.label_top, 0.3425f, 0.05f), 30) << "first label";
        // The first row's value, in its box.
        EXPECT_GT(WhitePixels(frame, 0.5359f, c.label_top, 0.1531f, 0.05f), 5) << "first value";
        // Beside the labels and the rows: the background.
        EXPECT_TRUE(Near(frame.AtFraction(0.12f, 0.7f), menu_art::kSandBackground));
    }
}

TEST_F(MenuPages, TheGamePageShowsTheChosenCrosshairPair) {
    // 32 pixels right of and below (0.5637, 0.4778), as 0.05 * 640 and 0.0667 * 480 both give 32;
    // the point is near pixel (393, 261).
    const float cx = 0.5637f + 0.05f, cy = 0.4778f + 0.0667f;
    for (int32_t crosshair : {3, 7, 1}) {
        session->Options.Crosshair = crosshair;
        const Frame frame = Page(&MenuSession::RunGamePage);
        EXPECT_TRUE(Near(frame.AtFraction(cx, cy), menu_art::kCrosshairAim)) << crosshair;
    }
    // 0 and 8 lie just outside the range 1 to 7 that has a picture; for a value out of range the
    // background must show.
    for (int32_t crosshair : {0, 8, -1, 1 << 30}) {
        session->Options.Crosshair = crosshair;
        const Frame frame = Page(&MenuSession::RunGamePage);
        EXPECT_TRUE(Near(frame.AtFraction(cx, cy), menu_art::kSandBackground)) << crosshair;
    }
}

TEST_F(MenuPages, APageFileThatIsMissingLeavesTheTextAndSetsTheMarker) {
    // The folders are made real one level at a time, the parent first, so that the removal touches
    // this test's folder and not the game files it links to.
    ASSERT_TRUE(folder->MakeRealFolder("Fichas"));
    ASSERT_TRUE(folder->MakeRealFolder("Fichas/txt"));
    ASSERT_TRUE(folder->MakeRealFolder("Fichas/txt/options"));
    ASSERT_TRUE(folder->Remove("Fichas/txt/options/op_Audio.txt"));
    std::strcpy(PageTexts.PageText, "kept\n");
    Page(&MenuSession::RunAudioPage);
    EXPECT_STREQ(PageTexts.PageText, "kept\n");
    EXPECT_EQ(session->PageTextMarkers[MarkerAudioPage], 0);
    // A marker of -1 reads the file again: now it is there.
    ASSERT_TRUE(folder->WriteFile("Fichas/txt/options/OP_AUDIO.TXT", "TextBegin\nA\nB\nC\nTextEnd\n"));
    // The file is back, but the marker of 0 left by the failed read counts as read, so the page
    // does not try again.
    Page(&MenuSession::RunAudioPage);
    EXPECT_STREQ(PageTexts.PageText, "kept\n");
    session->PageTextMarkers[MarkerAudioPage] = -1;
    Page(&MenuSession::RunAudioPage);
    // TextBegin and TextEnd only bound the block and are not part of the text. The file is found
    // although its name is now in capitals.
    EXPECT_STREQ(PageTexts.PageText, "A\nB\nC\n");
}

TEST_F(MenuPages, TheControlsHelpReadsTheFileOfItsPicture) {
    session->MenuScreen = ScreenControlsHelp;
    session->HelpPicture = 1;
    Page(&MenuSession::RunControlsHelpPage);
    EXPECT_EQ(std::string(PageTexts.PageText2), Block("./fichas/txt/keyboard.txt", 0));
    EXPECT_EQ(std::string(PageTexts.PageText3), Block("./fichas/txt/keyboard.txt", 1));
    EXPECT_NE(std::string(PageTexts.PageText3), "");
    EXPECT_EQ(session->PageTextMarkers[MarkerHelpPage], 1);
    // The marker still holds 1, so the new picture number makes the page read the other file.
    session->HelpPicture = 2;
    const Frame frame = Page(&MenuSession::RunControlsHelpPage);
    EXPECT_EQ(std::string(PageTexts.PageText2), Block("./fichas/txt/mouse.txt", 0));
    EXPECT_EQ(session->PageTextMarkers[MarkerHelpPage], 2);
    // The green sheet behind the texts.
    EXPECT_TRUE(Near(frame.AtFraction(0.18f, 0.82f), menu_art::kGreenSheet));
}

TEST_F(MenuPages, TheOverviewFollowsItsIndexAndReadsWholePages) {
    session->MenuScreen = ScreenOverview;
    Page(&MenuSession::RunOverviewPage);
    EXPECT_EQ(session->OverviewPageCount, 3);
    char whole[kPageTextSize];
    ASSERT_TRUE(ReadWholeTextFile("./fichas/txt/overview00.txt", whole, sizeof(whole)));
    EXPECT_STREQ(PageTexts.PageText2, whole);
    ASSERT_TRUE(folder->MakeRealFolder("Fichas"));
    ASSERT_TRUE(folder->MakeRealFolder("Fichas/txt"));
    struct IndexCase {
        const char* text;
        int32_t count;
    };
    // The count does not drop below 1: files=0, files=-5 and an index without the [OVERVIEW]
    // section all give 1, while 5 and 2 are taken as they stand.
    const IndexCase cases[] = {
        {"[OVERVIEW]\nfiles=5\n", 5}, {"[OVERVIEW]\nfiles=0\n", 1}, {"[OVERVIEW]\nfiles=-5\n", 1},
        {"[OVERVIEW]\nfiles=2\n", 2}, {"[OTHER]\nfiles=7\n", 1},
    };
    for (const IndexCase& c : cases) {
        ASSERT_TRUE(folder->WriteFile("Fichas/txt/txt.ini", c.text));
        Page(&MenuSession::RunOverviewPage);
        EXPECT_EQ(session->OverviewPageCount, c.count) << c.text;
    }
    // Any page number makes a name that fits; a missing page keeps the text.
    session->OverviewPage = -2147483647 - 1;
    Page(&MenuSession::RunOverviewPage);
    EXPECT_STREQ(PageTexts.PageText2, whole);
    // The last index case left the count at 1, yet page 1 is still read from overview01.txt: page
    // numbers start at 0, and the page does not hold them to the count.
    session->OverviewPage = 1;
    Page(&MenuSession::RunOverviewPage);
    ASSERT_TRUE(ReadWholeTextFile("./fichas/txt/overview01.txt", whole, sizeof(whole)));
    EXPECT_STREQ(PageTexts.PageText2, whole);
}

TEST_F(MenuPages, TheInterfacePictureFadesInWhileTheDoorsAreStill) {
    session->MenuScreen = ScreenInterfaceHelp;
    session->DoorState = DoorsOpening;
    Page(&MenuSession::RunInterfaceHelpPage);
    EXPECT_EQ(session->PictureFade, 0.0f);
    session->DoorState = DoorsStill;
    // Twenty frames must fall short of full strength and the next must reach exactly 255, so a
    // change to the fade's speed or to the frame time shows here.
    for (int frame = 0; frame < 20; ++frame) Page(&MenuSession::RunInterfaceHelpPage);
    EXPECT_LT(session->PictureFade, 255.0f);
    const Frame frame = Page(&MenuSession::RunInterfaceHelpPage);
    EXPECT_EQ(session->PictureFade, 255.0f);
    // The battle screen's sky and fields.
    EXPECT_TRUE(Near(frame.AtFraction(0.35f, 0.3f), menu_art::kInterfaceSky));
    EXPECT_TRUE(Near(frame.AtFraction(0.6f, 0.7f), menu_art::kInterfaceGrass));
    session->GamePicture = 1;
    const Frame game = Page(&MenuSession::RunInterfaceHelpPage);
    EXPECT_TRUE(Near(game.AtFraction(0.3f, 0.2f), menu_art::kGameScreenGround));
}

TEST(CreditsText, EveryLineCarriesTheMarkupOfTheCredits) {
    // CreditsText is put together from its two halves here, so this call comes before any check of
    // it.
    JoinCreditsText();
    const std::string& text = CreditsText;
    EXPECT_EQ(text, std::string(CreditsFirstHalf) + CreditsSecondHalf);
    EXPECT_GT(text.size(), 2500u);
    EXPECT_LT(text.size(), 4500u);
    EXPECT_EQ(text.rfind("{\\setalignment center}{\\setheight 0.05}", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    // Every command is one the font knows and its argument reads.
    int commands = 0;
    for (size_t at = text.find("{\\"); at != std::string::npos; at = text.find("{\\", at + 1)) {
        const char* end = FindMarkupEnd(text.c_str() + at);
        ASSERT_NE(end, nullptr) << at;
        // The 2 skips the brace and the backslash, and the length is shortened to match:
        // {\setheight 0.04} yields the word setheight.
        const std::string command(text, at + 2, static_cast<size_t>(end - (text.c_str() + at)) - 2);
        const std::string word = command.substr(0, command.find(' '));
        EXPECT_LT(ParseMarkupCommand(word.c_str()), static_cast<uint32_t>(MarkupUnknown)) << command;
        TextStyle style;
        // Values no good command leaves behind: if an argument is not read, the height stays below
        // 0 or the alignment stays 99, and the checks below fail.
        style.height = -1.0f;
        style.alignment = 99;
        ApplyMarkupCommand(text.c_str() + at, style, 0.1f);
        if (word == "setheight") {
            EXPECT_GT(style.height, 0.0f) << command;
        } else if (word == "setalignment") {
            EXPECT_EQ(style.alignment, static_cast<uint32_t>(TextAlignCenter)) << command;
        }
        ++commands;
    }
    // Every line but the title begins with the credits' height; groups stand
    // apart by "****" between blank lines.
    size_t line_start = text.find('\n') + 1;
    int lines = 0, separators = 0;
    const std::string height = "{\\setheight 0.04}";
    while (line_start < text.size()) {
        const size_t end = text.find('\n', line_start);
        const std::string line = text.substr(line_start, end - line_start);
        EXPECT_EQ(line.rfind(height, 0), 0u) << line;
        if (line == height + "****") {
            ++separators;
            // A blank line is the height command alone, 17 characters and a newline, so the line
            // before starts 18 characters back.
            EXPECT_EQ(text.substr(line_start - height.size() - 1, height.size()), height) << "blank line before";
            EXPECT_EQ(text.substr(end + 1, height.size() + 1), height + "\n") << "blank line after";
        }
        ++lines;
        line_start = end + 1;
    }
    // The title carries two commands and each other line one, so a second command within a line
    // breaks this sum.
    EXPECT_EQ(commands, lines + 2);
    EXPECT_GE(separators, 6);
}

}  // namespace
