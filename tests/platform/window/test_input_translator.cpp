// Neutral input events into window messages, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_translator.h"
#include "platform/window.h"
#include "sdl_input.h"

using namespace platform_internal;

namespace {

// One call to the sink. The time is the one given to Post; Send has none, so 0 is stored.
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    bool sent;
};

// Posted and sent messages go into one list, so a test can check their order relative to each
// other. The other calls just keep the last value they were given.
class RecordingSink : public InputSink {
public:
    // The unnamed last argument is not recorded, so no test here depends on it.
    void Post(UINT message, WPARAM wParam, LPARAM lParam, DWORD time, bool) override {
        messages.push_back(Message{message, wParam, lParam, time, false});
    }
    void Send(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(Message{message, wParam, lParam, 0, true});
    }
    // Plays the part of the window class's CS_DBLCLKS style; the DoubleClicks test switches it.
    bool WantsDoubleClicks() override { return double_clicks; }
    void SetMinimized(bool value) override { minimized = value; }
    void SetPointerPosition(int32_t x, int32_t y) override {
        pointer_x = x;
        pointer_y = y;
    }

    std::vector<Message> messages;
    bool double_clicks = true;
    bool minimized = false;
    int32_t pointer_x = -1;
    int32_t pointer_y = -1;
};

// DirectInput key codes: the low seven bits are the scan code and bit 7 marks an extended key.
// Right Ctrl, 0x9D, is left Ctrl's 0x1D plus 0x80.
constexpr uint8_t kA = 0x1E;
constexpr uint8_t kX = 0x2D;
constexpr uint8_t kQ = 0x10;
constexpr uint8_t kLeftCtrl = 0x1D;
constexpr uint8_t kRightCtrl = 0x9D;
constexpr uint8_t kLeftAlt = 0x38;
constexpr uint8_t kRightAlt = 0xB8;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kNumpad0 = 0x52;
constexpr uint8_t kYen = 0x7D;

// Helpers that build one neutral event, hand it to the translator and leave the resulting messages
// in the sink. gtest makes a new fixture for each test, but cases looped over inside one test
// share the translator, so they must release what they hold.
class TranslatorTest : public ::testing::Test {
protected:
    void TearDown() override { Focus(true); }

    InputEvent Key(InputEventKind kind, uint8_t dik, bool numlock_on = true) {
        InputEvent event;
        event.kind = kind;
        event.dik = dik;
        event.numlock_on = numlock_on;
        // Key times run up from 1001, one per event built, whether or not the event is then
        // handled.
        event.time = ++time_;
        return event;
    }
    void Down(uint8_t dik, bool numlock_on = true) { translator.Handle(Key(InputEventKind::KeyDown, dik, numlock_on)); }
    // The release is built with NumLock on. A test that needs it off must build its own event.
    void Up(uint8_t dik) { translator.Handle(Key(InputEventKind::KeyUp, dik)); }
    void Text(const char* text) {
        InputEvent event;
        event.kind = InputEventKind::Text;
        event.text = text;
        translator.Handle(event);
    }
    // Client pixels by default; with client false the position is in window pixels and goes
    // through the translator's mapping.
    void MoveTo(int32_t x, int32_t y, bool client = true) {
        InputEvent event;
        event.kind = InputEventKind::Pointer;
        event.x = x;
        event.y = y;
        event.in_client_pixels = client;
        translator.Handle(event);
    }
    // The time is passed in because double clicks are decided by it.
    void Button(InputEventKind kind, PointerButton button, DWORD time) {
        InputEvent event;
        event.kind = kind;
        event.button = button;
        event.time = time;
        translator.Handle(event);
    }
    void Click(PointerButton button, DWORD time) {
        Button(InputEventKind::ButtonDown, button, time);
        Button(InputEventKind::ButtonUp, button, time);
    }
    void Focus(bool gained) {
        InputEvent event;
        event.kind = InputEventKind::Focus;
        event.on = gained;
        translator.Handle(event);
    }
    // The messages since the last call.
    std::vector<Message> Take() {
        std::vector<Message> taken;
        // Swapping empties the sink as well, so a call whose result is ignored throws away the
        // messages of a test's preparation.
        taken.swap(sink.messages);
        return taken;
    }

    RecordingSink sink;
    // Built after the sink it points to, as members are constructed in the order they are
    // declared.
    InputTranslator translator{&sink};
    DWORD time_ = 1000;
};

std::string Describe(const std::vector<Message>& messages) {
    std::string text;
    char line[96];
    for (const Message& m : messages) {
        // The detour through uint32_t keeps lParam at eight digits. A release sets bit 31, and a
        // negative value widened straight to a 64-bit long would print as FFFFFFFFC01E0001. The
        // time is left out, so tests that care about it compare the field itself.
        snprintf(line, sizeof(line), "%s%04X %02lX %08lX\n", m.sent ? "sent " : "", m.message,
                 static_cast<unsigned long>(m.wParam), static_cast<unsigned long>(static_cast<uint32_t>(m.lParam)));
        text += line;
    }
    return text;
}

}  // namespace

// Reading lParam: the low word is the repeat count 1, the next byte the scan code, and the top
// byte holds the flags 01 extended, 20 Alt held, 40 was down before, 80 released. So 011D0001 is a
// press of the extended key 1D, and a release adds 40 + 80 = C0.
TEST_F(TranslatorTest, KeyMessagesWithTheirVirtualKeysAndBits) {
    struct Case {
        const char* what;
        std::vector<uint8_t> held;  // pressed first; their messages are not checked
        uint8_t key;
        bool numlock_on;
        // The key's down and up messages: message, virtual key, lParam.
        std::string expected;
    };
    // Left Alt alone turns a key into the SYS messages 0104 and 0105 and sets the 20 flag. With
    // Ctrl also down, or with right Alt instead, the key stays an ordinary 0100 without the flag.
    // F10 is a SYS key either way, but has the flag just when Alt is held. Keypad 0 keeps scan
    // code 52 and changes its virtual key from 60 to 2D with NumLock off.
    const Case cases[] = {
        {"plain letter", {}, kA, true, "0100 41 001E0001\n0101 41 C01E0001\n"},
        {"extended key", {}, kRightCtrl, true, "0100 11 011D0001\n0101 11 C11D0001\n"},
        {"F10 alone is a SYS key", {}, kF10, true, "0104 79 00440001\n0105 79 C0440001\n"},
        {"left Alt held", {kLeftAlt}, kX, true, "0104 58 202D0001\n0105 58 E02D0001\n"},
        {"left Alt and Ctrl held", {kLeftAlt, kLeftCtrl}, kX, true, "0100 58 002D0001\n0101 58 C02D0001\n"},
        {"right Alt is AltGr", {kRightAlt}, kQ, true, "0100 51 00100001\n0101 51 C0100001\n"},
        {"F10 with left Alt", {kLeftAlt}, kF10, true, "0104 79 20440001\n0105 79 E0440001\n"},
        {"keypad 0, NumLock on", {}, kNumpad0, true, "0100 60 00520001\n0101 60 C0520001\n"},
        {"keypad 0, NumLock off", {}, kNumpad0, false, "0100 2D 00520001\n0101 2D C0520001\n"},
        {"a key without a virtual key", {}, kYen, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint8_t held : c.held) Down(held);
        Take();
        Down(c.key, c.numlock_on);
        // Built by hand so that the release carries the case's NumLock state, which Up would set
        // to on.
        InputEvent up = Key(InputEventKind::KeyUp, c.key, c.numlock_on);
        translator.Handle(up);
        EXPECT_EQ(Describe(Take()), c.expected);
        // A key left held would leak into the next case: a forgotten left Alt would turn its
        // messages into SYS ones.
        for (uint8_t held : c.held) Up(held);
        Take();
    }
}

TEST_F(TranslatorTest, AltItselfIsASysKeyButAltGrIsNot) {
    Down(kLeftAlt);
    Up(kLeftAlt);
    Down(kRightAlt);
    Up(kRightAlt);
    // Left Alt's own press already has the 20 flag, and its release still has it (E0 = 80 + 40 +
    // 20). Both Alts share virtual key 12; the right one differs by the extended flag and the
    // ordinary messages.
    EXPECT_EQ(Describe(Take()),
              "0104 12 20380001\n0105 12 E0380001\n"
              "0100 12 01380001\n0101 12 C1380001\n");
}

TEST_F(TranslatorTest, RepeatsSetBit30AndLeaveTheKeyHeld) {
    Down(kA);
    // A second press without a release between counts as a repeat even though the event is not
    // flagged as one.
    Down(kA);
    InputEvent flagged = Key(InputEventKind::KeyDown, kA);
    flagged.repeat = true;
    translator.Handle(flagged);
    EXPECT_TRUE(translator.KeyHeld(kA));
    Up(kA);
    EXPECT_FALSE(translator.KeyHeld(kA));
    // The first press has top byte 00, the unflagged and the flagged repeat both 40, and the
    // release C0.
    EXPECT_EQ(Describe(Take()), "0100 41 001E0001\n0100 41 401E0001\n0100 41 401E0001\n0101 41 C01E0001\n");
    // A flagged repeat of a key not held does not hold it either.
    translator.Handle(flagged);
    EXPECT_FALSE(translator.KeyHeld(kA));
}

TEST_F(TranslatorTest, TextBecomesCharactersUnlessCtrlIsHeldWithoutAlt) {
    struct Case {
        const char* what;
        std::vector<uint8_t> held;
        std::string expected;
    };
    // Ctrl by itself swallows text, as its combinations are commands. Ctrl together with Alt is
    // how AltGr characters are typed, so those get through as ordinary 0102 messages. The lParam
    // is a bare repeat count of 1, since a text event names no key.
    const Case cases[] = {
        {"nothing held", {}, "0102 E9 00000001\n0102 80 00000001\n"},
        {"left Ctrl", {kLeftCtrl}, ""},
        {"right Ctrl", {kRightCtrl}, ""},
        {"left Alt gives SYS characters", {kLeftAlt}, "0106 E9 00000001\n0106 80 00000001\n"},
        {"AltGr types", {kRightAlt}, "0102 E9 00000001\n0102 80 00000001\n"},
        {"Ctrl with left Alt types", {kRightCtrl, kLeftAlt}, "0102 E9 00000001\n0102 80 00000001\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint8_t held : c.held) Down(held);
        Take();
        // UTF-8 goes in and Windows-1252 bytes come out: é is E9 and € is 80. Ж has no place in
        // that code page and gives no message, hence two messages for three characters.
        Text("\xC3\xA9\xE2\x82\xAC\xD0\x96");  // é€Ж
        EXPECT_EQ(Describe(Take()), c.expected);
        for (uint8_t held : c.held) Up(held);
        Take();
    }
}

TEST_F(TranslatorTest, DoubleClicks) {
    struct Press {
        PointerButton button;
        DWORD time;
        int32_t x;
        int32_t y;
    };
    struct Case {
        const char* what;
        bool class_double_clicks;
        std::vector<Press> presses;
        UINT last;  // the message of the last press
    };
    const PointerButton L = PointerButton::Left;
    const PointerButton R = PointerButton::Right;
    // The limits are inclusive: 500 ms and 2 pixels on each axis still pair, 501 ms or 3 pixels do
    // not. A double click uses up its pair, so the third press starts over as a plain one and the
    // fourth pairs with it. A press of another button in between breaks the pair.
    const Case cases[] = {
        {"500 ms apart", true, {{L, 1000, 100, 200}, {L, 1500, 100, 200}}, WM_LBUTTONDBLCLK},
        {"501 ms apart", true, {{L, 1000, 100, 200}, {L, 1501, 100, 200}}, WM_LBUTTONDOWN},
        {"2 px apart", true, {{L, 1000, 100, 200}, {L, 1100, 102, 198}}, WM_LBUTTONDBLCLK},
        {"3 px apart in x", true, {{L, 1000, 100, 200}, {L, 1100, 103, 200}}, WM_LBUTTONDOWN},
        {"3 px apart in y", true, {{L, 1000, 100, 200}, {L, 1100, 100, 197}}, WM_LBUTTONDOWN},
        {"another button between", true, {{L, 1000, 100, 200}, {R, 1050, 100, 200}, {L, 1100, 100, 200}},
         WM_LBUTTONDOWN},
        {"right button", true, {{R, 1000, 100, 200}, {R, 1100, 100, 200}}, WM_RBUTTONDBLCLK},
        {"middle button", true, {{PointerButton::Middle, 1000, 5, 5}, {PointerButton::Middle, 1100, 5, 5}},
         WM_MBUTTONDBLCLK},
        {"triple click", true, {{L, 1000, 100, 200}, {L, 1100, 100, 200}, {L, 1200, 100, 200}}, WM_LBUTTONDOWN},
        {"fourth click", true, {{L, 1000, 1, 1}, {L, 1100, 1, 1}, {L, 1200, 1, 1}, {L, 1300, 1, 1}},
         WM_LBUTTONDBLCLK},
        {"class without CS_DBLCLKS", false, {{L, 1000, 100, 200}, {L, 1100, 100, 200}}, WM_LBUTTONDOWN},
    };
    DWORD base = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.double_clicks = c.class_double_clicks;
        // The gap must exceed 500 ms, because the translator still remembers the last press of the
        // previous case. Without it the first press could pair with that one and shift the
        // results.
        base += 100000;  // each case starts well apart from the one before
        for (const Press& press : c.presses) {
            MoveTo(press.x, press.y);
            // Drops the move's message along with the previous click, so after the loop just the
            // last click's press and release remain.
            Take();
            Click(press.button, base + press.time);
        }
        std::vector<Message> messages = Take();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].message, c.last);
        // A release has no double-click form, so it is chosen by the button alone.
        EXPECT_EQ(messages[1].message, c.last == WM_LBUTTONDBLCLK || c.last == WM_LBUTTONDOWN ? WM_LBUTTONUP
                                       : c.last == WM_RBUTTONDBLCLK                           ? WM_RBUTTONUP
                                                                                              : WM_MBUTTONUP);
    }
}

TEST_F(TranslatorTest, ButtonMessagesCarryTheKeyStateAfterTheChange) {
    MoveTo(30, 40);
    Down(kLeftShift);
    Take();
    Button(InputEventKind::ButtonDown, PointerButton::Right, 10);
    Down(kLeftCtrl);
    Button(InputEventKind::ButtonDown, PointerButton::Left, 20);
    Button(InputEventKind::ButtonUp, PointerButton::Right, 30);
    // X1 yields no window message at all and must not show up in the key state of the messages
    // after it.
    Button(InputEventKind::ButtonDown, PointerButton::X1, 40);  // DirectInput only
    Button(InputEventKind::ButtonUp, PointerButton::X1, 50);
    Button(InputEventKind::ButtonUp, PointerButton::Left, 60);
    Up(kLeftCtrl);
    Up(kLeftShift);
    const LPARAM at = MAKELPARAM(30, 40);
    std::vector<Message> messages = Take();
    // Four messages for the left and right buttons, and three for the keys: Ctrl down, Ctrl up and
    // Shift up. Shift down was taken away above, which puts Ctrl down at index 1.
    ASSERT_EQ(messages.size(), 7u) << Describe(messages);
    EXPECT_EQ(messages[0].message, WM_RBUTTONDOWN);
    // A press includes its own button in wParam and a release leaves it out. At index 3 the right
    // button has just gone up, so left, Shift and Ctrl remain.
    EXPECT_EQ(messages[0].wParam, MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(messages[0].lParam, at);
    EXPECT_EQ(messages[2].message, WM_LBUTTONDOWN);
    EXPECT_EQ(messages[2].wParam, MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(messages[3].message, WM_RBUTTONUP);
    EXPECT_EQ(messages[3].wParam, MK_LBUTTON | MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(messages[4].message, WM_LBUTTONUP);
    EXPECT_EQ(messages[4].wParam, MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(messages[4].time, 60u);
}

TEST_F(TranslatorTest, PointerPositionsMapIntoTheModeAndTruncateInLParam) {
    // A 640 x 400 mode scaled into a 1024 x 768 window: rows 64..703 show it.
    translator.SetMapping(ScaledMapping(640, 400, 1024, 768));
    // At 1.6 window pixels per client pixel, 1023 / 1.6 = 639.4 and (703 - 64) / 1.6 = 399.4, the
    // last pixel of the mode on both axes.
    MoveTo(1023, 703, false);
    EXPECT_EQ(sink.pointer_x, 639);
    EXPECT_EQ(sink.pointer_y, 399);
    MoveTo(512, 10, false);  // above the frame: beyond the client area
    EXPECT_EQ(sink.pointer_x, 320);
    // (10 - 64) / 1.6 = -33.75, rounded down to -34. Rounding toward zero would give -33 and make
    // the pixels around the frame's edge uneven.
    EXPECT_EQ(sink.pointer_y, -34);
    MoveTo(-5, 70000);  // client pixels, beyond 16 bits
    std::vector<Message> messages = Take();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(messages[0].lParam, MAKELPARAM(639, 399));
    // Each half of lParam is 16 bits, so the sign returns only through the cast to int16_t.
    EXPECT_EQ(static_cast<int16_t>(HIWORD(messages[1].lParam)), -34);
    // -5 keeps its low 16 bits as FFFB, and 70000 wraps to 4464. The position is cut, not clamped
    // to the client area.
    EXPECT_EQ(LOWORD(messages[2].lParam), 0xFFFB);
    EXPECT_EQ(HIWORD(messages[2].lParam), 70000 & 0xFFFF);
}

TEST_F(TranslatorTest, WheelDeltaAndPosition) {
    MoveTo(7, 9);
    Down(kLeftCtrl);
    Take();
    for (int32_t delta : {120, -120, 240}) {
        InputEvent wheel;
        wheel.kind = InputEventKind::Wheel;
        wheel.wheel = delta;
        translator.Handle(wheel);
    }
    Up(kLeftCtrl);
    std::vector<Message> messages = Take();
    // Three wheel messages and the release of Ctrl.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, WM_MOUSEWHEEL);
    // The delta is the signed high word of wParam and the key state the low word. The wheel event
    // brings no position; lParam repeats where the pointer was last moved to.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(messages[0].wParam), 120);
    EXPECT_EQ(LOWORD(messages[0].wParam), MK_CONTROL);
    EXPECT_EQ(messages[0].lParam, MAKELPARAM(7, 9));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(messages[1].wParam), -120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(messages[2].wParam), 240);
}

TEST_F(TranslatorTest, FocusChangesAreSentAndReleaseTheKeys) {
    // A is left held on purpose, to see what losing the focus does to it.
    Down(kA);
    Take();
    Focus(false);
    Focus(false);  // no change, no message
    Down(kX);  // the keyboard belongs to another window now
    Focus(true);
    Down(kA);  // pressed again: not a repeat
    std::vector<Message> messages = Take();
    // Two focus changes and one key press. The keys held at the loss are let go without release
    // messages, and the press of X while unfocused gives nothing.
    ASSERT_EQ(messages.size(), 3u) << Describe(messages);
    EXPECT_TRUE(messages[0].sent);
    EXPECT_EQ(messages[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(messages[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(messages[1].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(messages[2].message, WM_KEYDOWN);
    // Bit 30 would be set if the translator still took A for held from before the focus was lost.
    EXPECT_EQ(messages[2].lParam & (1 << 30), 0);
}

// Minimising goes to the sink as a state and adds no message, so the one message found at the end
// is the close. It is posted as WM_SYSCOMMAND with SC_CLOSE, not as WM_CLOSE, and keeps the
// event's time.
TEST_F(TranslatorTest, CloseIsPostedAsTheSystemCommandAndMinimisingIsKept) {
    InputEvent event;
    event.kind = InputEventKind::Minimize;
    event.on = true;
    translator.Handle(event);
    EXPECT_TRUE(sink.minimized);
    event.on = false;
    translator.Handle(event);
    EXPECT_FALSE(sink.minimized);
    event.kind = InputEventKind::Close;
    event.time = 77;
    translator.Handle(event);
    std::vector<Message> messages = Take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].sent);
    EXPECT_EQ(messages[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(messages[0].wParam, SC_CLOSE);
    EXPECT_EQ(messages[0].time, 77u);
}

// Convert appends to the vector and does not clear it. The 3 passed to it is the window whose
// events are wanted; those of other windows add nothing.
TEST(SdlInputAdapter, WheelDirectionButtonsKeysAndWindowEvents) {
    SdlInputAdapter adapter;
    std::vector<InputEvent> out;
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = 3;
    // The precise value is scaled by 120, so half a notch downwards becomes -60 instead of being
    // lost. SDL's flipped direction reverses the sign, which turns the same 1.0 into -120.
    event.wheel.preciseY = 1.0f;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    adapter.Convert(event, 3, 0, &out);
    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    adapter.Convert(event, 3, 0, &out);
    event.wheel.preciseY = -0.5f;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    adapter.Convert(event, 3, 0, &out);
    event.wheel.windowID = 4;  // another window's
    adapter.Convert(event, 3, 0, &out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].wheel, 120);
    EXPECT_EQ(out[1].wheel, -120);
    EXPECT_EQ(out[2].wheel, -60);

    // A press away from the last known position moves the pointer there first.
    out.clear();
    // SDL_Event is a union, so it is cleared before changing type; otherwise bytes of the wheel
    // event would show through in the button's fields.
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = 3;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 50;
    event.button.y = 60;
    adapter.Convert(event, 3, 0, &out);
    event.button.button = 6;  // a button the game has no use for
    adapter.Convert(event, 3, 0, &out);
    // The first press gives a move to 50, 60 and the button. The second adds neither, as its
    // button is unknown and the pointer is already there.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, InputEventKind::Pointer);
    EXPECT_EQ(out[1].kind, InputEventKind::ButtonDown);
    EXPECT_EQ(out[1].button, PointerButton::Right);

    // Keys by position, with NumLock; keys without a code give nothing.
    out.clear();
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = 3;
    event.key.keysym.scancode = SDL_SCANCODE_KP_0;
    // No modifier means NumLock is off. The key code stays 0x52 either way, and the state travels
    // beside it for the translator to choose the virtual key.
    event.key.keysym.mod = KMOD_NONE;
    adapter.Convert(event, 3, 0, &out);
    event.key.keysym.scancode = SDL_SCANCODE_AUDIOPLAY;
    adapter.Convert(event, 3, 0, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].dik, 0x52);
    EXPECT_FALSE(out[0].numlock_on);

    // Window events: focus, minimising, the close request; SDL_QUIT is not one.
    out.clear();
    event = SDL_Event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = 3;
    // Five window events give four results: a moved window is ignored, and restoring is reported
    // as Minimize with on set to false.
    for (Uint8 which : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                        SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_MOVED}) {
        event.window.event = which;
        adapter.Convert(event, 3, 0, &out);
    }
    event = SDL_Event{};
    // SDL also queues SDL_QUIT when the last window is asked to close, so converting it as well
    // would make two closes out of one request.
    event.type = SDL_QUIT;
    adapter.Convert(event, 3, 0, &out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].kind, InputEventKind::Focus);
    EXPECT_FALSE(out[0].on);
    EXPECT_EQ(out[1].kind, InputEventKind::Minimize);
    EXPECT_TRUE(out[1].on);
    EXPECT_EQ(out[2].kind, InputEventKind::Minimize);
    EXPECT_FALSE(out[2].on);
    EXPECT_EQ(out[3].kind, InputEventKind::Close);
}

namespace {

// The window ID matches the 3 that the tests pass to Convert; with another one the event would be
// dropped and the checks for no move would prove nothing.
SDL_Event MotionTo(int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = 3;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Carries a position of its own. Outside a warp, a press away from the last known place would make
// the adapter report a move first.
SDL_Event PressAt(int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = 3;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

}  // namespace

// An X server reports a warp as motion to its place, queued behind the motion
// that came before it, or later, or not at all when the pointer was there
// already. None of that is the player's move from the warp's place: the
// pointer stays there until a motion after the warp leads elsewhere.
TEST(SdlInputAdapter, AWarpTakesNoMotionQueuedUpToItNorItsOwnForAMove) {
    struct Case {
        const char* what;
        // Converted between BeginWarp and EndWarp, as events already waiting when the pointer is
        // warped.
        std::vector<SDL_Event> during;  // queued up to the warp
        // Converted once the warp has ended, when an event at the warp's place may still be its
        // late echo.
        std::vector<SDL_Event> after;
    };
    const Case cases[] = {
        {"the travel before the warp, the warp's own, a press at the old place",
         {MotionTo(340, 465), MotionTo(200, 100), PressAt(340, 465)}, {}},
        {"the warp's own twice", {MotionTo(200, 100), MotionTo(200, 100)}, {}},
        {"the warp's own after it", {}, {MotionTo(200, 100), MotionTo(200, 100)}},
        {"the travel before it, its own after it", {MotionTo(330, 470)}, {MotionTo(200, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlInputAdapter adapter;
        std::vector<InputEvent> out;
        // Gives the adapter a known position away from the warp's target, so that stale motion to
        // 340, 465 differs from 200, 100 and could be mistaken for a move.
        adapter.Convert(MotionTo(340, 465), 3, 0, &out);
        ASSERT_EQ(out.size(), 1u);
        out.clear();
        adapter.BeginWarp(200, 100);
        for (const SDL_Event& event : c.during) adapter.Convert(event, 3, 0, &out);
        adapter.EndWarp();
        for (const SDL_Event& event : c.after) adapter.Convert(event, 3, 0, &out);
        for (const InputEvent& event : out) {
            // Moves alone are ruled out: the press in the first case may still come through as a
            // button event, but without a move to its old place.
            EXPECT_FALSE(event.kind == InputEventKind::Pointer) << "a move to " << event.x << ", " << event.y;
        }
        // The player's next move is one.
        out.clear();
        // One pixel from the warp's target is enough to count. This shows that the adapter is
        // listening again after the warp and has not gone on dropping motion.
        adapter.Convert(MotionTo(201, 100), 3, 0, &out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].x, 201);
    }
}
