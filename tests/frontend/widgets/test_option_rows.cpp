// The option rows: a click is a press and a release on the same arrow, one
// event taken a frame, and only a frame that took one acts.
#include <gtest/gtest.h>

#include "MenuArtColours.h"
#include "frontend/pages/OptionPages.h"
#include "frontend/support/FrontEndFixture.h"
#include "frontend/widgets/OptionRows.h"

namespace {

using namespace front_end_test;

class OptionRows : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        MakeSession();
        session->MenuScreen = ScreenAudioOptions;
        session->Options.MusicVolume = 5;
    }
    Frame Rows(int frames = 1) {
        Frame frame;
        for (int k = 0; k < frames; ++k) {
            frame = RunFrame([&] { session->RunOptionRows(AudioRows, kAudioRowCount); });
        }
        return frame;
    }
    // Over the music row's arrow.
    void OverMusicArrow(bool right) {
        MoveTo((right ? kOptionRightArrowX : kOptionLeftArrowX) + 0.006f, AudioRows[0].top + 0.025f);
    }
    int32_t Music() const { return session->Options.MusicVolume; }
};

TEST_F(OptionRows, APressAndAReleaseOnTheArrowChangeTheValueOnce) {
    OverMusicArrow(true);
    PressLeft();
    Rows();
    EXPECT_EQ(Music(), 5);  // the press only marks the arrow
    ReleaseLeft();
    Rows();
    EXPECT_EQ(Music(), 6);
    // No event in twenty frames: the record still holds the release, and
    // nothing changes.
    Rows(20);
    EXPECT_EQ(Music(), 6);
    OverMusicArrow(false);
    PressLeft();
    ReleaseLeft();
    Rows(2);
    EXPECT_EQ(Music(), 5);
}

TEST_F(OptionRows, AReleaseAfterAPressElsewhereDoesNothing) {
    MoveTo(0.3f, 0.5f);
    PressLeft();
    OverMusicArrow(true);
    ReleaseLeft();
    Rows(3);
    EXPECT_EQ(Music(), 5);
    // A press on one arrow and a release on the other: nothing either.
    OverMusicArrow(false);
    PressLeft();
    OverMusicArrow(true);
    ReleaseLeft();
    Rows(3);
    EXPECT_EQ(Music(), 5);
    // A press on another row's arrow, released over this row's.
    MoveTo(kOptionRightArrowX + 0.006f, AudioRows[1].top + 0.025f);
    PressLeft();
    OverMusicArrow(true);
    ReleaseLeft();
    Rows(3);
    EXPECT_EQ(Music(), 5);
    EXPECT_EQ(session->Options.FxVolume, 10);  // as read: no settings file
}

TEST_F(OptionRows, QueuedClicksAreTakenOneEventAFrame) {
    OverMusicArrow(true);
    PressLeft();
    ReleaseLeft();
    Rows(1);
    EXPECT_EQ(Music(), 5);
    Rows(1);
    EXPECT_EQ(Music(), 6);
    PressLeft();
    ReleaseLeft();
    Rows(2);
    EXPECT_EQ(Music(), 7);
}

TEST_F(OptionRows, ThePressedCellShowsWhileHeldOverTheArrow) {
    OverMusicArrow(true);
    const float x = kOptionRightArrowX + 0.006f, y = AudioRows[0].top + 0.025f;
    EXPECT_TRUE(Near(Rows().AtFraction(x, y), menu_art::kRowArrow));
    PressLeft();
    EXPECT_TRUE(Near(Rows().AtFraction(x, y), menu_art::kRowArrowPressed));
    // The other rows' arrows stay as they are.
    EXPECT_TRUE(Near(Rows().AtFraction(x, AudioRows[1].top + 0.025f), menu_art::kRowArrow));
    ReleaseLeft();
    EXPECT_TRUE(Near(Rows().AtFraction(x, y), menu_art::kRowArrow));
}

TEST_F(OptionRows, AtTheMaximumTheRightArrowDoesNothing) {
    session->Options.MusicVolume = 10;
    OverMusicArrow(true);
    PressLeft();
    ReleaseLeft();
    Rows(2);
    EXPECT_EQ(Music(), 10);
    // The arrows' hit box: strictly inside, from the row's top to 0.033 below.
    EXPECT_EQ(OptionArrowAt(kOptionRightArrowX + 0.01f, AudioRows[0].top + 0.032f, AudioRows[0].top), 1);
    EXPECT_EQ(OptionArrowAt(kOptionRightArrowX + 0.01f, AudioRows[0].top + 0.034f, AudioRows[0].top), 0);
    EXPECT_EQ(OptionArrowAt(kOptionLeftArrowX, AudioRows[0].top + 0.01f, AudioRows[0].top), 0);
    EXPECT_EQ(OptionArrowAt(kOptionLeftArrowX + 0.001f, AudioRows[0].top + 0.01f, AudioRows[0].top), -1);
}

}  // namespace
