// The page arrows: their fades, a press that turns the page once, and the
// doors that keep them still.
#include <gtest/gtest.h>

#include "frontend/support/FrontEndFixture.h"
#include "frontend/widgets/PageArrows.h"

namespace {

using namespace front_end_test;

class PageArrows : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        MakeSession();
        session->MenuScreen = ScreenOverview;
    }
    void Arrows(int frames = 1) {
        for (int k = 0; k < frames; ++k) RunFrame([&] { session->RunOverviewArrows(); }, false);
    }
    float Left() const { return session->ArrowFades[ArrowFadeOverviewLeft]; }
    float Right() const { return session->ArrowFades[ArrowFadeOverviewRight]; }
};

TEST_F(PageArrows, OnePageKeepsBothArrowsHidden) {
    session->OverviewPageCount = 1;
    Arrows(10);
    EXPECT_EQ(Left(), 0.0f);
    EXPECT_EQ(Right(), 0.0f);
}

TEST_F(PageArrows, AnArrowThatCanTurnThePageFadesInTo150) {
    session->OverviewPageCount = 3;
    Arrows(9);  // 41 ms frames at 400 a second: 16.4 a frame
    EXPECT_NEAR(Right(), 147.6f, 0.01f);
    Arrows(1);
    EXPECT_EQ(Right(), 150.0f);
    Arrows(10);
    EXPECT_EQ(Right(), 150.0f);
    EXPECT_EQ(Left(), 0.0f);  // page 0: nothing to the left
}

TEST_F(PageArrows, APressTurnsOnePageAndAsksForTheText) {
    session->OverviewPageCount = 3;
    session->PageTextMarkers[MarkerOverviewPage] = 0;
    Arrows(10);
    MoveTo(kRightArrowX + kArrowWidth / 2, kArrowY + kArrowHeight / 2);
    PressLeft();
    Arrows(1);
    EXPECT_EQ(session->OverviewPage, 1);
    EXPECT_EQ(session->PageTextMarkers[MarkerOverviewPage], -1);
    EXPECT_EQ(PlayingChannels(), 1);
    Arrows(5);  // held
    EXPECT_EQ(session->OverviewPage, 1);
    ReleaseLeft();
    Arrows(1);
    PressLeft();
    Arrows(1);
    EXPECT_EQ(session->OverviewPage, 2);
    // The last page: the right arrow can no longer turn it, and fades out.
    ReleaseLeft();
    Arrows(1);
    PressLeft();
    Arrows(9);
    EXPECT_EQ(session->OverviewPage, 2);
    EXPECT_EQ(Right(), 0.0f);
    EXPECT_EQ(Left(), 150.0f);
}

TEST_F(PageArrows, MovingDoorsKeepThePage) {
    session->OverviewPageCount = 3;
    session->OverviewPage = 1;
    Arrows(10);
    session->DoorState = DoorsClosing;
    MoveTo(kLeftArrowX + kArrowWidth / 2, kArrowY + kArrowHeight / 2);
    PressLeft();
    Arrows(1);
    EXPECT_EQ(session->OverviewPage, 1);
    EXPECT_EQ(PlayingChannels(), 0);
    EXPECT_NEAR(Left(), 150.0f - 16.4f, 0.01f);  // fading out
    // The screens stop running the pair once both fades are out.
    float fades[2] = {Left(), 0.0f};
    EXPECT_TRUE(ShouldRunPageArrows(DoorsClosing, fades));
    fades[0] = 0.0f;
    EXPECT_FALSE(ShouldRunPageArrows(DoorsClosing, fades));
    EXPECT_FALSE(ShouldRunPageArrows(DoorsOpening, fades));
    EXPECT_TRUE(ShouldRunPageArrows(DoorsStill, fades));
}

TEST_F(PageArrows, TheOtherPairsMoveTheirOwnValues) {
    session->VehicleCount = 25;
    session->ShownVehicle = session->FileVehicle = 24;
    session->ArrowFades[ArrowFadeVehicleLeft] = 150.0f;
    MoveTo(kLeftArrowX + kArrowWidth / 2, kArrowY + kArrowHeight / 2);
    PressLeft();
    RunFrame([&] { session->RunVehicleArrows(); }, false);
    EXPECT_EQ(session->ShownVehicle, 23);
    EXPECT_EQ(session->FileVehicle, 23);
    EXPECT_EQ(session->PageTextMarkers[MarkerVehicleSheet], -1);
    ReleaseLeft();
    RunFrame([&] { session->RunVehicleListArrows(); }, false);
    PressLeft();
    session->VehicleListPage = 2;
    RunFrame([&] { session->RunVehicleListArrows(); }, false);
    EXPECT_EQ(session->VehicleListPage, 1);
    ReleaseLeft();
    RunFrame([&] { session->RunKeyPageArrows(); }, false);
    PressLeft();
    session->KeyPage = 0;  // nothing to the left of the first key page
    RunFrame([&] { session->RunKeyPageArrows(); }, false);
    EXPECT_EQ(session->KeyPage, 0);
}

}  // namespace
