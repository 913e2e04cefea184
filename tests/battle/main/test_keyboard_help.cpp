// The front end's keyboard help against the battle's own keys: every entry
// of the help's two columns is in the table below, and each row of the
// table presses the keys its entry names and sees the battle do what the
// entry says. An entry reworded, or a key the battle stops reading, fails
// here.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/frame/frame_test_support.h"
#include "battle/mission/main/FrameLoop.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/mission/play/TypedKeys.h"
#include "battle/simulation/common/MissionState.h"
#include "engine/display/DisplayDevice.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/dinput.h"
#include "platform/kernel.h"
#include "support/ProgramRun.h"
#include "support/ScriptedInputDevice.h"

namespace {

using frame_test::CentredInput;
using frame_test::kTank;

// The entries of the help's two columns, in the file's order: the lines of
// its text blocks that are not blank.
std::vector<std::string> HelpEntries() {
    // A file that cannot be opened gives no lines, so the result is an empty list and the
    // comparison with the table fails instead of the read.
    std::ifstream file(test_support::BuiltGameFolder() + "/Fichas/txt/keyboard.txt");
    std::vector<std::string> entries;
    bool inside = false;
    for (std::string line; std::getline(file, line);) {
        // A text file with CRLF line ends leaves a '\r' on each line, which would keep the markers
        // and the entries from matching.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "TextBegin" || line == "TextEnd") {
            inside = line == "TextBegin";
        } else if (inside && line.find_first_not_of(' ') != std::string::npos) {
            // The line is kept as it stands, leading spaces included, so a change of indentation
            // also counts as a difference.
            entries.push_back(line);
        }
    }
    return entries;
}

// Sets up one tank and a keyboard of the test's own. Rows of the table reach the battle by Hold
// for held keys (DIK scan codes), by Type for typed ones (character codes), or by the frame loop's
// own functions.
class KeyboardHelp : public frame_test::PlayerFrameTest {
protected:
    void SetUp() override {
        frame_test::PlayerFrameTest::SetUp();
        // TheKeyboard is a global pointer. It points at this fixture's member during the test and
        // must be put back in TearDown, or it would dangle once the fixture is gone.
        savedKeyboard_ = TheKeyboard;
        TheKeyboard = &keyboard_;
        InitMouseInput();
        TheDisplay.frame_time = 20;
        tank_ = AddVehicle(kTank);
        // The fire entry counts on this stock: one shot takes the AP rounds from 5 to 4.
        tank_->roundsAP = tank_->roundsHVAP = 5;
        // One strike for each of the two air strike keys, so that row ends at exactly 0.
        tank_->airStrikes = 2;
    }
    void TearDown() override {
        keyboard_.device = nullptr;
        TheKeyboard = savedKeyboard_;
        TheDisplay.frame_time = 0;
        DeleteCriticalSection(&InputLock);
        frame_test::PlayerFrameTest::TearDown();
    }

    // One frame of the controls with the keys held.
    void Hold(std::initializer_list<uint32_t> keys) { Controls(CentredInput(keys)); }
    // The typed keys of one frame.
    void Type(std::initializer_list<uint8_t> keys) {
        // No key is held here: the codes go straight to HandleTypedKeys in the order given,
        // without passing through Controls.
        FrameInput input = CentredInput();
        input.typed.assign(keys.begin(), keys.end());
        HandleTypedKeys(TheMissionState, tank_, input);
    }

public:
    Vehicle* tank_ = nullptr;
    Keyboard keyboard_;
    Keyboard* savedKeyboard_ = nullptr;

    struct Entry {
        const char* text;
        // Takes the fixture as an argument because the table is static and shared, while each test
        // has a fixture of its own.
        std::function<void(KeyboardHelp&)> acts;
    };
    static const std::vector<Entry>& Entries();
};

const std::vector<KeyboardHelp::Entry>& KeyboardHelp::Entries() {
    // Built on the first call, whoever makes it: the parameter range, the test names or a test
    // body. An entry's index is its test's parameter.
    static const std::vector<Entry> entries = {
        {"W or Up: forward",
         [](KeyboardHelp& t) {
             for (uint32_t key : {DIK_W, DIK_UP}) {
                 t.Hold({key});
                 EXPECT_EQ(t.tank_->forward, 1) << key;
             }
         }},
        {"S or Down: back",
         [](KeyboardHelp& t) {
             for (uint32_t key : {DIK_S, DIK_DOWN}) {
                 t.Hold({key});
                 EXPECT_EQ(t.tank_->back, 1) << key;
             }
         }},
        {"A or Left, D or Right: turn",
         [](KeyboardHelp& t) {
             for (uint32_t key : {DIK_A, DIK_LEFT}) {
                 t.Hold({key});
                 EXPECT_EQ(t.tank_->left, 1) << key;
             }
             for (uint32_t key : {DIK_D, DIK_RIGHT}) {
                 t.Hold({key});
                 EXPECT_EQ(t.tank_->right, 1) << key;
             }
         }},
        {"Right Ctrl: fire",
         [](KeyboardHelp& t) {
             t.Hold({DIK_RCONTROL});
             EXPECT_EQ(t.tank_->roundsAP, 4);
         }},
        {"1 to 4: AP, HE, PH, HVAP",
         [](KeyboardHelp& t) {
             for (uint8_t key : {'1', '2', '3', '4'}) {
                 t.Type({key});
                 // The digits' codes are consecutive, so '3' - '1' is 2, the kind expected for PH.
                 EXPECT_EQ(t.tank_->shellKind, key - '1');
             }
         }},
        {"PgUp, PgDn: next, previous shell",
         [](KeyboardHelp& t) {
             t.Type({KeyPageUp});
             EXPECT_EQ(t.tank_->shellKind, 1);
             // Two presses in one frame, from kind 1: the first goes down to 0 and the second
             // wraps round to 3.
             t.Type({KeyPageDown, KeyPageDown});
             EXPECT_EQ(t.tank_->shellKind, 3);
         }},
        {"Caps Lock: hull to the turret",
         [](KeyboardHelp& t) {
             t.Hold({DIK_CAPITAL});
             // Only the request flag is checked, not the hull's turning that follows.
             EXPECT_EQ(t.tank_->alignToTurret, 1);
         }},
        {"B or Return: air strike",
         [](KeyboardHelp& t) {
             for (uint32_t key : {DIK_B, DIK_RETURN}) {
                 // The second key must find the same state as the first: no raid under way and no
                 // aircraft left over to be counted again.
                 TheMissionState.raidTimer = 0.0f;
                 t.sink_.aircraft.clear();
                 t.Hold({key});
                 EXPECT_EQ(t.sink_.aircraft.size(), 3u) << key;
             }
             EXPECT_EQ(t.tank_->airStrikes, 0);
         }},
        {"Space or Delete: machine gun",
         [](KeyboardHelp& t) {
             for (uint8_t key : {uint8_t(' '), uint8_t(KeyDelete)}) {
                 // Put back for each key, since Delete would otherwise start in the view that
                 // Space has just chosen.
                 TheMissionState.cameraMode = CameraVehicle1;
                 t.Type({key});
                 EXPECT_EQ(TheMissionState.cameraMode, CameraMachineGun) << int(key);
             }
         }},
        {"C or Insert: next view",
         [](KeyboardHelp& t) {
             TheMissionState.cameraMode = CameraVehicle1;
             t.Type({'c'});
             EXPECT_EQ(TheMissionState.cameraMode, CameraVehicle2);
             // Goes on from the view "C" left, so the two keys are shown to step through the same
             // cycle.
             t.Type({KeyInsert});
             EXPECT_EQ(TheMissionState.cameraMode, CameraVehicle3);
         }},
        {"F1 to F5: the five views",
         [](KeyboardHelp& t) {
             std::set<int32_t> views;
             // Relies on the codes from KeyF1 to KeyF5 being consecutive. The set drops repeats,
             // so a size of 5 means that no two keys share a view.
             for (uint8_t key = KeyF1; key <= KeyF5; ++key) {
                 t.Type({key});
                 views.insert(TheMissionState.cameraMode);
             }
             EXPECT_EQ(views.size(), 5u);
         }},
        {"Keypad + and -: zoom",
         [](KeyboardHelp& t) {
             // In the view behind the turret, whose distance is a zoom.
             t.tank_->cameraMode = 4;
             t.Hold({DIK_SUBTRACT});
             // With the tank's camera mode at 4 the zoom is kept in slot 1. The value is saved
             // because the test checks only the direction: minus raises it, plus lowers it again.
             const float out = t.tank_->cameraZoom[1];
             EXPECT_GT(out, 0.0f);
             t.Hold({DIK_ADD});
             EXPECT_LT(t.tank_->cameraZoom[1], out);
         }},
        {"S and X: circle the F4 view",
         [](KeyboardHelp& t) {
             // The fixed view has to be chosen before S and X are held. Its turn is kept in slot
             // 4: S raises it, X lowers it.
             t.Type({KeyF4});
             EXPECT_EQ(TheMissionState.cameraMode, CameraVehicle6);  // the fixed view, which circles
             t.Hold({DIK_S});
             const float turned = t.tank_->cameraZoom[4];
             EXPECT_GT(turned, 0.0f);
             t.Hold({DIK_X});
             EXPECT_LT(t.tank_->cameraZoom[4], turned);
         }},
        {"P: pause",
         [](KeyboardHelp& t) {
             t.Type({'p'});
             EXPECT_EQ(TheMissionState.paused, 1);
         }},
        {"Left Ctrl and R: restart",
         [](KeyboardHelp& t) {
             // Runs the steps of a whole frame rather than Hold's controls alone, and the sink
             // counts the restart.
             RunFrameSteps(CentredInput({DIK_LCONTROL, DIK_R}));
             EXPECT_EQ(t.sink_.restarts, 1);
         }},
        {"Escape: the mission menu",
         [](KeyboardHelp& t) {
             test_support::ScriptedInputDevice device([](int read, void* data) {
                 // 0x80 is DirectInput's bit for a key that is down. Escape is down while the read
                 // index is below 2 and untouched after that.
                 if (read < 2) static_cast<uint8_t*>(data)[DIK_ESCAPE] = 0x80;
             });
             t.keyboard_.device = &device;
             ReadFrameInput();
             // The device is local to this row, so the keyboard must let go of it before it is
             // destroyed.
             t.keyboard_.device = nullptr;
             EXPECT_EQ(TheMissionState.menuOpen, 1);
         }},
    };
    return entries;
}

TEST(KeyboardHelpFile, HoldsTheEntriesOfTheTableInItsOrder) {
    std::vector<std::string> table;
    for (const KeyboardHelp::Entry& entry : KeyboardHelp::Entries()) table.push_back(entry.text);
    // Compares texts and order at once, so an entry missing, added, moved or reworded on either
    // side fails.
    EXPECT_EQ(HelpEntries(), table);
}

class KeyboardHelpEntry : public KeyboardHelp, public ::testing::WithParamInterface<size_t> {};

TEST_P(KeyboardHelpEntry, ItsKeysDoWhatItSays) {
    const Entry& entry = Entries()[GetParam()];
    SCOPED_TRACE(entry.text);
    entry.acts(*this);
}

// Each case is named for its entry's letters and digits: "RightCtrlfire".
std::string EntryName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name;
    for (const char* c = KeyboardHelp::Entries()[info.param].text; *c; ++c) {
        // Test names cannot hold spaces or punctuation: "P: pause" becomes "Ppause". The cast is
        // needed because isalnum is undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
}

// The range stops before its end, so the indices are exactly the table's, and a new row gets its
// test without a change here.
INSTANTIATE_TEST_SUITE_P(EveryEntry, KeyboardHelpEntry, ::testing::Range<size_t>(0, KeyboardHelp::Entries().size()),
                         EntryName);

}  // namespace
