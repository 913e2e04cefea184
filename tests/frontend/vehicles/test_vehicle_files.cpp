// The vehicle files: the list pages, the count, the sheet and testimony
// texts, and the viewer's matrices, fit and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"
#include "frontend/menu/MenuMachineFixture.h"
#include "frontend/vehicles/VehicleFiles.h"
#include "frontend/widgets/TextPages.h"

namespace front_end_test {
namespace {

// Exercises the vehicle pages at three levels: whole page frames run through a session, the
// readers that fill the PageTexts and VehicleFiles globals, and the view matrix functions called
// directly. Session tests put the page into a known state with ShowVehicle, run frames, and then
// look at session fields or at the pixels read back. Tests that write text files call
// MakeTextFoldersReal first. The viewer clock is a global that outlives a frame, so tests that
// depend on its value set or reset it beforehand.
constexpr float kPi = 3.14159265358979f;

class VehicleFilesTest : public MenuMachineTest {
protected:
    void SetUp() override {
        MenuMachineTest::SetUp();
        MakeSession();
    }
    void MakeTextFoldersReal() {
        // Parents are listed before their children, so each folder's parent has been handled when
        // its own turn comes. A failed ASSERT leaves only this helper, not the test that called
        // it.
        for (const char* name : {"Fichas", "Fichas/txt", "Fichas/txt/vehicles", "Fichas/txt/testimony"}) {
            ASSERT_TRUE(folder->MakeRealFolder(name)) << name;
        }
    }
    void FileFrames(int frames) {
        // Nothing is read back, because these frames serve only to let the page's state advance by
        // the fixture's 41 ms each.
        for (int k = 0; k < frames; ++k) RunFrame([&] { session->RunVehicleFilePage(); }, false);
    }
    void ShowVehicle(int32_t vehicle, uint32_t tab) {
        // Sets the page up directly, with the doors at rest, instead of clicking through the list.
        // Both vehicle fields get the same number, and the schematic flag follows the tab.
        session->MenuScreen = ScreenVehicleFile;
        session->DoorState = DoorsStill;
        session->ShownVehicle = session->FileVehicle = vehicle;
        session->VehicleFileTab = tab;
        session->SchematicShown = tab == 2;
        // -1 is no vehicle's number, so a marker left by an earlier call cannot match the vehicle
        // now shown.
        session->PageTextMarkers[MarkerVehicleSheet] = -1;
    }
};

TEST_F(VehicleFilesTest, TheTwentySevenCellsOfTheThreePagesAreTheVehicles) {
    // Points in pixels of the 640 x 480 screen, one in each column and row. Cell 5 is column 2,
    // row 1, so the click goes to (446, 244); on page 2 it must choose vehicle 5 + 18 = 23.
    const int xs[3] = {200, 324, 446};
    const int ys[3] = {138, 244, 350};
    for (int32_t page = 0; page < 3; ++page) {
        for (int32_t cell = 0; cell < 9; ++cell) {
            At({xs[cell % 3], ys[cell / 3]});
            PressLeft();
            RunFrame([&] { RunVehicleListPage(*session, page); }, false);
            ReleaseLeft();
            EXPECT_EQ(session->FileVehicle, cell + 9 * page);
            EXPECT_EQ(session->ShownVehicle, cell + 9 * page);
            EXPECT_EQ(session->VehicleFileChosen, 1u);
            // Cleared so that the next pass can only see 1 if its own click set it.
            session->VehicleFileChosen = 0;
        }
    }
    EXPECT_EQ(FindVehicleListCell(0.1f, 0.1f), -1);
}

TEST_F(VehicleFilesTest, TheCountIsAtLeastOneAndALargeOneNeverReachesPastTheTables) {
    MakeTextFoldersReal();
    const struct {
        const char* text;
        int32_t count;
    } cases[] = {{"[VEHICULOS]\nfiles=0\n", 1}, {"[VEHICULOS]\nfiles=-3\n", 1}, {"[VEHICULOS]\nfiles=abc\n", 1},
                 {"[VEHICULOS]\nfiles=27\n", 27}, {"[VEHICULOS]\nfiles=100\n", 100}};
    // Zero, a negative number and text that is no number all end at 1, while 100 is passed on
    // unchanged: the reader has a lower limit but none at 27, so the page itself has to cope with
    // numbers past its tables.
    for (const auto& c : cases) {
        ASSERT_TRUE(folder->WriteFile("Fichas/txt/txt.ini", c.text));
        EXPECT_EQ(ReadVehicleCount(), c.count) << c.text;
    }
    // At 100 the arrows reach 99 and every tab draws without a table entry.
    ShowVehicle(98, 0);
    // Twelve frames are 492 ms of menu time before the click on the right arrow.
    FileFrames(12);
    At({559, 241});
    PressLeft();
    FileFrames(1);
    ReleaseLeft();
    EXPECT_EQ(session->FileVehicle, 99);
    // There is no expectation in this loop; the check is that the frames run to their end for a
    // vehicle far beyond the 27 entries.
    for (const uint32_t tab : {0u, 1u, 2u}) {
        ShowVehicle(99, tab);
        FileFrames(2);
    }
    // Without the file the count is 1 and neither arrow shows.
    ASSERT_TRUE(folder->Remove("Fichas/txt/txt.ini"));
    ShowVehicle(0, 0);
    // The frames above ran with 100 vehicles and may have left the arrows lit. Starting from zero
    // makes a later zero mean that neither arrow began to show.
    session->ArrowFades[ArrowFadeVehicleLeft] = session->ArrowFades[ArrowFadeVehicleRight] = 0.0f;
    FileFrames(12);
    EXPECT_EQ(session->VehicleCount, 1);
    EXPECT_EQ(session->ArrowFades[ArrowFadeVehicleLeft], 0.0f);
    EXPECT_EQ(session->ArrowFades[ArrowFadeVehicleRight], 0.0f);
}

TEST_F(VehicleFilesTest, TheSheetAndTestimonyTextsFillTheirBuffers) {
    MakeTextFoldersReal();
    std::string sheet;
    for (int k = 0; k < 14; ++k) {
        // Blocks 2 to 13 become values 0 to 11, so k = 13 writes "V11". Block 4 is value 2: its 30
        // letters are longer than the 24 a value holds, so the text is cut there and its newline
        // is lost, while the shorter values keep theirs.
        std::string text = k == 0 ? "Title" : k == 1 ? "Description" : "V" + std::to_string(k - 2);
        if (k == 4) text = std::string(30, 'x');
        sheet += "TextBegin\n" + text + "\nTextEnd\n";
    }
    ASSERT_TRUE(folder->WriteFile("Fichas/txt/vehicles/vehiculos30.txt", sheet));
    // Numbers 30 to 32 lie beyond the 27 entries numbered 0 to 26, so the test's own files are not
    // confused with those of the game folder.
    ReadVehicleSheet(30);
    EXPECT_STREQ(PageTexts.PageText, "Title\n");
    EXPECT_STREQ(PageTexts.PageText2, "Description\n");
    EXPECT_STREQ(VehicleFiles.SheetValues[0], "V0\n");
    EXPECT_EQ(std::string(VehicleFiles.SheetValues[2]), std::string(24, 'x'));
    EXPECT_STREQ(VehicleFiles.SheetValues[11], "V11\n");

    // Thirteen blocks leave the last value empty.
    ASSERT_TRUE(folder->WriteFile("Fichas/txt/vehicles/vehiculos31.txt",
                                  sheet.substr(0, sheet.rfind("TextBegin"))));
    ReadVehicleSheet(31);
    EXPECT_STREQ(VehicleFiles.SheetValues[10], "V10\n");
    // Sheet 30 left "V11" here, so the empty string shows that the reader clears what a shorter
    // file does not fill.
    EXPECT_STREQ(VehicleFiles.SheetValues[11], "");

    // A missing file leaves every text empty.
    ReadVehicleSheet(32);
    EXPECT_STREQ(PageTexts.PageText, "");
    EXPECT_STREQ(VehicleFiles.SheetValues[0], "");

    ASSERT_TRUE(folder->WriteFile("Fichas/txt/testimony/testimony30.txt",
                                  "TextBegin\nT\nTextEnd\nTextBegin\nOne\nTextEnd\nTextBegin\nTwo\nTextEnd\n"));
    ReadVehicleTestimony(30);
    EXPECT_STREQ(PageTexts.PageText, "T\n");
    EXPECT_STREQ(PageTexts.PageText2, "One\n");
    EXPECT_STREQ(PageTexts.PageText3, "Two\n");
}

::testing::AssertionResult SameMatrix(const Matrix4& a, const Matrix4& b) {
    for (int k = 0; k < 16; ++k) {
        // The tolerance is absolute. Near 1200 neighbouring floats lie about 0.00012 apart, so
        // 0.001 leaves room for several roundings in the translation.
        if (std::fabs(a.m[k] - b.m[k]) > 1e-3f) {
            return ::testing::AssertionFailure() << "element " << k << ": " << a.m[k] << " vs " << b.m[k];
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(VehicleViewer, TheTurningViewSpinsTheModelInPlace) {
    for (const uint32_t clock : {0u, 2500u}) {
        // The clock is in milliseconds and the model turns 0.036 degrees in each: 2500 gives 90
        // degrees, 10000 a full turn.
        const float theta = static_cast<float>(clock) * 0.036f * kPi / 180.0f;
        Matrix4 spin, turn, tilt, place, expected;
        SetIdentityMatrix(spin);
        RotateMatrixY(spin, theta);
        SetIdentityMatrix(turn);
        RotateMatrixY(turn, kPi / 4.0f);
        SetIdentityMatrix(tilt);
        RotateMatrixZ(tilt, -0.5236f);
        SetIdentityMatrix(place);
        TranslateMatrix(place, -140.0f, -20.0f, 1200.0f);
        // The translation sits in elements 12 to 14, so the left factor acts first: spin about the
        // model's own axis, then the 45 degree turn, the tilt of about 30 degrees, and the placing
        // last. Placing before spinning would swing the model round the origin. The later calls
        // use the result as an operand too, so MultiplyMatrices has to allow that.
        MultiplyMatrices(expected, spin, turn);
        MultiplyMatrices(expected, expected, tilt);
        MultiplyMatrices(expected, expected, place);
        EXPECT_TRUE(SameMatrix(BuildVehicleViewMatrix(0, false, clock), expected)) << clock;
    }
    // Vehicle 9 stands at depth 1800 where vehicle 0 stands at 1200, and no clock value may move
    // either coordinate of its place.
    for (const uint32_t clock : {0u, 1234u, 5000u, 9999u}) {
        const Matrix4 m = BuildVehicleViewMatrix(9, false, clock);
        EXPECT_FLOAT_EQ(m.m[12], -140.0f);
        EXPECT_FLOAT_EQ(m.m[13], -20.0f);
        EXPECT_FLOAT_EQ(m.m[14], 1800.0f);
    }
}

TEST(VehicleViewer, TheClockTurnsOnceInTenSecondsAtAnyFrameRate) {
    for (const uint32_t frame : {41u, 20u}) {
        ResetVehicleFileGlobals();
        uint32_t elapsed = 0;
        // Steps of 41 reach 10086 after 246 calls and the remaining 14 follow below; steps of 20
        // reach 10100 exactly and a zero step follows. The wrap must keep the excess: 244 steps of
        // 41 make 10004, which has to become 4, since restarting at 0 would end at 96 instead of
        // 100.
        while (elapsed + frame <= 10100) {
            AdvanceViewerClock(frame);
            elapsed += frame;
        }
        AdvanceViewerClock(10100 - elapsed);
        EXPECT_EQ(VehicleFiles.ViewerClock, 100u) << frame;
    }
}

TEST(VehicleViewer, TheSideViewKeepsTheModelUprightWithItsLengthAcrossTheScreen) {
    const struct {
        int32_t vehicle;
        float x, y, z;
    } cases[] = {{3, -180.0f, 33.0f, 1200.0f}, {5, -100.0f, 33.0f, 1200.0f}, {9, -390.0f, 75.0f, 2600.0f},
                 {24, -250.0f, 33.0f, 2200.0f}, {0, -140.0f, 33.0f, 1200.0f}};
    for (const auto& c : cases) {
        // The clock of 777 would be a turn of about 28 degrees; if it reached the side view, the
        // front vector would no longer lie along x.
        const Matrix4 m = BuildVehicleViewMatrix(c.vehicle, true, 777);
        Vector3 up, front;
        RotateVectorByMatrix(up, m, 0.0f, 1.0f, 0.0f);
        RotateVectorByMatrix(front, m, 0.0f, 0.0f, -1.0f);
        EXPECT_NEAR(up.y, 1.0f, 1e-5f) << c.vehicle;
        // The absolute value accepts a model that faces either left or right.
        EXPECT_NEAR(std::fabs(front.x), 1.0f, 1e-5f) << c.vehicle;
        EXPECT_FLOAT_EQ(m.m[12], c.x) << c.vehicle;
        EXPECT_FLOAT_EQ(m.m[13], c.y) << c.vehicle;
        EXPECT_FLOAT_EQ(m.m[14], c.z) << c.vehicle;
    }
}

// Every sample model, in every view, is placed in the sheet's black box:
// the middle of its projected bounds lies inside.
TEST_F(VehicleFilesTest, EverySampleModelLiesInTheBlackBoxInEveryView) {
    // In pixels the box runs from about 115 to 388 across and from 117 to 320 down.
    const float box_left = 0.1796f * kWidth, box_top = 0.2437f * kHeight;
    const float box_width = 0.4265f * kWidth, box_height = 0.4229f * kHeight;
    for (uint32_t v = 0; v < kViewerVehicleCount; ++v) {
        Model* model = session->ViewerModels[v];
        ASSERT_NE(model, nullptr) << v;
        // With an identity world matrix the world-space bounds come out in the model's own
        // coordinates, which is what the view matrix expects.
        LoadIdentityMatrix(MatrixSlotWorld);
        AxisBox bounds = EmptyAxisBox();
        model->GetBounds(bounds, NodeWalkChildren | NodeWalkWorldSpace);
        ASSERT_LT(bounds.min_x, bounds.max_x) << v;
        ASSERT_LT(bounds.min_y, bounds.max_y) << v;
        // The four clock values are quarter turns of the turning view; -1 stands for the side
        // view, which gets clock 0.
        for (const int view : {0, 2500, 5000, 7500, -1}) {
            const Matrix4 m = BuildVehicleViewMatrix(static_cast<int32_t>(v), view < 0, view < 0 ? 0u : view);
            float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
            for (int corner = 0; corner < 8; ++corner) {
                Vector3 p;
                // Each bit of the corner number picks the minimum or maximum of one axis: corner 5
                // is binary 101, so max x, min y, max z.
                TransformPointByMatrix(p, m, corner & 1 ? bounds.max_x : bounds.min_x,
                                       corner & 2 ? bounds.max_y : bounds.min_y,
                                       corner & 4 ? bounds.max_z : bounds.min_z);
                float clip[4];
                TransformPoint4(clip, Transforms.ProjectionViewport, p.x, p.y, p.z);
                // A corner at or behind the eye would have no usable quotient below, so w must be
                // positive before the division into pixels.
                ASSERT_GT(clip[3], 0.0f);
                min_x = std::min(min_x, clip[0] / clip[3]);
                max_x = std::max(max_x, clip[0] / clip[3]);
                min_y = std::min(min_y, clip[1] / clip[3]);
                max_y = std::max(max_y, clip[1] / clip[3]);
            }
            // Only the middle is tested, so a model whose bounds reach past the box still passes.
            const float mid_x = (min_x + max_x) / 2.0f, mid_y = (min_y + max_y) / 2.0f;
            EXPECT_TRUE(mid_x > box_left && mid_x < box_left + box_width && mid_y > box_top &&
                        mid_y < box_top + box_height)
                << "vehicle " << v << " view " << view << " middle at " << mid_x << ", " << mid_y;
        }
    }
}

TEST_F(VehicleFilesTest, TheTurningModelDrawsInsideTheBlackBox) {
    ShowVehicle(0, 0);
    VehicleFiles.ViewerClock = 0;
    const Frame first = RunFrame([&] { session->RunVehicleFilePage(); });
    VehicleFiles.ViewerClock = 2500;
    const Frame second = RunFrame([&] { session->RunVehicleFilePage(); });
    ASSERT_FALSE(first.Empty());
    int model_pixels = 0, changed = 0;
    // The sampled area lies wholly within the black box, and every second pixel each way gives
    // 10625 samples. A sample counts as changed when its three channel differences add up to more
    // than 30, which keeps small rounding differences out.
    for (uint32_t y = 130; y < 300; y += 2) {
        for (uint32_t x = 130; x < 380; x += 2) {
            const Rgb a = first.At(x, y);
            if (!IsBlack(a)) ++model_pixels;
            const Rgb b = second.At(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++changed;
        }
    }
    EXPECT_GT(model_pixels, 50);
    EXPECT_GT(changed, 20);
}

// Tab 2 draws the side view, then the schematic over it: where the
// schematic is clear the model shows, so the page with the model differs
// from the page without it inside the schematic's rectangle.
TEST_F(VehicleFilesTest, TheSideViewShowsThroughTheSchematic) {
    ShowVehicle(13, 2);
    const Frame with_model = RunFrame([&] { session->RunVehicleFilePage(); });
    Model* const model = session->ViewerModels[13];
    session->ViewerModels[13] = nullptr;
    const Frame without_model = RunFrame([&] { session->RunVehicleFilePage(); });
    // Put back before the first assertion, so that a failed ASSERT cannot leave the session with
    // an empty slot.
    session->ViewerModels[13] = model;
    ASSERT_FALSE(with_model.Empty());
    int model_pixels = 0;
    // The schematic's rectangle down to the black box's bottom, one pixel in.
    const auto left = static_cast<uint32_t>(0.1844f * kWidth) + 1, right = static_cast<uint32_t>(0.5844f * kWidth);
    const auto top = static_cast<uint32_t>(0.2522f * kHeight) + 1, bottom = static_cast<uint32_t>(0.6666f * kHeight);
    // The loops cover x 119 to 373 and y 122 to 318, which is 50235 pixels; the model must alter
    // about a tenth of them.
    for (uint32_t y = top; y < bottom; ++y) {
        for (uint32_t x = left; x < right; ++x) {
            const Rgb a = with_model.At(x, y), b = without_model.At(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++model_pixels;
        }
    }
    EXPECT_GT(model_pixels, 5000);
}

}  // namespace
}  // namespace front_end_test
