/*
 * Drives a menu session frame by frame for the tests and reads back what it left in the screen,
 * the music, the mixer and the mouse ring. Stepping goes through the session until it reports its
 * end, which is kept in a flag and a result shared by the stepping methods. NewSession clears both
 * but makes no session, so Arrive, ShowMainMenu or MakeSession has to follow before the next step.
 */
#include "MenuMachineFixture.h"

#include "engine/shell/AppShell.h"
#include "engine/sound/SoundBank.h"
#include "engine/sound/SoundOutput.h"
#include "frontend/FrontEndMain.h"

namespace front_end_test {

bool MenuMachineTest::Step(int frames) {
    for (int frame = 0; frame < frames && !ended; ++frame) {
        // RunMenuFrame returns false at the end, while RunMenuScreen in StepDrawn returns true for
        // it.
        if (!session->RunMenuFrame(&result)) ended = true;
    }
    return !ended;
}

Frame MenuMachineTest::StepDrawn() {
    return RunFrame([&] {
        if (session->RunMenuScreen(&result)) ended = true;
    });
}

void MenuMachineTest::At(Place place) {
    // Half a pixel is added to aim at the pixel's centre: 165 becomes 165.5 / 640.
    MoveTo((static_cast<float>(place.x) + 0.5f) / kWidth, (static_cast<float>(place.y) + 0.5f) / kHeight);
}

void MenuMachineTest::Click(Place place) {
    At(place);
    PressLeft();
    Step(2);
    ReleaseLeft();
    // This frame with the button up lets the drop-down's latch fall, so the next click can act.
    Step(1);
}

void MenuMachineTest::NewSession() {
    session.reset();
    // The reset clears the screen size and the mode table too, so they are kept aside and put
    // back.
    const FrontEndGlobals display = FrontEnd;
    ResetAllFrontEndGlobals();
    FrontEnd = display;
    ended = false;
    result = -1;
}

void MenuMachineTest::Arrive() {
    MakeSession();
    ASSERT_EQ(Screen(), static_cast<uint32_t>(ScreenMenuArrival));
    Step(kArrivalFrames);
    ASSERT_EQ(Screen(), static_cast<uint32_t>(ScreenMainMenu));
}

void MenuMachineTest::ShowMainMenu() {
    // A session that exists is reused, and its doors' state, requests and markers stay as they
    // were.
    if (!session) MakeSession();
    session->MenuScreen = ScreenMainMenu;
    for (uint32_t b = 0; b < kMainMenuButtonCount; ++b) MainMenuButtons.Visible[b] = 1;
    OpenMainMenuButton(kFileButton);
    session->Machine.FrameInset = 0.2f;
    session->Machine.DoorOffset = 0.5f;
}

std::string MenuMachineTest::Music() {
    if (Audio.music_slot == kNoMusicSlot || !Audio.music.module_name) return "";
    return Audio.music.module_name.get();
}

bool MenuMachineTest::SamplePlaying(int32_t sample) const {
    SampleHeader header;
    const uint8_t* data = nullptr;
    if (!session->MenuSounds || !session->MenuSounds->FindSample(sample, &header, &data) || !Audio.mixer) {
        return false;
    }
    for (uint32_t c = 0; c < Audio.mixer->channel_count; ++c) {
        const MixChannel& channel = Audio.mixer->channels[c];
        // The sample is known by its address in the bank, not by a number.
        if ((channel.flags.load() & kChannelPlaying) && channel.data == data) return true;
    }
    return false;
}

// The mask handles the wrap: write 1 and read 3 give -2 & 3 = 2.
int MenuMachineTest::WaitingEvents() { return (InputEventRing.write - InputEventRing.read) & 3; }

}  // namespace front_end_test
